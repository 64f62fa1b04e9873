#pragma once
// Audio tuning: the button sound, the main theme and side tracks with their fades, and the
// clips the gameplay world requests. Found through the config catalogs.

#include <string>

#include "core/configs/config.h"

namespace platform::audio {
class AudioClip;
}

namespace Core::Audio {

class AudioConfig : public Core::Configs::Config {
public:
    static constexpr const char* AudioListenerObjectName = "[AudioChannels]";
    static constexpr const char* SoundChannelsObjectName = "-sounds";
    static constexpr const char* MusicChannelsObjectName = "-music";
    static constexpr const char* AmbientChannelObjectName = "-ambient";
    static constexpr int SoundChannelsCount = 16;
    static constexpr int MusicChannelsCount = 4;
    static constexpr int AmbientChannelsCount = 1;

    struct SoundClip {
        const platform::audio::AudioClip* clip = nullptr;  // nullptr: no clip
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
    };

    SoundClip buttonSound;
    const platform::audio::AudioClip* mainThemeMusic = nullptr;
    float fadeInTime = 0.0f;
    float fadeInVolume = 0.0f;
    float fadeOutTime = 0.0f;
    float fadeOutVolume = 0.0f;
    const platform::audio::AudioClip* winMusic = nullptr;
    const platform::audio::AudioClip* failMusic = nullptr;
    const platform::audio::AudioClip* pickUpResourse = nullptr;
    const platform::audio::AudioClip* attackHammer = nullptr;

    const platform::audio::AudioClip* MainThemeMusic() const { return mainThemeMusic; }
    float FadeInTime() const { return fadeInTime; }
    float FadeInVolume() const { return fadeInVolume; }
    float FadeOutTime() const { return fadeOutTime; }
    float FadeOutVolume() const { return fadeOutVolume; }
    const platform::audio::AudioClip* WinMusic() const { return winMusic; }
    const platform::audio::AudioClip* FailMusic() const { return failMusic; }
    const platform::audio::AudioClip* PickUpResourse() const { return pickUpResourse; }
    const platform::audio::AudioClip* AttackHammer() const { return attackHammer; }

    // A sound request in the shared Audio context from a config entry; with delayPlay > 0 it
    // waits until the game time has advanced by that many seconds.
    static void CreateSound(const SoundClip& sound, float delayPlay);
    // The button sound, never earlier than now.
    void ButtonSound(float delay) const;
};

// Registers AudioConfig with the config loader (idempotent).
void RegisterAudioConfig();

}  // namespace Core::Audio
