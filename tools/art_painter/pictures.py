"""The compositions, one function per screen: shapes on a canvas, the fit,
then the touches by hand."""

import math

from canvas import (Canvas, band, box, cut, ellipse, grown, mix, moved, ramp, segment, union)
from paint import fitted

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


PICTURES = {
    "intro": ("Korvane logo", draw_intro),
}
