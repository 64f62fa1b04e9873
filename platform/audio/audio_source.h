#pragma once
// Scene components of audio: a sound source and the listener.
//
//   auto* source = object->AddComponent<AudioSource>();
//   source->playOnAwake(false);
//   source->clip(clip); source->loop(true); source->volume(0.5f);
//   source->Play();  ...  if (!source->isPlaying()) ...
//
// Every call that changes a source (Play, Stop, Pause, UnPause and the clip, volume, pitch
// and loop setters) goes to the current back end (AudioSystem) and, with `--trace audio`,
// writes the trace line "object<TAB>call<TAB>clip<TAB>volume<TAB>pitch<TAB>loop".
// Reading (clip(), isPlaying(), ...) writes nothing.
//
// Lifecycle: with playOnAwake set (the default), the source plays in its Start, before the
// first frame it takes part in, so that code creating it can still switch that off or set
// the clip. A source that becomes disabled or inactive is stopped when it was playing; a
// destroyed source releases its voice. Play on a disabled source or an inactive object
// logs a warning and plays nothing.
//
// Scene files: {"type": "AudioSource", "clip": "audio/main_theme.wav", "volume": 0.8,
// "pitch": 1, "loop": true, "playOnAwake": false}; volume must be in 0..1 and pitch in
// -3..3 (set from code, they are clamped to those ranges).

#include <cstdint>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/scene.h"

namespace platform::audio {

class AudioSource : public scene::Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const AudioClip* clip() const { return settings_.clip; }
    void clip(const AudioClip* value);
    float volume() const { return settings_.volume; }
    void volume(float value);  // clamped to 0..1
    float pitch() const { return settings_.pitch; }
    void pitch(float value);  // clamped to -3..3
    bool loop() const { return settings_.loop; }
    void loop(bool value);
    bool playOnAwake() const { return playOnAwake_; }
    void playOnAwake(bool value) { playOnAwake_ = value; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;

    const SourceSettings& settings() const { return settings_; }

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend void RegisterAudioComponents();
    void send(SourceCall call);
    VoiceId voice();

    SourceSettings settings_;
    bool playOnAwake_ = true;
    VoiceId voice_ = 0;
    std::uint32_t generation_ = 0;  // back end the voice belongs to
};

// The scene's listener. Its volume scales every source (0..1, default 1); it is one value
// for the whole process, like the device's output.
class AudioListener : public scene::Component {
public:
    static float volume();
    static void volume(float value);
};

// Registers AudioSource and AudioListener with the component registry and the clip file
// loaders with the asset database (call once at start-up, before any file is loaded).
void RegisterAudioComponents();

}  // namespace platform::audio
