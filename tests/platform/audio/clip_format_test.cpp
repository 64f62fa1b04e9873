/*
 * Tests how encoding, channel count and length are read from WAV and Ogg bytes, and how AudioClip
 * loads such files from disk. Small helpers build the files in memory byte by byte, so a test can
 * set one header field wrong and leave the rest intact. ReadWavFormat and ReadOggFormat get these
 * bytes directly. The last tests go through AudioClip::FromFile with the clips in the asset folder
 * and with a file that is no clip at all.
 */
#include "platform/audio/clip_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace platform::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV and Ogg store numbers, whatever the byte order of the machine. put32
// builds on it: 44100 is 0xAC44 and becomes 44 AC 00 00.
void put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Copies exactly four characters, without the terminating zero.
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A WAV file: optional extra chunk before fmt, then fmt and data.
Bytes Wav(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits, std::uint32_t dataBytes,
          bool extraChunk = false, std::uint32_t declaredData = 0) {
    Bytes b;
    putTag(b, "RIFF");
    // The overall size stays 0, so a reader that relied on it would find no chunks.
    put32(b, 0);
    putTag(b, "WAVE");
    if (extraChunk) {
        putTag(b, "LIST");
        // The declared size leaves out the pad byte. A reader that skips 3 bytes instead of 4
        // would look for the fmt chunk one byte too early.
        put32(b, 3);  // odd: padded to 4
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    // Bytes per second, then bytes per sample frame: 16-bit stereo at 44100 gives 176400 and 4.
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    putTag(b, "data");
    // A declaredData other than 0 changes only the size in the header; the number of bytes that
    // follow stays dataBytes.
    put32(b, declaredData ? declaredData : dataBytes);
    b.insert(b.end(), dataBytes, 0x80);
    return b;
}

TEST(WavFormat, LengthFromTheDataChunk) {
    const ClipFormat f = ReadWavFormat(Wav(1, 1, 22050, 8, 22050));
    EXPECT_EQ(f.encoding, "pcm");
    EXPECT_EQ(f.frequency, 22050);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.sampleFrames, 22050);
    EXPECT_DOUBLE_EQ(f.length, 1.0);

    const ClipFormat stereo16 = ReadWavFormat(Wav(1, 2, 44100, 16, 44100, /*extraChunk=*/true));
    // 44100 bytes at 4 bytes per frame are 11025 frames, and at 44100 frames per second that is
    // 0.25 s.
    EXPECT_DOUBLE_EQ(stereo16.length, 0.25);
    EXPECT_EQ(ReadWavFormat(Wav(3, 1, 8000, 32, 16000)).encoding, "float");
}

TEST(WavFormat, DataSizePastTheEndCountsWhatIsThere) {
    // The header claims 0xFFFFFFFF bytes but 500 follow, which at 1000 one-byte frames per second
    // last 0.5 s.
    const ClipFormat f = ReadWavFormat(Wav(1, 1, 1000, 8, 500, false, 0xFFFFFFFF));
    EXPECT_DOUBLE_EQ(f.length, 0.5);
}

TEST(WavFormat, BrokenFilesAreRejectedWithTheReason) {
    Bytes noData = Wav(1, 1, 22050, 8, 0);
    // With no samples, the last 8 bytes are exactly the tag and the size of the data chunk.
    noData.resize(noData.size() - 8);  // cut the data chunk header
    Bytes zeroRate = Wav(1, 1, 0, 8, 10);
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes{'R', 'I', 'F', 'F'}, "not a WAV file (no RIFF/WAVE header)"},
        {Wav(2, 1, 22050, 4, 10), "unsupported WAV encoding 2 (PCM or float only)"},
        {zeroRate, "fmt chunk has a zero rate, channel count, bit depth or block size"},
        {noData, "no data chunk"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            ReadWavFormat(bytes);
            ADD_FAILURE() << message;
        } catch (const ClipFormatError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// One Ogg page carrying `packet`, with the given granule position.
Bytes OggPage(std::uint64_t granule, std::uint32_t serial, const Bytes& packet) {
    // The packet goes into a single segment whose length is one byte, so it must stay below 255
    // bytes. Sequence number and checksum are left at 0.
    Bytes b;
    putTag(b, "OggS");
    b.push_back(0);
    b.push_back(0);
    put32(b, static_cast<std::uint32_t>(granule));
    put32(b, static_cast<std::uint32_t>(granule >> 32));
    put32(b, serial);
    put32(b, 0);
    put32(b, 0);
    b.push_back(1);
    b.push_back(static_cast<std::uint8_t>(packet.size()));
    b.insert(b.end(), packet.begin(), packet.end());
    return b;
}

// The granule position of a stream's last page gives its length in samples. Vorbis divides by the
// rate in its header: 88200 / 44100 = 2.0 s.
TEST(OggFormat, VorbisAndOpusLengthsFromTheLastPage) {
    Bytes vorbisHead{1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
    put32(vorbisHead, 44100);
    vorbisHead.resize(30, 0);
    Bytes vorbis = OggPage(0, 7, vorbisHead);
    // Placed at the very end of the file, so a reader that ignored the serial number would take
    // 999999 as the last position and get over 22 s.
    const Bytes other = OggPage(999999, 8, Bytes(20, 0));  // another stream's page: ignored
    const Bytes last = OggPage(88200, 7, Bytes(20, 0));
    vorbis.insert(vorbis.end(), last.begin(), last.end());
    vorbis.insert(vorbis.end(), other.begin(), other.end());
    const ClipFormat v = ReadOggFormat(vorbis);
    EXPECT_EQ(v.encoding, "vorbis");
    EXPECT_EQ(v.channels, 2);
    EXPECT_DOUBLE_EQ(v.length, 2.0);

    Bytes opusHead{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1};
    put16(opusHead, 312);
    opusHead.resize(19, 0);
    Bytes opus = OggPage(0, 3, opusHead);
    // Opus positions count at 48000 per second and include the 312 samples to skip at the start:
    // (48312 - 312) / 48000 = 1.0 s. The rate field in the header is 0 here and must not be used.
    const Bytes opusLast = OggPage(48000 + 312, 3, Bytes(10, 0));
    opus.insert(opus.end(), opusLast.begin(), opusLast.end());
    EXPECT_DOUBLE_EQ(ReadOggFormat(opus).length, 1.0);
}

TEST(OggFormat, UnknownCodecIsRejected) { EXPECT_THROW(ReadOggFormat(OggPage(0, 1, Bytes(30, 'x'))), ClipFormatError); }

TEST(ClipFiles, ShippedClipsAreReadable) {
    const std::filesystem::path dir = std::filesystem::path(HEX_SOURCE_DIR) / "assets" / "audio";
    for (const char* name : {"button_click", "pick_up", "hammer", "win", "fail", "main_theme"}) {
        const auto clip = AudioClip::FromFile(dir / (std::string(name) + ".wav"));
        // The clip is named after the file without its extension.
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GT(clip->length(), 0.05f) << name;
        EXPECT_LT(clip->length(), 3.0f) << name;
    }
    EXPECT_NEAR(AudioClip::FromFile(dir / "main_theme.wav")->length(), 2.0f, 1e-6f);
}

TEST(ClipFiles, ErrorsNameTheFile) {
    // The stream sits in a block of its own so that the text is written and the file closed before
    // FromFile opens it.
    const auto path = std::filesystem::temp_directory_path() / "io_not_a_clip.wav";
    { std::ofstream(path) << "hello"; }
    try {
        AudioClip::FromFile(path);
        FAIL();
    } catch (const ClipFormatError& e) {
        EXPECT_EQ(std::string(e.what()), path.string() + ": neither a WAV nor an Ogg file");
    }
    std::filesystem::remove(path);
    // The file is gone now: a missing file must raise the same exception type as a malformed one.
    EXPECT_THROW(AudioClip::FromFile(path), ClipFormatError);
}

}  // namespace
}  // namespace platform::audio
