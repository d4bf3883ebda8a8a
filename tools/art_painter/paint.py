#!/usr/bin/env python3
"""Paints the screens' pictures: composes each at sub-cell resolution from
shapes, fits cells to it within the screen's rules, lays the finishing
touches over the fit, and writes art/<screen>.ans.

    tools/art_painter/paint.py [intro|title|form|boards ...] [--compiler PATH]
                               [--look DIR] [--check]

The screens' rules come from the art compiler (build it first: cmake
--build --preset default --target korvane_art_compiler; --compiler says
where it is if not in build/). With --look, also writes DIR/<screen>.png:
the cells as the VGA draws them (the art alone, without the program's
texts). With --check, writes nothing and fails unless every art file is
exactly what the painter paints."""

import argparse
import os
import sys

import ansi
import fit
import pictures
import vga

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATE = "20261224"


def main():
    parser = argparse.ArgumentParser(description="Paints the screens' art files, art/*.ans.")
    parser.add_argument("screens", nargs="*", default=list(pictures.PICTURES), metavar="screen",
                        help="the pictures to paint: %s (default: all)" %
                        ", ".join(pictures.PICTURES))
    parser.add_argument("--compiler", default=os.path.join(ROOT, "build", "korvane_art_compiler"),
                        help="the art compiler that prints the screens' rules "
                             "(default: build/korvane_art_compiler)")
    parser.add_argument("--look", metavar="DIR",
                        help="also write DIR/<screen>.png, the cells as the VGA draws them")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail unless each art file is what the painter paints")
    args = parser.parse_args()
    for screen in args.screens:
        if screen not in pictures.PICTURES:
            parser.error("no picture for the screen %r" % screen)
    if not os.access(args.compiler, os.X_OK):
        sys.exit("paint.py: %s is missing; build it with cmake --build --preset default "
                 "--target korvane_art_compiler" % args.compiler)
    font = vga.load_font()
    rules = fit.load_rules(args.compiler, args.screens)
    fitter = fit.Fitter(font)
    differing = []
    for screen in args.screens:
        title, draw = pictures.PICTURES[screen]
        cells = draw(rules[screen], fitter)
        painted = ansi.encode(cells, title, DATE)
        path = os.path.join(ROOT, "art", screen + ".ans")
        if args.check:
            with open(path, "rb") as file:
                if file.read() != painted:
                    differing.append(os.path.relpath(path, ROOT))
        else:
            with open(path, "wb") as file:
                file.write(painted)
        if args.look:
            vga.write_png(os.path.join(args.look, screen + ".png"), vga.raster(font, cells), 2)
    if differing:
        sys.exit("paint.py: not what the painter paints: " + ", ".join(differing))


if __name__ == "__main__":
    main()
