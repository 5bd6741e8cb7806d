#!/usr/bin/env python3
"""Which way the source tree's includes may run. Fails, naming the file and the include,
when a rule below is broken; each rule follows includes of the project's own headers, so
a rule cannot be dodged through a header in between.

usage: check_layers.py SOURCE_DIR   (the tree's src/)
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# (what the rule says, the files it holds for, may this include be reached?)
def no_display_or_front(inc, system):
    if system:
        return not inc.startswith("SDL")
    return not inc.startswith(("shell/", "ui/", "anim/", "frontend/", "assets/"))

def not_frontend(inc, system):
    return system or not inc.startswith("frontend/")

def assets_leaf(inc, system):
    if system:
        return True  # SDL and the standard library
    return inc.startswith("assets/") or inc in ("shell/display.h", "game/board_size.h")

RULES = [
    ("the board and move rules need no display, screen or animation",
     ["game/board.h", "game/board.cpp", "game/move_finder.h", "game/move_finder.cpp"],
     no_display_or_front),
    ("animations and game rules do not reach into the front end",
     ["anim/*", "game/*"], not_frontend),
    ("assets/ is a leaf: SDL, the display and board sizes, and itself",
     ["assets/*"], assets_leaf),
]


def includes(path):
    return [(m.group(2), m.group(1) == "<") for m in INCLUDE.finditer(path.read_text())]


def violations(src, pattern, allowed):
    found = []
    for start in sorted(src.glob(pattern)):
        seen, todo = set(), [(start, [])]
        while todo:
            path, chain = todo.pop()
            if path in seen:
                continue
            seen.add(path)
            for inc, system in includes(path):
                if not allowed(inc, system):
                    via = "".join(f" via {c}" for c in chain)
                    found.append(f"{start.relative_to(src)}{via} includes {inc}")
                elif not system and (src / inc).is_file():
                    todo.append((src / inc, chain + [inc]))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src = Path(sys.argv[1])
    failed = False
    for what, patterns, allowed in RULES:
        for pattern in patterns:
            if not list(src.glob(pattern)):
                print(f"no file matches {pattern}: the rule '{what}' checks nothing")
                failed = True
            for v in violations(src, pattern, allowed):
                print(f"{what}: {v}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
