#pragma once
// A sound clip asset: a WAV or Ogg file under the assets folder, referenced from configs and
// scene files by its path ("Audio/button_click.wav"). nullptr is the empty clip: a source
// with it plays nothing.
//
// Clip files are read through platform::assets (RegisterAudioAssetLoaders, once at
// start-up, before any config that names a clip is loaded): only the header is read, so the
// length is known without an audio device; the desktop back end decodes the file when it
// first plays it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/assets/assets.h"
#include "platform/audio/clip_format.h"

namespace platform::audio {

class AudioClip : public assets::Asset {
public:
    // An in-memory clip without a file (tests, sounds made by code); the desktop back end
    // plays silence for it.
    static std::unique_ptr<AudioClip> Create(std::string name, double lengthSeconds, int frequency = 22050,
                                             int channels = 1);
    // A clip read from a file (its header only). Throws ClipFormatError "path: problem".
    static std::unique_ptr<AudioClip> FromFile(const std::filesystem::path& file);

    // The file name without extension ("button_click").
    const std::string& name() const { return name_; }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(format_.length); }
    double lengthAsDouble() const { return format_.length; }
    int frequency() const { return format_.frequency; }
    int channels() const { return format_.channels; }
    std::int64_t samples() const { return format_.sampleFrames; }
    const ClipFormat& format() const { return format_; }
    // Empty for an in-memory clip.
    const std::filesystem::path& file() const { return file_; }

private:
    AudioClip() = default;
    std::string name_;
    ClipFormat format_;
    std::filesystem::path file_;
};

// Name of a clip for messages and trace lines: its name, "<none>" for the empty clip.
std::string ClipName(const AudioClip* clip);

// Registers the ".wav" and ".ogg" file loaders with platform::assets (idempotent).
void RegisterAudioAssetLoaders();

}  // namespace platform::audio
