#pragma once
// The headless back end: plays nothing and records every source call. A voice counts as
// playing from Play until Stop or, for a clip that does not loop, until the clip's length
// of game time has passed (pitch is recorded, not applied to the length). The empty clip
// and clips of length 0 never play. Pause keeps the position; UnPause goes on from it.
// The calls are kept up to a capacity (platform/record/bounded.h): a long run keeps its
// latest ones only.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/record/bounded.h"

namespace platform::audio {

struct AudioCall {
    int frame = 0;    // platform::time::Time::frameCount() of the call
    double time = 0;  // game time of the call
    std::string object;
    VoiceId voice = 0;  // tells apart several sources on one object
    SourceCall call = SourceCall::Play;
    std::string clip;  // ClipName: "<none>" for the empty clip
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

class AudioRecorder : public IAudioBackend {
public:
    // `clock`: game seconds now; `frame`: the frame number now. The defaults read
    // platform::time::Time.
    AudioRecorder();
    AudioRecorder(std::function<double()> clock, std::function<int()> frame);

    VoiceId CreateVoice(std::string_view objectName) override;
    void DestroyVoice(VoiceId voice) override;
    void Apply(VoiceId voice, SourceCall call, const SourceSettings& settings) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetListenerVolume(float volume) override { listenerVolume_ = volume; }

    float listenerVolume() const { return listenerVolume_; }
    const std::vector<AudioCall>& calls() const { return calls_; }
    // Off: keeps the playing flags only (a long run that nobody reads the calls of).
    void SetRecordCalls(bool on) { recordCalls_ = on; }
    // At most this many calls are kept (the oldest go first); 0 keeps none.
    void SetCapacity(std::size_t capacity);
    std::size_t capacity() const { return capacity_; }
    // Calls recorded but no longer (or never) kept.
    std::size_t droppedCalls() const { return dropped_; }
    void ClearCalls() { calls_.clear(); }
    int voiceCount() const { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        std::string object;
        SourceSettings settings;
        bool playing = false;  // started and not stopped (may have run out since)
        bool paused = false;
        double start = 0;  // game time the current play began (shifted by pauses)
        double pausedAt = 0;
    };
    bool runningAt(const Voice& v, double now) const;

    std::function<double()> clock_;
    std::function<int()> frame_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<AudioCall> calls_;
    std::size_t capacity_ = record::kDefaultCapacity;
    std::size_t dropped_ = 0;
    VoiceId next_ = 1;
    float listenerVolume_ = 1.0f;
    bool recordCalls_ = true;
};

}  // namespace platform::audio
