"""End-to-end harness: runs the real game in an Xvfb server, drives it with real
pointer and key events through xdotool, reads the window back over X (python3-xlib) and
predicts what the 320x240 display should show from the BMP files of the run directory
(read with python3-pil, compared as numpy arrays).
"""

import io
import os
import re
import select
import shutil
import subprocess
import tempfile
import time

import numpy as np
from PIL import Image as PIL_Image
from Xlib import X
from Xlib import display as xdisplay
from Xlib import error as xerror

import places
import processes

CANVAS_W, CANVAS_H = places.canvas_width, places.canvas_height
DISPLAY_W, DISPLAY_H = places.display_width, places.display_height
WHITE = 0xFFFFFF

# Board geometry on the canvas, as the game has it.
BOARD_X, BOARD_Y = places.board_left, places.board_top
CELL_DX, CELL_DY, FACE = places.cell_step_x, places.cell_step_y, places.face_size


class Failure(Exception):
    """A check of the game failed."""


def log(*parts):
    print(*parts, flush=True)


def missing_tools(*tools):
    """Those of the programs that are not on the PATH."""
    return [t for t in tools if shutil.which(t) is None]


# The launcher's line naming the folder where it looks for sdl12-compat.
_COMPAT_DIR_LINE = re.compile(r'^compat_dir="([^"]*)"$', re.M)


def _read_launcher(launcher):
    with open(launcher) as f:
        text = f.read()
    m = _COMPAT_DIR_LINE.search(text)
    if not m:
        raise Failure("no compat_dir in the launcher " + launcher)
    return text, m


def compat_dir(launcher):
    """The folder where the installed launcher looks for sdl12-compat."""
    return _read_launcher(launcher)[1].group(1)


def compat_library(launcher):
    """Where the installed launcher looks for sdl12-compat's SDL 1.2 library."""
    return os.path.join(compat_dir(launcher), "libSDL-1.2.so.0")


def launcher_looking_in(launcher, folder, path):
    """Writes to path a copy of the launcher that looks for sdl12-compat in folder
    instead (a folder without it: the launcher runs classic SDL)."""
    text, m = _read_launcher(launcher)
    with open(path, "w") as f:
        f.write(text[:m.start(1)] + folder + text[m.end(1):])
    os.chmod(path, 0o755)
    return path


# ---------------------------------------------------------------------------
# Pictures: 0xRRGGBB pixels, a numpy array of rows.

class Image:
    def __init__(self, w, h, pixels=None):
        self.w, self.h = w, h
        self.a = (np.zeros((h, w), np.uint32) if pixels is None
                  else np.ascontiguousarray(pixels, np.uint32).reshape(h, w))
        self._c565 = None

    @property
    def px(self):
        """The pixels row after row, as one flat array."""
        return self.a.reshape(-1)

    def c565(self):
        """The pixels reduced to RGB 565, as the 16-bit display holds them, row after row.
        Computed once: call only when the picture will not change any more."""
        if self._c565 is None:
            self._c565 = pack565(self.px)
        return self._c565

    def get(self, x, y):
        return int(self.a[y, x])

    def copy(self):
        return Image(self.w, self.h, self.a.copy())

    def blit(self, pic, x, y, keyed=True, src=None):
        """Draws pic (or its rectangle src = (sx, sy, w, h)) at (x, y), clipped to this
        picture, skipping pure white when keyed, like an SDL blit with a white key."""
        sx, sy, sw, sh = src if src else (0, 0, pic.w, pic.h)
        sw, sh = min(sw, pic.w - sx), min(sh, pic.h - sy)
        # Clip the target rectangle, moving the source with it.
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + sw, self.w), min(y + sh, self.h)
        if x0 >= x1 or y0 >= y1:
            return
        part = pic.a[sy + y0 - y:sy + y1 - y, sx + x0 - x:sx + x1 - x]
        target = self.a[y0:y1, x0:x1]
        if keyed:
            np.copyto(target, part, where=part != WHITE)
        else:
            target[...] = part
        self._c565 = None

    def crop(self, x, y, w, h):
        out = Image(w, h)
        out.blit(self, -x, -y, keyed=False)
        return out

    def rgb(self):
        """The picture as an h x w x 3 array of bytes."""
        return np.stack([(self.a >> 16) & 255, (self.a >> 8) & 255, self.a & 255],
                        axis=-1).astype(np.uint8)

    def save(self, path):
        """Writes the picture in the format its name ends in (PNG, PPM, ...)."""
        PIL_Image.fromarray(self.rgb(), "RGB").save(path)


def from_pil(picture):
    rgb = np.asarray(picture.convert("RGB"), np.uint32)
    h, w = rgb.shape[:2]
    return Image(w, h, (rgb[..., 0] << 16) | (rgb[..., 1] << 8) | rgb[..., 2])


def parse_ppm(data):
    """A picture from the bytes of a PPM (or any format PIL reads)."""
    return from_pil(PIL_Image.open(io.BytesIO(data)))


_bmp_cache = {}


def load_bmp(path):
    path = os.path.abspath(path)
    if path not in _bmp_cache:
        with PIL_Image.open(path) as picture:
            _bmp_cache[path] = from_pil(picture)
    return _bmp_cache[path]


# The game stretches its canvas itself, as SDL 1.2 does, on classic SDL and on
# sdl12-compat alike (SDL 2's own stretch would sample each area's middle instead): each
# display pixel shows the top-left canvas pixel of its area, in 16.16 fixed point. A
# press, though, lands where the game's pointer mapping puts it, not always the same row.
_SOURCE_COLS = (np.arange(DISPLAY_W, dtype=np.int64) * places.stretch_step_x) >> 16
_SOURCE_ROWS = (np.arange(DISPLAY_H, dtype=np.int64) * places.stretch_step_y) >> 16


def stretch_source_row(y):
    """The canvas row that SDL's stretch shows on display row y."""
    return int(_SOURCE_ROWS[y])


def stretch_source_col(x):
    """The canvas column that SDL's stretch shows on display column x."""
    return int(_SOURCE_COLS[x])


def shrink(canvas):
    """What the display shows for a 640x520 canvas."""
    return Image(DISPLAY_W, DISPLAY_H, canvas.a[_SOURCE_ROWS][:, _SOURCE_COLS])


def rgb565(p):
    return ((p >> 19) & 31, (p >> 10) & 63, (p >> 3) & 31)


def pack565(p):
    """0xRRGGBB (a number or an array) reduced to RGB 565."""
    if isinstance(p, np.ndarray):
        return (((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F)).astype(np.uint16)
    return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F)


def display_point(cx, cy):
    """Display point whose press lands on canvas point (cx, cy), or the nearest: just
    left of it, just below it."""
    x = max((i for i, c in enumerate(places.press_x) if c <= cx), default=0)
    y = next((i for i, c in enumerate(places.press_y) if c >= cy), DISPLAY_H - 1)
    return x, y


def display_rect(cx, cy, w, h):
    """Display pixels (xs, ys) whose canvas source lies inside canvas rect (cx, cy, w, h)."""
    xs = [x for x in range(DISPLAY_W) if cx <= stretch_source_col(x) < cx + w]
    ys = [y for y in range(DISPLAY_H) if cy <= stretch_source_row(y) < cy + h]
    return xs, ys


def all_display():
    return list(range(DISPLAY_W)), list(range(DISPLAY_H))


def pixels_in(region):
    """Display pixel indexes (y * 320 + x) of a region (xs, ys)."""
    xs, ys = region
    return {y * DISPLAY_W + x for y in ys for x in xs}


def everything():
    return set(range(DISPLAY_W * DISPLAY_H))


def _indexes(pixels):
    return np.fromiter(pixels, np.int64, len(pixels))


def ratio_on(actual, expected, pixels):
    """Share of the display pixels (indexes) whose RGB 565 colours agree."""
    if not pixels:
        return 1.0
    i = _indexes(pixels)
    return float(np.count_nonzero(actual.c565()[i] == expected.c565()[i])) / len(i)


def signature(shot, pixels):
    return shot.c565()[np.sort(_indexes(pixels))].tobytes()


def cell_corner(col, row):
    return BOARD_X + CELL_DX * col, BOARD_Y + CELL_DY * row


def cell_centre(col, row):
    x, y = cell_corner(col, row)
    return x + FACE // 2, y + FACE // 2


# ---------------------------------------------------------------------------
# What the game draws, predicted from its own files.

class Assets:
    def __init__(self, run_dir):
        self.run_dir = run_dir
        self._faces = None

    def path(self, rel):
        return os.path.join(self.run_dir, rel)

    def bmp(self, rel):
        return load_bmp(self.path(rel))

    def exists(self, rel):
        return os.path.isfile(self.path(rel))

    def background(self, name):
        return self.bmp("graphics/backround_%s.bmp" % name)

    def screen(self, name):
        """The display right after a screen with this background is shown."""
        canvas = Image(CANVAS_W, CANVAS_H)
        canvas.blit(self.background(name), 0, 0, keyed=False)
        return canvas

    def still_faces(self):
        """Each kind's still face: the main template stamped over the face."""
        if self._faces is None:
            template = self.bmp("graphics/faces/main_template.bmp")
            faces = []
            k = 0
            while self.exists("graphics/faces/face%d.bmp" % k):
                face = self.bmp("graphics/faces/face%d.bmp" % k).copy()
                face.blit(template, 0, 0)
                faces.append(face)
                k += 1
            self._faces = faces
        return self._faces

    def size(self, rel):
        img = self.bmp(rel)
        return img.w, img.h


# ---------------------------------------------------------------------------
# The mixed sound, as SDL's disk audio driver writes it.

SOUND_RATE = 44100
BAND_WINDOW = 128               # samples a window, looked at every half window
BAND_FROM_HZ = 16000
BAND_LIMIT_DBFS = -60.0


def _band_window():
    """The Hann window, and the first DFT bin at or above BAND_FROM_HZ."""
    n = BAND_WINDOW
    window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n)
    return window, -(-BAND_FROM_HZ * n // SOUND_RATE)


def _disk_audio_notice(line):
    """SDL 1.2's disk audio driver announces itself on standard error."""
    return (line.startswith("WARNING: You are using the SDL disk writer audio driver!")
            or line.startswith(" Writing to file ["))


class SoundCapture:
    """The game's mixed sound, written by SDL's disk audio driver at about real time
    (raw signed 16-bit little-endian stereo at 44100 Hz) into a file of our own. Pass
    env to the game; check() once it has ended."""

    def __init__(self):
        fd, self.path = tempfile.mkstemp(prefix="vorlix_sound_", suffix=".raw")
        os.close(fd)
        self.env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.path,
                    "SDL_DISKAUDIODELAY": "23"}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.unlink(self.path)
        return False

    def samples(self):
        """Interleaved left and right samples."""
        return np.fromfile(self.path, dtype="<i2")

    def check(self, min_sounding=0.3):
        """Fails on a sample at full scale (clipping) or a window of either channel with
        more than BAND_LIMIT_DBFS above BAND_FROM_HZ (a click, or the image tone of a
        rate conversion); and when less than min_sounding seconds were heard at all."""
        data = self.samples()
        clipped = int(np.count_nonzero((data >= 32767) | (data <= -32768)))
        window, first = _band_window()
        n, hop = BAND_WINDOW, BAND_WINDOW // 2
        scale = 4.0 / (n * float(np.sum(window * window)))   # a full-scale sine: 0 dBFS
        levels = []
        for channel in (data[0::2], data[1::2]):
            if len(channel) < n:
                continue
            parts = np.lib.stride_tricks.sliding_window_view(channel, n)[::hop]
            parts = parts[np.any(parts != 0, axis=1)]
            spectrum = np.fft.rfft(parts / 32768.0 * window, axis=1)[:, first:]
            energy = np.sum(np.abs(spectrum) ** 2, axis=1)
            levels.append(10 * np.log10(energy * scale + 1e-30))
        levels = np.concatenate(levels) if levels else np.zeros(0)
        loudest = float(levels.max()) if len(levels) else -200.0
        bursts = int(np.count_nonzero(levels > BAND_LIMIT_DBFS))
        heard = len(levels) * hop / 2.0 / SOUND_RATE
        peak = int(np.abs(data.astype(np.int32)).max()) if len(data) else 0
        log("   sound: %.1f s captured, %.1f s sounding, peak %.1f dBFS, loudest above %d Hz "
            "%.1f dBFS" % (len(data) / 2.0 / SOUND_RATE, heard,
                           20 * np.log10(max(peak, 1) / 32768.0), BAND_FROM_HZ, loudest))
        if clipped:
            raise Failure("%d samples of the mixed sound are clipped at full scale" % clipped)
        if bursts:
            raise Failure("%d windows of %d samples hold more than %.0f dBFS above %d Hz "
                          "(loudest %.1f dBFS)" % (bursts, n, BAND_LIMIT_DBFS, BAND_FROM_HZ,
                                                   loudest))
        if heard < min_sounding:
            raise Failure("only %.2f s of sound reached the device" % heard)


# ---------------------------------------------------------------------------
# An X server of our own.

class XConnection:
    """A connection of our own to the X server, to read a window back (GetImage), far
    quicker than starting ImageMagick for every look."""

    def __init__(self, display):
        self.display = xdisplay.Display(display)

    def get_image(self, window, w, h):
        """The window's pixels as an Image, or None when the server refuses (no such
        window, or not viewable)."""
        try:
            reply = self.display.create_resource_object("window", window).get_image(
                0, 0, w, h, X.ZPixmap, 0xFFFFFFFF)
        except xerror.XError:
            return None
        # A 24-bit window is read as 32-bit words, the pad byte above 0xRRGGBB.
        words = np.frombuffer(reply.data, dtype="<u4")
        if words.size < w * h:
            raise OSError("unexpected image layout from the X server")
        return Image(w, h, words[:w * h] & 0xFFFFFF)

    def close(self):
        self.display.close()


class Xvfb:
    def __init__(self, screen="640x480"):
        r, w = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.proc = processes.start(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp",
             # Without -noreset the server resets whenever its last client leaves, and
             # SDL, which opens and closes a probe connection first, is refused.
             "-noreset"],
            pass_fds=(w,), stdout=self.log, stderr=self.log)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 30
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    raise Failure("Xvfb did not start")
                ready, _, _ = select.select([r], [], [], left)
                if ready:
                    chunk = os.read(r, 16)
                    if not chunk:
                        raise Failure("Xvfb did not start")
                    number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(r)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def connect(self):
        return XConnection(self.display)

    def xdotool(self, *args, timeout=20):
        out = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                             capture_output=True, timeout=timeout)
        return out.returncode, out.stdout.decode(errors="replace").strip()

    def stop(self):
        processes.stop(self.proc, grace=10)
        self.log.close()


# ---------------------------------------------------------------------------
# The game itself.

class Watched:
    """A running game, whatever shows it (play.py says what a subclass gives): the waits
    and the pointer steps in canvas terms. Timeouts are a desktop's; a slower player of
    the game stretches them by slack."""

    slack = 1

    def move_canvas(self, cx, cy):
        self.move(*display_point(cx, cy))

    def click_canvas(self, cx, cy):
        self.click(*display_point(cx, cy))

    def park_pointer(self):
        """Moves the pointer to a spot where nothing reacts to it."""
        self.move(1, 1)

    def wait_until(self, what, test, timeout, interval=0.05):
        """Polls test() until it returns a true value; fails after timeout seconds or
        when the game dies."""
        timeout *= self.slack
        deadline = time.monotonic() + timeout
        while True:
            self.check_alive()
            last = test()
            if last:
                return last
            if time.monotonic() > deadline:
                raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
            time.sleep(interval)

    def wait_for_screen(self, what, expected, pixels=None, ratio=0.995, timeout=30,
                        interval=0.05):
        """Waits until the display shows the expected display picture on the given
        pixel indexes (all by default); returns that picture."""
        pixels = everything() if pixels is None else pixels
        best = [0.0]

        def test():
            shot = self.capture()
            r = ratio_on(shot, expected, pixels)
            best[0] = max(best[0], r)
            return shot if r >= ratio else None
        try:
            return self.wait_until(what, test, timeout, interval)
        except Failure as e:
            raise Failure("%s (best match %.3f, wanted %.3f)" % (e, best[0], ratio))


class Game(Watched):
    """One run of the game in run_dir, shown on xvfb. Every wait has a deadline and
    fails as soon as the program is gone. With a scale, the window shows each display
    pixel as a scale x scale block (sdl12-compat through the launcher): pointer events
    go to the window's own coordinates and captures are read back at display size."""

    def __init__(self, run_dir, xvfb, binary="./vorlix", extra_env=None, scale=1):
        self.run_dir = run_dir
        self.xvfb = xvfb
        self.scale = scale
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        env = dict(xvfb.env, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        if extra_env:
            env.update(extra_env)
        self.disk_audio = env.get("SDL_AUDIODRIVER") == "disk"
        self.started = time.monotonic()
        self.proc = processes.start([binary], cwd=run_dir, env=env, stdin=subprocess.DEVNULL,
                                    stdout=self.out, stderr=self.err)
        self.window = None
        self.x = None
        self.expected_exit = False

    # -- watchdog --------------------------------------------------------------
    def output(self):
        texts = []
        for f in (self.out, self.err):
            f.flush()
            f.seek(0)
            texts.append(f.read().decode(errors="replace"))
        return texts

    def check_alive(self):
        rc = self.proc.poll()
        if rc is not None:
            out, err = self.output()
            raise Failure("the game ended unexpectedly (%s)\nstdout: %r\nstderr: %r"
                          % (processes.describe_exit(rc), out, err))

    # -- holding the game still ------------------------------------------------
    def hold(self, timeout=10):
        """Stops every thread of the game (SIGSTOP) and returns once all of them are
        stopped: the window cannot change while it is read."""
        self.check_alive()
        try:
            if not processes.hold(self.proc, timeout):
                self.check_alive()
        except TimeoutError as e:
            raise Failure("the game's threads did not stop: %s" % e)

    def release(self):
        processes.release(self.proc)

    def search_window(self):
        """The game's window, or None while it has none."""
        rc, out = self.xvfb.xdotool("search", "--name", "^Vorlix$")
        return out.split()[0] if rc == 0 and out else None

    # -- window ----------------------------------------------------------------
    def find_window(self, timeout=30):
        self.window = self.wait_until("the Vorlix window", self.search_window, timeout,
                                      interval=0.02)
        return self.window

    def capture(self):
        """The window as the display shows it now."""
        shot = self.capture_window()
        if self.scale == 1:
            return shot
        return Image(DISPLAY_W, DISPLAY_H, shot.a[::self.scale, ::self.scale])

    def try_capture(self):
        """The window as the display shows it now, or None while it cannot be read."""
        shot = self.try_capture_window()
        if shot is None or self.scale == 1:
            return shot
        return Image(DISPLAY_W, DISPLAY_H, shot.a[::self.scale, ::self.scale])

    def capture_window(self):
        """The whole window, at its own size."""
        for _ in range(5):
            img = self.try_capture_window()
            if img is not None:
                return img
            time.sleep(0.1)
        raise Failure("could not read the window")

    def try_capture_window(self):
        """The whole window, or None while it cannot be read (not mapped yet)."""
        self.check_alive()
        if self.x is None:
            try:
                self.x = self.xvfb.connect()
            except Exception as e:      # python3-xlib raises its own kinds
                raise Failure("no X connection to %s: %s" % (self.xvfb.display, e))
        return self.x.get_image(int(self.window), DISPLAY_W * self.scale,
                                DISPLAY_H * self.scale)


    # -- input -----------------------------------------------------------------
    def _do(self, *args):
        self.check_alive()
        rc, out = self.xvfb.xdotool(*args)
        if rc != 0:
            self.check_alive()
            raise Failure("xdotool %s failed: %s" % (" ".join(map(str, args)), out))

    # No --sync on mousemove: it waits 15 s when the pointer is already there. The X
    # server handles one client's requests in order, so none is needed.
    def move(self, x, y):
        """Moves the pointer to display point (x, y)."""
        self.move_window(*self.window_point(x, y))

    def click(self, x, y, button=1):
        """Moves the pointer to display point (x, y) and presses there."""
        self.click_window(*self.window_point(x, y), button=button)

    def window_point(self, x, y):
        """The middle of the window's block showing display point (x, y)."""
        s = self.scale
        return x * s + s // 2, y * s + s // 2

    def click_all(self, points):
        """Presses at each display point in turn, in one run of xdotool: quicker than
        starting it for each press, as quick as an impatient player."""
        args = []
        for x, y in points:
            args += ["mousemove", "--window", self.window] + list(self.window_point(x, y))
            args += ["click", 1]
        self._do(*args)

    def move_window(self, x, y):
        """Moves the pointer to window point (x, y)."""
        self._do("mousemove", "--window", self.window, x, y)

    def click_window(self, x, y, button=1):
        """Moves the pointer to window point (x, y) and presses there."""
        self._do("mousemove", "--window", self.window, x, y, "click", button)

    def window_size(self):
        rc, out = self.xvfb.xdotool("getwindowgeometry", self.window)
        for line in out.splitlines():
            if "Geometry:" in line:
                w, h = line.split(":", 1)[1].strip().split("x")
                return int(w), int(h)
        raise Failure("no window geometry: %s" % out)

    def key(self, name):
        self._do("key", "--window", self.window, name)

    def responds(self):
        """The X side still knows the window."""
        rc, out = self.xvfb.xdotool("getwindowname", self.window, timeout=10)
        return rc == 0 and out == "Vorlix"

    # -- ending ----------------------------------------------------------------
    def quit_with_escape(self, timeout=30):
        """Escape must end the game with exit code 0."""
        self.check_alive()
        # xdotool may report an error when the window goes away under it: the game
        # quitting that fast is what we ask for, so only the exit decides.
        rc, out = self.xvfb.xdotool("key", "--window", self.window, "Escape")
        try:
            return self.expect_exit(timeout)
        except Failure as e:
            if rc != 0:
                raise Failure("%s (xdotool: %s)" % (e, out))
            raise

    def expect_exit(self, timeout):
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end within %d s" % timeout)
        self.expected_exit = True
        if rc != 0:
            out, err = self.output()
            raise Failure("the game ended with %s\nstdout: %r\nstderr: %r"
                          % (processes.describe_exit(rc), out, err))
        return rc

    def check_quiet(self, allowed=None):
        """Nothing may be printed, except lines that allowed(line) accepts and the disk
        audio driver's own notice."""
        out, err = self.output()
        bad = [l for l in (out + err).splitlines()
               if l.strip() and not (allowed and allowed(l))
               and not (self.disk_audio and _disk_audio_notice(l))]
        if bad:
            raise Failure("unexpected output: %r" % bad)

    def kill(self):
        if self.x:
            self.x.close()
            self.x = None
        processes.stop(self.proc)
        self.out.close()
        self.err.close()


class Session:
    """An Xvfb server with one game in it; always cleaned up."""

    def __init__(self, run_dir, screen="640x480", **kw):
        self.run_dir, self.screen, self.kw = run_dir, screen, kw
        self.xvfb = self.game = None

    def __enter__(self):
        self.xvfb = Xvfb(self.screen)
        try:
            self.game = Game(self.run_dir, self.xvfb, **self.kw)
        except BaseException:
            self.xvfb.stop()
            raise
        return self.game

    def __exit__(self, *exc):
        try:
            if self.game:
                self.game.kill()
        finally:
            self.xvfb.stop()
        return False
