/*
 * Simulates playback with clock arithmetic instead of producing sound. Apply logs a call and then
 * updates the voice's flags and start time; runningAt works out on demand whether the clip has run
 * out. The position is the clock minus start, so start is moved forward after a pause or when a
 * loop is switched off.
 */
#include "platform/audio/audio_recorder.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/time/time.h"

namespace platform::audio {

AudioRecorder::AudioRecorder()
    : AudioRecorder([] { return time::Time::timeAsDouble(); }, [] { return time::Time::frameCount(); }) {}

AudioRecorder::AudioRecorder(std::function<double()> clock, std::function<int()> frame)
    : clock_(std::move(clock)), frame_(std::move(frame)) {}

VoiceId AudioRecorder::CreateVoice(std::string_view objectName) {
    const VoiceId id = next_++;
    voices_[id].object = std::string(objectName);
    return id;
}

void AudioRecorder::SetCapacity(std::size_t capacity) {
    capacity_ = capacity;
    record::TrimToCapacity(calls_, capacity_, dropped_);
}

void AudioRecorder::DestroyVoice(VoiceId voice) { voices_.erase(voice); }

// A paused voice with time left still counts as running, measured at the moment it was paused;
// IsPlaying rules out pauses itself.
bool AudioRecorder::runningAt(const Voice& v, double now) const {
    if (!v.playing || !v.settings.clip) return false;
    const double length = v.settings.clip->lengthAsDouble();
    if (length <= 0) return false;
    if (v.settings.loop) return true;
    const double t = v.paused ? v.pausedAt : now;
    return t - v.start < length;
}

void AudioRecorder::Apply(VoiceId id, SourceCall call, const SourceSettings& settings) {
    const double now = clock_ ? clock_() : 0.0;
    auto it = voices_.find(id);
    if (recordCalls_) {
        AudioCall entry{frame_ ? frame_() : 0,
                        now,
                        it == voices_.end() ? std::string(1, '?') : it->second.object,
                        id,
                        call,
                        ClipName(settings.clip),
                        settings.volume,
                        settings.pitch,
                        settings.loop};
        record::AppendBounded(calls_, std::move(entry), capacity_, dropped_);
    }
    // A call on an unknown voice is logged under "?" when recording is on, but changes no voice.
    if (it == voices_.end()) return;
    Voice& v = it->second;

    // Taken before the settings are overwritten, since cases below compare the old clip or loop
    // flag with the new one.
    const bool wasRunning = runningAt(v, now);
    switch (call) {
        case SourceCall::Play:
            v.settings = settings;
            v.playing = settings.clip != nullptr;
            v.paused = false;
            v.start = now;
            return;
        case SourceCall::Stop: v.playing = v.paused = false; break;
        case SourceCall::Pause:
            if (wasRunning && !v.paused) {
                v.paused = true;
                v.pausedAt = now;
            }
            break;
        case SourceCall::UnPause:
            if (v.paused) {
                v.paused = false;
                // Leaves out the paused time: started at 10, paused at 11 and resumed at 15 gives
                // start 14, so 1 second counts as played.
                v.start += now - v.pausedAt;
            }
            break;
        case SourceCall::SetClip:
            if (settings.clip != v.settings.clip) v.playing = v.paused = false;
            break;
        case SourceCall::SetLoop:
            // A loop switched off ends at the end of the pass it is in.
            if (wasRunning && v.settings.loop && !settings.loop && v.settings.clip) {
                const double length = v.settings.clip->lengthAsDouble();
                const double t = (v.paused ? v.pausedAt : now) - v.start;
                // Removes the whole passes already played: with length 2, start 10 and now 15, t
                // is 5 and start becomes 14, so the voice ends at 16. The division is sound
                // because wasRunning implies a length above 0.
                v.start += length * std::floor(t / length);
            } else if (v.playing && !wasRunning && settings.loop) {
                // If playing stayed set, runningAt would return true again once the new loop flag
                // is stored.
                v.playing = false;  // it had run out already; switching loop on does not restart it
            }
            break;
        case SourceCall::SetVolume:
        case SourceCall::SetPitch: break;
    }
    v.settings = settings;
}

bool AudioRecorder::IsPlaying(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    return runningAt(it->second, clock_ ? clock_() : 0.0) && !it->second.paused;
}

}  // namespace platform::audio
