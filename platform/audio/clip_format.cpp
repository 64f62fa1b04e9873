/*
 * Works out encoding, rate, channel count and length from file headers, without decoding any
 * sound. ReadClipFormat loads the whole file, picks a reader by the first four bytes and puts the
 * path in front of that reader's error. The WAV reader walks the chunks and divides the data size
 * by the block size; the Ogg reader takes the rate from the first page and the length from the
 * last page that has a position. The little helpers do unaligned little-endian reads and leave
 * bounds checks to their callers.
 */
#include "platform/audio/clip_format.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::audio {
namespace {

// Assembles the value byte by byte, so it depends on neither the host's byte order nor on
// alignment. Bytes 44 AC 00 00 (hex) give 44100. The caller must make sure that four bytes are
// there.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t u64(const std::uint8_t* p) { return u32(p) | static_cast<std::uint64_t>(u32(p + 4)) << 32; }

bool startsWith(std::span<const std::uint8_t> b, std::size_t at, const char* magic) {
    const std::size_t n = std::strlen(magic);
    // The size test comes first, so a position near or past the end gives false instead of reading
    // outside the buffer.
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

}  // namespace

ClipFormat ReadWavFormat(std::span<const std::uint8_t> b) {
    if (!startsWith(b, 0, "RIFF") || !startsWith(b, 8, "WAVE"))
        throw ClipFormatError("not a WAV file (no RIFF/WAVE header)");
    std::size_t at = 12;
    bool haveFmt = false;
    std::uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    // Each pass needs a full 8-byte chunk header, which also keeps the subtraction for `available`
    // from wrapping around.
    while (at + 8 <= b.size()) {
        const std::uint32_t size = u32(b.data() + at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = b.size() - body;
        if (startsWith(b, at, "fmt ")) {
            // Both the declared size and the bytes really present must cover the 16 bytes read
            // below; either alone could be larger than the other.
            if (size < 16 || available < 16) throw ClipFormatError("fmt chunk too short");
            tag = u16(b.data() + body);
            channels = u16(b.data() + body + 2);
            rate = u32(b.data() + body + 4);
            blockAlign = u16(b.data() + body + 12);
            bits = u16(b.data() + body + 14);
            if (tag == kExtensible) {
                // The sub-format starts 24 bytes into the chunk and is 16 bytes long, hence the
                // 40.
                if (size < 40 || available < 40) throw ClipFormatError("extensible fmt chunk too short");
                tag = u16(b.data() + body + 24);  // first two bytes of the sub-format GUID
            }
            if (tag != kPcm && tag != kFloat)
                throw ClipFormatError("unsupported WAV encoding " + std::to_string(tag) + " (PCM or float only)");
            // Rate and block size are divisors further down, so zero has to be refused here.
            if (channels == 0 || rate == 0 || blockAlign == 0 || bits == 0)
                throw ClipFormatError("fmt chunk has a zero rate, channel count, bit depth or block size");
            haveFmt = true;
        } else if (startsWith(b, at, "data")) {
            // The frame count needs the block size from the fmt chunk, so the order of these two
            // chunks matters. Other chunks may stand before or between them and are skipped.
            if (!haveFmt) throw ClipFormatError("data chunk before the fmt chunk");
            // A size past the end (files written while streaming) counts what is there.
            const std::size_t bytes = std::min<std::size_t>(size, available);
            ClipFormat f;
            f.encoding = tag == kFloat ? "float" : "pcm";
            f.frequency = static_cast<int>(rate);
            f.channels = channels;
            f.bitsPerSample = bits;
            // Integer division drops an incomplete last frame. For 16-bit stereo at 44100 Hz the
            // block size is 4, so 176400 bytes make 44100 frames, a length of 1 second.
            f.sampleFrames = static_cast<std::int64_t>(bytes / blockAlign);
            f.length = static_cast<double>(f.sampleFrames) / rate;
            return f;
        }
        // Tested only after the data branch, which accepts a size past the end. For other chunks
        // such a size leaves no next header to go to. A chunk of 5 bytes is followed by one pad
        // byte, so the next header is 6 bytes after its body.
        if (size > available) break;
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    throw ClipFormatError(haveFmt ? "no data chunk" : "no fmt chunk");
}

ClipFormat ReadOggFormat(std::span<const std::uint8_t> b) {
    // Page header: "OggS", version, flags, granule (8), serial (4), sequence (4), crc (4),
    // segment count, segment table, then the packets.
    if (!startsWith(b, 0, "OggS") || b.size() < 27) throw ClipFormatError("not an Ogg file (no OggS page)");
    const std::size_t segments = b[26];
    // The segment table has one byte per segment, so the first packet's position varies with the
    // count.
    const std::size_t packet = 27 + segments;
    // 19 bytes is the length of a basic Opus header and also covers the Vorbis fields read below,
    // which end at byte 15 of the packet.
    if (b.size() < packet + 19) throw ClipFormatError("first Ogg page too short");
    const std::uint32_t serial = u32(b.data() + 14);

    ClipFormat f;
    std::uint64_t preSkip = 0;
    if (b[packet] == 1 && startsWith(b, packet + 1, "vorbis")) {
        f.encoding = "vorbis";
        f.channels = b[packet + 11];
        f.frequency = static_cast<int>(u32(b.data() + packet + 12));
    } else if (startsWith(b, packet, "OpusHead")) {
        f.encoding = "opus";
        f.channels = b[packet + 9];
        // Opus counts these leading samples in its positions although they are not to be heard, so
        // they come off the total. A last position of 48312 with 312 to skip gives 48000 frames, 1
        // second.
        preSkip = u16(b.data() + packet + 10);
        f.frequency = 48000;  // Opus granules always count 48 kHz samples
    } else {
        throw ClipFormatError("Ogg stream is neither Vorbis nor Opus");
    }
    if (f.frequency <= 0 || f.channels <= 0) throw ClipFormatError("Ogg header has a zero rate or channel count");

    // The last page of the stream carries the total sample count as its granule position.
    for (std::size_t at = b.size() >= 27 ? b.size() - 27 : 0;; --at) {
        // The scan runs backwards from the last place where a 27-byte page header fits, so the
        // first match is the latest page. Comparing the serial passes over pages of other streams
        // in the same file.
        if (startsWith(b, at, "OggS") && u32(b.data() + at + 14) == serial) {
            const std::uint64_t granule = u64(b.data() + at + 6);
            // All bits set marks a page on which no packet ends, so it has no position and the
            // search goes on towards the front.
            if (granule != ~0ull) {
                f.sampleFrames = static_cast<std::int64_t>(granule > preSkip ? granule - preSkip : 0);
                f.length = static_cast<double>(f.sampleFrames) / f.frequency;
                return f;
            }
        }
        // The index is unsigned, so the loop has to leave at 0 before the decrement would wrap it.
        if (at == 0) break;
    }
    throw ClipFormatError("Ogg stream has no page with a sample position");
}

ClipFormat ReadClipFormat(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ClipFormatError(file.string() + ": cannot open the clip");
    // In blocks: the game reads every clip at start-up, and byte by byte that shows.
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[16384];
    // The last read is usually short and fails, yet gcount() still tells how many bytes arrived.
    // The second condition keeps those bytes; the following read yields none and ends the loop.
    while (in.read(reinterpret_cast<char*>(block), sizeof block) || in.gcount() > 0)
        bytes.insert(bytes.end(), block, block + in.gcount());
    if (in.bad()) throw ClipFormatError(file.string() + ": cannot read the clip");
    try {
        if (startsWith(bytes, 0, "OggS")) return ReadOggFormat(bytes);
        if (startsWith(bytes, 0, "RIFF")) return ReadWavFormat(bytes);
        throw ClipFormatError("neither a WAV nor an Ogg file");
    } catch (const ClipFormatError& e) {
        throw ClipFormatError(file.string() + ": " + e.what());
    }
}

}  // namespace platform::audio
