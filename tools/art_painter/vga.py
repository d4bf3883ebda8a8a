"""The PC's text mode as the art painter sees it: the VGA 8x16 font read
from the console font a Debian machine ships, the sixteen text colours, and
cells drawn into pixels (9-pixel cells; the line-drawing characters 0xC0 to
0xDF repeat their eighth column in the ninth, as the VGA does)."""

import gzip
import struct
import zlib

FONT_FILE = "/usr/share/consolefonts/default8x16.psf.gz"  # Debian's console-data

# The standard text colours, 0xRRGGBB.
PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]

CELL_WIDTH = 9
CELL_HEIGHT = 16
SHADES = (0xB0, 0xB1, 0xB2)  # CP437's light, medium and dark shade


def rgb(index):
    value = PALETTE[index]
    return (value >> 16, (value >> 8) & 0xFF, value & 0xFF)


def load_font(path=FONT_FILE):
    """256 glyphs of 16 scan lines (bit 7 leftmost), indexed by CP437 code.

    The font's own glyph order need not be CP437: its Unicode table says
    which glyph draws which character."""
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04":
        raise ValueError(path + ": not a PSF1 font")
    mode, height = data[2], data[3]
    if height != CELL_HEIGHT:
        raise ValueError(path + ": glyphs are not 16 lines high")
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    if not mode & 2:
        return glyphs[:256]
    table = data[4 + count * height:]
    values = struct.unpack("<%dH" % (len(table) // 2), table)
    glyph_of = {}
    glyph, in_sequence = 0, False
    for value in values:
        if value == 0xFFFF:
            glyph, in_sequence = glyph + 1, False
        elif value == 0xFFFE:
            in_sequence = True
        elif not in_sequence:
            glyph_of.setdefault(value, glyph)
    characters = bytes(range(256)).decode("cp437")
    characters = "\0" + characters[1:]
    return [glyphs[glyph_of.get(ord(characters[code]), code)] for code in range(256)]


def glyph_pixels(font, code):
    """The glyph as 16 rows of 9 booleans, with the ninth-column rule."""
    rows = []
    for line in font[code]:
        bits = [bool(line & (0x80 >> x)) for x in range(8)]
        bits.append(bits[7] if 0xC0 <= code <= 0xDF else False)
        rows.append(bits)
    return rows


def raster(font, cells, columns=80, rows=25):
    """cells[(column,row)] = (ch, attr), 1-based; the rest blank. Returns
    rows of 0xRRGGBB values, 9x16 per cell."""
    pixels = [[0] * (columns * CELL_WIDTH) for _ in range(rows * CELL_HEIGHT)]
    cache = {}
    for (column, row), (ch, attr) in cells.items():
        if ch not in cache:
            cache[ch] = glyph_pixels(font, ch)
        fg, bg = PALETTE[attr & 0x0F], PALETTE[(attr >> 4) & 0x07]
        for y, bits in enumerate(cache[ch]):
            line = pixels[(row - 1) * CELL_HEIGHT + y]
            x0 = (column - 1) * CELL_WIDTH
            for x, on in enumerate(bits):
                line[x0 + x] = fg if on else bg
    return pixels


def write_png(path, pixels, scale=1):
    """An 8-bit RGB PNG of the pixel rows, each pixel scale x scale."""
    height, width = len(pixels) * scale, len(pixels[0]) * scale
    raw = bytearray()
    for line in pixels:
        row = bytearray([0])
        for value in line:
            row += bytes((value >> 16, (value >> 8) & 0xFF, value & 0xFF)) * scale
        raw += bytes(row) * scale

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))
