#!/usr/bin/env python3
"""Writes the fuzz targets' regression files: the inputs that once got past the checks or
broke the game, made by the same builders as the hostile-file start-ups.

usage: make_regressions.py OUT_DIR   (writes OUT_DIR/clip, OUT_DIR/picture, OUT_DIR/font)
The builders come from tests/pylib, which the build puts on PYTHONPATH.
"""
import os
import sys

import hostile_assets as H

# file name -> the crafted case it is, by its title
REGRESSIONS = {
    "clip": (H.wav_cases, {
        "empty-data-chunk.wav": "empty data chunk",
        "data-shorter-than-a-frame.wav": "data chunk shorter than a frame",
        "riff-ends-before-data.wav": "RIFF length ends before the data chunk",
        "stereo-block-of-3.wav": "stereo, block align 3",
        "mono-block-of-1-odd-samples.wav": "16-bit mono, block align 1, odd samples",
        "empty-list-chunk.wav": "empty LIST chunk",
        "no-length-word.wav": "honest without a length word",
        "wave-in-length-word.wav": "WAVE in the length word",
    }),
    "picture": (H.bmp_cases, {
        "palette-52-byte-header.bmp": "palette after a 52-byte header",
        "palette-v4-header.bmp": "palette after a v4 header",
        "palette-v5-header.bmp": "palette after a v5 header",
    }),
    "font": (H.drawn_font_cases, {
        "ascent-0.ttf": "ascent 0",
        "glyph-left-of-origin.ttf": "glyph left of its origin at the ascent",
        "honest-tiny.ttf": "honest tiny font",
        "kerning-pair.ttf": "kerning pair of -30000 units",
    }),
}


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for kind, (cases, files) in REGRESSIONS.items():
        # A case is its title (the file kind first, for clips and pictures) and its bytes.
        made = {}
        for case in cases():
            data = next(part for part in case[1:] if isinstance(part, bytes))
            made[case[0]] = made[case[0].split(" ", 1)[-1]] = data
        folder = os.path.join(sys.argv[1], kind)
        os.makedirs(folder, exist_ok=True)
        for name, title in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(made[title])
    return 0


if __name__ == "__main__":
    sys.exit(main())
