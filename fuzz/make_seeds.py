#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: every generated clip, picture and font of the
run directory, the crafted hostile and honest files of the end-to-end tests, and the
regression files.

Usage: make_seeds.py RUN_DIR SEED_DIR
The builders come from tests/pylib, which the build puts on PYTHONPATH.
"""

import os
import shutil
import sys

from hostile_assets import all_cases

KINDS = {"wav": "clip", "bmp": "picture", "ttf": "font"}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    run_dir, seed_dir = sys.argv[1], sys.argv[2]
    shutil.rmtree(seed_dir, ignore_errors=True)
    for kind in KINDS.values():
        os.makedirs(os.path.join(seed_dir, kind))

    font = None
    for root, _, files in os.walk(run_dir):
        for name in sorted(files):
            ext = name.rsplit(".", 1)[-1]
            if ext not in KINDS:
                continue
            src = os.path.join(root, name)
            rel = os.path.relpath(src, run_dir).replace(os.sep, "_")
            shutil.copyfile(src, os.path.join(seed_dir, KINDS[ext], rel))
            if ext == "ttf":
                with open(src, "rb") as f:
                    font = f.read()
    if font is None:
        sys.exit("no font in " + run_dir)

    for i, (_, ext, data) in enumerate(all_cases(font)):
        with open(os.path.join(seed_dir, KINDS[ext], "crafted-%03d.%s" % (i, ext)), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
