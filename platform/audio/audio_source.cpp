/*
 * Keeps each source's settings in settings_ and passes changes on to whichever back end is
 * current. Setters and playback calls store their value, then go through send(), which writes the
 * trace line if that category is active, obtains a voice and hands over the whole settings block.
 * The voice is made on first use and is tied to a back-end generation, so an id from a replaced
 * back end is neither used nor destroyed. Scene loading bypasses this path and writes the settings
 * directly.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/log/engine_log.h"
#include "platform/scene/registry.h"
#include "platform/trace/trace.h"

namespace platform::audio {
namespace {
float g_listenerVolume = 1.0f;

std::string objectName(const scene::Component& c) { return c.gameObject() ? c.gameObject()->name() : std::string(); }
}  // namespace

// The generation test keeps an id from a replaced back end away from the current one, where the
// same number could belong to another source. After OnDestroy voice_ is 0, so the voice is not
// released twice.
AudioSource::~AudioSource() {
    if (voice_ && generation_ == AudioSystem::generation()) AudioSystem::backend().DestroyVoice(voice_);
}

// Creates the voice lazily. When the generation has moved on, the old id is simply overwritten,
// because the back end that issued it is no longer the current one.
VoiceId AudioSource::voice() {
    if (!voice_ || generation_ != AudioSystem::generation()) {
        IAudioBackend& backend = AudioSystem::backend();
        generation_ = AudioSystem::generation();
        voice_ = backend.CreateVoice(objectName(*this));
    }
    return voice_;
}

void AudioSource::send(SourceCall call) {
    // The activity test comes first so that the trace text is not built when nobody records it.
    if (trace::Trace::IsActive(trace::Category::Audio))
        trace::Trace::Write(trace::Category::Audio, SourceCallText(objectName(*this), call, settings_));
    // voice() may create a voice here, so even Stop or a setter on a source that has never played
    // gives it one. Callers must update settings_ before calling send(), since the back end gets
    // the block as it stands.
    AudioSystem::backend().Apply(voice(), call, settings_);
}

void AudioSource::clip(const AudioClip* value) {
    settings_.clip = value;
    send(SourceCall::SetClip);
}

void AudioSource::volume(float value) {
    // NaN is tested separately because clamp's comparisons are false for it and would let it
    // through. For example, 1.7 becomes 1 and NaN becomes 0, which is silence.
    settings_.volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    send(SourceCall::SetVolume);
}

void AudioSource::pitch(float value) {
    // NaN falls back to 1, the neutral pitch, while 5 becomes 3 and -4 becomes -3.
    settings_.pitch = std::isnan(value) ? 1.0f : std::clamp(value, -3.0f, 3.0f);
    send(SourceCall::SetPitch);
}

void AudioSource::loop(bool value) {
    settings_.loop = value;
    send(SourceCall::SetLoop);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        log::EngineLog::Warning("AudioSource on \"" + objectName(*this) + "\": cannot play while disabled or inactive");
        return;
    }
    send(SourceCall::Play);
}

void AudioSource::Stop() { send(SourceCall::Stop); }
void AudioSource::Pause() { send(SourceCall::Pause); }
void AudioSource::UnPause() { send(SourceCall::UnPause); }

bool AudioSource::isPlaying() const {
    // A query must not create a voice, so a source without a current one answers false instead of
    // going through voice().
    if (!voice_ || generation_ != AudioSystem::generation()) return false;
    return AudioSystem::backend().IsPlaying(voice_);
}

void AudioSource::Start() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    // Asking first means that disabling a source that has no current voice neither creates one nor
    // writes a Stop to the trace.
    if (isPlaying()) Stop();
}

void AudioSource::OnDestroy() {
    if (voice_ && generation_ == AudioSystem::generation()) AudioSystem::backend().DestroyVoice(voice_);
    voice_ = 0;
}

float AudioListener::volume() { return g_listenerVolume; }

void AudioListener::volume(float value) {
    g_listenerVolume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    AudioSystem::backend().SetListenerVolume(g_listenerVolume);
}

void RegisterAudioComponents() {
    using assets::FieldTraits;
    using assets::Json;
    using assets::ReadContext;
    using assets::WriteContext;
    RegisterAudioAssetLoaders();

    // Fields are read into the settings directly: a scene file configures, it does not call.
    scene::ComponentRegistry::Register<AudioSource>("AudioSource")
        .Field(
            "clip",
            [](AudioSource& s, const Json& v, ReadContext& c) {
                FieldTraits<const AudioClip*>::Read(v, s.settings_.clip, c);
            },
            [](const AudioSource& s, WriteContext& c) {
                return FieldTraits<const AudioClip*>::Write(s.settings_.clip, c);
            })
        .Field(
            "volume",
            [](AudioSource& s, const Json& v, ReadContext& c) {
                // Starts from the current value, so a read that leaves x alone changes nothing.
                // Out-of-range values are reported and the old setting stays, unlike the setter,
                // which clamps: 1.5 in a scene file is an error, from code it becomes 1.
                float x = s.settings_.volume;
                FieldTraits<float>::Read(v, x, c);
                if (x < 0.0f || x > 1.0f) c.Error(v.dump() + " is outside 0..1");
                else s.settings_.volume = x;
            },
            [](const AudioSource& s, WriteContext&) { return Json(s.settings_.volume); })
        .Field(
            "pitch",
            [](AudioSource& s, const Json& v, ReadContext& c) {
                float x = s.settings_.pitch;
                FieldTraits<float>::Read(v, x, c);
                if (x < -3.0f || x > 3.0f) c.Error(v.dump() + " is outside -3..3");
                else s.settings_.pitch = x;
            },
            [](const AudioSource& s, WriteContext&) { return Json(s.settings_.pitch); })
        .Field(
            "loop",
            [](AudioSource& s, const Json& v, ReadContext& c) { FieldTraits<bool>::Read(v, s.settings_.loop, c); },
            [](const AudioSource& s, WriteContext&) { return Json(s.settings_.loop); })
        .Field("playOnAwake", &AudioSource::playOnAwake_);
    scene::ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace platform::audio
