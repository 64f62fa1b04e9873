/*
 * Keeps the process-wide back end and its generation counter in one function-local static, and
 * renders source calls as trace text. Replacing and dropping the back end both raise the counter,
 * so code that holds a voice id can tell that the id came from an earlier back end. Voice ids mean
 * something only to the back end that issued them.
 */
#include "platform/audio/audio_backend.h"

#include <cstdio>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_recorder.h"
#include "platform/trace/trace.h"

namespace platform::audio {
namespace {

struct Global {
    std::unique_ptr<IAudioBackend> backend;
    std::uint32_t generation = 1;
};

Global& global() {
    static Global g;
    return g;
}

std::string number(float v) {
    char buf[32];
    // %g drops trailing zeros, so 1.0f becomes "1" and 0.5f becomes "0.5".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

const char* ToString(SourceCall call) {
    switch (call) {
        case SourceCall::Play: return "Play";
        case SourceCall::Stop: return "Stop";
        case SourceCall::Pause: return "Pause";
        case SourceCall::UnPause: return "UnPause";
        case SourceCall::SetClip: return "SetClip";
        case SourceCall::SetVolume: return "SetVolume";
        case SourceCall::SetPitch: return "SetPitch";
        case SourceCall::SetLoop: return "SetLoop";
    }
    return "?";
}

std::string SourceCallText(std::string_view object, SourceCall call, const SourceSettings& s) {
    return trace::Trace::Join({std::string(object), ToString(call), ClipName(s.clip), number(s.volume), number(s.pitch),
                               s.loop ? "true" : "false"});
}

void AudioSystem::SetBackend(std::unique_ptr<IAudioBackend> backend) {
    Global& g = global();
    // The previous back end is destroyed here, so a reference obtained earlier from backend() must
    // not be used afterwards.
    g.backend = std::move(backend);
    ++g.generation;
}

IAudioBackend& AudioSystem::backend() {
    Global& g = global();
    // Also reached after Shutdown: the next use then creates a fresh recorder.
    if (!g.backend) g.backend = std::make_unique<AudioRecorder>();
    return *g.backend;
}

std::uint32_t AudioSystem::generation() { return global().generation; }

void AudioSystem::Shutdown() {
    Global& g = global();
    g.backend.reset();
    ++g.generation;
}

}  // namespace platform::audio
