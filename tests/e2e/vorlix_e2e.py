"""End-to-end harness: runs the real game in an Xvfb server, drives it with real
pointer and key events through xdotool, reads the window back with ImageMagick's
import and predicts what the 320x240 display should show from the BMP files of
the run directory. Python 3 standard library only.
"""

import array
import math
import operator
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

import places

CANVAS_W, CANVAS_H = 640, 520
DISPLAY_W, DISPLAY_H = 320, 240
WHITE = 0xFFFFFF

# Board geometry on the canvas, as the game has it.
BOARD_X, BOARD_Y = places.board_left, places.board_top
CELL_DX, CELL_DY, FACE = places.cell_step_x, places.cell_step_y, places.face_size

# Exit code ctest reads as "skipped".
SKIP = 77


class Failure(Exception):
    """A check of the game failed."""


# Every X server and game still running, so that a signal (a test timeout) takes them
# down too: they run in sessions of their own.
_running = set()


def _kill_running(signum, frame):
    for proc in list(_running):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    os._exit(128 + signum)


def guard_processes():
    """Kills the X servers and games we started when we are stopped by a signal."""
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, _kill_running)


def log(*parts):
    print(*parts, flush=True)


def need_tools(*tools):
    """Skips the test (exit 77) when a program it drives the game with is missing, and
    sets up the clean-up on signals."""
    guard_processes()
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        log("skipped: missing " + ", ".join(missing) + " (scripts/install-deps.sh --test installs them)")
        sys.exit(SKIP)


# ---------------------------------------------------------------------------
# Pictures: 0xRRGGBB pixels in an array, row by row.

class Image:
    def __init__(self, w, h, pixels=None):
        self.w, self.h = w, h
        self.px = pixels if pixels is not None else array.array("I", bytes(4 * w * h))
        self._c565 = None

    def c565(self):
        """The pixels reduced to RGB 565, as the 16-bit display holds them. Computed once:
        call only when the picture will not change any more."""
        if self._c565 is None:
            self._c565 = array.array("H", (((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0)
                                           | ((p >> 3) & 0x001F) for p in self.px))
        return self._c565

    def get(self, x, y):
        return self.px[y * self.w + x]

    def copy(self):
        return Image(self.w, self.h, array.array("I", self.px))

    def blit(self, pic, x, y, keyed=True, src=None):
        """Draws pic (or its rectangle src = (sx, sy, w, h)) at (x, y), clipped to this
        picture, skipping pure white when keyed, like an SDL blit with a white key."""
        sx0, sy0, sw, sh = src if src else (0, 0, pic.w, pic.h)
        sw, sh = min(sw, pic.w - sx0), min(sh, pic.h - sy0)
        for j in range(sh):
            ty = y + j
            if ty < 0 or ty >= self.h:
                continue
            srow = (sy0 + j) * pic.w + sx0
            trow = ty * self.w
            for i in range(sw):
                tx = x + i
                if tx < 0 or tx >= self.w:
                    continue
                p = pic.px[srow + i]
                if keyed and p == WHITE:
                    continue
                self.px[trow + tx] = p

    def crop(self, x, y, w, h):
        out = Image(w, h)
        out.blit(self, -x, -y, keyed=False)
        return out

    def to_ppm(self):
        data = bytearray()
        for p in self.px:
            data += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255))
        return b"P6\n%d %d\n255\n" % (self.w, self.h) + bytes(data)


def _ppm_token(data, pos):
    while True:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        break
    start = pos
    while pos < len(data) and not data[pos:pos + 1].isspace():
        pos += 1
    return data[start:pos], pos


def parse_ppm(data):
    magic, pos = _ppm_token(data, 0)
    if magic != b"P6":
        raise ValueError("not a P6 picture")
    w, pos = _ppm_token(data, pos)
    h, pos = _ppm_token(data, pos)
    maxval, pos = _ppm_token(data, pos)
    w, h, maxval = int(w), int(h), int(maxval)
    pos += 1
    px = array.array("I", bytes(4 * w * h))
    if maxval == 255:
        raw = data[pos:pos + 3 * w * h]
        if len(raw) < 3 * w * h:
            raise ValueError("short picture")
        for i in range(w * h):
            k = 3 * i
            px[i] = (raw[k] << 16) | (raw[k + 1] << 8) | raw[k + 2]
    elif maxval == 65535:
        raw = data[pos:pos + 6 * w * h]
        if len(raw) < 6 * w * h:
            raise ValueError("short picture")
        for i in range(w * h):
            k = 6 * i
            px[i] = (raw[k] << 16) | (raw[k + 2] << 8) | raw[k + 4]
    else:
        raise ValueError("unexpected maxval %d" % maxval)
    return Image(w, h, px)


_bmp_cache = {}


def load_bmp(path):
    """Reads an uncompressed 24- or 32-bit BMP; anything else goes through convert."""
    path = os.path.abspath(path)
    if path in _bmp_cache:
        return _bmp_cache[path]
    with open(path, "rb") as f:
        data = f.read()
    img = None
    if data[:2] == b"BM" and len(data) >= 54:
        off = int.from_bytes(data[10:14], "little")
        w = int.from_bytes(data[18:22], "little", signed=True)
        h = int.from_bytes(data[22:26], "little", signed=True)
        bpp = int.from_bytes(data[28:30], "little")
        comp = int.from_bytes(data[30:34], "little")
        if bpp in (24, 32) and comp in (0, 3) and w > 0 and h != 0:
            top_down = h < 0
            h = abs(h)
            step = bpp // 8
            stride = (w * step + 3) & ~3
            px = array.array("I", bytes(4 * w * h))
            for y in range(h):
                src = off + (y if top_down else h - 1 - y) * stride
                row = y * w
                for x in range(w):
                    k = src + x * step
                    px[row + x] = (data[k + 2] << 16) | (data[k + 1] << 8) | data[k]
            img = Image(w, h, px)
    if img is None:
        out = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True,
                             timeout=60)
        img = parse_ppm(out.stdout)
    _bmp_cache[path] = img
    return img


# The game stretches its canvas itself, as SDL 1.2 does, on classic SDL and on
# sdl12-compat alike (SDL 2's own stretch would sample each area's middle instead): each
# display pixel shows the top-left canvas pixel of its area, in 16.16 fixed point.
_STEP_X = (CANVAS_W << 16) // DISPLAY_W
_STEP_Y = (CANVAS_H << 16) // DISPLAY_H


def stretch_source_row(y):
    """The canvas row that SDL's stretch shows on display row y."""
    return (y * _STEP_Y) >> 16


def stretch_source_col(x):
    """The canvas column that SDL's stretch shows on display column x."""
    return (x * _STEP_X) >> 16


def shrink(canvas):
    """What the display shows for a 640x520 canvas."""
    out = Image(DISPLAY_W, DISPLAY_H)
    cols = [stretch_source_col(x) for x in range(DISPLAY_W)]
    for y in range(DISPLAY_H):
        src = stretch_source_row(y) * canvas.w
        row = y * DISPLAY_W
        for x in range(DISPLAY_W):
            out.px[row + x] = canvas.px[src + cols[x]]
    return out


def rgb565(p):
    return ((p >> 19) & 31, (p >> 10) & 63, (p >> 3) & 31)


def pack565(p):
    return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F)


def display_point(cx, cy):
    """Display point whose press lands on canvas point (cx, cy) (or just below it)."""
    y = 0
    while (520 * y) // 240 < cy:
        y += 1
    return cx // 2, min(y, DISPLAY_H - 1)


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


def ratio_on(actual, expected, pixels):
    """Share of the display pixels (indexes) whose RGB 565 colours agree."""
    if not pixels:
        return 1.0
    a, e = actual.c565(), expected.c565()
    return sum(1 for i in pixels if a[i] == e[i]) / len(pixels)


def signature(shot, pixels):
    a = shot.c565()
    return tuple(a[i] for i in sorted(pixels))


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


def _band_tables():
    """Hann-windowed cosines and sines of the DFT bins from BAND_FROM_HZ up."""
    n = BAND_WINDOW
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / n) for i in range(n)]
    first = -(-BAND_FROM_HZ * n // SOUND_RATE)
    tables = []
    for k in range(first, n // 2 + 1):
        tables.append(([window[i] * math.cos(2 * math.pi * k * i / n) for i in range(n)],
                       [window[i] * math.sin(2 * math.pi * k * i / n) for i in range(n)]))
    return tables, sum(w * w for w in window)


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
        data = array.array("h")
        with open(self.path, "rb") as f:
            data.frombytes(f.read())
        if sys.byteorder != "little":
            data.byteswap()
        return data

    def check(self, min_sounding=0.3):
        """Fails on a sample at full scale (clipping) or a window of either channel with
        more than BAND_LIMIT_DBFS above BAND_FROM_HZ (a click, or the image tone of a
        rate conversion); and when less than min_sounding seconds were heard at all."""
        data = self.samples()
        clipped = sum(1 for v in data if v >= 32767 or v <= -32768)
        tables, window_power = _band_tables()
        n, hop = BAND_WINDOW, BAND_WINDOW // 2
        scale = 4.0 / (n * window_power)    # a full-scale sine in the band: 0 dBFS
        bursts, loudest, sounding = 0, -200.0, 0
        for channel in (data[0::2], data[1::2]):
            for start in range(0, len(channel) - n + 1, hop):
                part = channel[start:start + n]
                if not any(part):
                    continue
                sounding += 1
                x = [v / 32768.0 for v in part]
                energy = 0.0
                for cos_k, sin_k in tables:
                    re = sum(map(operator.mul, x, cos_k))
                    im = sum(map(operator.mul, x, sin_k))
                    energy += re * re + im * im
                level = 10 * math.log10(energy * scale + 1e-30)
                loudest = max(loudest, level)
                bursts += level > BAND_LIMIT_DBFS
        heard = sounding * hop / 2.0 / SOUND_RATE
        peak = max((abs(v) for v in data), default=0)
        log("   sound: %.1f s captured, %.1f s sounding, peak %.1f dBFS, loudest above %d Hz "
            "%.1f dBFS" % (len(data) / 2.0 / SOUND_RATE, heard,
                           20 * math.log10(max(peak, 1) / 32768.0), BAND_FROM_HZ, loudest))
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
    """Just enough of the X protocol to read a window back (GetImage), far quicker than
    starting ImageMagick for every look."""

    def __init__(self, display):
        number = display.split(":", 1)[1].split(".")[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(20)
        self.sock.connect("/tmp/.X11-unix/X" + number)
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(struct.unpack("<H", head[6:8])[0] * 4)
        if head[0] != 1:
            raise OSError("X connection refused: %r" % extra[:head[1]])

    def _read(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise OSError("X server closed the connection")
            data += chunk
        return bytes(data)

    def get_image(self, window, w, h):
        """The window's pixels as an Image, or None when the server refuses (no such
        window, or not viewable)."""
        self.sock.sendall(struct.pack("<BBHIhhHHI", 73, 2, 5, window, 0, 0, w, h, 0xFFFFFFFF))
        head = self._read(32)
        if head[0] == 0:
            return None
        data = self._read(struct.unpack("<I", head[4:8])[0] * 4)
        if len(data) < 4 * w * h:
            raise OSError("unexpected image layout from the X server")
        pixels = bytearray(data[:4 * w * h])
        pixels[3::4] = bytes(w * h)          # the pad byte above the 0xRRGGBB value
        px = array.array("I", pixels)
        if sys.byteorder != "little":
            px.byteswap()
        return Image(w, h, px)

    def close(self):
        self.sock.close()


class Xvfb:
    def __init__(self, screen="640x480"):
        r, w = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp",
             # Without -noreset the server resets whenever its last client leaves, and
             # SDL, which opens and closes a probe connection first, is refused.
             "-noreset"],
            pass_fds=(w,), stdout=self.log, stderr=self.log, start_new_session=True)
        _running.add(self.proc)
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
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        _running.discard(self.proc)
        self.log.close()


# ---------------------------------------------------------------------------
# The game itself.

class Game:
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
        self.proc = subprocess.Popen([binary], cwd=run_dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=self.err, start_new_session=True)
        _running.add(self.proc)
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

    def describe_exit(self, rc):
        if rc is None:
            return "still running"
        if rc < 0:
            try:
                return "killed by %s" % signal.Signals(-rc).name
            except ValueError:
                return "killed by signal %d" % -rc
        return "exit code %d" % rc

    def check_alive(self):
        rc = self.proc.poll()
        if rc is not None:
            out, err = self.output()
            raise Failure("the game ended unexpectedly (%s)\nstdout: %r\nstderr: %r"
                          % (self.describe_exit(rc), out, err))

    def wait_until(self, what, test, timeout, interval=0.05):
        """Polls test() until it returns a true value; fails after timeout seconds or
        when the game dies."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            self.check_alive()
            last = test()
            if last:
                return last
            if time.monotonic() > deadline:
                raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
            time.sleep(interval)

    # -- window ----------------------------------------------------------------
    def find_window(self, timeout=30):
        def search():
            rc, out = self.xvfb.xdotool("search", "--name", "^Vorlix$")
            return out.split()[0] if rc == 0 and out else None
        self.window = self.wait_until("the Vorlix window", search, timeout, interval=0.02)
        return self.window

    def capture(self):
        """The window as the display shows it now."""
        shot = self.capture_window()
        if self.scale == 1:
            return shot
        s = self.scale
        out = Image(DISPLAY_W, DISPLAY_H)
        for y in range(DISPLAY_H):
            src = y * s * shot.w
            out.px[y * DISPLAY_W:(y + 1) * DISPLAY_W] = shot.px[src:src + shot.w:s]
        return out

    def capture_window(self):
        """The whole window, at its own size."""
        w, h = DISPLAY_W * self.scale, DISPLAY_H * self.scale
        if self.x is None:
            try:
                self.x = self.xvfb.connect()
            except OSError:
                self.x = False
        if self.x:
            for _ in range(5):
                self.check_alive()
                img = self.x.get_image(int(self.window), w, h)
                if img is not None:
                    return img
                time.sleep(0.1)
            raise Failure("could not read the window")
        return self.capture_with_import(w, h)

    def capture_with_import(self, w, h):
        """The same through ImageMagick, when the X connection cannot be made."""
        last_error = ""
        for _ in range(5):
            self.check_alive()
            out = subprocess.run(
                ["import", "-silent", "-window", self.window, "-depth", "8", "ppm:-"],
                env=self.xvfb.env, capture_output=True, timeout=30)
            if out.returncode == 0:
                img = parse_ppm(out.stdout)
                if (img.w, img.h) != (w, h):
                    raise Failure("window is %dx%d, not %dx%d" % (img.w, img.h, w, h))
                return img
            last_error = out.stderr.decode(errors="replace")
            time.sleep(0.1)
        raise Failure("could not read the window: " + last_error)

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

    def move_canvas(self, cx, cy):
        self.move(*display_point(cx, cy))

    def click_canvas(self, cx, cy):
        self.click(*display_point(cx, cy))

    def park_pointer(self):
        """Moves the pointer to a spot where nothing reacts to it."""
        self.move(1, 1)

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
                          % (self.describe_exit(rc), out, err))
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
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        _running.discard(self.proc)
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


def run_cases(cases):
    """Runs named test functions, reports each and exits 1 if any failed."""
    failed = []
    for name, fn in cases:
        log("== " + name)
        t0 = time.monotonic()
        try:
            fn()
            log("   ok (%.1f s)" % (time.monotonic() - t0))
        except Failure as e:
            log("   FAILED: %s" % e)
            failed.append(name)
    if failed:
        log("failed: " + ", ".join(failed))
        sys.exit(1)
