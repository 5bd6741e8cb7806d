"""The game's fixed canvas places, read from its own headers (src/assets/places.h and
src/game/board_size.h) so that the end-to-end tests never retype them."""

import os
import re
from collections import namedtuple

Box = namedtuple("Box", "x y w h")
Colour = namedtuple("Colour", "r g b")

SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
HEADERS = ("game/board_size.h", "assets/places.h")

INT = re.compile(r"^constexpr int (\w+) = ([^;]+);", re.M)
AGGREGATE = re.compile(r"^constexpr (Canvas_Box|Text_Colour) (\w+)\{([^}]+)\};", re.M)


def _read():
    names = {}
    for header in HEADERS:
        with open(os.path.join(SRC, header)) as f:
            text = f.read()
        # In the order written: a constant may be made from the ones before it.
        found = [(m.start(), "int", m.group(1), m.group(2)) for m in INT.finditer(text)]
        found += [(m.start(), m.group(1), m.group(2), m.group(3))
                  for m in AGGREGATE.finditer(text)]
        for _, kind, name, expr in sorted(found):
            if kind == "int":
                names[name] = int(eval(expr, {"__builtins__": {}}, dict(names)))
            else:
                values = [int(eval(v, {"__builtins__": {}}, dict(names))) for v in expr.split(",")]
                names[name] = Box(*values) if kind == "Canvas_Box" else Colour(*values)
    return names


globals().update(_read())
