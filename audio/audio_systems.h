#pragma once
// The Audio context's systems: channel start-up, volume fades, music tracks, sound effects
// and the ambient channel. Features never touch a channel; they create request entities.

#include <vector>

#include "entity/audio/audio_matcher.h"
#include "entity/contexts.h"
#include "entity/input/input_matcher.h"
#include "entity/state/state_matcher.h"
#include "platform/ecs/ecs.h"

namespace platform::scene {
class GameObject;
}

namespace Core::Audio {

class AudioConfig;

// Builds "[AudioChannels]" with its listener, sixteen sound sources, four music sources
// (the first for the main track) and one looping ambient source, one entity per channel.
class InitializeSystem : public platform::ecs::IInitializeSystem {
public:
    explicit InitializeSystem(AudioContext* context);
    void Initialize() override {}
    platform::scene::GameObject* root() const { return root_; }

private:
    platform::scene::GameObject* root_ = nullptr;
};

// One step of every running fade; writes the channel's source and its Volume.
class FadeVolumeSystem : public platform::ecs::IExecuteSystem {
public:
    explicit FadeVolumeSystem(AudioContext* context);
    void Execute() override;

private:
    platform::ecs::Group<AudioEntity>* _entities;
    std::vector<AudioEntity*> buffer_;
};

// Turns a fade request into a running fade; the step is fixed from this frame's delta time.
class RequestFadeVolumeSystem : public platform::ecs::ReactiveSystem<AudioEntity> {
public:
    explicit RequestFadeVolumeSystem(AudioContext* context);

protected:
    bool Filter(AudioEntity* entity) override;
    void Execute(std::vector<AudioEntity*>& entities) override;
};

// Releases delayed sound requests once the game time has come.
class DelayCounterRequestPlaySoundSystem : public platform::ecs::IExecuteSystem {
public:
    explicit DelayCounterRequestPlaySoundSystem(AudioContext* context);
    void Execute() override;

private:
    platform::ecs::Group<AudioEntity>* _delayPlayGroup;
    std::vector<AudioEntity*> buffer_;
};

// Walks a channel group in creation order (group order may change as members come and go).
void ChannelsInCreationOrder(platform::ecs::Group<AudioEntity>* group, std::vector<AudioEntity*>& out);

}  // namespace Core::Audio

namespace Core::Audio::Music {

class PlayMainTrackOnMainMenuListenerSystem : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    explicit PlayMainTrackOnMainMenuListenerSystem(Contexts* contexts);

protected:
    bool Filter(StateEntity*) override { return true; }
    void Execute(std::vector<StateEntity*>& entities) override;

private:
    AudioContext* _context;
    const AudioConfig* _config;
};

class PlayMusicWinListenerSystem : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    explicit PlayMusicWinListenerSystem(Contexts* contexts);

protected:
    bool Filter(StateEntity*) override { return true; }
    void Execute(std::vector<StateEntity*>& entities) override;

private:
    AudioContext* _context;
    const AudioConfig* _config;
};

class PlayMusicFailListenerSystem : public platform::ecs::ReactiveSystem<StateEntity> {
public:
    explicit PlayMusicFailListenerSystem(Contexts* contexts);

protected:
    bool Filter(StateEntity*) override { return true; }
    void Execute(std::vector<StateEntity*>& entities) override;

private:
    AudioContext* _context;
    const AudioConfig* _config;
};

// Counts the side tracks down and restores the main track when one has run out.
class SideTrackClipLengthSystem : public platform::ecs::IExecuteSystem {
public:
    explicit SideTrackClipLengthSystem(AudioContext* context);
    void Execute() override;

private:
    platform::ecs::Group<AudioEntity>* _sideTrackChannels;
    AudioEntity* _mainTrackEntity;
    const AudioConfig* _config;
    std::vector<AudioEntity*> buffer_;
};

class RequestPlayMainTrackMusicListenerSystem : public platform::ecs::ReactiveSystem<AudioEntity> {
public:
    explicit RequestPlayMainTrackMusicListenerSystem(AudioContext* context);

protected:
    bool Filter(AudioEntity*) override { return true; }
    void Execute(std::vector<AudioEntity*>& entities) override;

private:
    AudioEntity* _mainTrackMusicChannelEntity;
};

class RequestPlaySideTrackMusicListenerSystem : public platform::ecs::ReactiveSystem<AudioEntity> {
public:
    explicit RequestPlaySideTrackMusicListenerSystem(AudioContext* context);

protected:
    bool Filter(AudioEntity*) override { return true; }
    void Execute(std::vector<AudioEntity*>& entities) override;

private:
    AudioEntity* _listenerEntity;
    AudioEntity* _mainTrackEntity;
    platform::ecs::Group<AudioEntity>* _sideTrackChannels;
    const AudioConfig* _config;
    std::vector<AudioEntity*> channels_;
};

class MusicGroupSystems : public platform::ecs::Systems {
public:
    explicit MusicGroupSystems(Contexts* contexts);
};

}  // namespace Core::Audio::Music

namespace Core::Audio::Sound {

// Plays each request on the next of the sixteen sound channels and destroys it.
class RequestPlaySoundListenerSystem : public platform::ecs::ReactiveSystem<AudioEntity> {
public:
    explicit RequestPlaySoundListenerSystem(AudioContext* context);

protected:
    bool Filter(AudioEntity* entity) override;
    void Execute(std::vector<AudioEntity*>& entities) override;

private:
    AudioEntity* _listenerEntity;
    platform::ecs::Group<AudioEntity>* _soundChannels;
    std::vector<AudioEntity*> channels_;
};

class RequestStopPlaySoundListenerSystem : public platform::ecs::ReactiveSystem<AudioEntity> {
public:
    explicit RequestStopPlaySoundListenerSystem(AudioContext* context);

protected:
    bool Filter(AudioEntity* entity) override;
    void Execute(std::vector<AudioEntity*>& entities) override;

private:
    platform::ecs::Group<AudioEntity>* _soundChannels;
    std::vector<AudioEntity*> channels_;
};

// One button sound per start, complete or restart press.
class PlayButtonSoundReactSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    explicit PlayButtonSoundReactSystem(InputContext* context);

protected:
    bool Filter(InputEntity*) override { return true; }
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    const AudioConfig* _config;
};

class SoundsGroupSystems : public platform::ecs::Systems {
public:
    explicit SoundsGroupSystems(Contexts* contexts);
};

}  // namespace Core::Audio::Sound

namespace Core::Audio::Ambient {

// Plays the first request of a batch on the ambient channel; the rest are dropped.
class RequestPlayAmbientListenerSystem : public platform::ecs::ReactiveSystem<AudioEntity> {
public:
    explicit RequestPlayAmbientListenerSystem(AudioContext* context);

protected:
    bool Filter(AudioEntity* entity) override;
    void Execute(std::vector<AudioEntity*>& entities) override;

private:
    platform::ecs::Group<AudioEntity>* _ambientChannels;
    std::vector<AudioEntity*> channels_;
};

class RequestStopPlayAmbientListenerSystem : public platform::ecs::ReactiveSystem<AudioEntity> {
public:
    explicit RequestStopPlayAmbientListenerSystem(AudioContext* context);

protected:
    bool Filter(AudioEntity* entity) override;
    void Execute(std::vector<AudioEntity*>& entities) override;

private:
    platform::ecs::Group<AudioEntity>* _ambientChannels;
    std::vector<AudioEntity*> channels_;
};

class AmbientGroupSystems : public platform::ecs::Systems {
public:
    explicit AmbientGroupSystems(Contexts* contexts);
};

}  // namespace Core::Audio::Ambient

namespace Core::AudioService {

class AudioGroupSystems : public platform::ecs::Systems {
public:
    explicit AudioGroupSystems(Contexts* contexts);
};

}  // namespace Core::AudioService
