/*
 * Builds clips either from given numbers or from a file's format data. Create replaces unusable
 * numbers with defaults, while FromFile lets errors from ReadClipFormat reach its caller. Both use
 * plain new because make_unique cannot call the private constructor.
 */
#include "platform/audio/audio_clip.h"

namespace platform::audio {

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, double lengthSeconds, int frequency, int channels) {
    std::unique_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->format_.encoding = "pcm";
    clip->format_.frequency = frequency > 0 ? frequency : 22050;
    clip->format_.channels = channels > 0 ? channels : 1;
    clip->format_.bitsPerSample = 16;
    clip->format_.length = lengthSeconds > 0 ? lengthSeconds : 0;
    // Uses the corrected values set above and cuts off any fraction: 0.5 seconds at 22050 gives
    // 11025 frames.
    clip->format_.sampleFrames = static_cast<std::int64_t>(clip->format_.length * clip->format_.frequency);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
    std::unique_ptr<AudioClip> clip(new AudioClip());
    clip->format_ = ReadClipFormat(file);
    clip->name_ = file.stem().string();
    clip->file_ = file;
    return clip;
}

std::string ClipName(const AudioClip* clip) { return clip ? clip->name() : std::string("<none>"); }

}  // namespace platform::audio
