"""From a picture to cells: for every cell, the character and attribute of
the cell's allowed set that draws its 8x16 pixels closest to the picture,
as the VGA font draws them.

The picture is given at a quarter of the pixel resolution, 4x4 pixels to a
sample (2 x 4 samples to a cell), each an (r, g, b) triple of 0..255. That is
fine enough to tell the half blocks apart and coarse enough that a shade is
judged by the tone it gives, not by its dots."""

import subprocess

from vga import SHADES, rgb

SAMPLES_ACROSS = 2  # samples per cell
SAMPLES_DOWN = 4
BLANK = (0x20, 0x07)  # no art: the black screen beneath


def load_rules(compiler, screens):
    """Each screen's regions and free areas, as the art compiler (the tool
    the build checks the art with) prints them, so the painter can never
    disagree with the build."""
    rules = {}
    for screen in screens:
        listing = subprocess.run([compiler, "--rules", screen], capture_output=True, text=True,
                                 check=True).stdout
        regions, free = [], []
        for line in listing.splitlines():
            kind, *fields = line.split()
            area = tuple(int(v) for v in fields[:4])
            if kind == "region":
                regions.append((area, bytes.fromhex(fields[4]), bytes.fromhex(fields[5])))
            else:
                free.append(area)
        rules[screen] = (regions, free)
    return rules


def _holds(area, column, row):
    return area[0] <= column <= area[1] and area[2] <= row <= area[3]


def allowed(rules, column, row):
    """The (ch, attr) pairs a cell may hold; the blank always."""
    regions, free = rules
    if any(_holds(area, column, row) for area in free):
        return [BLANK]
    pairs = {BLANK}
    for area, characters, attributes in regions:
        if _holds(area, column, row):
            pairs.update((ch, attr) for ch in characters for attr in attributes)
    return sorted(pairs)


class Fitter:
    def __init__(self, font):
        self.font = font
        self.coverage = {}
        self.looks = {}

    def _coverage(self, ch):
        if ch not in self.coverage:
            lines = self.font[ch]
            values = []
            for sy in range(SAMPLES_DOWN):
                for sx in range(SAMPLES_ACROSS):
                    on = sum(1 for y in range(sy * 4, sy * 4 + 4) for x in range(sx * 4, sx * 4 + 4)
                             if lines[y] & (0x80 >> x))
                    values.append(on / 16)
            self.coverage[ch] = values
        return self.coverage[ch]

    def look(self, ch, attr):
        """The samples a cell shows."""
        key = (ch, attr)
        if key not in self.looks:
            fg, bg = rgb(attr & 0x0F), rgb((attr >> 4) & 0x07)
            self.looks[key] = [tuple(f * a + (1 - f) * b for a, b in zip(fg, bg))
                               for f in self._coverage(ch)]
        return self.looks[key]

    def best(self, target, candidates, shade_cost=800.0, edge_shade_cost=40000.0):
        """The candidate closest to the cell's samples. A shade costs a
        little more than a solid or half block of the same tone, so flat
        areas stay flat; where the cell holds an edge (samples of clearly
        different tones) it costs much more, so edges are drawn with half
        blocks and never with a speckle."""
        edge = max(_distance(a, b) for a in target for b in target) > 3000
        cost = edge_shade_cost if edge else shade_cost
        best_pair, best_error = None, None
        for ch, attr in candidates:
            error = sum(_distance(t, c) for t, c in zip(target, self.look(ch, attr)))
            if ch in SHADES:
                error += cost
            if best_error is None or error < best_error:
                best_pair, best_error = (ch, attr), error
        return best_pair


def _distance(a, b):
    # Brightness weighs most; hue still tells magenta from grey.
    dr, dg, db = a[0] - b[0], a[1] - b[1], a[2] - b[2]
    return 0.30 * dr * dr + 0.59 * dg * dg + 0.11 * db * db


def cell_samples(picture, column, row):
    """The 8 samples of a cell from a picture of 160 x 100 samples."""
    x0, y0 = (column - 1) * SAMPLES_ACROSS, (row - 1) * SAMPLES_DOWN
    return [picture[y0 + sy][x0 + sx] for sy in range(SAMPLES_DOWN) for sx in range(SAMPLES_ACROSS)]


def fitted(picture, rules, fitter, choices=None, **costs):
    """The cells closest to a picture of samples, as a dict {(column, row):
    (ch, attr)} without the blanks. choices(column, row, allowed) may narrow
    a cell's candidates (None: leave them)."""
    cells = {}
    for row in range(1, 26):
        for column in range(1, 81):
            candidates = allowed(rules, column, row)
            if choices:
                candidates = choices(column, row, candidates) or candidates
            ch, attr = fitter.best(cell_samples(picture, column, row), candidates, **costs)
            if (ch, attr) != BLANK:
                cells[(column, row)] = (ch, attr)
    return cells
