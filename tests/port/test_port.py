"""The PortMaster port that scripts/port.sh leaves in build/port: its files, names and
metadata as PortMaster's packaging guide and its checks ask, the libraries it brings and
needs, and what its launcher hands the game and gptokeyb.

VORLIX_PORT_OUT names the output folder (default build/port of this checkout) and
VORLIX_ARM64_SYSROOT the arm64 sysroot the game's libraries are resolved against under
qemu-aarch64 (default build/arm64-host/sysroot).
"""
import json
import os
import re
import shutil
import stat
import subprocess
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
OUT = Path(os.environ.get("VORLIX_PORT_OUT", ROOT / "build" / "port"))
SYSROOT = Path(os.environ.get("VORLIX_ARM64_SYSROOT", ROOT / "build" / "arm64-host" / "sysroot"))
PORT = OUT / "vorlix"
GAME = PORT / "vorlix"
ZIP = OUT / "vorlix.zip"

BUNDLED = {"libSDL-1.2.so.0", "libSDL_ttf-2.0.so.0"}
# What every firmware has, and a port may need but never bring.
FIRMWARE = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1",
            "ld-linux-aarch64.so.1", "libpthread.so.0", "libdl.so.2", "libfreetype.so.6"}
# PortMaster refuses ports that bring these: the firmware's own must be used.
FORBIDDEN = re.compile(r"^lib(SDL2|GL|EGL|GLES|gbm|drm|c|m|pthread|dl|rt|asound|udev|X11)"
                       r"([-_.].*)?\.so", re.I)
GENRES = {"action", "adventure", "arcade", "casino/card", "fps", "platformer", "puzzle",
          "racing", "rhythm", "rpg", "simulation", "sports", "strategy", "visual novel",
          "other"}


def readelf(*args):
    return subprocess.run(["readelf", "--wide", *args], check=True, capture_output=True,
                          text=True).stdout


def needed(path):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", readelf("-d", str(path)))


def soname(path):
    found = re.findall(r"\(SONAME\)\s+Library soname: \[([^]]+)\]", readelf("-d", str(path)))
    return found[0] if found else None


def glibc_needs(path):
    return {tuple(int(part) for part in v.split("."))
            for v in re.findall(r"Name: GLIBC_(2\.[0-9.]+)", readelf("-V", str(path)))}


def port_json():
    return json.loads((PORT / "port.json").read_text())


def test_the_port_folder_holds_every_file_the_guide_asks_for():
    for name in ["port.json", "README.md", "gameinfo.xml", "screenshot.png", "Vorlix.sh"]:
        assert (PORT / name).is_file(), name
    for name in ["vorlix", "vorlix.stick.gptk", "vorlix.dpad.gptk",
                 "licenses/LICENSE.vorlix", "licenses/LICENSE.sdl12-compat",
                 "licenses/LICENSE.SDL_ttf", "licenses/LICENSE.monoid"]:
        assert (GAME / name).is_file(), name
    assert list((GAME / "graphics" / "fonts").glob("*.ttf")), "no font"
    assert len(list((GAME / "graphics").rglob("*.bmp"))) > 10
    assert len(list((GAME / "sounds").glob("*.wav"))) > 2
    for runnable in [PORT / "Vorlix.sh", GAME / "vorlix"]:
        assert runnable.stat().st_mode & stat.S_IXUSR, runnable
    # Nothing at the top but the guide's files, the script and the one game folder.
    assert {p.name for p in PORT.iterdir()} == {
        "port.json", "README.md", "gameinfo.xml", "screenshot.png", "Vorlix.sh", "vorlix"}


def test_names_follow_portmasters_rules():
    assert re.fullmatch(r"[a-z0-9][a-z0-9._]*", PORT.name)
    scripts = [p.name for p in PORT.glob("*.sh")]
    assert scripts == ["Vorlix.sh"] and scripts[0][0].isupper()
    # The game folder is named as the port's folder.
    assert GAME.is_dir() and GAME.name == PORT.name


def test_port_json_has_the_fields_and_values_of_version_4():
    info = port_json()
    assert info["version"] == 4
    assert info["name"] == PORT.name + ".zip"
    assert sorted(info["items"]) == ["Vorlix.sh", "vorlix"]
    assert not info["items_opt"]
    attr = info["attr"]
    for key in ["title", "desc", "inst"]:
        assert isinstance(attr[key], str) and attr[key].strip(), key
    assert attr["title"] == "Vorlix"
    assert attr["porter"] and all(isinstance(p, str) and p for p in attr["porter"])
    assert attr["genres"] == ["puzzle"] and set(attr["genres"]) <= GENRES
    assert attr["arch"] == ["aarch64"]
    assert attr["rtr"] is True
    assert attr["exp"] is False
    assert attr["runtime"] in ([], None) and attr["reqs"] == []
    assert attr["availability"] == "free"
    assert isinstance(attr["image"], dict)


def test_min_glibc_is_the_highest_version_the_game_and_its_libraries_need():
    needs = set()
    for path in [GAME / "vorlix", *(GAME / "libs.aarch64").iterdir()]:
        needs |= glibc_needs(path)
    highest = ".".join(str(n) for n in max(needs))
    assert port_json()["attr"]["min_glibc"] == highest
    # The README says the same version to players.
    assert f"glibc {highest} or newer" in (PORT / "README.md").read_text()


def test_only_sdl12_compat_and_sdl_ttf_are_bundled_under_their_sonames():
    libs = GAME / "libs.aarch64"
    assert {p.name for p in libs.iterdir()} == BUNDLED
    for lib in libs.iterdir():
        assert soname(lib) == lib.name
        assert "AArch64" in readelf("-h", str(lib))
    # sdl12-compat's SDL 1.2, which opens the firmware's SDL 2 at run time.
    assert "SDL12COMPAT" in (libs / "libSDL-1.2.so.0").read_bytes().decode("latin-1")
    # Nowhere in the port a library that PortMaster refuses.
    for path in PORT.rglob("*"):
        assert not FORBIDDEN.match(path.name), path


def test_game_and_libraries_need_nothing_a_firmware_lacks():
    game_needs = needed(GAME / "vorlix")
    assert "AArch64" in readelf("-h", str(GAME / "vorlix"))
    assert "libSDL-1.2.so.0" in game_needs and "libSDL_ttf-2.0.so.0" in game_needs
    assert not any(n.startswith(("libX11", "libSDL2", "libGL", "libEGL", "libxcb"))
                   for n in game_needs), game_needs
    for path in [GAME / "vorlix", *(GAME / "libs.aarch64").iterdir()]:
        assert set(needed(path)) <= BUNDLED | FIRMWARE, (path.name, needed(path))
    assert "libSDL-1.2.so.0" in needed(GAME / "libs.aarch64" / "libSDL_ttf-2.0.so.0")


def test_the_loader_takes_sdl_from_the_port_with_the_launchers_library_path():
    # The launcher puts libs.aarch64 first; the arm64 loader, run under qemu, shows where
    # each library comes from. The sysroot stands in for the firmware's own libraries.
    env = dict(os.environ, LD_LIBRARY_PATH="")
    listing = subprocess.run(
        ["qemu-aarch64", "-L", str(SYSROOT), "-E", "LD_TRACE_LOADED_OBJECTS=1",
         "-E", f"LD_LIBRARY_PATH={GAME / 'libs.aarch64'}", str(GAME / "vorlix")],
        check=True, capture_output=True, text=True, env=env, timeout=60).stdout
    where = dict(re.findall(r"^\s*(\S+) => (\S+)", listing, re.M))
    for lib in BUNDLED:
        assert Path(where[lib]).parent == GAME / "libs.aarch64", listing
    assert "libX11" not in listing


def test_the_screenshot_is_640x480_and_small_enough():
    shot = PORT / "screenshot.png"
    assert shot.stat().st_size <= 100 * 1024
    header = shot.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n"
    assert (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")) == (640, 480)


def test_gameinfo_names_the_launcher_and_an_image_that_ships():
    games = ET.parse(PORT / "gameinfo.xml").getroot().findall("game")
    assert len(games) == 1
    assert games[0].findtext("path") == "./Vorlix.sh"
    assert games[0].findtext("name") == port_json()["attr"]["title"]
    image = games[0].findtext("image")
    with zipfile.ZipFile(ZIP) as zf:
        assert image.removeprefix("./") in zf.namelist()


def test_the_zip_is_laid_out_as_portmasters_release_zips():
    with zipfile.ZipFile(ZIP) as zf:
        names = zf.namelist()
        modes = {i.filename: i.external_attr >> 16 for i in zf.infolist()}
        packed_json = json.loads(zf.read("vorlix/port.json"))
    assert {n.split("/")[0] for n in names} == {"Vorlix.sh", "vorlix"}
    for name in ["vorlix/port.json", "vorlix/vorlix.md", "vorlix/screenshot.png",
                 "vorlix/gameinfo.xml", "vorlix/vorlix", "vorlix/libs.aarch64/libSDL-1.2.so.0",
                 "vorlix/libs.aarch64/libSDL_ttf-2.0.so.0"]:
        assert name in names, name
    for runnable in ["Vorlix.sh", "vorlix/vorlix"]:
        assert modes[runnable] & stat.S_IXUSR, runnable
    assert packed_json == port_json()
    # Every file of the folder is in the zip.
    files = {str(p.relative_to(PORT)) for p in GAME.rglob("*") if p.is_file()}
    assert files <= set(names)


def gptk(path):
    pairs = [line.split("=", 1) for line in path.read_text().splitlines()
             if line.strip() and not line.startswith("#")]
    return {k.strip(): v.strip() for k, v in pairs}


@pytest.mark.parametrize("mapping, movers", [
    ("vorlix.stick.gptk", "left_analog_{}"),
    ("vorlix.dpad.gptk", "{}"),
])
def test_mappings_move_the_pointer_press_with_a_and_quit_with_start_and_select(mapping, movers):
    keys = gptk(GAME / mapping)
    for way in ["up", "down", "left", "right"]:
        assert keys[movers.format(way)] == f"mouse_movement_{way}"
    assert keys["a"] == "mouse_left"
    assert keys["start"] == "esc" and keys["back"] == "esc"
    # The stick's mapping leaves the d-pad alone, and the d-pad's the stick.
    other = "{}" if movers != "{}" else "left_analog_{}"
    assert not any(other.format(way) in keys for way in ["up", "down", "left", "right"])


def fake_portmaster(tmp_path, sticks, width):
    """A copy of the port under a stand-in control folder whose game only records what it
    was started with; returns the folder and the command that starts the launcher."""
    ports = tmp_path / "roms" / "ports"
    shutil.copytree(PORT / "vorlix", ports / "vorlix")
    shutil.copy(PORT / "Vorlix.sh", ports / "Vorlix.sh")
    game = ports / "vorlix" / "vorlix"
    game.write_text("#!/bin/sh\nenv > \"$PWD/game.env\"\n")
    control = tmp_path / "share" / "PortMaster"
    control.mkdir(parents=True)
    (control / "control.txt").write_text(
        f'directory="{str(tmp_path / "roms").lstrip("/")}"\n'
        'ESUDO=""\nCFW_NAME=test\nDEVICE_ARCH=aarch64\n'
        f'GPTOKEYB="{tmp_path}/gptokeyb"\n'
        f'get_controls() {{ ANALOG_STICKS={sticks}; DISPLAY_WIDTH={width}; }}\n'
        'pm_platform_helper() { :; }\npm_finish() { :; }\n')
    (tmp_path / "gptokeyb").write_text(f'#!/bin/sh\necho "$@" > "{tmp_path}/gptokeyb.args"\n')
    (tmp_path / "gptokeyb").chmod(0o755)
    env = {k: v for k, v in os.environ.items()
           if k not in ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "LD_LIBRARY_PATH")}
    env.update(XDG_DATA_HOME=str(tmp_path / "share"), HOME=str(tmp_path))
    return ports / "vorlix", env, ["bash", str(ports / "Vorlix.sh")]


@pytest.mark.parametrize("sticks, width, mapping, setting, value", [
    (1, 640, "vorlix.stick.gptk", "deadzone_scale", "4"),
    (2, 480, "vorlix.stick.gptk", "deadzone_scale", "3"),
    (0, 640, "vorlix.dpad.gptk", "dpad_mouse_step", "3"),
    (0, 480, "vorlix.dpad.gptk", "dpad_mouse_step", "2"),
    (0, 720, "vorlix.dpad.gptk", "dpad_mouse_step", "3"),
])
def test_the_launcher_starts_gptokeyb_and_the_game_as_a_firmware_would(
        tmp_path, sticks, width, mapping, setting, value):
    gamedir, env, command = fake_portmaster(tmp_path, sticks, width)
    subprocess.run(command, check=True, env=env, timeout=60, capture_output=True)
    game_env = dict(line.split("=", 1) for line in
                    (gamedir / "game.env").read_text().splitlines() if "=" in line)
    # Started in its folder, the port's libraries first, crisp GLES scaling, no driver forced.
    assert game_env["PWD"] == str(gamedir)
    assert game_env["LD_LIBRARY_PATH"].split(":")[0] == str(gamedir / "libs.aarch64")
    assert game_env["SDL12COMPAT_SCALE_METHOD"] == "nearest"
    assert game_env["SDL_RENDER_DRIVER"] == "opengles2"
    assert "SDL_VIDEODRIVER" not in game_env and "SDL_AUDIODRIVER" not in game_env
    args = (tmp_path / "gptokeyb.args").read_text().split()
    assert args == ["vorlix", "-c", str(gamedir / "vorlix.gptk")]
    used = gptk(gamedir / "vorlix.gptk")
    assert used[setting] == value
    assert {k: v for k, v in used.items() if k != setting} == \
        {k: v for k, v in gptk(GAME / mapping).items() if k != setting}
    assert (gamedir / "log.txt").is_file()
