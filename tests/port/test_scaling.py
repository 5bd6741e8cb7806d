"""What a player sees of the game's 320x240 display on a handheld's panel: sdl12-compat
(the port's SDL 1.2) hands the display to SDL 2 as a logical size, and SDL 2 scales it to
the window, which on KMS/DRM is the whole panel. Shown here on the desktop build of the
same sdl12-compat, under Xvfb with a screen of the panel's size and the window made that
size, with the launcher's SDL12COMPAT_SCALE_METHOD=nearest. The port's README tells
players what these cases find.
"""
import gzip
import math
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
from PIL import Image

from vorlix_e2e import Xvfb, compat_library

ROOT = Path(__file__).resolve().parents[2]
SYSROOT = Path(os.environ.get("VORLIX_ARM64_SYSROOT", ROOT / "build" / "arm64-host" / "sysroot"))
PROBE = Path(__file__).with_name("sdl12_scaling_probe.py")


@pytest.fixture(scope="module")
def host_sdl():
    """The desktop's sdl12-compat, where the desktop build's launcher finds it."""
    return compat_library(str(ROOT / "build" / "release" / "vorlix-launcher.sh"))


def debian_version(changelog):
    with gzip.open(changelog, "rt") as f:
        return f.readline().split("(")[1].split(")")[0]


def test_the_desktop_sdl12_compat_is_the_ports_version():
    host = debian_version("/usr/share/doc/libsdl1.2-compat/changelog.Debian.gz")
    port = debian_version(SYSROOT / "usr/share/doc/libsdl1.2-compat/changelog.Debian.gz")
    assert host == port


def runs(line):
    """Lengths of the runs of equal pixels along a line of the screen."""
    change = np.flatnonzero(np.any(line[1:] != line[:-1], axis=1)) + 1
    edges = np.concatenate(([0], change, [len(line)]))
    return np.diff(edges)


@pytest.mark.parametrize("panel, whole", [
    ((640, 480), True),    # most devices: exactly 2x, the whole panel
    ((480, 320), False),   # 4/3: the picture between bars left and right
    ((720, 720), False),   # 2.25: the picture between bars above and below
])
def test_the_display_is_scaled_to_fit_centred_with_nearest_pixels(tmp_path, host_sdl, panel,
                                                                 whole):
    w, h = panel
    server = Xvfb(screen=f"{w}x{h}")
    try:
        env = dict(server.env, SDL12COMPAT_SCALE_METHOD="nearest")
        env.pop("SDL_VIDEODRIVER", None)
        shot = tmp_path / "screen.png"
        subprocess.run([sys.executable, str(PROBE), host_sdl, f"{w}x{h}", str(shot)],
                       check=True, env=env, timeout=60)
    finally:
        server.stop()
    screen = np.asarray(Image.open(shot).convert("RGB")).astype(int)
    lit = np.argwhere(screen.sum(axis=2) > 0)
    top, left = lit.min(axis=0)
    bottom, right = lit.max(axis=0) + 1
    factor = min(w / 320, h / 240)
    # The largest factor that fits, whole or not, and the picture in the middle.
    assert right - left == pytest.approx(320 * factor, abs=1)
    assert bottom - top == pytest.approx(240 * factor, abs=1)
    assert abs(left - (w - right)) <= 1 and abs(top - (h - bottom)) <= 1
    # Nearest scaling: nothing but the pattern's four colours (compared in 5-6-5 bits,
    # as the display holds them); linear scaling would blend neighbours.
    picture = screen[top:bottom, left:right] >> np.array([3, 2, 3])
    colours = {tuple(c) for c in picture.reshape(-1, 3)}
    assert colours == {(0, 0, 31), (31, 0, 0), (0, 63, 31), (31, 63, 0)}
    # Each display column and row covers floor(factor) or ceil(factor) panel pixels: a
    # whole factor only on 640x480.
    across = runs(screen[(top + bottom) // 2, left:right])
    down = runs(screen[top:bottom, (left + right) // 2])
    assert len(across) == 320 and len(down) == 240
    allowed = {math.floor(factor), math.ceil(factor)}
    assert set(across) <= allowed and set(down) <= allowed
    assert (len(set(across)) == 1 and len(set(down)) == 1) == whole
