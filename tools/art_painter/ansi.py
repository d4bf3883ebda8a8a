"""ANSI art files as the screens keep them: CP437 cells with one-parameter
SGR sequences, ESC[nC over the cells a picture leaves alone, CR LF line
ends, the end marker and a SAUCE record. Cells are a dict
{(column, row): (ch, attr)}, 1-based; a blank on black is no cell."""

import re

SGR_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]  # SGR colour order to the PC's


def read(path):
    data = open(path, "rb").read()
    end = data.find(b"\x1a")
    data = data if end < 0 else data[:end]
    cells, column, row, fg, bg, bold = {}, 1, 1, 7, 0, False
    at = 0
    while at < len(data):
        byte = data[at]
        if byte == 0x1B:
            match = re.match(rb"\x1b\[([0-9;]*)([A-Za-z])", data[at:])
            at += len(match.group(0))
            parameters = [int(p or 0) for p in match.group(1).split(b";")]
            if match.group(2) == b"C":
                column += max(parameters[0], 1)
            elif match.group(2) == b"m":
                for p in parameters:
                    if p == 0:
                        fg, bg, bold = 7, 0, False
                    elif p == 1:
                        bold = True
                    elif 30 <= p <= 37:
                        fg = SGR_COLOUR[p - 30]
                    elif 40 <= p <= 47:
                        bg = SGR_COLOUR[p - 40]
            continue
        at += 1
        if byte == 0x0D:
            column = 1
        elif byte == 0x0A:
            column, row = 1, row + 1
        else:
            if column > 80:
                column, row = 1, row + 1
            attr = (bg << 4) | fg | (8 if bold else 0)
            if byte != 0x20 or bg:
                cells[(column, row)] = (byte, attr)
            else:
                cells.pop((column, row), None)
            column += 1
    return cells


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


def write(path, cells, title, date):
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
    out += b"\x1a" + sauce(title, size, date)
    with open(path, "wb") as file:
        file.write(out)
