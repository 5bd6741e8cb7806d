"""The game's fixed canvas places and the display's geometry, as the build writes them
from the game's own headers (places.json in the build directory, named by VORLIX_PLACES,
which CTest and the scripts set), so that the end-to-end tests never retype them."""

import json
import os
from collections import namedtuple

Box = namedtuple("Box", "x y w h")


def _read():
    path = os.environ.get("VORLIX_PLACES")
    if not path:
        raise SystemExit("VORLIX_PLACES is not set: it names the places.json the build "
                         "writes (build/<name>/places.json)")
    with open(path) as f:
        data = json.load(f)
    names = {name: Box(**v) if isinstance(v, dict) else v
             for name, v in data["places"].items()}
    names.update(data["geometry"])
    return names


globals().update(_read())
