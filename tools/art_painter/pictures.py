"""The compositions, one function per screen: shapes on a canvas, the fit,
then the touches by hand."""

import math

from canvas import Canvas, band, box, cut, grown, meet, mix, moved, segment, union
from fit import fitted
from vga import CELL_HEIGHT, CELL_WIDTH, SHADES

WHITE = (255, 255, 255)
LIGHT_GREY = (170, 170, 170)
DARK_GREY = (85, 85, 85)
BLACK = (0, 0, 0)
MAGENTA = (170, 0, 170)
BLUE = (0, 0, 170)
RED = (170, 0, 0)
LIGHT_RED = (255, 85, 85)


def touch(cells, row, column, text, attrs):
    """Finishing touches by hand: text is CP437 characters (a blank on black
    leaves no art), attrs one attribute for all or one per character."""
    for k, ch in enumerate(text.encode("cp437")):
        attr = attrs if isinstance(attrs, int) else attrs[k]
        if ch == 0x20 and not attr & 0x70:
            cells.pop((column + k, row), None)
        else:
            cells[(column + k, row)] = (ch, attr)


def facing_light(shape, x, y):
    """Whether the edge near (x, y) faces the light, which comes from the
    top left."""
    return shape(x + 3, y + 5) < shape(x - 3, y - 5)


# The intro logo: seven bubble letters on the cell grid (stems start on a
# column, tops and feet on a row), each at its own height so the baseline
# bounces, ringed all round by a white outline half a cell wide and casting
# a dark grey shadow down and to the right onto the black behind them;
# curves and diagonals between them are left to the half blocks.

C, R = CELL_WIDTH, CELL_HEIGHT  # a cell in pixels
LOGO_ROWS = 11  # a letter's height in rows
# Each letter's top row; the letters under the gap for the name and version
# (O and R) end above it.
LOGO_TOPS = {"K": 7, "O": 5, "R": 6, "V": 7, "A": 5, "N": 7, "E": 6}


def letter_k(x, t, b):
    m = (t + b) / 2
    # The arm ends flat on the letter's top line, the leg on its foot.
    return union(box(x, t, x + 3 * C, b, 6),
                 segment(x + 2.5 * C, m + 6, x + 7.4 * C, t + 14, 14),
                 box(x + 5.9 * C, t, x + 9 * C, t + R, 4),
                 segment(x + 4 * C, m - 8, x + 7.4 * C, b - 14, 14),
                 box(x + 6 * C, b - R, x + 9 * C, b, 4)), 9


def letter_o(x, t, b):
    return cut(box(x, t, x + 9 * C, b, 36), box(x + 3 * C, t + 2 * R, x + 6 * C, b - 2 * R, 10)), 9


def letter_r(x, t, b):
    m = (t + b) / 2
    bowl = cut(box(x, t, x + 9 * C, m + R, 30), box(x + 3 * C, t + 2 * R, x + 6 * C, m - R, 8))
    return union(box(x, t, x + 3 * C, b, 6), bowl,
                 segment(x + 5 * C, m + 10, x + 7.5 * C, b - 14, 14),
                 box(x + 6 * C, b - R, x + 9 * C, b, 4)), 9


def letter_v(x, t, b):
    return union(segment(x + 1.5 * C, t + 14, x + 5 * C, b - 20, 15),
                 segment(x + 8.5 * C, t + 14, x + 5 * C, b - 20, 15),
                 box(x + 3.5 * C, b - 2 * R, x + 6.5 * C, b, 8),
                 box(x, t, x + 3 * C, t + R, 4), box(x + 7 * C, t, x + 10 * C, t + R, 4)), 10


def letter_a(x, t, b):
    m = (t + b) / 2
    outer = union(box(x, t, x + 9 * C, m + 40, 38), box(x, m, x + 9 * C, b, 6))
    return cut(outer, box(x + 3 * C, t + 2 * R, x + 6 * C, m - R // 2, 12),
               box(x + 3 * C, m + R + R // 2, x + 6 * C, b + 20, 4)), 9


def letter_n(x, t, b):
    return union(box(x, t, x + 3 * C, b, 6), box(x + 7 * C, t, x + 10 * C, b, 6),
                 segment(x + 1.5 * C, t + 16, x + 8.5 * C, b - 16, 15)), 10


def letter_e(x, t, b):
    m = (t + b) / 2
    return union(box(x, t, x + 3 * C, b, 6), box(x, t, x + 8 * C, t + 2 * R, 6),
                 box(x, m - R, x + 7 * C, m + R, 6), box(x, b - 2 * R, x + 8 * C, b, 6)), 8


LOGO_LETTERS = [("K", letter_k), ("O", letter_o), ("R", letter_r), ("V", letter_v),
                ("A", letter_a), ("N", letter_n), ("E", letter_e)]


SHADOW = (C + 4.5, R)  # the shadow's offset: half a cell past the outline


def outlined(shape):
    """The shape with its outline: grown by half a cell each way, across
    and down, so the outline is whole half blocks."""
    return union(*(moved(shape, dx, dy) for dx in (-4.5, 0, 4.5) for dy in (-8, 0, 8)))


def draw_intro(rules, fitter):
    canvas = Canvas()
    letters, column = [], 2
    for name, make in LOGO_LETTERS:
        top = LOGO_TOPS[name]
        shape, width = make((column - 1) * C, (top - 1) * R, (top - 1 + LOGO_ROWS) * R)
        letters.append((name, shape, column, width, top))
        column += width + 2
    for _, shape, column, width, top in letters:
        x0, y0 = (column - 1) * C, (top - 1) * R
        canvas.paint(moved(outlined(shape), SHADOW[0], SHADOW[1]), DARK_GREY,
                     (x0 - 10, y0 - 20, x0 + width * C + 30, y0 + (LOGO_ROWS + 2) * R))
    for _, shape, column, width, top in letters:
        x0, y0 = (column - 1) * C, (top - 1) * R
        b = (x0 - 12, y0 - 12, x0 + width * C + 12, y0 + (LOGO_ROWS + 1) * R)
        canvas.paint(outlined(shape), WHITE, b)
        canvas.paint(shape, MAGENTA, b)
    body = union(*(shape for _, shape, _, _, _ in letters))

    def body_only(column, row, candidates):
        # Yellow is for the glints, set by hand; a shade on black would show
        # black dots inside a letter; and a cell on a letter's edge keeps the
        # black behind it, so its curve rounds against the black.
        x0, y0 = (column - 1) * C, (row - 1) * R
        inside = all(body(x0 + dx, y0 + dy) < 0 for dx in (1, 8) for dy in (1, 15))
        return [(ch, attr) for ch, attr in candidates if attr not in (0x0E, 0x5E, 0x6E)
                and not (not attr & 0x70 and ch in SHADES)
                and (inside or not attr & 0x70) and (inside or (ch, attr) != (0xDB, 0x0D))]
    cells = fitted(canvas.samples, rules, fitter, body_only)
    shadow = moved(union(*(outlined(shape) for _, shape, _, _, _ in letters)), *SHADOW)
    for (column, row), (ch, attr) in list(cells.items()):
        # Dark grey only where the shadow falls, not as the fit's softening
        # of an outline's corner.
        x0, y0 = (column - 1) * C, (row - 1) * R
        if attr in (0x08, 0x58) and not any(shadow(x0 + dx, y0 + dy) < 0
                                            for dx in (2, 7) for dy in (3, 12)):
            del cells[(column, row)]
    logo_fill_holes(cells, body)
    logo_round_shoulders(cells)
    for (column, row), (ch, attr) in list(cells.items()):
        # A shadow cell alone, where the outline of the next letter took the
        # rest, is a speck.
        if attr in (0x08, 0x58) and not any(
                cells.get((column + dc, row + dr), (0, 0))[1] in (0x08, 0x58)
                for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            del cells[(column, row)]
    for name, shape, column, width, top in letters:
        logo_shadow_behind(cells, column, width, top)
        logo_ramp(cells, shape, column, width, top)
    logo_glints(cells)
    logo_k_arm(cells)
    logo_tag(cells)
    return cells


HALVES = {0xDF: (4.5, 12), 0xDC: (4.5, 4), 0xDD: (7, 8), 0xDE: (2, 8)}  # the black half's centre


def logo_fill_holes(cells, body):
    """A half block of the fill whose black half lies inside a letter would
    show a hole in it: such a cell is filled whole."""
    for (column, row), (ch, attr) in list(cells.items()):
        if attr in (0x05, 0x0D) and ch in HALVES:
            dx, dy = HALVES[ch]
            if body((column - 1) * C + dx, (row - 1) * R + dy) < 0:
                cells[(column, row)] = (0xDB, attr)


def logo_round_shoulders(cells):
    """Where the fit leaves a shoulder's corner as outline over black, the
    black notches the letter: the corner is filled and the outline laid
    over it, so the shoulder rounds against the black."""
    def fill(cell):
        return cell is not None and cell[1] not in (0x0F, 0x08, 0x58)
    for (column, row), cell in sorted(cells.items()):
        if cell != (0xDF, 0x0F) or not fill(cells.get((column, row + 1))):
            continue
        if fill(cells.get((column - 1, row))) or fill(cells.get((column + 1, row))):
            cells[(column, row)] = (0xDB, 0x05)
            if (column, row - 1) not in cells:
                cells[(column, row - 1)] = (0xDC, 0x0F)


def logo_shadow_behind(cells, column, width, top):
    """The shadow falls only on the black behind a letter: not into its
    counters, between its strokes or between its arms, where some of the
    letter lies further right on the same row, or both above and below."""
    def letter(c, r):
        return (column - 1 <= c <= column + width and top - 1 <= r <= top + LOGO_ROWS and
                cells.get((c, r), (0, 0x08))[1] not in (0x08, 0x58))
    for row in range(top - 1, top + LOGO_ROWS + 1):
        for c in range(column, column + width + 1):
            if cells.get((c, row), (0, 0))[1] not in (0x08, 0x58):
                continue
            right = any(letter(k, row) for k in range(c + 1, column + width + 1))
            above = any(letter(c, k) for k in range(top - 1, row))
            below = any(letter(c, k) for k in range(row + 1, top + LOGO_ROWS + 1))
            if right or (above and below):
                del cells[(c, row)]


# The letters' fill, row by row from a letter's top: light magenta at the
# top, through light magenta on magenta to magenta, then through red on
# magenta at the foot.
LOGO_RAMP = [("█", 0x0D), ("▓", 0x5D), ("▒", 0x5D), ("░", 0x5D), ("█", 0x05), ("█", 0x05),
             ("█", 0x05), ("█", 0x05), ("░", 0x54), ("░", 0x54), ("▒", 0x54)]


def logo_ramp(cells, shape, column, width, top):
    """Every cell wholly inside the letter takes its row's step of the ramp;
    the half blocks along the letter's edges take the row's solid colour."""
    for row in range(top, top + LOGO_ROWS):
        step = LOGO_RAMP[row - top]
        for c in range(column, column + width):
            if (c, row) not in cells:
                continue
            ch, attr = cells[(c, row)]
            x0, y0 = (c - 1) * C, (row - 1) * R
            points = [(x0 + dx, y0 + dy) for dx in (1, 4.5, 8) for dy in (1, 8, 15)]
            if sum(shape(x, y) < 0 for x, y in points) >= 8:  # a rounded corner barely cuts it
                touch(cells, row, c, *step)
            elif attr in (0x05, 0x0D) and ch in (0xDB, 0xDF, 0xDC, 0xDD, 0xDE):
                cells[(c, row)] = (ch, 0x0D if row - top <= 1 else 0x05)


def logo_glints(cells):
    """Yellow where the light from the upper left catches the shoulder of
    the O and of the A: a short ramp from yellow into the light magenta."""
    for column, row in ((14, LOGO_TOPS["O"]), (48, LOGO_TOPS["A"])):
        touch(cells, row, column, "█▓▒", [0x0E, 0x5E, 0x5D])
        touch(cells, row + 1, column, "▓", 0x5D)


def logo_k_arm(cells):
    """The K's arm and leg leave the stem in one piece: the slits the
    outline leaves where they meet it are filled with the ramp, the notch
    above the arm is rounded by a half cell of outline, and the outline
    either side of the notch under the leg hugs the stem and the leg."""
    top = LOGO_TOPS["K"]
    touch(cells, top, 6, "▄", 0x0F)
    touch(cells, top + 1, 5, "▓▓", 0x5D)
    touch(cells, top + 2, 5, "▒", 0x5D)
    touch(cells, top + 7, 5, "█", 0x05)
    for row, leg in ((top + 8, 7), (top + 9, 7), (top + 10, 8)):
        touch(cells, row, 5, "▌", 0x0F)
        for column in range(6, leg - 1):
            touch(cells, row, column, " ", 0x07)
        touch(cells, row, leg - 1, "▐", 0x0F)


def logo_tag(cells):
    """The group's tag under the E, in small half-block letters: "kv", lit
    from the top like the letters above it."""
    touch(cells, 19, 71, "█▄▀ █ █", 0x0D)
    touch(cells, 20, 71, "█▀▄ ▀▄▀", 0x05)


# The form: one bevelled frame around the questions, lit from the top left.
# The frame is raised and the window of the questions sunk into it, so the
# window's top and left rims lie in the frame's shadow while its right and
# bottom rims catch the light; the outer rims the other way round. The wide
# right side of the frame carries the group's K in relief.

# Where the right side begins on each row: its curved left edge (column of
# the first art cell; a half column starts with a right half block).
FORM_EDGE = {2: 55, 3: 57, 4: 59, 5: 60, 6: 60, 7: 60, 8: 60, 9: 59.5, 10: 59, 11: 58.5,
             12: 57.5, 13: 57, 14: 57, 15: 57, 16: 57.5, 17: 58.5, 18: 59, 19: 59.5, 20: 60,
             21: 60, 22: 58}
FORM_RIGHT = 79 * C  # the frame's right end: column 79
FORM_BOTTOM = 24 * R  # the foot of row 24
WINDOW_TOP, WINDOW_BOTTOM, WINDOW_LEFT = R // 2, 22 * R + R // 2, 4 * C


def form_edge_x(y):
    """The left edge of the right side at pixel row y, eased between rows."""
    row = y / R + 1
    rows = sorted(FORM_EDGE)
    row = max(rows[0] + 0.5, min(rows[-1] + 0.5, row))
    for a, b in zip(rows, rows[1:]):
        if a + 0.5 <= row <= b + 0.5:
            t = row - a - 0.5
            t = t * t * (3 - 2 * t)
            return (FORM_EDGE[a] + (FORM_EDGE[b] - FORM_EDGE[a]) * t - 1) * C
    return (FORM_EDGE[rows[-1]] - 1) * C


def form_window(x, y):
    """Negative inside the window of the questions."""
    return max(WINDOW_LEFT - x, x - form_edge_x(y), WINDOW_TOP - y, y - WINDOW_BOTTOM)


def form_monogram():
    x, t, b = 63 * C, 4 * R, 20 * R
    m = (t + b) / 2
    return union(box(x, t, x + 3 * C, b, 6),
                 segment(x + 2.5 * C, m + 8, x + 11.5 * C, t + 14, 14),
                 segment(x + 4.5 * C, m - 14, x + 11.5 * C, b - 14, 14))


def draw_form(rules, fitter):
    canvas = Canvas()
    frame = box(0, 0, FORM_RIGHT, FORM_BOTTOM, 6)

    def material(x, y):
        if y > WINDOW_BOTTOM:  # the bottom band darkens to the right, in steps
            return mix(LIGHT_GREY, DARK_GREY, min(1.0, max(0, int((x - 36 * C) / (5 * C))) * 0.25))
        if x > WINDOW_LEFT + C and FORM_RIGHT - x < 2 * C:  # the right side turns from the light
            return mix(DARK_GREY, LIGHT_GREY, 0.5)
        return LIGHT_GREY

    canvas.paint(frame, material)
    # The outer rims: lit along the top and the left, in shadow right and below.
    canvas.paint(band(frame, -5, 0), lambda x, y: WHITE if x < 8 or (y < 6 and x < 13 * C)
                 else (LIGHT_GREY if y < 6 else DARK_GREY))
    canvas.paint(meet(frame, lambda x, y: FORM_RIGHT - C - x), DARK_GREY)
    # The window's rims: in shadow along its top and left, lit along its
    # right and its foot.
    window_rim = band(form_window, 0, 8)
    canvas.paint(meet(window_rim, frame), lambda x, y: (
        LIGHT_GREY if y < WINDOW_TOP else DARK_GREY if x < WINDOW_LEFT + 8 else WHITE))
    canvas.paint(form_window, BLACK)
    # The monogram stands in relief on the slab: its sloped sides lit white
    # where they face the upper left and dark grey where they face away,
    # round a face of the slab's own light grey.
    k = form_monogram()
    canvas.paint(k, lambda x, y: WHITE if facing_light(k, x, y) else DARK_GREY)
    canvas.paint(grown(k, -8), LIGHT_GREY)

    def greys(column, row, candidates):
        # The frame's shades lie on light grey; a shade on black would show
        # black dots in it.
        return [(ch, attr) for ch, attr in candidates if attr not in (0x05, 0x0D)
                and not (attr in (0x07, 0x0F, 0x08) and ch in SHADES)]
    cells = fitted(canvas.samples, rules, fitter, greys)
    form_rim(cells)
    form_slab_grain(cells, k)
    # The top right corner, rounded: row 1 ends at column 77.
    touch(cells, 1, 77, "▄", 0x07)
    touch(cells, 2, 78, "▄▄", [0x78, 0x08])
    form_foot(cells)
    return cells


def form_rim(cells):
    """The right side's lit rim along its curved left edge, one unbroken
    white line from the top band down to the window's lit foot, softening
    into the grey in two steps; where the edge stands half a column over,
    the line is two half cells."""
    for row in range(3, 23):
        edge = FORM_EDGE[row]
        first = int(edge)
        for column in range(53, first):
            cells.pop((column, row), None)
        if edge != first:
            touch(cells, row, first, "▐▌▒░", [0x0F, 0x7F, 0x7F, 0x7F])
        else:
            touch(cells, row, first, "█▒░", [0x0F, 0x7F, 0x7F])


# The slab's grain: a fine shade of dark grey on light grey, deepening
# towards the slab's lower right, away from the light, the steps interleaved
# by an ordered pattern so that no step ends in a straight line.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
GRAIN = [("░", 0x78), ("▒", 0x78)]


def dithered_level(t, column, row, levels):
    """A level 0..levels-1 for a tone t from 0 to 1, ordered-dithered."""
    threshold = (BAYER[row % 4][column % 4] + 0.5) / 16
    return max(0, min(levels - 1, int(t * (levels - 1) + threshold)))


def form_slab_grain(cells, k):
    for row in range(3, 23):
        for column in range(int(FORM_EDGE[row]) + 4, 78):
            x, y = (column - 0.5) * C, (row - 0.5) * R
            if cells.get((column, row)) != (0xDB, 0x07) or k(x, y) < 3:
                continue
            t = 0.75 * ((column - 62) / 16 + (row - 3) / 20) / 2 - 0.15
            ch, attr = GRAIN[dithered_level(max(0.0, t), column, row, len(GRAIN))]
            touch(cells, row, column, ch, attr)
    # Where the deeper shade begins, a dot of it alone in the light would
    # stand out as a speck: it waits until it has company.
    deep = (0xB1, 0x78)
    for (column, row), cell in list(cells.items()):
        if cell == deep and column < 78 and not any(
                cells.get((column + dc, row + dr)) == deep
                for dc, dr in ((1, 1), (1, -1), (-1, 1), (-1, -1), (2, 0), (0, 2), (-2, 0), (0, -2))):
            cells[(column, row)] = (0xB0, 0x78)


def form_foot(cells):
    """The foot of the frame: light grey with its dark lower rim, going
    over into the shadow at the bottom right in interleaved steps."""
    steps = [("▄", 0x78), ("░", 0x78), ("▒", 0x78), ("▓", 0x78), ("█", 0x08)]
    for column in range(5, 80):
        t = (column - 38) / 24
        ch, attr = steps[dithered_level(max(0.0, min(1.0, t)), column, 0, len(steps))]
        touch(cells, 24, column, ch, attr)


# The title portrait: a woman's face framed by blue-black hair, lit from
# the upper left; her shadow side is on the right. A shaded band runs down
# the picture's slanted left edge; a light red dyed lock falls through the
# hair on the right.

def title_left(row):
    """The first column of the picture on a row (its slanted left edge)."""
    return 33 + (row - 3) // 2 if row > 2 else 33


FACE_X, FACE_Y = 60 * C, 12.5 * R  # the face's centre, between the eyes
FACE_RX, FACE_RY = 116.0, 166.0


def face_shape(x, y):
    """An egg: the skull round and full, the cheeks, then the jaw narrowing
    to a rounded chin."""
    v = (y - FACE_Y) / FACE_RY
    rx = FACE_RX * (1.0 if v < 0.05 else max(0.33, 1.0 - 0.62 * (v - 0.05) ** 1.6))
    return (math.hypot((x - FACE_X) / rx, v) - 1) * 60


# Where the shadow side of the face begins on each row (a column, in
# eighths): down the temple, in under the cheekbone, out over the jaw and in
# again to the chin.
TERMINATOR = [(8, 69.0), (11, 69.5), (13, 68.5), (15, 66.0), (16.5, 65.0), (18, 65.5),
              (19.5, 64.5), (21, 62.5), (22, 61.5)]


def terminator_x(y):
    row = y / R + 1
    for (r0, c0), (r1, c1) in zip(TERMINATOR, TERMINATOR[1:]):
        if row <= r1:
            t = max(0.0, (row - r0) / (r1 - r0))
            return (c0 + (c1 - c0) * t - 1) * C
    return (TERMINATOR[-1][1] - 1) * C


def skin(x, y):
    """The skin's tone: light grey where it faces the light; past the
    terminator a smooth ramp over four cells into the dark grey of the
    shadow side, following the cheek and the jaw; under the jaw's edge on
    the shadow side, a soft shade that rounds the chin."""
    past = x - terminator_x(y)
    t = max(0.0, min(1.0, (past + 0.5 * C) / (4.5 * C)))
    edge = -face_shape(x, y)
    if y > FACE_Y + 95 and edge < 14 and x > FACE_X - 10:
        t = max(t, 0.45 * (1 - edge / 14))
    return mix(LIGHT_GREY, DARK_GREY, t)


def hairline(x):
    """The lower edge of the fringe, which sweeps from the parting down
    across the forehead to the right temple."""
    col = x / C + 1
    points = [(44, 9.5), (49, 7.4), (53, 6.5), (57, 6.3), (61, 6.8), (65, 7.9), (68, 9.2),
              (71, 10.8), (74, 13.0)]
    for (c0, r0), (c1, r1) in zip(points, points[1:]):
        if col <= c1:
            t = max(0.0, (col - c0) / (c1 - c0))
            return (r0 + (r1 - r0) * t) * R
    return points[-1][1] * R


PARTING = (FACE_X - 30, 1.6 * R)


def hair_shape(x, y):
    """The hair's outline: round over the crown, falling wider to the
    shoulders."""
    cx, cy = FACE_X + 8, FACE_Y - 14
    v = (y - cy) / 218
    rx = 172 * (1.0 if v < 0.1 else 1.0 + 0.22 * (v - 0.1))
    return (math.hypot((x - cx) / rx, v) - 1) * 80


def in_crown_light(x, y):
    """The crown round the parting, where the light from the upper left
    falls on the hair."""
    return math.hypot(x - PARTING[0], y - PARTING[1]) < 118 and y < FACE_Y - 40


def hair(x, y):
    """The hair's tone: solid blue where the light from the upper left
    catches it, in a band of sheen round the crown and all along the outer
    rim (so the silhouette is a clean edge against the black), going down
    through the shades of black on blue into its depths and the shadow
    side. The bands of shade and the sheen are laid over it
    (hair_bands)."""
    edge = -hair_shape(x, y)
    light = 0.8 - 0.4 * (x - FACE_X) / 170 - 0.1 * (y - FACE_Y) / 220
    if in_crown_light(x, y):
        light = 1.2
    if edge < (20 if y < FACE_Y + 60 else 10):
        light = 1.2  # the rim
    level = max(1, min(4, int(light * 4)))
    return mix(BLACK, BLUE, level / 4)


def dyed_lock(x, y):
    """The light red lock: a strand of the hair, curving out from the right
    temple and down to the bottom of the picture."""
    t = max(0.0, min(1.0, (y - 9 * R) / (15.5 * R)))
    centre = (70.5 + 4.5 * math.sin(t * 1.4)) * C
    width = 4 + 5 * math.sin(t * math.pi)
    # It stays inside the hair, clear of its outer rim.
    return max(abs(x - centre) - width, 9 * R - y, y - 24.5 * R, hair_shape(x, y) + 14)


def neck_tone(x, y):
    """The neck: in the jaw's shadow just under the chin, coming into the
    light further down on its lit (left) side, dark on the other."""
    under = face_shape(x, y)
    lit = max(0.0, min(1.0, (FACE_X + 6 - x) / 30))
    t = lit * max(0.0, min(1.0, (under - 10) / 14))
    return mix(DARK_GREY, LIGHT_GREY, t)


def draw_title(rules, fitter):
    canvas = Canvas()
    canvas.paint(hair_shape, hair)
    # The neck, in the shadow of the jaw and darker on the shadow side.
    neck = box(FACE_X - 40, FACE_Y + 110, FACE_X + 38, 24 * R + 20, 10)
    canvas.paint(neck, neck_tone)
    canvas.paint(lambda x, y: max(face_shape(x, y), hairline(x) - y), skin)
    canvas.paint(dyed_lock, lambda x, y: LIGHT_RED if dyed_lock(x + 5, y) < 0 else RED)
    def plain_skin(column, row, candidates):
        # Grey or white dots on black read as holes in the skin, and blue
        # never touches it: the face's shades are dark grey on light grey.
        x, y = column * C - 4, row * R - 8
        if face_shape(x, y) < -2 and y > hairline(x) - 8:
            return [(ch, attr) for ch, attr in candidates
                    if not (attr in (0x07, 0x0F, 0x08) and ch in SHADES)
                    and attr != 0x10]
        if hair_shape(x, y) < 0 and face_shape(x, y) > 6 and not neck(x, y) < 4:
            # The hair and the lock in it: blue, black, the reds.
            return [(ch, attr) for ch, attr in candidates if attr in (0x10, 0x04, 0x0C)]
        return None
    cells = fitted(canvas.samples, rules, fitter, plain_skin)
    title_frame(cells)
    title_band(cells)
    hair_bands(cells)
    cheek_ramp(cells)
    title_features(cells)
    title_hairline(cells)
    title_jaw(cells)
    title_lock(cells)
    return cells


# The hair's volume: long bands of shade that leave the parting and follow
# the hair round the crown and down the sides, each tapering to nothing at
# both ends, and one unbroken arc of sheen round the crown where the light
# from the upper left falls on it. Each is a line through cells (column,
# row) with its greatest half width in cells.
HAIR_BANDS = [
    ([(59, 2.3), (64, 2.6), (69, 4.0), (72.5, 7.0), (74.5, 11), (75.5, 15)], 2.4),
    ([(60, 5.0), (64.5, 5.6), (67.5, 7.2), (69, 9.5)], 1.5),
    ([(56, 4.8), (51.5, 5.4), (48.5, 7.0), (46.5, 10), (46, 14)], 2.0),
]
SHEEN = ([(47.5, 9.5), (48.5, 6.5), (51, 4.4), (55, 3.3), (59, 3.2), (63, 3.8)], 1.3)
ASPECT = R / C  # a row is this many columns tall


def line_reach(line, column, row):
    """How deep into a tapering band a cell lies: 1 on its line, 0 at or
    beyond its edge."""
    points, half_width = line
    lengths = [0.0]
    for (c0, r0), (c1, r1) in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.hypot(c1 - c0, (r1 - r0) * ASPECT))
    best, along = None, 0.0
    for k, ((c0, r0), (c1, r1)) in enumerate(zip(points, points[1:])):
        vx, vy = c1 - c0, (r1 - r0) * ASPECT
        px, py = column - c0, (row - r0) * ASPECT
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        d = math.hypot(px - t * vx, py - t * vy)
        if best is None or d < best:
            best, along = d, (lengths[k] + t * (lengths[k + 1] - lengths[k])) / lengths[-1]
    width = half_width * math.sin(math.pi * along) ** 0.6
    return max(0.0, 1 - best / width) if width > 0.05 else 0.0


def hair_bands(cells):
    """The crown in the shade of black on blue, its bands of deeper shade
    and its arc of sheen in plain blue; the rim stays plain blue, a clean
    edge against the black."""
    for (column, row), (ch, attr) in list(cells.items()):
        if attr != 0x10 or row > 15:
            continue
        x, y = (column - 0.5) * C, (row - 0.5) * R
        if face_shape(x, y) < 8 and y > hairline(x) - 4:
            continue
        if hair_shape(x, y) > -4:
            continue  # the rim
        centre = (column + 0.5, row + 0.5)
        if line_reach(SHEEN, *centre) > 0.2:
            touch(cells, row, column, " ", 0x10)
            continue
        reach = max(line_reach(band, *centre) for band in HAIR_BANDS)
        if reach > 0.55:
            touch(cells, row, column, "▓", 0x10)
        elif reach > 0.15:
            touch(cells, row, column, "▒", 0x10)
        elif row <= 12:
            touch(cells, row, column, "░", 0x10)


# The fringe over the forehead: for each column, the half row (counted from
# the top of row 1) of the hair's last half cell, in black where the hair
# turns under; it sweeps from the parting down to the right temple, its
# strands ending at different lengths.
FRINGE = {49: 17, 50: 16, 51: 16, 52: 15, 53: 15, 54: 16, 55: 14, 56: 15, 57: 14, 58: 14,
          59: 15, 60: 16, 61: 15, 62: 15, 63: 16, 64: 16, 65: 17, 66: 17}


def title_hairline(cells):
    """The hairline: the fringe's black underside, curved, and its shadow
    on the forehead in dark grey on light grey."""
    for column, half in FRINGE.items():
        row = (half + 1) // 2
        for r in range(6, row):
            if cells.get((column, r), (0, 0x10))[1] != 0x10:
                touch(cells, r, column, " ", 0x10)
        if half % 2:  # the hair ends with the upper half of the row
            touch(cells, row, column, "▄", 0x07)
            touch(cells, row + 1, column, "▀", 0x78)
        else:  # it ends with the lower half
            touch(cells, row, column, "▄", 0x10)
            touch(cells, row + 1, column, "▀", 0x78)
        if cells.get((column, row + 2)) not in (None,) and cells[(column, row + 2)][1] == 0x78 \
                and cells[(column, row + 2)][0] == 0xDF:
            touch(cells, row + 2, column, " ", 0x78)


def title_jaw(cells):
    """The lit jaw meets the hair in a clean dark line: the skin's half
    cells there are light grey on black, not dark grey specks."""
    for column, row, ch in ((48, 14, "▐"), (48, 15, "▐"), (49, 16, "▀"), (50, 17, "▀")):
        touch(cells, row, column, ch, 0x07)


def title_lock(cells):
    """The lock lies in the hair: nothing of it on the black outside."""
    for (column, row), (ch, attr) in list(cells.items()):
        if attr in (0x04, 0x0C) and row > 21 and column > 75:
            touch(cells, row, column, "▓", 0x10)


def cheek_ramp(cells):
    """The shadow side's edge, laid cell by cell so that it runs as one
    even ramp along the terminator, down the temple, in under the
    cheekbone, out over the jaw and in to the chin: light grey, the three
    shades of dark grey on light grey, dark grey."""
    for row in range(8, 23):
        first = round(terminator_x((row - 0.5) * R) / C + 1)
        for k, ch in enumerate("░▒▓"):
            column = first + k
            x, y = (column - 0.5) * C, (row - 0.5) * R
            if face_shape(x, y) < -4 and y > hairline(x) + 4:
                touch(cells, row, column, ch, 0x78)
        for column in range(first - 3, first):  # lit: plain light grey
            x, y = (column - 0.5) * C, (row - 0.5) * R
            if face_shape(x, y) < -4 and y > hairline(x) + 4:
                touch(cells, row, column, " ", 0x78)
        for column in range(first + 3, first + 7):  # in shadow: plain dark grey
            x, y = (column - 0.5) * C, (row - 0.5) * R
            if face_shape(x, y) < -6 and y > hairline(x) + 4:
                touch(cells, row, column, "█", 0x08)


def title_frame(cells):
    """The white strip down the screen's left edge, turning along the
    bottom for a few cells, and the thin line under the menu on row 24."""
    for row in range(3, 25):
        touch(cells, row, 1, "█▓▒░" if row > 3 else "▓▒░", 0x0F)
    touch(cells, 24, 1, "██▓▓▒▒░░░", 0x0F)
    touch(cells, 24, 15, "▄" * 16, 0x0F)


def title_band(cells):
    """The band down the picture's left edge: a ramp from white at the edge
    into the dark, one step a cell."""
    steps = [("█", 0x0F), ("▓", 0x0F), ("█", 0x07), ("▓", 0x07), ("▒", 0x07), ("▒", 0x08),
             ("░", 0x08)]
    for row in range(2, 25):
        left = title_left(row)
        for k, (ch, attr) in enumerate(steps):
            touch(cells, row, left + k, ch, attr)


def title_features(cells):
    """The eyes, the brows, the nose and the lips, cell by cell. Left and
    right are the viewer's; the face's middle is between columns 60 and 61,
    so the right side mirrors the left about it."""
    lid, shade, white = 0x07, 0x78, 0x0F
    for outer, step in ((53, 1), (68, -1)):
        def at(k):
            return outer + step * k
        # The brow: a thin arch, its tail low over the outer corner, its
        # top over the iris, easing down towards the nose.
        touch(cells, 11, at(-1), "▀", shade)
        for k in (0, 1, 2):
            touch(cells, 10, at(k), "▄", shade)
        for k in (3, 4):
            touch(cells, 11, at(k), "▀", shade)
        # The upper lid: low at the outer corner, where the lashes darken
        # it, rising over the white and the iris, easing down softly to the
        # inner corner. The white shows beneath it on either side of the
        # iris, whose top the lid covers.
        touch(cells, 12, at(0), "▀", lid)
        touch(cells, 12, at(1), "▄", white)
        touch(cells, 12, at(2), " ", 0x07)
        touch(cells, 12, at(3), "▄", white)
        touch(cells, 12, at(4), "▄", shade)
        # The iris's lower rim and the soft lower lid.
        for k in (1, 2, 3):
            touch(cells, 13, at(k), "▀", shade)
    # The nose: the bridge's shadow side on the right, from between the
    # eyes down to the tip, widening into the shadow the tip casts down
    # and to the right; the wing of the nostril either side of the lit
    # tip, and the shade under it.
    touch(cells, 13, 62, "░", shade)
    touch(cells, 14, 62, "░", shade)
    touch(cells, 15, 62, "▒░", shade)
    touch(cells, 16, 59, "▄", shade)
    touch(cells, 16, 62, "▓░", shade)
    touch(cells, 17, 60, "▀▀▀", shade)
    touch(cells, 17, 59, " ", shade)
    # The eye sockets: a soft shade at the inner corner of each eye, either
    # side of the bridge of the nose, deeper on the shadow side.
    touch(cells, 12, 58, "░", shade)
    touch(cells, 12, 63, "▒", shade)
    # The lips, closed: the upper and the lower lip in full red from corner
    # to corner, the lower one with its light red highlight on the lit side;
    # the corners of the mouth in soft shade and the shade under the lower
    # lip.
    touch(cells, 18, 60, "▄▄", shade)
    touch(cells, 19, 57, "▄██████▄", [shade, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, shade])
    touch(cells, 20, 58, "██████", [0x04, 0x0C, 0x04, 0x04, 0x04, 0x04])
    touch(cells, 21, 58, "░▀▀▀▀░", [shade] * 6)


# The drop-off figure: line art in light grey, someone standing with the
# arms hanging at the sides, hands turned out, feet apart on the ground.
# Column 2 is the first character of each line; every line is centred on
# column 11.

BOARDS_FIGURE = [
    (4, "       \\\\|//"),
    (5, "      (|. .|)"),
    (6, "      (| - |)"),
    (7, "     __)   (__"),
    (8, "    /  |   |  \\"),
    (9, "   / / |   | \\ \\"),
    (10, "  (_/  |___|  \\_)"),
    (11, "      /  _  \\"),
    (12, "     /  / \\  \\"),
    (13, "    /  /   \\  \\"),
    (14, " __(__/     \\__)__"),
]


def draw_boards(rules, fitter):
    cells = {}
    for row, line in BOARDS_FIGURE:
        touch(cells, row, 2, line, 0x07)
    return cells


PICTURES = {
    "intro": ("Korvane logo", draw_intro),
    "form": ("Application form frame", draw_form),
    "title": ("Title portrait", draw_title),
    "boards": ("Drop-off figure", draw_boards),
}
