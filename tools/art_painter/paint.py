#!/usr/bin/env python3
"""Paints the screens' pictures: composes each at sub-cell resolution from
shapes, fits cells to it within the screen's rules, lays the finishing
touches over the fit, and writes art/<screen>.ans.

    tools/art_painter/paint.py [intro|title|form|boards ...] [--compiler PATH] [--look DIR]

The screens' rules come from the art compiler (build it first: cmake
--build --preset default --target korvane_art_compiler; --compiler says
where it is if not in build/). With --look, also writes DIR/<screen>.png:
the cells as the VGA draws them (the art alone, without the program's
texts)."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ansi  # noqa: E402
import fit  # noqa: E402
import vga  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATE = "20261224"


def fitted(canvas, rules, fitter, choices=None, **costs):
    """The cells closest to the canvas. choices(column, row, allowed) may
    narrow a cell's candidates (None: leave them)."""
    cells = {}
    for row in range(1, 26):
        for column in range(1, 81):
            candidates = fit.allowed(rules, column, row)
            if choices:
                candidates = choices(column, row, candidates) or candidates
            ch, attr = fitter.best(fit.cell_samples(canvas.samples, column, row), candidates,
                                   **costs)
            if (ch, attr) != fit.BLANK:
                cells[(column, row)] = (ch, attr)
    return cells


def touch(cells, row, column, text, attrs):
    """Finishing touches by hand: text is CP437 characters (a blank leaves
    no art), attrs one attribute for all or one per character."""
    for k, ch in enumerate(text.encode("cp437")):
        attr = attrs if isinstance(attrs, int) else attrs[k]
        if ch == 0x20 and not attr & 0x70:
            cells.pop((column + k, row), None)
        else:
            cells[(column + k, row)] = (ch, attr)


def main():
    import pictures  # the compositions

    parser = argparse.ArgumentParser()
    parser.add_argument("screens", nargs="*", default=list(pictures.PICTURES))
    parser.add_argument("--compiler", default=os.path.join(ROOT, "build", "korvane_art_compiler"))
    parser.add_argument("--look")
    args = parser.parse_args()
    if not os.access(args.compiler, os.X_OK):
        sys.exit("paint.py: %s is missing; build it with cmake --build --preset default "
                 "--target korvane_art_compiler" % args.compiler)
    font = vga.load_font()
    rules = fit.load_rules(args.compiler, args.screens)
    fitter = fit.Fitter(font)
    for screen in args.screens:
        title, draw = pictures.PICTURES[screen]
        cells = draw(rules[screen], fitter)
        ansi.write(os.path.join(ROOT, "art", screen + ".ans"), cells, title, DATE)
        if args.look:
            vga.write_png(os.path.join(args.look, screen + ".png"), vga.raster(font, cells), 2)


if __name__ == "__main__":
    main()
