"""Hostile asset files: WAV clips, BMP pictures and fonts that look valid but lie in
their headers (rates, channel counts, block sizes, chunk lengths, picture sizes, bit
depths, offsets, palettes, compressions), next to a few odd but honest ones that the
game must still take. Built field by field with struct, so that each case says exactly
which lie it tells. Python 3 standard library only.

Each case is (name, kind, bytes): kind is "wav", "bmp" or "ttf".
"""

import random
import struct
import zlib

# WAV format tags.
PCM, MS_ADPCM, FLOAT, IMA_ADPCM, MPEG3, EXTENSIBLE = 1, 2, 3, 0x11, 0x55, 0xFFFE


def chunk(tag, body, length=None):
    """A RIFF chunk; length, when given, is what the header claims instead of the truth."""
    return tag + struct.pack("<I", len(body) if length is None else length) + body


def fmt_body(tag=PCM, channels=1, rate=22050, bits=16, block=None, extra=b""):
    block = channels * max(bits, 8) // 8 if block is None else block
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block & 0xFFFFFFFF, block, bits) + extra


def wav(fmt=None, data=None, data_length=None, before=b"", after=b"", riff_length=None):
    fmt = fmt_body() if fmt is None else fmt
    data = bytes(400) if data is None else data
    body = b"WAVE" + before + chunk(b"fmt ", fmt) + chunk(b"data", data, data_length) + after
    return b"RIFF" + struct.pack("<I", len(body) if riff_length is None else riff_length) + body


def tone(frames, channels, bits):
    """A short square wave, so that an accepted clip holds some sound."""
    out = bytearray()
    for i in range(frames):
        high = (i // 20) % 2
        for _ in range(channels):
            if bits == 8:
                out.append(0xA0 if high else 0x60)
            else:
                out += struct.pack("<h", 8000 if high else -8000)
    return bytes(out)


# A Microsoft ADPCM format chunk with its seven standard coefficient pairs.
MS_COEFFS = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]


def ms_adpcm_fmt(block, samples_per_block=500, coeffs=7):
    pairs = b"".join(struct.pack("<hh", *c) for c in (MS_COEFFS * 3)[:coeffs])
    extra = struct.pack("<HHH", 4 + 4 * coeffs, samples_per_block, coeffs) + pairs
    return fmt_body(MS_ADPCM, 1, 22050, 4, block, extra)


def ima_adpcm_fmt(block, samples_per_block=505):
    return fmt_body(IMA_ADPCM, 1, 22050, 4, block, struct.pack("<HH", 2, samples_per_block))


def wav_cases():
    cases = [
        ("rate 0 Hz", wav(fmt_body(rate=0))),
        ("0 channels", wav(fmt_body(channels=0, block=2))),
        ("rate 1 Hz, 8 bits", wav(fmt_body(rate=1, bits=8))),
        ("rate 300 Hz, 8 bits", wav(fmt_body(rate=300, bits=8))),
        ("rate 3999 Hz", wav(fmt_body(rate=3999))),
        ("rate two billion", wav(fmt_body(rate=2000000000))),
        ("rate 4294967295", wav(fmt_body(rate=0xFFFFFFFF))),
        ("rate 192001", wav(fmt_body(rate=192001))),
        ("3 channels", wav(fmt_body(channels=3))),
        ("6 channels", wav(fmt_body(channels=6))),
        ("65535 channels", wav(fmt_body(channels=0xFFFF, block=2))),
        ("0 bits", wav(fmt_body(bits=0, block=1))),
        ("12 bits", wav(fmt_body(bits=12, block=2))),
        ("24 bits", wav(fmt_body(bits=24))),
        ("32 bits", wav(fmt_body(bits=32))),
        ("float samples", wav(fmt_body(FLOAT, bits=32))),
        ("mp3 tag", wav(fmt_body(MPEG3))),
        ("extensible tag", wav(fmt_body(EXTENSIBLE, extra=bytes(24)))),
        ("ms adpcm, block 0", wav(ms_adpcm_fmt(0))),
        ("ms adpcm, block 1", wav(ms_adpcm_fmt(1))),
        ("ms adpcm, 2 coefficients", wav(ms_adpcm_fmt(256, coeffs=2))),
        ("ms adpcm, 0 samples a block", wav(ms_adpcm_fmt(256, samples_per_block=0))),
        ("ms adpcm, plausible", wav(ms_adpcm_fmt(256))),
        ("ima adpcm, block 0", wav(ima_adpcm_fmt(0))),
        ("ima adpcm, block 1", wav(ima_adpcm_fmt(1))),
        ("ima adpcm, plausible", wav(ima_adpcm_fmt(256))),
        ("fmt chunk of 4 bytes", wav(fmt_body()[:4])),
        ("fmt chunk of 0 bytes", wav(b"")),
        ("fmt chunk claims 4 GiB", b"RIFF" + struct.pack("<I", 100) + b"WAVE" +
         chunk(b"fmt ", fmt_body(), 0xFFFFFFF0) + chunk(b"data", bytes(64))),
        ("fmt chunk claims 2 GiB", b"RIFF" + struct.pack("<I", 100) + b"WAVE" +
         chunk(b"fmt ", fmt_body(), 0x80000000) + chunk(b"data", bytes(64))),
        ("data chunk claims 4 GiB", wav(data_length=0xFFFFFFF0)),
        ("data chunk claims 2 GiB", wav(data_length=0x80000000)),
        ("data chunk claims 3 GiB", wav(data_length=0xC0000000)),
        ("data chunk one byte beyond the file", wav(data=bytes(400), data_length=401)),
        ("LIST chunk claims 3 GiB", wav(before=chunk(b"LIST", b"INFO", 0xC0000000))),
        ("fact chunk claims 2 GiB", wav(before=chunk(b"fact", bytes(4), 0x7FFFFFFF))),
        ("chunk after fmt claims 3 GiB", wav(fmt=fmt_body() + chunk(b"junk", b"", 0xC0000000))),
        ("no data chunk", b"RIFF" + struct.pack("<I", 28) + b"WAVE" + chunk(b"fmt ", fmt_body())),
        ("only the RIFF header", b"RIFF" + struct.pack("<I", 4) + b"WAVE"),
        ("RIFF length 4 GiB", wav(riff_length=0xFFFFFFFF)),
        ("odd LIST chunk with its pad byte", wav(before=chunk(b"LIST", b"INFOx") + b"\0")),
        ("empty data chunk", wav(data=b"")),
        # SDL 2's loader keeps whole frames only: nothing, and no buffer, is left here.
        ("data chunk shorter than a frame", wav(before=chunk(b"LIST", b"INFOx") + b"\0",
                                                data=b"\0", after=b"\0")),
        # SDL 2 stops its walk at the end the RIFF length gives: it never finds the data.
        ("RIFF length ends before the data chunk", wav(before=chunk(b"LIST", b"INFOx") + b"\0",
                                                       riff_length=36)),
        ("block align 0, pcm", wav(fmt_body(block=0))),
        # SDL 2 takes a block that divides a frame only; 3 bytes of a 4-byte frame fail.
        ("stereo, block align 3", wav(fmt_body(channels=2, block=3))),
        # A 1-byte block of 16-bit mono SDL 2 takes as the frame: the odd last byte is
        # handed back as a part frame, whose missing byte the converter reads.
        ("16-bit mono, block align 1, odd samples", wav(fmt_body(block=1), data=bytes(401))),
        ("two hours at 8000 Hz claimed", wav(fmt_body(rate=8000, bits=8), data_length=57600000)),
        ("40 s of sound at 44100 Hz", wav(fmt_body(channels=2, rate=44100),
                                          data=bytes(40 * 44100 * 4))),
        # SDL takes "WAVE" in the length word for no length word and walks from offset 8:
        # here it reads a chunk "WAVE" whose length is the tag "fmt " (544 MiB).
        ("WAVE in the length word", b"RIFFWAVE" + wav()[8:]),
        ("empty LIST chunk", wav(before=chunk(b"LIST", b""))),
        ("empty chunk after fmt", wav(fmt=fmt_body() + chunk(b"junk", b""))),
    ]
    honest = [
        ("honest 4000 Hz, 8 bits, mono", wav(fmt_body(rate=4000, bits=8), tone(2000, 1, 8))),
        ("honest 192000 Hz, 16 bits, stereo", wav(fmt_body(channels=2, rate=192000),
                                                  tone(40000, 2, 16))),
        ("honest 11025 Hz, 8 bits, stereo", wav(fmt_body(channels=2, rate=11025, bits=8),
                                                tone(5000, 2, 8))),
        ("honest odd data length", wav(fmt_body(channels=2), data=tone(300, 2, 16) + b"\x01")),
        ("honest without a length word", b"RIFFWAVE" + wav(fmt_body(rate=44100), tone(2000, 1, 16))[12:]),
    ]
    return [("wav " + n, "wav", b) for n, b in cases + honest]


# BMP compressions.
BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS, BI_JPEG, BI_PNG = 0, 1, 2, 3, 4, 5


def bmp(width=32, height=24, bits=24, compression=BI_RGB, colours=None, pixels=None,
        masks=None, offset=None, header_size=40, clr_used=None, file_length=None, cut=None):
    """A BMP file; every argument may lie. colours is a list of (r, g, b); pixels the
    raw pixel bytes (default: honest rows of the claimed size, capped at 4 MB)."""
    if colours is None and bits <= 8 and bits > 0:
        colours = [(i * 40 % 256, i * 90 % 256, i * 20 % 256) for i in range(min(1 << bits, 256))]
    colours = colours or []
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    mask_bytes = b"".join(struct.pack("<I", m) for m in masks) if masks else b""
    if header_size == 12:
        info = struct.pack("<IHHHH", 12, width & 0xFFFF, height & 0xFFFF, 1, bits)
        palette = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in colours)
    else:
        info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                           0, 2835, 2835, len(colours) if clr_used is None else clr_used, 0)
        info += bytes(min(max(0, header_size - 40), 84))
    if pixels is None:
        row = ((abs(width) * max(bits, 1) + 31) // 32) * 4
        size = min(row * abs(height), 4 << 20)
        pattern = bytes(i * 7 % 251 for i in range(251)) if bits > 8 else \
            bytes(range(min(max(len(colours), 1), 256)))
        pixels = (pattern * (size // len(pattern) + 1))[:size]
    head_len = 14 + len(info) + len(mask_bytes) + len(palette)
    off = head_len if offset is None else offset
    body = info + mask_bytes + palette
    body += bytes(min(max(0, off - head_len), 4096))  # a lying offset gets no filling
    data = b"BM" + struct.pack("<IHHI", 0, 0, 0, off & 0xFFFFFFFF) + body + pixels
    length = len(data) if file_length is None else file_length
    data = data[:2] + struct.pack("<I", length & 0xFFFFFFFF) + data[6:]
    return data[:cut] if cut else data


def rle8_runs(runs):
    return bytes(b for pair in runs for b in pair)


def bmp_cases():
    big_row = bytes(4)
    cases = [
        ("width 2147483647", bmp(width=0x7FFFFFFF, height=1, pixels=big_row)),
        ("width 40000, 32 bits (row pitch past 16 bits)", bmp(width=40000, height=1, bits=32)),
        ("width 16385, 32 bits", bmp(width=16385, height=2, bits=32)),
        ("width 70000, 1 bit", bmp(width=70000, height=2, bits=1)),
        ("width 65537, 4 bits", bmp(width=65537, height=1, bits=4)),
        ("16384 x 16384", bmp(width=16384, height=16384, pixels=big_row)),
        ("height 2147483647", bmp(height=0x7FFFFFFF, pixels=big_row)),
        ("height -2147483648", bmp(height=-0x80000000, pixels=big_row)),
        ("width -32", bmp(width=-32)),
        ("width 0", bmp(width=0, pixels=b"")),
        ("height 0", bmp(height=0, pixels=b"")),
        ("641 x 520", bmp(width=641, height=520)),
        ("640 x 521", bmp(width=640, height=521)),
        ("0 bits", bmp(bits=0, pixels=bytes(3072))),
        ("2 bits", bmp(bits=2)),
        ("7 bits", bmp(bits=7, pixels=bytes(3072))),
        ("15 bits", bmp(bits=15, pixels=bytes(2048))),
        ("64 bits", bmp(bits=64, pixels=bytes(6144))),
        ("65535 bits", bmp(bits=0xFFFF, pixels=bytes(6144))),
        ("palette of 1000 colours", bmp(bits=8, clr_used=1000,
                                        colours=[(1, 2, 3)] * 1000)),
        ("palette of 4294967295 colours", bmp(bits=8, clr_used=0xFFFFFFFF)),
        ("palette of 257 colours, 1 bit", bmp(bits=1, clr_used=257, colours=[(9, 9, 9)] * 257)),
        ("pixels past a 2-colour palette", bmp(bits=8, colours=[(0, 0, 0), (255, 0, 0)],
                                               pixels=bytes([255]) * 32 * 24)),
        ("pixels past a 3-colour palette, 4 bits", bmp(bits=4, colours=[(1, 1, 1)] * 3,
                                                       pixels=bytes([0xFF]) * 16 * 24)),
        ("pixels past a 1-colour palette, 1 bit", bmp(bits=1, colours=[(1, 1, 1)],
                                                      pixels=bytes([0xFF]) * 4 * 24)),
        ("palette past the pixel offset", bmp(bits=8, offset=14 + 40 + 16)),
        ("palette past the end of the file", bmp(bits=8, pixels=b"", offset=14 + 40)[:100]),
        ("pixel offset 0", bmp(offset=0)),
        ("pixel offset inside the header", bmp(offset=20)),
        ("pixel offset 4294967295", bmp(offset=0xFFFFFFFF)),
        ("pixel offset past the end", bmp(offset=1 << 20)),
        ("pixels cut short", bmp(cut=14 + 40 + 1000)),
        ("header size 0", bmp(header_size=0)),
        ("header size 4294967295", bmp(header_size=0xFFFFFFFF)),
        ("header size 200", bmp(header_size=200)),
        ("header only", bmp()[:54 - 10]),
        ("rle8", bmp(bits=8, compression=BI_RLE8,
                     pixels=rle8_runs([(32, 1)] * 24 + [(0, 1)]))),
        ("rle8 runs past the picture", bmp(bits=8, compression=BI_RLE8,
                                           pixels=rle8_runs([(255, 1)] * 200 + [(0, 1)]))),
        ("rle8 delta past the picture", bmp(bits=8, compression=BI_RLE8,
                                            pixels=bytes([0, 2, 255, 255] * 50 + [0, 1]))),
        ("rle8 absolute run past the picture", bmp(bits=8, compression=BI_RLE8,
                                                   pixels=bytes([0, 255]) + bytes(256) + bytes([0, 1]))),
        ("rle4 runs past the picture", bmp(bits=4, compression=BI_RLE4,
                                           pixels=rle8_runs([(255, 0x12)] * 200 + [(0, 1)]))),
        ("rle8 on a 24-bit picture", bmp(compression=BI_RLE8)),
        ("jpeg", bmp(compression=BI_JPEG)),
        ("png", bmp(compression=BI_PNG)),
        ("compression 4294967295", bmp(compression=0xFFFFFFFF)),
        ("bitfields of 0xFFFFFFFF", bmp(bits=32, compression=BI_BITFIELDS,
                                        masks=[0xFFFFFFFF] * 3)),
        ("bitfields overlapping", bmp(bits=16, compression=BI_BITFIELDS,
                                      masks=[0xFFFF, 0x0FF0, 0x00FF])),
        ("bitfields of 0", bmp(bits=16, compression=BI_BITFIELDS, masks=[0, 0, 0])),
        ("bitfields past the bit depth", bmp(bits=16, compression=BI_BITFIELDS,
                                             masks=[0xF8000000, 0x07E00000, 0x001F0000])),
        ("bitfields with holes", bmp(bits=32, compression=BI_BITFIELDS,
                                     masks=[0x00F0F000, 0x0000000F, 0x0F000000])),
        ("bitfields on 8 bits", bmp(bits=8, compression=BI_BITFIELDS, masks=[0xE0, 0x1C, 0x03])),
        ("bitfields on 24 bits", bmp(compression=BI_BITFIELDS, masks=[0xFF0000, 0xFF00, 0xFF])),
        ("masks read from the gap of a 32-bit picture", bmp(bits=32, offset=14 + 40 + 12,
                                                            masks=[0xFFFFFFFF, 1, 0])),
        # SDL reads the palette from inside any header longer than 40 bytes.
        ("palette after a v4 header", bmp(bits=8, header_size=108)),
        ("palette after a v5 header", bmp(bits=4, header_size=124)),
        ("palette after a 52-byte header", bmp(bits=1, header_size=52)),
    ]
    honest = [
        ("honest 8 bits, 4 colours", bmp(bits=8, colours=[(0, 0, 0), (255, 0, 0), (0, 255, 0),
                                                          (0, 0, 255)])),
        ("honest 4 bits", bmp(bits=4)),
        ("honest 1 bit", bmp(bits=1)),
        ("honest 16 bits, 565", bmp(bits=16, compression=BI_BITFIELDS,
                                    masks=[0xF800, 0x07E0, 0x001F])),
        ("honest 16 bits, 555", bmp(bits=16)),
        ("honest 32 bits", bmp(bits=32)),
        ("honest os/2 header", bmp(header_size=12)),
        ("honest v5 header", bmp(header_size=124)),
        ("honest 640 x 520", bmp(width=640, height=520)),
        ("honest top-down", bmp(height=-24)),
    ]
    return [("bmp " + n, "bmp", b) for n, b in cases + honest]


def ttf_tables(font):
    """{tag: (offset, length)} of a TrueType font's table directory."""
    count = struct.unpack(">H", font[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, off, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = (off, length)
    return tables


def patched(font, at, value):
    return font[:at] + value + font[at + len(value):]


def ttf_cases(font):
    tables = ttf_tables(font)
    head = tables[b"head"][0]
    hhea = tables[b"hhea"][0]
    maxp = tables[b"maxp"][0]
    glyf, glyf_len = tables[b"glyf"]
    loca = tables[b"loca"][0]
    rng = random.Random(zlib.crc32(b"vorlix fonts"))
    cases = [
        ("cut to 12 bytes", font[:12]),
        ("cut to 1 KiB", font[:1024]),
        ("cut before the glyphs end", font[:glyf + glyf_len // 3]),
        ("cut to half", font[:len(font) // 2]),
        ("16 units per em", patched(font, head + 18, struct.pack(">H", 16))),
        ("0 units per em", patched(font, head + 18, struct.pack(">H", 0))),
        ("65535 units per em", patched(font, head + 18, struct.pack(">H", 0xFFFF))),
        ("ascender 32767, descender -32768", patched(font, hhea + 4, struct.pack(">hh", 32767, -32768))),
        ("65535 tables", patched(font, 4, struct.pack(">H", 0xFFFF))),
        ("tables past the end", b"".join(
            font[12 + 16 * i:20 + 16 * i] + struct.pack(">II", 0x7FFFFFF0, 0x7FFFFFF0)
            for i in range(len(tables))).join([font[:12], font[12 + 16 * len(tables):]])),
        ("0 glyphs", patched(font, maxp + 4, struct.pack(">H", 0))),
        ("glyph index past the glyphs", patched(font, loca, bytes([0xFF]) * 64)),
        ("glyph outlines scrambled", font[:glyf] + bytes(rng.getrandbits(8) for _ in range(glyf_len))
         + font[glyf + glyf_len:]),
    ]
    flipped = bytearray(font)
    for _ in range(200):
        flipped[rng.randrange(len(font))] ^= 1 << rng.randrange(8)
    cases.append(("200 bits flipped", bytes(flipped)))
    table_heads = bytearray(font)
    for off, length in tables.values():
        for i in range(off, min(off + 32, len(font))):
            table_heads[i] = rng.getrandbits(8)
    cases.append(("every table's first 32 bytes scrambled", bytes(table_heads)))
    cases += drawn_font_cases()
    return [("ttf " + n, "ttf", b) for n, b in cases]


def sfnt(tables):
    """A TrueType file of these {tag: bytes} tables, each on a 4-byte boundary."""
    tags = sorted(tables)
    head = struct.pack(">IHHHH", 0x00010000, len(tags), 16, 0, len(tags) * 16 - 16)
    at = 12 + 16 * len(tags)
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag] + bytes(-len(tables[tag]) % 4)
        directory += struct.pack(">4sIII", tag, 0, at + len(body), len(tables[tag]))
        body += data
    return head + directory + body


def tiny_font(glyphs, ascender=800, descender=-200, kerning=()):
    """A small TrueType font of 1000 units per em. glyphs maps each character to the box
    (x_min, y_min, x_max, y_max, advance) of its one rectangle; kerning holds (left,
    right, units) pairs for a kern table."""
    chars = sorted(glyphs)
    boxes = [(0, 0, 0, 0, 500)] + [glyphs[c] for c in chars]   # glyph 0: .notdef
    glyf, loca, hmtx = b"", [], b""
    for x0, y0, x1, y1, advance in boxes:
        loca.append(len(glyf))
        hmtx += struct.pack(">Hh", advance, x0)
        if (x0, y0, x1, y1) == (0, 0, 0, 0):
            continue
        xs = [x0, x0, x1, x1]
        ys = [y0, y1, y1, y0]
        glyf += struct.pack(">hhhhhHH", 1, x0, y0, x1, y1, 3, 0) + bytes([1] * 4)
        glyf += b"".join(struct.pack(">h", b - a) for a, b in zip([0] + xs, xs))
        glyf += b"".join(struct.pack(">h", b - a) for a, b in zip([0] + ys, ys))
        glyf += bytes(len(glyf) % 2)
    loca.append(len(glyf))
    count = len(boxes)
    x_min = min(b[0] for b in boxes)
    y_min = min(b[1] for b in boxes)
    x_max = max(b[2] for b in boxes)
    y_max = max(b[3] for b in boxes)
    tables = {
        b"head": struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0,
                             1000, 0, 0, x_min, y_min, x_max, y_max, 0, 8, 2, 1, 0),
        b"hhea": struct.pack(">Ihhh H hhh hhh 4h hH", 0x00010000, ascender, descender, 0,
                             max(b[4] for b in boxes), x_min, 0, x_max, 1, 0, 0, 0, 0, 0, 0,
                             0, count),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, 4, 1, 0, 0, 2, 0, 0, 0,
                             0, 0, 0, 0, 0),
        b"hmtx": hmtx,
        b"loca": b"".join(struct.pack(">I", o) for o in loca),
        b"glyf": glyf,
    }
    # cmap: one format 4 segment a character, then the closing one.
    codes = [ord(c) for c in chars] + [0xFFFF]
    deltas = [(i + 1 - ord(c)) & 0xFFFF for i, c in enumerate(chars)] + [1]
    seg = len(codes)
    power = 1 << (seg.bit_length() - 1)
    fmt4 = struct.pack(">HHHHH", 0, seg * 2, 2 * power, power.bit_length() - 1, 2 * (seg - power))
    fmt4 += b"".join(struct.pack(">H", c) for c in codes) + b"\0\0"
    fmt4 += b"".join(struct.pack(">H", c) for c in codes)
    fmt4 += b"".join(struct.pack(">H", d) for d in deltas) + bytes(2 * seg)
    fmt4 = struct.pack(">HH", 4, 4 + len(fmt4)) + fmt4
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4
    if kerning:
        index = {c: i + 1 for i, c in enumerate(chars)}
        pairs = sorted((index[a], index[b], v) for a, b, v in kerning)
        sub = struct.pack(">HHHH", len(pairs), 6, 0, 0)
        sub += b"".join(struct.pack(">HHh", *p) for p in pairs)
        tables[b"kern"] = struct.pack(">HHHHH", 0, 1, 0, 6 + len(sub), 0x0001) + sub
    return sfnt(tables)


# The characters the game draws, each an honest glyph: a box right of its origin, from
# the baseline to under the ascent, and an advance beyond it.
GAME_CHARACTERS = "0123456789+-%Round"


def plain_glyphs():
    return {c: (50, 0, 550, 700, 600) for c in GAME_CHARACTERS}


def drawn_font_cases():
    """Fonts within every bound of a glyph's size that still made SDL_ttf write before
    its text surface: a glyph left of its origin that reaches the ascent, a negative
    kerning pair (harmless with kerning off: the font is taken), and an ascent of 0."""
    left = plain_glyphs()
    left["%"] = (-3000, 0, 500, 1000, 600)
    kerned = plain_glyphs()
    kerned["1"] = (50, 0, 550, 800, 600)      # up to the ascent, no further
    flat = plain_glyphs()
    flat["%"] = (-1000, -300, 500, 700, 600)
    return [
        ("glyph left of its origin at the ascent", tiny_font(left)),
        ("kerning pair of -30000 units", tiny_font(kerned, kerning=[("+", "1", -30000)])),
        ("ascent 0", tiny_font(flat, ascender=0, descender=-300)),
        ("honest tiny font", tiny_font(plain_glyphs())),
    ]


def all_cases(font):
    return wav_cases() + bmp_cases() + ttf_cases(font)


if __name__ == "__main__":
    import sys
    font = open(sys.argv[1], "rb").read() if len(sys.argv) > 1 else None
    for name, kind, data in wav_cases() + bmp_cases() + (ttf_cases(font) if font else []):
        print("%-60s %8d bytes" % (name, len(data)))
