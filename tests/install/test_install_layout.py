"""The build installed into a folder of its own: the layout a desktop expects, what a
distribution's own checks say of the menu entry, metainfo and man page, and the launcher
started from elsewhere, with a stand-in for the game that reports where it was started
and the environment the launcher gave it."""

import os
import re
import socket
import struct
import subprocess

import pytest

from vorlix_e2e import Xvfb, compat_dir, launcher_looking_in

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DESKTOP = "share/applications/vorlix.desktop"
METAINFO = "share/metainfo/io.github.vorlix.vorlix.metainfo.xml"
MAN_PAGE = "share/man/man6/vorlix.6"
ICON_SIZES = (48, 64, 128, 256)


@pytest.fixture(scope="module")
def prefix(installed):
    return os.path.dirname(os.path.dirname(installed[0]))


def read(prefix, path):
    with open(os.path.join(prefix, path), encoding="utf-8") as f:
        return f.read()


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kw)


# --- The files --------------------------------------------------------------------------

def test_layout(prefix):
    wanted = (["games/vorlix", "lib/games/vorlix/vorlix", DESKTOP, METAINFO, MAN_PAGE,
               "share/games/vorlix/graphics/backround_intro.bmp",
               "share/games/vorlix/graphics/fonts/arialbd.ttf",
               "share/games/vorlix/sounds/sound_roundstart.wav"]
              + ["share/icons/hicolor/%dx%d/apps/vorlix.png" % (s, s) for s in ICON_SIZES])
    missing = [f for f in wanted if not os.path.exists(os.path.join(prefix, f))]
    assert not missing, "missing after install: " + ", ".join(missing)
    assert os.access(os.path.join(prefix, "games/vorlix"), os.X_OK), \
        "launcher is not executable"


@pytest.mark.parametrize("size", ICON_SIZES)
def test_icon_size(prefix, size):
    """Each icon is as large as the folder it sits in says."""
    with open(os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/vorlix.png"
                           % (size, size)), "rb") as f:
        got = struct.unpack(">II", f.read(24)[16:24])
    assert got == (size, size), "icon %dx%d is %dx%d" % ((size, size) + got)


def test_desktop_entry(prefix):
    entry = read(prefix, DESKTOP)
    assert re.search(r"^Exec=vorlix$", entry, re.M), "desktop entry: Exec is not vorlix"
    assert re.search(r"^Keywords=.", entry, re.M), "desktop entry: no Keywords"


@pytest.mark.tools("desktop-file-validate")
def test_desktop_entry_valid(prefix):
    out = run(["desktop-file-validate", os.path.join(prefix, DESKTOP)])
    said = (out.stdout + out.stderr).strip()
    assert out.returncode == 0 and not said, "desktop entry: " + said


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"^project\(vorlix VERSION ([0-9.]+) ", f.read(), re.M).group(1)


def test_metainfo(prefix):
    info = read(prefix, METAINFO)
    for line in ('<launchable type="desktop-id">vorlix.desktop</launchable>',
                 "<project_license>MIT</project_license>"):
        assert line in info, "metainfo: no " + line
    version = project_version()
    assert '<release version="%s"' % version in info, "metainfo: no release " + version


@pytest.mark.tools("appstreamcli")
def test_metainfo_valid(prefix):
    # With the network checks on: every web address it names must answer.
    out = run(["appstreamcli", "validate", os.path.join(prefix, METAINFO)])
    assert out.returncode == 0, "metainfo: " + out.stdout + out.stderr


def test_changelog_version():
    with open(os.path.join(SOURCE_DIR, "debian/changelog")) as f:
        package = re.match(r"vorlix \(([^)]*)\)", f.readline()).group(1)
    assert package == project_version(), \
        "debian/changelog is at %s, the project at %s" % (package, project_version())


@pytest.mark.tools("man")
def test_man_page(prefix):
    page = os.path.join(prefix, MAN_PAGE)
    # As lintian reads man pages: any warning from the formatter fails.
    out = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
              env=dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80"))
    assert out.returncode == 0 and not out.stderr.strip(), "man page: " + out.stderr
    text = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="80")).stdout
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "HOW TO PLAY", "ENVIRONMENT",
                    "FILES", "EXIT STATUS"):
        assert re.search("^%s$" % section, text, re.M), "man page has no " + section
    assert "VORLIX_SCALE" in text, "man page does not tell of VORLIX_SCALE"


# --- The launcher -----------------------------------------------------------------------

SHIM = """#!/bin/sh
pwd
echo "library path: ${LD_LIBRARY_PATH-}"
echo "scaling: ${SDL12COMPAT_WINDOW_SCALING-} ${SDL12COMPAT_SCALE_METHOD-}"
echo "threaded draws: ${SDL12COMPAT_ALLOW_THREADED_DRAWS-} ${SDL_RENDER_DRIVER-}"
"""


class Launchers:
    """The installed launcher with the stand-in in the game's place, and copies of it:
    "classic" finds no sdl12-compat; "compat" believes it is installed (an empty
    stand-in library: the shim loads nothing), so the Wayland checks run on any
    machine."""

    def __init__(self, prefix):
        self.prefix = prefix
        game = os.path.join(prefix, "lib/games/vorlix/vorlix")
        os.rename(game, game + ".real")
        with open(game, "w") as f:
            f.write(SHIM)
        os.chmod(game, 0o755)
        self.installed = os.path.join(prefix, "games/vorlix")
        fake_compat = os.path.join(prefix, "compat")
        os.mkdir(fake_compat)
        open(os.path.join(fake_compat, "libSDL-1.2.so.0"), "w").close()
        self.by_name = {
            "installed": self.installed,
            "classic": launcher_looking_in(self.installed, "/nonexistent",
                                           os.path.join(prefix, "games/vorlix-classic")),
            "compat": launcher_looking_in(self.installed, fake_compat,
                                          os.path.join(prefix, "games/vorlix-compat")),
        }


class Run:
    def __init__(self, which, env, proc):
        self.which, self.env = which, env
        self.rc, self.out, self.err = proc.returncode, proc.stdout, proc.stderr
        self.lines = self.out.splitlines()

    def refused(self, says=""):
        """Exit status 1, nothing started, and one line that names the reason."""
        errs = self.err.splitlines()
        return (self.rc == 1 and not self.out and len(errs) == 1
                and re.search("no display found.*" + says, errs[0]) is not None)

    def __str__(self):
        return "%s with %s: rc %s, stdout: %r, stderr: %r" % (
            self.which, " ".join(self.env) or "nothing", self.rc, self.out, self.err)


@pytest.fixture(scope="module")
def launchers(prefix):
    return Launchers(prefix)


@pytest.fixture(scope="module")
def launch(launchers):
    """launch(which, env...): runs that launcher from / without a display, with the
    environment NAME=VALUE words given."""
    def launch(which, *env):
        clean = {k: v for k, v in os.environ.items()
                 if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                              "SDL_VIDEODRIVER", "VORLIX_SCALE", "LD_LIBRARY_PATH")}
        clean.update(word.split("=", 1) for word in env)
        proc = subprocess.run([launchers.by_name[which]], cwd="/", env=clean,
                              capture_output=True, text=True, timeout=60)
        return Run(which, env, proc)
    return launch


def test_starts_in_data_folder(launch, prefix):
    """The launcher changes into the data folder before starting the game."""
    r = launch("installed", "SDL_VIDEODRIVER=dummy")
    assert r.rc == 0, "the launcher did not start the game: %s" % r
    data = os.path.realpath(os.path.join(prefix, "share/games/vorlix"))
    assert r.lines[:1] == [data], "the launcher started the game elsewhere: %s" % r


def test_sdl12_compat_set_up(on_compat, launch):
    """Where sdl12-compat is installed the launcher puts it first on the library path,
    scales crisp, and draws from both threads in software."""
    folder = compat_dir(on_compat[0])
    r = launch("installed", "SDL_VIDEODRIVER=dummy", "VORLIX_SCALE=3",
               "LD_LIBRARY_PATH=/elsewhere")
    assert r.rc == 0 and r.lines[1:] == [
        "library path: %s:/elsewhere" % folder, "scaling: 3 nearest",
        "threaded draws: 1 software"], "sdl12-compat is not set up as asked: %s" % r
    # Without a screen to measure, the default scale is 2.
    r = launch("installed", "SDL_VIDEODRIVER=dummy")
    assert "scaling: 2 nearest" in r.lines, "default scale without a screen size: %s" % r


def test_classic_sdl_left_alone(launch):
    """A launcher that finds no sdl12-compat leaves the library alone, and says that a
    scale needs it."""
    r = launch("classic", "SDL_VIDEODRIVER=dummy", "VORLIX_SCALE=2")
    errs = r.err.splitlines()
    assert (r.rc == 0 and "library path: " in r.lines and "scaling:  " in r.lines
            and len(errs) == 1 and "needs sdl12-compat" in errs[0]), \
        "classic SDL run is not left alone: %s" % r


@pytest.mark.parametrize("bad", ("0", "9", "x", "2.5", "-1"))
def test_bad_scale_refused(launch, bad):
    """A scale that is no whole number from 1 to 8 is refused before the game starts."""
    r = launch("installed", "SDL_VIDEODRIVER=dummy", "VORLIX_SCALE=" + bad)
    assert r.rc == 2 and not r.out and len(r.err.splitlines()) == 1, \
        "VORLIX_SCALE=%s not refused (status 2, one line, no game): %s" % (bad, r)


# A framebuffer console counts as a display, so no display at all cannot be had there.
no_framebuffer = pytest.mark.skipif(os.path.exists("/dev/fb0"),
                                    reason="a framebuffer console is a display here")


@no_framebuffer
@pytest.mark.parametrize("which", ("installed", "classic"))
def test_no_display(launch, which):
    """No display at all: one line, a failure, and no game."""
    r = launch(which)
    assert r.refused(), "no display: not refused in one line: %s" % r


@no_framebuffer
def test_wayland_alone_is_no_display_for_classic_sdl(launch):
    r = launch("classic", "WAYLAND_DISPLAY=wayland-0")
    assert r.rc == 1, "classic SDL started on Wayland alone: %s" % r


@pytest.fixture(scope="module")
def displays(prefix):
    """The words the display table names: an X display number with no server behind it,
    a live one, a live Wayland socket and the runtime folder it is in."""
    run_dir = os.path.join(prefix, "run")
    os.mkdir(run_dir)
    live_socket = socket.socket(socket.AF_UNIX)
    live_socket.bind(os.path.join(run_dir, "wayland-live"))
    dead = 77
    while (os.path.exists("/tmp/.X11-unix/X%d" % dead)
           or os.path.exists("/tmp/.X%d-lock" % dead)):
        dead += 1
    server = Xvfb()
    try:
        yield {"dead": ":%d" % dead, "live": server.display,
               "run": "XDG_RUNTIME_DIR=" + run_dir, "run_dir": run_dir}
    finally:
        server.stop()
        live_socket.close()


# Which launcher, whether the game starts (else the word the refusal names), and the
# environment: {dead}, {live} the X displays, {run} the runtime folder with the live
# Wayland socket, {run_dir} that folder's path. A display that is named must answer, or
# the game would run where nobody sees it and never end.
DISPLAY_CASES = [
    ("installed", "answer", "DISPLAY={dead}"),
    ("classic", "answer", "DISPLAY={dead}"),
    ("compat", "answer", "DISPLAY={dead}"),
    ("installed", None, "DISPLAY={live}"),
    ("classic", None, "DISPLAY={live}"),
    ("compat", None, "DISPLAY={live}"),
    ("compat", None, "DISPLAY={live} WAYLAND_DISPLAY=wayland-gone {run}"),
    ("compat", None, "DISPLAY={dead} WAYLAND_DISPLAY=wayland-live {run}"),
    ("compat", None, "WAYLAND_DISPLAY=wayland-live {run}"),
    ("compat", None, "WAYLAND_DISPLAY={run_dir}/wayland-live"),
    ("compat", "Wayland", "WAYLAND_DISPLAY=wayland-gone {run}"),
    ("compat", "Wayland", "WAYLAND_DISPLAY={run_dir}/wayland-gone"),
    ("compat", "Wayland", "WAYLAND_DISPLAY=wayland-live"),
    ("compat", "Wayland", "DISPLAY={dead} WAYLAND_DISPLAY=wayland-gone {run}"),
    ("classic", "answer", "DISPLAY={dead} WAYLAND_DISPLAY=wayland-live {run}"),
    ("compat", None, "SDL_VIDEODRIVER=dummy DISPLAY={dead}"),
]


@pytest.mark.tools("Xvfb", "xdpyinfo")
@pytest.mark.parametrize("which,refusal,env", DISPLAY_CASES)
def test_display_must_answer(launch, displays, which, refusal, env):
    r = launch(which, *env.format(**displays).split())
    if refusal is None:
        assert r.rc == 0 and r.out, "%s: the game did not start" % r
    else:
        assert r.refused(refusal), "%s: not refused" % r


FAKE_XDPYINFO = """#!/bin/sh
echo asked >> "{asked}"
if [ "$(wc -l < "{asked}")" -lt 2 ] && [ -z "${{FAKE_X_NEVER-}}" ]; then
  echo 'xdpyinfo:  unable to open display ":9".' >&2; exit 1
fi
[ -z "${{FAKE_X_NEVER-}}" ] || {{ echo 'the fake server is down' >&2; exit 3; }}
echo '  dimensions:    1280x1024 pixels (338x270 millimeters)'
"""


@pytest.fixture
def fake_x(tmp_path):
    """An xdpyinfo stand-in on the PATH: it refuses its first connection, as a server in
    the middle of a reset does, then answers; with FAKE_X_NEVER=1 it never answers.
    Gives the PATH word and a function that counts the times it was asked."""
    asked = tmp_path / "asked"
    (tmp_path / "xdpyinfo").write_text(FAKE_XDPYINFO.format(asked=asked))
    (tmp_path / "xdpyinfo").chmod(0o755)

    def times_asked():
        return len(asked.read_text().splitlines()) if asked.exists() else 0
    return "PATH=%s:%s" % (tmp_path, os.environ["PATH"]), times_asked


def test_display_answers_the_second_time(launch, fake_x):
    """The launcher asks twice, and measures the screen from the second answer:
    1280x1024 fits scale 3."""
    path, times_asked = fake_x
    r = launch("compat", "DISPLAY=:9", path)
    assert r.rc == 0 and not r.err and times_asked() == 2, \
        "a display that answers the second time was not taken: %s" % r
    assert "scaling: 3 nearest" in r.lines, \
        "the screen was not measured from the second answer: %s" % r


def test_display_never_answers(launch, fake_x):
    """A refusal keeps xdpyinfo's own words and status."""
    path, times_asked = fake_x
    r = launch("compat", "DISPLAY=:9", path, "FAKE_X_NEVER=1")
    assert (r.refused("X display :9 does not answer \\(the fake server is down, status 3\\)")
            and times_asked() == 2), \
        "a display that never answers: xdpyinfo's words and status are not told: %s" % r
