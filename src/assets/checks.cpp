// assets/checks.cpp: the clip and picture file checks and the cost bounds.
// Threads: any; no state. No SDL here: the checks read the files' own bytes.
#include "assets/checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A little-endian reader over the file's bytes that answers false past the end.
class Byte_Reader {
public:
    Byte_Reader(const unsigned char* data, std::size_t size) : data(data), size(size) {}

    bool has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }

    bool u16(std::size_t at, std::uint32_t* out) const {
        if (!has(at, 2)) return false;
        *out = data[at] | (data[at + 1] << 8);
        return true;
    }

    bool u32(std::size_t at, std::uint32_t* out) const {
        if (!has(at, 4)) return false;
        *out = static_cast<std::uint32_t>(data[at]) | (data[at + 1] << 8) | (data[at + 2] << 16) |
               (static_cast<std::uint32_t>(data[at + 3]) << 24);
        return true;
    }

    bool tag(std::size_t at, const char* four) const {
        return has(at, 4) && std::memcmp(data + at, four, 4) == 0;
    }

    const unsigned char* data;
    std::size_t size;
};

// --- WAV ---

constexpr std::uint32_t wav_pcm = 1;
// SDL 2 gives up on a file once it has read this many chunk headers, the data chunk's
// included.
constexpr int sdl2_wav_chunk_limit = 10000;

struct Riff_Chunk {
    std::size_t body;      // offset of the chunk's bytes
    std::uint32_t length;  // their count, already known to lie inside the file
};

// The chunk at pos, if its header and its whole body lie inside the file (classic SDL
// reserves and reads each chunk whole; SDL 2 cuts a short one). Classic SDL fails on an
// empty chunk (its read of 0 bytes counts as a short read), wherever it comes; refused
// for both.
bool read_chunk(const Byte_Reader& file, std::size_t pos, Riff_Chunk* chunk) {
    std::uint32_t length = 0;
    if (!file.u32(pos + 4, &length) || length == 0 || !file.has(pos + 8, length)) return false;
    chunk->body = pos + 8;
    chunk->length = length;
    return true;
}

// Where the chunk after this one starts. RIFF pads a chunk of odd length with a byte, and
// SDL 2 skips it; classic SDL steps on without it, and the walk then does the same, so
// that it sees exactly what that library will see.
std::size_t next_chunk(const Riff_Chunk& chunk, Sdl_Library library) {
    const bool padded = library == Sdl_Library::compat;
    return chunk.body + chunk.length + (padded ? chunk.length & 1 : 0);
}

// Both: PCM that the converter's table handles (see min_clip_rate). compat: SDL 2
// refuses a block of 0 bytes ("invalid block alignment") or one that does not divide a
// sample frame ("unsupported block alignment"); a smaller block that divides it, SDL 2
// takes as the frame, and then hands back a part frame at the end of odd samples, whose
// missing byte its converter reads: one whole frame only.
bool fmt_is_playable(const Byte_Reader& file, const Riff_Chunk& fmt, Sdl_Library library) {
    std::uint32_t encoding = 0, channels = 0, rate = 0, block = 0, bits = 0;
    if (fmt.length < 16) return false;  // SDL reads the 16 bytes of the PCM fields
    file.u16(fmt.body, &encoding);
    file.u16(fmt.body + 2, &channels);
    file.u32(fmt.body + 4, &rate);
    file.u16(fmt.body + 12, &block);
    file.u16(fmt.body + 14, &bits);
    if (encoding != wav_pcm || (channels != 1 && channels != 2) || rate < min_clip_rate ||
        rate > max_clip_rate || (bits != 8 && bits != 16))
        return false;
    return library != Sdl_Library::compat || block == channels * bits / 8;
}

// --- BMP ---

constexpr std::size_t bmp_file_header = 14;
constexpr std::uint32_t os2_info_header = 12;
constexpr std::uint32_t windows_info_header = 40;
constexpr std::uint32_t bi_rgb = 0;
constexpr std::uint32_t bi_bitfields = 3;
constexpr int max_palette_colours = 256;
constexpr int max_mask_bits = 8;

constexpr std::uint32_t v3_info_header = 56;  // the first to hold an alpha mask

bool known_info_header(std::uint32_t size) {
    // Windows 3, the two Adobe extensions, Windows 4 and 5. SDL reads only the first 40
    // bytes of each, and the OS/2 header's 12.
    return size == os2_info_header || size == windows_info_header || size == 52 || size == 56 ||
           size == 108 || size == 124;
}

int count_bits(std::uint32_t mask) {
    int n = 0;
    for (; mask != 0; mask &= mask - 1) n++;
    return n;
}

// SDL works out a channel's shift and loss from its mask, assuming one run of at most 8
// bits; other masks give it negative shifts.
bool mask_is_sane(std::uint32_t mask, int bits) {
    if (mask == 0) return false;
    if (bits < 32 && (mask >> bits) != 0) return false;
    std::uint32_t low = mask & (~mask + 1);
    const std::uint32_t run = mask + low;  // a single run carries into one bit, or wraps
    return (run & (run - 1)) == 0 && count_bits(mask) <= max_mask_bits;
}

bool masks_are_sane(const Byte_Reader& file, std::size_t at, int bits) {
    std::uint32_t masks[3];
    for (int i = 0; i < 3; i++)
        if (!file.u32(at + 4 * i, &masks[i])) return false;
    // No masks at all: SDL takes its default layout for the depth.
    if ((masks[0] | masks[1] | masks[2]) == 0) return true;
    for (int i = 0; i < 3; i++)
        if (!mask_is_sane(masks[i], bits)) return false;
    return (masks[0] & masks[1]) == 0 && (masks[1] & masks[2]) == 0 && (masks[0] & masks[2]) == 0;
}

// The bit-field layouts (red, green, blue, alpha) that SDL 2 makes a surface for, at 16
// and 32 bits: its loader fails on any other ("unknown pixel format"), 4-4-4 without
// alpha among them. No masks at all give its default layout.
struct Mask_Layout {
    int bits;
    std::uint32_t r, g, b, a;
};
constexpr Mask_Layout sdl2_layouts[] = {
    {16, 0, 0, 0, 0},
    {16, 0x7C00, 0x03E0, 0x001F, 0},
    {16, 0x001F, 0x03E0, 0x7C00, 0},
    {16, 0xF800, 0x07E0, 0x001F, 0},
    {16, 0x001F, 0x07E0, 0xF800, 0},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {16, 0x000F, 0x00F0, 0x0F00, 0xF000},
    {16, 0x00F0, 0x0F00, 0xF000, 0x000F},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {16, 0xF800, 0x07C0, 0x003E, 0x0001},
    {16, 0x001F, 0x03E0, 0x7C00, 0x8000},
    {16, 0x003E, 0x07C0, 0xF800, 0x0001},
    {32, 0, 0, 0, 0},
    {32, 0xFF0000, 0xFF00, 0xFF, 0},
    {32, 0xFF, 0xFF00, 0xFF0000, 0},
    {32, 0xFF000000, 0xFF0000, 0xFF00, 0},
    {32, 0xFF00, 0xFF0000, 0xFF000000, 0},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF},
};

bool sdl2_knows_layout(const Byte_Reader& file, std::size_t at, int bits, bool has_alpha) {
    std::uint32_t m[4] = {0, 0, 0, 0};
    for (int i = 0; i < (has_alpha ? 4 : 3); i++)
        if (!file.u32(at + 4 * i, &m[i])) return false;
    for (const Mask_Layout& l : sdl2_layouts)
        if (l.bits == bits && l.r == m[0] && l.g == m[1] && l.b == m[2] && l.a == m[3]) return true;
    return false;
}

// Does every pixel of a palette picture name a colour the file gives?
bool indices_within(const Byte_Reader& file, std::size_t pixels, std::size_t stride, int width,
                    int height, int bits, int colours) {
    if (colours >= (1 << bits)) return true;
    const int per_byte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int y = 0; y < height; y++) {
        const unsigned char* row = file.data + pixels + stride * y;
        for (int x = 0; x < width; x++) {
            const int shift = 8 - bits * (x % per_byte + 1);
            if (static_cast<int>((row[x / per_byte] >> shift) & mask) >= colours) return false;
        }
    }
    return true;
}

}  // namespace

bool read_asset_file(const char* path, std::vector<unsigned char>* bytes) {
    bytes->clear();
    if (path == nullptr) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    // Read in pieces until the end or one byte past the bound, so that a larger file shows
    // itself without reading it whole and without trusting its size from a seek (a pipe or
    // device has none). Growing by what was read, not by the bound, keeps a small file cheap.
    unsigned char piece[16 * 1024];
    bool failed = false;
    for (;;) {
        const std::size_t room = max_asset_file_bytes + 1 - bytes->size();
        const std::size_t got = std::fread(piece, 1, room < sizeof piece ? room : sizeof piece, f);
        bytes->insert(bytes->end(), piece, piece + got);
        if (got == 0 || bytes->size() > max_asset_file_bytes) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed || bytes->empty() || bytes->size() > max_asset_file_bytes) {
        bytes->clear();
        bytes->shrink_to_fit();
        return false;
    }
    return true;
}

bool wav_is_safe(const unsigned char* data, std::size_t size, Sdl_Library library) {
    const Byte_Reader file(data, size);
    std::size_t pos = 0;
    // SDL 2 reads no chunk header at or past the end the RIFF length gives (none when it
    // is 0); 64 bits, as 8 plus the length overflows a 32-bit size_t.
    std::uint64_t compat_riff_end = UINT64_MAX;
    if (library == Sdl_Library::compat) {
        // SDL 2 wants "RIFF", a length and "WAVE".
        std::uint32_t riff_length = 0;
        if (!file.tag(0, "RIFF") || !file.u32(4, &riff_length) || !file.tag(8, "WAVE"))
            return false;
        if (riff_length != 0) compat_riff_end = 8 + std::uint64_t{riff_length};
        pos = 12;
    } else if (file.tag(4, "WAVE")) {
        // Classic SDL takes "WAVE" in the length word as a file without one, whatever the
        // first four bytes say, and walks its chunks from offset 8. Otherwise it wants
        // "RIFF", a length (not read further, and often wrong in honest files) and "WAVE".
        pos = 8;
    } else if (file.tag(0, "RIFF") && file.tag(8, "WAVE")) {
        pos = 12;
    } else {
        return false;
    }

    // Classic SDL skips fact and LIST chunks up to the format chunk, which must come next;
    // SDL 2 would look further, but the game's clips have it there.
    Riff_Chunk chunk;
    int headers = 0;
    for (;;) {
        if (!read_chunk(file, pos, &chunk)) return false;
        ++headers;
        if (!file.tag(pos, "fact") && !file.tag(pos, "LIST")) break;
        pos = next_chunk(chunk, library);
    }
    if (!file.tag(pos, "fmt ") || !fmt_is_playable(file, chunk, library)) return false;

    // Then every chunk up to the sample data, each read whole.
    do {
        pos = next_chunk(chunk, library);
        if (!read_chunk(file, pos, &chunk)) return false;
        ++headers;
    } while (!file.tag(pos, "data"));
    if (chunk.length > max_clip_buffer_bytes) return false;
    // Chunks only grow in offset, so the data chunk's header is the last SDL 2 must reach.
    return library != Sdl_Library::compat ||
           (pos < compat_riff_end && headers <= sdl2_wav_chunk_limit);
}

bool bmp_is_safe(const unsigned char* data, std::size_t size, Sdl_Library library) {
    const Byte_Reader file(data, size);
    const bool compat = library == Sdl_Library::compat;
    std::uint32_t offset = 0, info = 0, compression = bi_rgb, colours_used = 0;
    std::uint32_t raw_width = 0, raw_height = 0, bits = 0;
    if (!file.has(0, 2) || data[0] != 'B' || data[1] != 'M') return false;
    if (!file.u32(10, &offset) || !file.u32(bmp_file_header, &info) || !known_info_header(info))
        return false;
    if (!file.has(bmp_file_header, info)) return false;

    // 64 bits: a height of -2^31 (top-down rows) is negated below, and long is 32 bits on ARM.
    std::int64_t width = 0, height = 0;
    if (info == os2_info_header) {
        file.u16(18, &raw_width);
        file.u16(20, &raw_height);
        file.u16(24, &bits);
        width = raw_width;
        height = raw_height;
    } else {
        file.u32(18, &raw_width);
        file.u32(22, &raw_height);
        file.u16(28, &bits);
        file.u32(30, &compression);
        file.u32(46, &colours_used);
        width = static_cast<std::int32_t>(raw_width);
        height = static_cast<std::int32_t>(raw_height);
        if (height < 0) height = -height;  // rows stored top first
    }
    if (width < 1 || width > max_picture_width || height < 1 || height > max_picture_height)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

    // Both read colour masks right after the 40-byte header for 16 and 32 bits when asked
    // to; classic SDL also when the pixels do not follow the header at once (SDL 2 then
    // takes its default layout), and after the OS/2 header.
    std::size_t header_end = bmp_file_header + info;
    const std::size_t fields_end = bmp_file_header + (info == os2_info_header ? 12 : 40);
    if (compression == bi_bitfields) {
        if (bits != 16 && bits != 32) return false;
        if (!masks_are_sane(file, fields_end, bits)) return false;
        if (compat &&
            !sdl2_knows_layout(file, fields_end, static_cast<int>(bits), info >= v3_info_header))
            return false;
        if (info == windows_info_header) header_end += 12;
    } else if (compression != bi_rgb) {
        return false;  // classic SDL decodes no compressed BMP, and the game has none
    } else if (!compat && (bits == 16 || bits == 32) && offset != header_end &&
               !masks_are_sane(file, fields_end, bits)) {
        return false;
    }

    // The palette: as many colours as the file says, at most the depth's, inside the
    // header; SDL keeps them as the picture's colours.
    int colours = 0;
    if (bits <= 8) {
        // Classic SDL reads the palette right after the first 40 bytes of any longer
        // header, so from inside it: its colours would be the header's own fields. SDL 2
        // seeks past the whole header first.
        if (!compat && info != os2_info_header && info != windows_info_header) return false;
        const std::uint32_t most = 1u << bits;
        if (colours_used > most) return false;
        colours = colours_used != 0 ? static_cast<int>(colours_used) : max_palette_colours;
        const std::size_t nominal = colours_used != 0 ? colours_used : most;
        header_end += nominal * (info == os2_info_header ? 3 : 4);
    }
    if (offset < header_end || offset > size) return false;

    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (!file.has(offset, stride * static_cast<std::size_t>(height))) return false;
    return bits > 8 || indices_within(file, offset, stride, static_cast<int>(width),
                                      static_cast<int>(height), static_cast<int>(bits), colours);
}

bool clip_buffer_fits(std::uint32_t sample_bytes, int length_multiplier) {
    if (length_multiplier < 1) return false;
    return sample_bytes <= max_clip_buffer_bytes / static_cast<std::size_t>(length_multiplier);
}

bool glyph_fits_point_size(int point_size, int min_x, int max_x, int min_y, int max_y,
                           int advance) {
    if (point_size < 1) return false;
    const std::int64_t most = static_cast<std::int64_t>(max_glyph_scale) * point_size;
    auto within = [most](std::int64_t v) { return v >= -most && v <= most; };
    return within(min_x) && within(max_x) && within(min_y) && within(max_y) && within(advance) &&
           max_x >= min_x && max_y >= min_y;
}

// SDL_ttf 2.0.11's solid renderer puts row r of a glyph at (r + ascent - max_y) * pitch +
// pen + min_x and guards only the end of the surface. With kerning off the pen starts at
// 0 and grows by the advances alone, so a glyph that starts right of its origin, moves
// the pen on and reaches no higher than the ascent never writes before the surface,
// whatever text it stands in; no lower than the descent, it is not cut off at the foot
// either. A font with no ascent has nothing to draw above its baseline: not a text font.
// Bounding each glyph, rather than measuring each text, also covers the numbers that
// only come up in play.
bool glyph_stays_inside_text(int ascent, int descent, int min_x, int min_y, int max_y,
                             int advance) {
    return ascent > 0 && advance >= 1 && min_x >= 0 && max_y <= ascent && min_y >= descent;
}
