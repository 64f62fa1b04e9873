/*
 * Turns configured sounds into request entities and registers the config types for loading.
 * Nothing is played here: a request waits in the shared Audio context until the play system picks
 * it up.
 */
#include "audio/audio_config.h"

#include <algorithm>

#include "entity/contexts.h"
#include "platform/time/time.h"

namespace Core::Audio {

// A null clip is accepted: the play system destroys such a request unplayed.
void AudioConfig::CreateSound(const SoundClip& sound, float delayPlay) {
    AudioEntity* request = Contexts::sharedInstance()->audio()->CreateEntity();
    request->AddRequestPlaySound(sound.clip);
    request->AddVolume(sound.volume);
    request->AddPitch(sound.pitch);
    request->isLoop(sound.loop);
    // Stores a due time, not a duration: a delay of 0.5 at game time 12 gives 12.5. Without the
    // component the request is playable at once.
    if (delayPlay > 0.0f) request->AddDelayPlay(platform::time::Time::time() + delayPlay);
}

// A negative delay becomes 0, which adds no DelayPlay.
void AudioConfig::ButtonSound(float delay) const { CreateSound(buttonSound, std::max(0.0f, delay)); }

}  // namespace Core::Audio

// ---------------------------------------------------------------------------------------

#include "core/configs/game_configs.h"
#include "platform/assets/types.h"
#include "platform/audio/audio_clip.h"

namespace Core::Audio {

void RegisterAudioConfig() {
    using platform::assets::TypeRegistry;
    Core::Configs::RegisterConfigTypes();
    platform::audio::RegisterAudioAssetLoaders();  // the clips are read by path
    // Described before AudioConfig, whose buttonSound field is of this type.
    TypeRegistry::Record<AudioConfig::SoundClip>("AudioConfig.SoundClip")
        .Field("clip", &AudioConfig::SoundClip::clip)
        .Field("volume", &AudioConfig::SoundClip::volume)
        .Field("pitch", &AudioConfig::SoundClip::pitch)
        .Field("loop", &AudioConfig::SoundClip::loop);
    TypeRegistry::Asset<AudioConfig>("AudioConfig")
        .Base<Core::Configs::Config>()
        .Field("buttonSound", &AudioConfig::buttonSound)
        .Field("mainThemeMusic", &AudioConfig::mainThemeMusic)
        .Field("fadeInTime", &AudioConfig::fadeInTime)
        .Field("fadeInVolume", &AudioConfig::fadeInVolume)
        .Field("fadeOutTime", &AudioConfig::fadeOutTime)
        .Field("fadeOutVolume", &AudioConfig::fadeOutVolume)
        .Field("winMusic", &AudioConfig::winMusic)
        .Field("failMusic", &AudioConfig::failMusic)
        .Field("pickUpResourse", &AudioConfig::pickUpResourse)
        .Field("attackHammer", &AudioConfig::attackHammer);
}

}  // namespace Core::Audio
