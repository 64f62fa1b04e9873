/*
 * Plays sources through SDL_mixer, or keeps only their timing when no device opens. Open() settles
 * which of the two it is, and open_ then steers the voice calls: with a device each voice owns one
 * mixer channel, without one it wraps a voice of the recorder in timing_. Apply() stores the
 * settings in the voice first, so that a later listener volume change can recompute its loudness.
 * Decoded chunks are shared by all voices that play the same clip and stay loaded until the back
 * end is destroyed.
 */
#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/log/engine_log.h"

namespace platform::audio {

using platform::log::EngineLog;

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(int frequency) {
    std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
    std::string problem;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = SDL_GetError();
    } else {
        // Each flag is set as its step succeeds or is made, so the destructor undoes just those
        // steps, also when the device fails to open afterwards.
        b->sdlAudioInit_ = true;
        Mix_Init(MIX_INIT_OGG);  // WAV needs nothing; a missing Ogg decoder shows when a clip fails
        b->mixInit_ = true;
        if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) problem = Mix_GetError();
        else b->open_ = true;
    }
    if (!b->open_) {
        EngineLog::Warning("Audio: no audio device could be opened (" + problem + "); the game runs silent");
        b->timing_ = std::make_unique<AudioRecorder>();
        b->timing_->SetRecordCalls(false);  // only its timing is wanted
    }
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    if (open_) {
        // Channels are halted before their chunks are freed, so nothing still plays from that
        // memory. The chunks go before the mixer closes, and SDL's audio is shut down last because
        // the mixer runs on it.
        Mix_HaltChannel(-1);
        for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (mixInit_) Mix_Quit();
    if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

VoiceId SdlMixerBackend::CreateVoice(std::string_view objectName) {
    const VoiceId id = next_++;
    // The map entry exists before a channel is picked, with channel -1, so it does not count as a
    // user of any real channel in the search below.
    Voice& v = voices_[id];
    if (!open_) {
        v.timing = timing_->CreateVoice(objectName);
        return id;
    }
    if (freeChannels_.empty()) {
        // Doubling keeps growth rare: 16 channels at first, then 32, then 64.
        const int grown = std::max(16, allocatedChannels_ * 2);
        allocatedChannels_ = Mix_AllocateChannels(grown);
        // Collects the channels that are neither owned by a voice nor already in the list. Going
        // downwards leaves the lowest number at the back, so a fresh back end hands out channel 0
        // first.
        for (int c = allocatedChannels_ - 1; c >= 0; --c) {
            bool used = false;
            for (const auto& [other, ov] : voices_) used = used || ov.channel == c;
            if (!used && std::find(freeChannels_.begin(), freeChannels_.end(), c) == freeChannels_.end())
                freeChannels_.push_back(c);
        }
    }
    v.channel = freeChannels_.back();
    freeChannels_.pop_back();
    return id;
}

void SdlMixerBackend::DestroyVoice(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    if (open_) {
        // Halted before it returns to the list, so the next owner does not take over a channel
        // that is still sounding.
        Mix_HaltChannel(it->second.channel);
        freeChannels_.push_back(it->second.channel);
    } else {
        timing_->DestroyVoice(it->second.timing);
    }
    voices_.erase(it);
}

Mix_Chunk* SdlMixerBackend::chunkFor(const AudioClip* clip) {
    // A clip that failed once is not tried again, which keeps repeated Play calls from reading the
    // file and logging the warning each time. The key is the clip's address, so the clip object
    // has to stay alive and in place while this back end uses it.
    if (!clip || clip->file().empty() || failedClips_.count(clip)) return nullptr;
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(clip->file().string().c_str());
    if (!chunk) {
        failedClips_.insert(clip);
        EngineLog::Warning("Audio: cannot decode " + clip->file().string() + " (" + Mix_GetError() + ")");
        return nullptr;
    }
    chunks_[clip] = chunk;
    return chunk;
}

void SdlMixerBackend::applyVolume(const Voice& v) {
    const float volume = std::clamp(v.settings.volume * listenerVolume_, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest of the mixer's steps, 0 to 128: source 0.7 with listener 1
    // gives 89.6 and so 90, where plain truncation would give 89.
    Mix_Volume(v.channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
}

void SdlMixerBackend::Apply(VoiceId id, SourceCall call, const SourceSettings& settings) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (!open_) {
        v.settings = settings;
        timing_->Apply(v.timing, call, settings);
        return;
    }
    // Has to be worked out before the next line overwrites the old clip.
    const bool clipChanged = settings.clip != v.settings.clip;
    v.settings = settings;
    switch (call) {
        case SourceCall::Play: {
            // Play starts over from the beginning. The halt comes before the clip lookup, so
            // playing a source with no clip or an undecodable one still ends its previous sound.
            Mix_HaltChannel(v.channel);
            Mix_Chunk* chunk = chunkFor(settings.clip);
            if (!chunk) return;
            if (settings.pitch != 1.0f && !pitchNoted_) {
                pitchNoted_ = true;
                EngineLog::Info("Audio: pitch is kept but not applied by the SDL_mixer back end");
            }
            applyVolume(v);
            // -1 repeats without end, 0 plays once. The loop flag is read only here.
            Mix_PlayChannel(v.channel, chunk, settings.loop ? -1 : 0);
            return;
        }
        case SourceCall::Stop: Mix_HaltChannel(v.channel); return;
        case SourceCall::Pause: Mix_Pause(v.channel); return;
        case SourceCall::UnPause: Mix_Resume(v.channel); return;
        case SourceCall::SetClip:
            // Setting the same clip again leaves the sound running; a different one stops it and
            // waits for the next Play.
            if (clipChanged) Mix_HaltChannel(v.channel);
            return;
        case SourceCall::SetVolume: applyVolume(v); return;
        case SourceCall::SetPitch:
        case SourceCall::SetLoop: return;  // takes effect at the next Play
    }
}

bool SdlMixerBackend::IsPlaying(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    if (!open_) return timing_->IsPlaying(it->second.timing);
    // SDL_mixer counts a paused channel as playing, so the pause has to be asked for separately.
    return Mix_Playing(it->second.channel) != 0 && Mix_Paused(it->second.channel) == 0;
}

void SdlMixerBackend::SetListenerVolume(float volume) {
    // Kept even when silent. With a device, each voice is recomputed from its own stored volume,
    // so turning the listener down to 0 and back up loses nothing.
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_)
        for (const auto& [id, v] : voices_) applyVolume(v);
}

}  // namespace platform::audio
