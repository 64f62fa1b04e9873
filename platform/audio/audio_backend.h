#pragma once
// What plays the sound of audio sources. Every AudioSource owns one voice of the current
// back end and passes it every call made on the source, with the source's settings after
// the call. Two back ends: AudioRecorder (headless and tests) and SdlMixerBackend (desktop).
//
// Integration (host, before the scene loads):
//   headless:  AudioSystem::SetBackend(std::make_unique<AudioRecorder>());
//   desktop:   AudioSystem::SetBackend(SdlMixerBackend::Open());   // silent, with one
//                                                                   // warning, without a device
//   at exit:   AudioSystem::Shutdown();
// Without SetBackend the recorder is used.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::audio {

class AudioClip;

enum class SourceCall : std::uint8_t { Play, Stop, Pause, UnPause, SetClip, SetVolume, SetPitch, SetLoop };

const char* ToString(SourceCall call);  // "Play", "SetVolume", ...

struct SourceSettings {
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

// The trace text of one call: object, call, clip, volume, pitch, loop, tab-separated
// ("-sounds\tPlay\tbutton_click\t0.5\t1\tfalse").
std::string SourceCallText(std::string_view object, SourceCall call, const SourceSettings& settings);

using VoiceId = std::uint32_t;

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // A voice for a new source; `objectName` names it in records and messages.
    virtual VoiceId CreateVoice(std::string_view objectName) = 0;
    // The source is gone: stop and forget its voice.
    virtual void DestroyVoice(VoiceId voice) = 0;
    // One call on the source, with its settings after the call. Play restarts from the
    // beginning; SetClip to another clip stops the voice.
    virtual void Apply(VoiceId voice, SourceCall call, const SourceSettings& settings) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // The listener's volume, 0..1, applied on top of every voice's volume.
    virtual void SetListenerVolume(float volume) = 0;
};

// The process-wide back end used by AudioSource.
class AudioSystem {
public:
    // Replaces the back end; sources made before get a voice of the new one at their next
    // call (they are silent until then).
    static void SetBackend(std::unique_ptr<IAudioBackend> backend);
    // The current back end; a recorder on game time when none was set.
    static IAudioBackend& backend();
    // Changes every time the back end is replaced.
    static std::uint32_t generation();
    // Drops the back end (closing the device of the desktop one).
    static void Shutdown();
};

}  // namespace platform::audio
