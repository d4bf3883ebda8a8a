"""A picture composed of shapes, in screen pixels (720 x 400, a cell is 9 x
16), sampled at the fitter's resolution (4 samples down and 2 across a
cell, each in a shape when most of its points are). Shapes are signed distance functions:
negative inside, in pixels, so an outline or a rim is a band of distances."""

import math

from fit import SAMPLES_ACROSS, SAMPLES_DOWN
from vga import CELL_HEIGHT, CELL_WIDTH

WIDTH, HEIGHT = 80 * CELL_WIDTH, 25 * CELL_HEIGHT
COLUMNS = 80 * SAMPLES_ACROSS
ROWS = 25 * SAMPLES_DOWN
SAMPLE_W = WIDTH / COLUMNS
SAMPLE_H = HEIGHT / ROWS
SUB = 3  # points per sample, each way
# Pixels from a sample's centre beyond which all its points lie on the same
# side of a shape's edge: well over the points' reach (2 pixels), as some
# shapes (the form's curved edge) change faster than one pixel a pixel.
CLEAR = 6.0


class Canvas:
    def __init__(self, background=(0, 0, 0)):
        self.samples = [[background] * COLUMNS for _ in range(ROWS)]

    def paint(self, shape, colour, box=None):
        """Covers the shape with colour: (r, g, b), or a function of (x, y)
        giving one. Edge samples take the covered share."""
        x0, y0, x1, y1 = box or (0, 0, WIDTH, HEIGHT)
        for j in range(max(0, int(y0 / SAMPLE_H)), min(ROWS, int(y1 / SAMPLE_H) + 1)):
            for i in range(max(0, int(x0 / SAMPLE_W)), min(COLUMNS, int(x1 / SAMPLE_W) + 1)):
                # Far enough from the edge, the sample's points all lie on
                # one side of it, and the shape need not be asked at each.
                d = shape((i + 0.5) * SAMPLE_W, (j + 0.5) * SAMPLE_H)
                if d > CLEAR:
                    continue
                inside, sx, sy = 0, 0.0, 0.0
                for a in range(SUB):
                    for b in range(SUB):
                        x = (i + (b + 0.5) / SUB) * SAMPLE_W
                        y = (j + (a + 0.5) / SUB) * SAMPLE_H
                        if d < -CLEAR or shape(x, y) < 0:
                            inside += 1
                            sx, sy = sx + x, sy + y
                if not inside:
                    continue
                # A sample is in or out: cells have no soft edges, and a
                # half-covered sample would only ask for a shade.
                if 2 * inside < SUB * SUB:
                    continue
                c = colour(sx / inside, sy / inside) if callable(colour) else colour
                self.samples[j][i] = tuple(c)


# Shapes, all in pixels.

def box(x0, y0, x1, y1, r=0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, r):
    """A stroke with round ends."""
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - t * vx, py - t * vy) - r
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, *holes):
    return lambda x, y: max([shape(x, y)] + [-h(x, y) for h in holes])


def meet(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def moved(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


def grown(shape, by):
    return lambda x, y: shape(x, y) - by


def band(shape, inner, outer):
    """Where the distance to the shape's edge lies from inner to outer
    (negative: inside)."""
    return lambda x, y: (lambda d: max(inner - d, d - outer))(shape(x, y))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(p + (q - p) * t for p, q in zip(a, b))
