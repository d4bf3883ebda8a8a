"""The compositions, one function per screen: shapes on a canvas, the fit,
then the touches by hand."""

import math

from canvas import (Canvas, band, box, cut, ellipse, grown, meet, mix, moved, ramp, segment,
                    union)
from paint import fitted, touch

WHITE = (255, 255, 255)
LIGHT_GREY = (170, 170, 170)
DARK_GREY = (85, 85, 85)
BLACK = (0, 0, 0)
MAGENTA = (170, 0, 170)
LIGHT_MAGENTA = (255, 85, 255)
YELLOW = (255, 255, 85)
BLUE = (0, 0, 170)
RED = (170, 0, 0)
LIGHT_RED = (255, 85, 85)


def facing_light(shape, x, y):
    """Whether the edge near (x, y) faces the light, which comes from the
    top left."""
    return shape(x + 3, y + 5) < shape(x - 3, y - 5)


def faces_up(shape, x, y):
    """Whether the nearest edge of the shape, seen from (x, y) outside it,
    faces (nearly) straight up."""
    gx = shape(x + 1, y) - shape(x - 1, y)
    gy = shape(x, y + 1) - shape(x, y - 1)
    return gy < -0.8 * math.hypot(gx, gy)


# The intro logo: seven bubble letters on the cell grid (stems start on a
# column, tops and feet on a row), so that the white outline above and the
# shadow below and to the right fall in whole half cells; curves and
# diagonals between them are left to the half blocks.

C, R = 9, 16  # a cell in pixels
LOGO_TOP, LOGO_BOTTOM = 4 * R, 16 * R  # rows 5 to 16
LOGO_MID = 10 * R


def letter_k(x):
    t, b, m = LOGO_TOP, LOGO_BOTTOM, LOGO_MID
    # The arm ends flat on the letters' top line, the leg on their foot.
    return union(box(x, t, x + 3 * C, b, 6),
                 segment(x + 2.5 * C, m + 6, x + 7.4 * C, t + 14, 14),
                 box(x + 5.9 * C, t, x + 9 * C, t + R, 4),
                 segment(x + 4 * C, m - 8, x + 7.4 * C, b - 14, 14),
                 box(x + 6 * C, b - R, x + 9 * C, b, 4)), 9


def letter_o(x):
    t, b = LOGO_TOP, LOGO_BOTTOM
    return cut(box(x, t, x + 9 * C, b, 36), box(x + 3 * C, t + 2 * R, x + 6 * C, b - 2 * R, 10)), 9


def letter_r(x):
    t, b, m = LOGO_TOP, LOGO_BOTTOM, LOGO_MID
    bowl = cut(box(x, t, x + 9 * C, m + R, 30), box(x + 3 * C, t + 2 * R, x + 6 * C, m - R, 8))
    return union(box(x, t, x + 3 * C, b, 6), bowl,
                 segment(x + 5 * C, m + 10, x + 7.5 * C, b - 14, 14),
                 box(x + 6 * C, b - R, x + 9 * C, b, 4)), 9


def letter_v(x):
    t, b = LOGO_TOP, LOGO_BOTTOM
    return union(segment(x + 1.5 * C, t + 14, x + 5 * C, b - 16, 15),
                 segment(x + 8.5 * C, t + 14, x + 5 * C, b - 16, 15),
                 box(x, t, x + 3 * C, t + R, 4), box(x + 7 * C, t, x + 10 * C, t + R, 4)), 10


def letter_a(x):
    t, b, m = LOGO_TOP, LOGO_BOTTOM, LOGO_MID
    outer = union(box(x, t, x + 9 * C, m + 40, 38), box(x, m, x + 9 * C, b, 6))
    return cut(outer, box(x + 3 * C, t + 2 * R, x + 6 * C, m - R // 2, 12),
               box(x + 3 * C, m + R + R // 2, x + 6 * C, b + 20, 4)), 9


def letter_n(x):
    t, b = LOGO_TOP, LOGO_BOTTOM
    return union(box(x, t, x + 3 * C, b, 6), box(x + 7 * C, t, x + 10 * C, b, 6),
                 segment(x + 1.5 * C, t + 16, x + 8.5 * C, b - 16, 15)), 10


def letter_e(x):
    t, b, m = LOGO_TOP, LOGO_BOTTOM, LOGO_MID
    return union(box(x, t, x + 3 * C, b, 6), box(x, t, x + 8 * C, t + 2 * R, 6),
                 box(x, m - R, x + 7 * C, m + R, 6), box(x, b - 2 * R, x + 8 * C, b, 6)), 8


LOGO_FILL = ramp([(0.0, LIGHT_MAGENTA), (0.10, LIGHT_MAGENTA), (0.36, MAGENTA), (0.70, MAGENTA),
                  (1.0, mix(MAGENTA, DARK_GREY, 0.6))])


def logo_fill(x, y):
    return LOGO_FILL((y - LOGO_TOP) / (LOGO_BOTTOM - LOGO_TOP))


def draw_intro(rules, fitter):
    canvas = Canvas()
    letters, column = [], 2
    for make in (letter_k, letter_o, letter_r, letter_v, letter_a, letter_n, letter_e):
        shape, width = make((column - 1) * C)
        letters.append((shape, (column - 1) * C, width * C))
        column += width + 2
    for shape, x0, width in letters:
        canvas.paint(moved(shape, C, R // 2), DARK_GREY, (x0, 40, x0 + width + 30, 290))
    for shape, x0, width in letters:
        b = (x0 - 10, 40, x0 + width + 12, 270)
        # The outline: white half cells over the edges that face straight up.
        canvas.paint(lambda px, py, s=shape: max(s(px, py + R // 2), -s(px, py),
                                                 -1.0 if faces_up(s, px, py) else 1.0), WHITE, b)
        canvas.paint(shape, logo_fill, b)

    def body_only(column, row, candidates):
        # Yellow is for the glints, set by hand; a shade on black would show
        # black dots inside a letter.
        return [(ch, attr) for ch, attr in candidates if attr not in (0x0E, 0x5E, 0x6E)
                and not (attr in (0x05, 0x0D) and ch in (0xB0, 0xB1, 0xB2))]
    cells = fitted(canvas, rules, fitter, body_only)
    body = union(*(shape for shape, _, _ in letters))
    for (column, row), (ch, attr) in list(cells.items()):
        if row == 4 and attr == 0x08:  # the shadows fall down and right, never up
            del cells[(column, row)]
    logo_ramp(cells, body)
    logo_glints(cells)
    logo_k_arm(cells)
    logo_tag(cells)
    return cells


# The letters' fill, row by row: light magenta at the top, through light
# magenta on magenta to magenta, then through red on magenta at the foot.
LOGO_RAMP = {5: ("█", 0x0D), 6: ("▓", 0x5D), 7: ("▒", 0x5D), 8: ("░", 0x5D), 9: ("█", 0x05),
             10: ("█", 0x05), 11: ("█", 0x05), 12: ("█", 0x05), 13: ("░", 0x54), 14: ("░", 0x54),
             15: ("▒", 0x54), 16: ("▒", 0x54)}


def logo_ramp(cells, body):
    """Every cell wholly inside a letter takes its row's step of the ramp;
    the half blocks along the letters' edges take the row's solid colour."""
    for (column, row), (ch, attr) in list(cells.items()):
        if row not in LOGO_RAMP:
            continue
        x0, y0 = (column - 1) * C, (row - 1) * R
        points = [(x0 + dx, y0 + dy) for dx in (1, 4.5, 8) for dy in (1, 8, 15)]
        if sum(body(x, y) < 0 for x, y in points) >= 8:  # a rounded corner barely cuts it
            touch(cells, row, column, *LOGO_RAMP[row])
        elif attr in (0x05, 0x0D) and ch in (0xDF, 0xDC, 0xDD, 0xDE):
            cells[(column, row)] = (ch, 0x0D if row <= 6 else 0x05)


def logo_glints(cells):
    """Yellow where the light from the upper left catches a curve or a
    corner: not the same place on every letter."""
    for column, row, ch, attr in ((7, 6, "▀", 0x5E), (14, 6, "▀", 0x5E), (25, 6, "▀", 0x5E),
                                  (47, 6, "▀", 0x5E), (66, 6, "▀", 0x5E)):
        if (column, row) in cells:
            touch(cells, row, column, ch, attr)


def logo_k_arm(cells):
    """The K's arm leaves the stem in one smooth step: the half cell
    that rounds its upper edge where it meets the stem, and the ramp's
    shade run unbroken along it (its glint sits at the edge, above)."""
    touch(cells, 6, 6, "▄", 0x0D)
    touch(cells, 6, 8, "▓▓", 0x5D)


def logo_tag(cells):
    """The group's tag under the E, in small half-block letters: "kv"."""
    touch(cells, 18, 71, "█", 0x05)
    touch(cells, 19, 71, "█▄▀ █ █", 0x05)
    touch(cells, 20, 71, "█ █ ▀▄▀", 0x05)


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
                and not (attr in (0x07, 0x0F, 0x08) and ch in (0xB0, 0xB1, 0xB2))]
    cells = fitted(canvas, rules, fitter, greys)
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
            t = 0.6 * ((column - 62) / 16 + (row - 3) / 20) / 2
            ch, attr = GRAIN[dithered_level(max(0.0, t), column, row, len(GRAIN))]
            touch(cells, row, column, ch, attr)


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
    return 31 if row == 2 else 33 + (row - 3) // 2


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


def strand_lane(x, y):
    """Which strand a point lies on, and how far (pixels) across from the
    strand's dark line, and how far from the parting: the strands leave the
    parting sideways and bend to fall straight down the sides."""
    dx, dy = x - PARTING[0], max(0.0, y - PARTING[1])
    spread = (dy + 40) ** 0.6
    u = dx / spread / 1.5
    lane = math.floor(u + 0.5)
    return lane, (u - lane) * 1.5 * spread, math.hypot(dx, dy)


def hair(x, y):
    """The hair's tone: solid blue where the light from the upper left
    catches it, in a band of sheen round the crown and all along the outer
    rim (so the silhouette is a clean edge against the black), going down
    through the shades of black on blue into its depths and the shadow
    side. The strands are drawn over it as lines (CROWN_STRANDS)."""
    _, _, reach = strand_lane(x, y)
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
    centre = (70.5 + 6.5 * math.sin(t * 1.4) + 1.5 * t) * C
    width = 4 + 5 * math.sin(t * math.pi)
    return max(abs(x - centre) - width, 9 * R - y, y - 24.5 * R)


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
    canvas.paint(dyed_lock, lambda x, y: LIGHT_RED if dyed_lock(x - 5, y) < 0 else RED)
    def plain_skin(column, row, candidates):
        # Grey or white dots on black read as holes in the skin, and blue
        # never touches it: the face's shades are dark grey on light grey.
        x, y = column * C - 4, row * R - 8
        if face_shape(x, y) < -2 and y > hairline(x) - 8:
            return [(ch, attr) for ch, attr in candidates
                    if not (attr in (0x07, 0x0F, 0x08) and ch in (0xB0, 0xB1, 0xB2))
                    and attr != 0x10]
        if hair_shape(x, y) < 0 and face_shape(x, y) > 6 and not neck(x, y) < 4:
            # The hair and the lock in it: blue, black, the reds.
            return [(ch, attr) for ch, attr in candidates if attr in (0x10, 0x04, 0x0C)]
        return None
    cells = fitted(canvas, rules, fitter, plain_skin)
    title_frame(cells)
    title_band(cells)
    for strand in CROWN_STRANDS:
        draw_strand(cells, strand)
    draw_strand(cells, PARTING_LINE, lit_too=True)
    cheek_ramp(cells)
    title_features(cells)
    return cells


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


# The strands, drawn as lines of half cells over the fit: arcs that follow
# the hair's outline, leaving the parting to sweep out over the crown and
# fall down each side, each at its own depth in the hair and of its own
# length, so they neither meet in one point nor end in one row.

def strand_arc(depth, start, end):
    """Points (column, row) along an arc at depth (a share of the hair's
    outline: 1 is its edge) from angle start to end (radians from straight
    up, positive to the right)."""
    cx, cy = FACE_X + 8, FACE_Y - 14
    points = []
    for k in range(49):
        angle = start + (end - start) * k / 48
        v = -math.cos(angle) * depth
        rx = 172 * (1.0 if v < 0.1 else 1.0 + 0.22 * (v - 0.1))
        x, y = cx + math.sin(angle) * depth * rx, cy + v * 218
        points.append((x / C + 1, y / R + 1))
    return points


CROWN_STRANDS = [
    strand_arc(0.88, -0.30, -2.05),
    strand_arc(0.78, -0.26, -1.80),
    strand_arc(0.68, -0.34, -1.15),
    strand_arc(0.86, -0.20, 2.00),
    strand_arc(0.76, -0.14, 1.75),
]
PARTING_LINE = [(57.6, 2.0), (57.9, 3.2), (58.4, 4.4)]


def in_crown_light(x, y):
    """The crown round the parting and the band of sheen round it, where
    the light from the upper left falls on the hair."""
    _, _, reach = strand_lane(x, y)
    return reach < 118 and y < FACE_Y - 40


def draw_strand(cells, points, lit_too=False):
    """A dark line through the blue of the hair, at half a cell's
    resolution each way: each cell it crosses shows, black on blue, the half
    of it the line covers most."""
    marks = {}
    for (c0, r0), (c1, r1) in zip(points, points[1:]):
        steps = int(max(abs(c1 - c0), abs(r1 - r0)) * 4) + 1
        for k in range(steps + 1):
            c, r = c0 + (c1 - c0) * k / steps, r0 + (r1 - r0) * k / steps
            column, row = int(c), int(r)
            marks.setdefault((column, row), set()).add((int((c - column) * 2), int((r - row) * 2)))
    for (column, row), halves in marks.items():
        if cells.get((column, row), (0, 0))[1] != 0x10:
            continue  # only through the hair
        marks_in = {ch: sum(1 for w, h in halves if test(w, h)) for ch, test in (
            ("▀", lambda w, h: h == 0), ("▄", lambda w, h: h == 1),
            ("▌", lambda w, h: w == 0), ("▐", lambda w, h: w == 1))}
        if not lit_too and in_crown_light((column - 0.5) * C, (row - 0.5) * R):
            continue  # where the light falls on the crown, the strand is lost in it
        touch(cells, row, column, max(marks_in, key=marks_in.get), 0x10)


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
    # The nose: its shadow side on the right, darkening down to the tip,
    # the nostrils either side of the lit tip, the shade under it.
    for row, ch in ((14, "░"), (15, "▒"), (16, "▓")):
        touch(cells, row, 62, ch, shade)
    touch(cells, 16, 61, "░", shade)
    touch(cells, 17, 59, "▄", shade)
    touch(cells, 17, 61, "░", shade)
    touch(cells, 17, 62, "▄", shade)
    # The lips, closed: the upper lip in red, its bow marked by the groove
    # of the philtrum dipping into its middle; the line between them; the
    # fuller lower lip with its light red highlight on the lit side, and
    # the shadow under it; the corners of the mouth in soft shade.
    touch(cells, 18, 60, "▄▄", shade)
    touch(cells, 19, 57, "▄▄████▄▄", [shade, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, shade])
    touch(cells, 20, 57, "▀▄▄▄▄▄▄▀", [shade, 0x04, 0x0C, 0x0C, 0x04, 0x04, 0x04, shade])
    touch(cells, 21, 58, "▀▀▀▀▀▀", [shade, shade, 0x04, 0x04, shade, shade])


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
