"""ANSI art files as the screens keep them: CP437 cells with one-parameter
SGR sequences, ESC[nC over the cells a picture leaves alone, CR LF line
ends, the end marker and a SAUCE record. Cells are a dict
{(column, row): (ch, attr)}, 1-based; a blank on black is no cell."""

SGR_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]  # SGR colour order to the PC's


def _sgr(attr):
    codes = [0]
    if attr & 0x08:
        codes.append(1)
    codes.append(30 + SGR_COLOUR.index(attr & 0x07))
    if attr & 0x70:
        codes.append(40 + SGR_COLOUR.index((attr >> 4) & 0x07))
    return b"".join(b"\x1b[%dm" % code for code in codes)


def _field(text, width):
    return text.encode("cp437")[:width].ljust(width, b" ")


def sauce(title, size, date):
    return (b"SAUCE00" + _field(title, 35) + _field("Korvane", 20) + _field("Korvane", 20) +
            date.encode() + size.to_bytes(4, "little") + bytes([1, 1]) +
            (80).to_bytes(2, "little") + (25).to_bytes(2, "little") + bytes(4 + 1 + 1 + 22))


def encode(cells, title, date):
    """The file's bytes."""
    out = bytearray()
    attr = None
    for row in range(1, 26):
        column = 1
        for next_column in sorted(c for (c, r) in cells if r == row):
            if next_column > column:
                out += b"\x1b[%dC" % (next_column - column)
            ch, cell_attr = cells[(next_column, row)]
            if cell_attr != attr:
                out += _sgr(cell_attr)
                attr = cell_attr
            out.append(ch)
            column = next_column + 1
        if row < 25:
            out += b"\r\n"
    if attr not in (None, 0x07):
        out = out + b"\x1b[0m"
    size = len(out)
    return bytes(out + b"\x1a" + sauce(title, size, date))
