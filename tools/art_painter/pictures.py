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
    return union(box(x, t, x + 3 * C, b, 6),
                 segment(x + 2.5 * C, m + 6, x + 7.4 * C, t + 14, 14),
                 segment(x + 4 * C, m - 8, x + 7.4 * C, b - 14, 14)), 9


def letter_o(x):
    t, b = LOGO_TOP, LOGO_BOTTOM
    return cut(box(x, t, x + 9 * C, b, 36), box(x + 3 * C, t + 2 * R, x + 6 * C, b - 2 * R, 10)), 9


def letter_r(x):
    t, b, m = LOGO_TOP, LOGO_BOTTOM, LOGO_MID
    bowl = cut(box(x, t, x + 9 * C, m + R, 30), box(x + 3 * C, t + 2 * R, x + 6 * C, m - R, 8))
    return union(box(x, t, x + 3 * C, b, 6), bowl,
                 segment(x + 5 * C, m + 10, x + 7.5 * C, b - 14, 14)), 9


def letter_v(x):
    t, b = LOGO_TOP, LOGO_BOTTOM
    return union(segment(x + 1.5 * C, t + 14, x + 5 * C, b - 16, 15),
                 segment(x + 8.5 * C, t + 14, x + 5 * C, b - 16, 15)), 10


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

    def no_yellow(column, row, candidates):
        return [(ch, attr) for ch, attr in candidates if attr not in (0x0E, 0x5E, 0x6E)]
    return fitted(canvas, rules, fitter, no_yellow)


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
            return mix(LIGHT_GREY, DARK_GREY, min(0.75, max(0, int((x - 40 * C) / (4 * C))) * 0.25))
        if x > WINDOW_LEFT + C:  # the right side: a ramp of three columns on each side
            inner = (x - form_edge_x(y)) / C
            outer = (FORM_RIGHT - x) / C
            if inner < 3:
                return mix(WHITE, LIGHT_GREY, 0.25 * (1 + int(inner)))
            if outer < 3:
                return mix(DARK_GREY, LIGHT_GREY, 0.25 * (1 + int(outer)))
        return LIGHT_GREY

    canvas.paint(frame, material)
    # The outer rims: lit along the top and the left, in shadow right and below.
    canvas.paint(band(frame, -5, 0), lambda x, y: WHITE if x < 8 or (y < 6 and x < 13 * C)
                 else (LIGHT_GREY if y < 6 else DARK_GREY))
    # The window's rims: in shadow along its top and left, lit along its
    # right and its foot.
    window_rim = band(form_window, 0, 8)
    canvas.paint(meet(window_rim, frame), lambda x, y: (
        LIGHT_GREY if y < WINDOW_TOP else DARK_GREY if x < WINDOW_LEFT + 8 else WHITE))
    canvas.paint(form_window, BLACK)
    # The monogram in relief: its faces the slab's own grey, its rims lit to
    # the top left and shadowed to the bottom right.
    k = form_monogram()
    canvas.paint(moved(k, -5, -8), WHITE)
    canvas.paint(moved(k, 5, 8), DARK_GREY)
    canvas.paint(k, mix(LIGHT_GREY, WHITE, 0.5))

    def greys(column, row, candidates):
        return [(ch, attr) for ch, attr in candidates if attr not in (0x05, 0x0D)]
    return fitted(canvas, rules, fitter, greys)


# The title portrait: a woman's face framed by blue-black hair, lit from
# the upper left like the band beside her; the shadow side is on the right.
# A shaded band runs down the picture's left edge; a light red dyed strand
# falls through the hair at the bottom right.

def title_left(row):
    """The first column of the picture on a row (its slanted left edge)."""
    return 31 if row == 2 else 33 + (row - 3) // 2


FACE_X, FACE_Y = 60 * C, 12.5 * R  # the face's centre, between the eyes
FACE_RX, FACE_RY = 118.0, 168.0


def face_shape(x, y):
    """An egg: the skull round and full, the jaw narrowing to the chin."""
    v = (y - FACE_Y) / FACE_RY
    rx = FACE_RX * (1.0 if v < 0.05 else max(0.35, 1.0 - 0.62 * (v - 0.05) ** 1.6))
    return (math.hypot((x - FACE_X) / rx, v) - 1) * 60


def face_light(x, y):
    """How much light the skin turns to the viewer, 0 to 1, as on a rounded
    face lit from the upper left."""
    nx = (x - FACE_X + 10) / (FACE_RX * 1.05)
    ny = (y - FACE_Y + 20) / (FACE_RY * 1.15)
    nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
    lx, ly, lz = -0.55, -0.45, 0.70
    return 0.5 + 0.5 * (nx * lx + ny * ly + nz * lz)  # light wraps a little round the side


# The skin's tones, darkest first, and the light at which each begins: few
# steps, so that each shade forms a band that follows the face's curve.
SKIN_STEPS = [(0.0, DARK_GREY), (0.30, mix(DARK_GREY, LIGHT_GREY, 0.25)),
              (0.40, mix(DARK_GREY, LIGHT_GREY, 0.5)), (0.50, mix(DARK_GREY, LIGHT_GREY, 0.75)),
              (0.60, LIGHT_GREY), (0.97, WHITE)]


def skin(x, y):
    light = face_light(x, y)
    return [tone for start, tone in SKIN_STEPS if light >= start][-1]


HAIR_X, HAIR_Y = FACE_X + 6, FACE_Y - 18


def hair_shape(x, y):
    v = (y - HAIR_Y) / 215
    rx = 168 * (1.0 if v < 0.1 else 1.0 + 0.25 * (v - 0.1))
    return (math.hypot((x - HAIR_X) / rx, v) - 1) * 80


def hair(x, y):
    """Blue where the hair shines, black in its depths, with dark strands
    that fall from the crown and curve out and down."""
    dx, dy = x - (FACE_X - 20), y - (FACE_Y - 150)
    angle = math.atan2(dx, dy + 60)
    r = math.hypot(dx, dy)
    if r > 190 and (angle * 7 + r * 0.004) % 1.0 < 0.14:  # a strand's dark line
        return BLACK
    edge = -hair_shape(x, y)
    if edge < 12:  # the hair's outer rim, turned from the light
        return mix(BLACK, BLUE, 0.5)
    sheen = abs(r - 170) < 60  # a band of sheen round the crown
    return BLUE if sheen or y < 300 else mix(BLACK, BLUE, 0.75)


def draw_title(rules, fitter):
    canvas = Canvas()
    # The shaded band along the left edge: light where it meets the edge,
    # falling off into the dark.
    def band_colour(x, y):
        row = int(y // R) + 1
        t = (x - (title_left(row) - 1) * C) / C
        return [WHITE, mix(WHITE, LIGHT_GREY, 0.5), LIGHT_GREY, mix(LIGHT_GREY, DARK_GREY, 0.5),
                DARK_GREY, mix(DARK_GREY, BLACK, 0.5)][max(0, min(5, int(t)))]

    def band_shape(x, y):
        row = int(y // R) + 1
        if row < 2 or row > 24:
            return 1.0
        left = (title_left(row) - 1) * C
        return -1.0 if left <= x < left + 6 * C else 1.0
    canvas.paint(band_shape, band_colour)
    canvas.paint(hair_shape, hair)
    # The neck, in the face's shadow under the jaw.
    neck = box(FACE_X - 42, FACE_Y + 110, FACE_X + 40, 24 * R + 20, 10)
    canvas.paint(neck, lambda x, y: mix(DARK_GREY, LIGHT_GREY,
                                        max(0.0, min(1.0, (y - FACE_Y - 150) / 60)) * 0.7
                                        * (1.0 if x < FACE_X + 10 else 0.5)))
    canvas.paint(face_shape, skin)
    canvas.paint(lambda x, y: -1 if face_shape(x, y) < 0 and hair_shape(x, y) < 0 and
                 y < FACE_Y - 95 + 0.25 * (x - FACE_X) ** 2 / 60 - 0.18 * (x - FACE_X)
                 else 1, hair)  # the fringe over the forehead
    # The eyes, on row 13: sockets in soft shadow, arched brows, a dark upper
    # lid, the whites and the irises looking a little to the right.
    for side in (-1, 1):
        ex, ey = FACE_X + side * 46, 12.5 * R
        canvas.paint(ellipse(ex, ey - 6, 34, 20), lambda x, y: mix(skin(x, y), DARK_GREY, 0.5))
        canvas.paint(segment(ex - 28, ey - 26 + (4 if side < 0 else -4), ex - side * 2,
                             ey - 34, 6), DARK_GREY)
        canvas.paint(segment(ex - side * 2, ey - 34, ex + 28, ey - 26 + (-4 if side < 0 else 4),
                             5), DARK_GREY)
        canvas.paint(ellipse(ex, ey + 2, 26, 8), WHITE)
        canvas.paint(ellipse(ex + 4, ey + 2, 9, 8), BLACK)
        canvas.paint(meet(ellipse(ex, ey + 1, 29, 11), lambda x, y: ey - 2 - y), BLACK)
    # The nose by its shadow side, the shadow under it and the nostrils.
    canvas.paint(box(FACE_X + 6, FACE_Y + 22, FACE_X + 16, FACE_Y + 70, 4),
                 mix(LIGHT_GREY, DARK_GREY, 0.5))
    canvas.paint(ellipse(FACE_X + 2, FACE_Y + 80, 26, 6), mix(LIGHT_GREY, DARK_GREY, 0.5))
    canvas.paint(ellipse(FACE_X - 10, FACE_Y + 76, 6, 4), DARK_GREY)
    canvas.paint(ellipse(FACE_X + 14, FACE_Y + 76, 6, 4), DARK_GREY)
    # The lips, on rows 19 and 20: the upper with its bow, in shadow, the
    # lower fuller and catching the light on its left.
    mx, my = FACE_X + 2, 18.9 * R
    canvas.paint(union(ellipse(mx - 14, my - 5, 24, 8), ellipse(mx + 14, my - 5, 24, 8)), RED)
    canvas.paint(ellipse(mx, my + 10, 34, 12), RED)
    canvas.paint(box(mx - 38, my - 1, mx + 38, my + 2, 1), BLACK)
    canvas.paint(ellipse(mx - 8, my + 8, 14, 5), LIGHT_RED)
    # The dyed strand at the bottom right.
    for k in range(3):
        canvas.paint(segment(71 * C + k * 7, 13 * R + k * 20, 76 * C + k * 5, 24 * R, 5),
                     LIGHT_RED)

    def no_speckled_skin(column, row, candidates):
        # Grey or white dots on black read as holes in the skin: the face's
        # shades are dark grey on light grey only.
        if column >= 46 and face_shape(column * C - 4, row * R - 8) < 0:
            return [(ch, attr) for ch, attr in candidates
                    if not (attr in (0x07, 0x0F) and ch in (0xB0, 0xB1, 0xB2))]
        return None
    cells = fitted(canvas, rules, fitter, no_speckled_skin)
    title_features(cells)
    return cells


def title_features(cells):
    """The eyes, the nose and the lips, cell by cell."""
    lid, shadow = 0x07, 0x78
    for c0, socket in ((52, "░"), (62, "▒")):
        touch(cells, 11, c0, "▄▀▀▀▀▄", shadow)  # the brow's arch
        touch(cells, 12, c0, socket + "▀▀▀▀▀" + socket, [shadow] + [lid] * 5 + [shadow])
        touch(cells, 13, c0, socket + "▐█▓ █▌",
              [shadow, 0x0F, 0x0F, 0x08, 0x07, 0x0F, 0x0F])
        touch(cells, 14, c0, "█▀▀▀▀▀█", [0x07] + [shadow] * 5 + [0x07])
    # The nose: its shadow side, then the nostrils under the tip.
    for row in (14, 15, 16):
        touch(cells, row, 62, "░", shadow)
    touch(cells, 17, 62, "▒", shadow)
    touch(cells, 18, 59, "▄█▀▄", shadow)
    # The lips: the upper parted a little at the middle, the lower full with
    # its highlight.
    touch(cells, 19, 57, "▄██▀▀██▄", 0x04)
    touch(cells, 20, 58, "▄▄▄▄▄▄", [0x04, 0x0C, 0x0C, 0x04, 0x04, 0x04])
    touch(cells, 21, 59, "▀▀▀▀", 0x04)


PICTURES = {
    "intro": ("Korvane logo", draw_intro),
    "form": ("Application form frame", draw_form),
    "title": ("Title portrait", draw_title),
}
