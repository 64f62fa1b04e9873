#pragma once
// Reading what a clip file holds (rate, channels, length) without decoding it, so the
// headless host knows every clip's length without an audio device. WAV (PCM 8/16/24/32-bit
// or float, also WAVE_FORMAT_EXTENSIBLE) and Ogg (Vorbis or Opus) files.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace platform::audio {

class ClipFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ClipFormat {
    std::string encoding;  // "pcm", "float", "vorbis", "opus"
    int frequency = 0;     // sample frames per second
    int channels = 0;
    int bitsPerSample = 0;  // 0 for compressed data
    std::int64_t sampleFrames = 0;
    double length = 0;  // seconds
};

// Throw ClipFormatError with the problem alone ("no data chunk").
ClipFormat ReadWavFormat(std::span<const std::uint8_t> bytes);
ClipFormat ReadOggFormat(std::span<const std::uint8_t> bytes);
// By the file's first bytes; problems as "path: problem".
ClipFormat ReadClipFormat(const std::filesystem::path& file);

}  // namespace platform::audio
