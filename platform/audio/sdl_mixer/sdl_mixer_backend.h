#pragma once
// The desktop back end: SDL2_mixer, one mixer channel per source. Clips are decoded on first
// play (Mix_LoadWAV: WAV and Ogg). SDL_mixer cannot change pitch, so pitch is kept and
// traced but not applied (one engine-log note the first time a pitch other than 1 plays).
// When no audio device opens, Open() returns a back end that plays nothing, logs one
// warning, and answers IsPlaying on game time the way the recorder does.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_recorder.h"

struct Mix_Chunk;

namespace platform::audio {

class SdlMixerBackend : public IAudioBackend {
public:
    // Initialises SDL's audio and opens the default device (stereo, 16-bit).
    static std::unique_ptr<SdlMixerBackend> Open(int frequency = 44100);
    ~SdlMixerBackend() override;

    bool silent() const { return !open_; }

    VoiceId CreateVoice(std::string_view objectName) override;
    void DestroyVoice(VoiceId voice) override;
    void Apply(VoiceId voice, SourceCall call, const SourceSettings& settings) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetListenerVolume(float volume) override;

private:
    SdlMixerBackend() = default;
    struct Voice {
        int channel = -1;
        VoiceId timing = 0;  // voice of the silent model
        SourceSettings settings;
    };
    Mix_Chunk* chunkFor(const AudioClip* clip);
    void applyVolume(const Voice& v);

    bool open_ = false;
    bool sdlAudioInit_ = false;
    bool mixInit_ = false;
    bool pitchNoted_ = false;
    float listenerVolume_ = 1.0f;
    std::unique_ptr<AudioRecorder> timing_;  // used when silent
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<int> freeChannels_;
    int allocatedChannels_ = 0;
    VoiceId next_ = 1;
    std::unordered_map<const AudioClip*, Mix_Chunk*> chunks_;
    std::unordered_set<const AudioClip*> failedClips_;
};

}  // namespace platform::audio
