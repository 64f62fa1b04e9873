/*
 * Plays the game's music, sounds and ambient clips on a fixed set of channels. Channels and
 * requests are both entities of the Audio context: state and input changes create requests, and
 * reactive systems copy a request's clip and settings to a channel's AudioSource. The listener
 * entity keeps which sound and side-music channel comes next, so requests rotate through them. A
 * side track asks for a fade of the main track when it starts and another when its clip length has
 * run out. The channels must exist before the other systems are constructed, because several look
 * them up right then.
 */
#include "audio/audio_systems.h"

#include <algorithm>
#include <stdexcept>

#include "audio/audio_config.h"
#include "core/configs/configs_catalogs_manager.h"
#include "entity/audio/audio_cleanup_systems.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace Core::Audio {

using platform::audio::AudioClip;
using platform::audio::AudioSource;
using platform::time::Time;

namespace {

// Systems keep this pointer from construction on and use it without a null test, so the config
// must be loadable before they are built.
const AudioConfig* LoadAudioConfig() { return Core::Configs::ConfigsCatalogsManager::GetConfig<AudioConfig>(); }

float VolumeOf(AudioEntity* entity) { return entity->hasVolume() ? entity->volume()->value : 1.0f; }
float RequestPitch(AudioEntity* request) { return request->hasPitch() ? request->pitch()->value : 1.0f; }

AudioSource* AddSource(platform::scene::GameObject* object, bool loop) {
    auto* source = object->AddComponent<AudioSource>();
    source->playOnAwake(false);
    source->loop(loop);
    return source;
}

}  // namespace

// The rotation indices are kept between passes, so they need a fixed order to name the same
// channel each time; sorting by creation index gives it whatever order the group returns.
void ChannelsInCreationOrder(platform::ecs::Group<AudioEntity>* group, std::vector<AudioEntity*>& out) {
    group->GetEntities(out);
    std::sort(out.begin(), out.end(),
              [](AudioEntity* a, AudioEntity* b) { return a->creationIndex() < b->creationIndex(); });
}

// ---------------------------------------------------------------------------------------

InitializeSystem::InitializeSystem(AudioContext* context) {
    using platform::scene::GameObject;
    // The work is done while constructing, not in an initialize pass, because later systems fetch
    // the listener and main-track entities in their own constructors.
    platform::scene::Scene* scene = platform::scene::Scene::active();
    if (scene == nullptr)
        throw std::runtime_error("Core.Audio.InitializeSystem: no active scene for the audio channels");
    root_ = scene->CreateGameObject(AudioConfig::AudioListenerObjectName);
    root_->AddComponent<platform::audio::AudioListener>();

    AudioEntity* listener = context->CreateEntity();
    listener->AddAudioListener(root_);
    // This index counts from 0, the side-music index below from 1.
    listener->AddSoundChannelIndex(0);
    listener->AddSideMusicChannelIndex(1);

    GameObject* sounds = scene->CreateGameObject(AudioConfig::SoundChannelsObjectName);
    sounds->transform()->SetParent(root_->transform(), true);
    for (int i = 0; i < AudioConfig::SoundChannelsCount; ++i) {
        AudioEntity* channel = context->CreateEntity();
        channel->AddSoundChannel(AddSource(sounds, false));
        channel->AddVolume(1.0f);
        channel->AddPitch(1.0f);
    }

    GameObject* music = scene->CreateGameObject(AudioConfig::MusicChannelsObjectName);
    music->transform()->SetParent(root_->transform(), true);
    for (int i = 0; i < AudioConfig::MusicChannelsCount; ++i) {
        AudioEntity* channel = context->CreateEntity();
        channel->AddMusicChannel(AddSource(music, false));
        channel->AddVolume(1.0f);
        channel->AddPitch(1.0f);
        // Exactly one channel is the main track, as the GetSingleEntity lookups need. The other
        // three of the four form the side-track rotation.
        if (i == 0) {
            channel->isMainTrackMusic(true);
        } else {
            channel->isSideTrackMusic(true);
        }
    }

    GameObject* ambient = scene->CreateGameObject(AudioConfig::AmbientChannelObjectName);
    ambient->transform()->SetParent(root_->transform(), true);
    AudioEntity* channel = context->CreateEntity();
    // Looping is only the starting state: a play request overwrites it with its own flag.
    channel->AddAmbientChannel(AddSource(ambient, true));
    channel->AddVolume(1.0f);
    channel->AddPitch(1.0f);
}

// ---------------------------------------------------------------------------------------

FadeVolumeSystem::FadeVolumeSystem(AudioContext* context) : _entities(context->GetGroup(AudioMatcher::FadeVolume())) {}

void FadeVolumeSystem::Execute() {
    _entities->GetEntities(buffer_);  // finishing a fade leaves the group
    for (AudioEntity* e : buffer_) {
        const float step = e->fadeVolume()->step;
        const float target = e->fadeVolume()->value;
        float v = VolumeOf(e) + step;
        // The sign lets one test serve both directions: it holds once the volume has reached or
        // passed the target, so an overshoot is clamped.
        const float sign = step >= 0.0f ? 1.0f : -1.0f;
        if ((v - target) * sign >= 0.0f) {
            v = target;
            e->RemoveFadeVolume();
        }
        if (e->hasMusicChannel() && e->musicChannel()->value != nullptr) e->musicChannel()->value->volume(v);
        // The next step starts from this component, not from the source, so it has to follow
        // along.
        e->ReplaceVolume(v);
    }
}

RequestFadeVolumeSystem::RequestFadeVolumeSystem(AudioContext* context)
    : ReactiveSystem(context, AudioMatcher::RequestFadeVolume()) {}

bool RequestFadeVolumeSystem::Filter(AudioEntity* entity) { return entity->hasRequestFadeVolume(); }

// Turns a request into a step per pass, fixed from this frame's delta. With volume 1.0, target
// 0.2, fadeTime 0.5 and a delta of 0.02 the step is -0.8 * 0.02 / 0.5 = -0.032, about 25 passes.
// The fade system runs earlier in the tree, so it takes the first step in the next pass.
void RequestFadeVolumeSystem::Execute(std::vector<AudioEntity*>& entities) {
    for (AudioEntity* e : entities) {
        const float target = e->requestFadeVolume()->value;
        const float fadeTime = e->requestFadeVolume()->fadeTime;
        float step = target - VolumeOf(e);
        // A fadeTime of 0 skips the division and leaves the whole distance as one step, which
        // finishes the fade in a single pass.
        if (fadeTime != 0.0f) step = (step * Time::deltaTime()) / fadeTime;
        // A fade already running is replaced and goes on from the volume it has reached.
        e->ReplaceFadeVolume(step, target);
        e->RemoveRequestFadeVolume();
    }
}

DelayCounterRequestPlaySoundSystem::DelayCounterRequestPlaySoundSystem(AudioContext* context)
    : _delayPlayGroup(context->GetGroup(
          AudioMatcher::AllOf({AudioComponentsLookup::RequestPlaySound, AudioComponentsLookup::DelayPlay}))) {}

void DelayCounterRequestPlaySoundSystem::Execute() {
    // Copied first, because removing DelayPlay takes the entity out of the group.
    _delayPlayGroup->GetEntities(buffer_);
    const float now = Time::time();
    for (AudioEntity* e : buffer_) {
        if (now < e->delayPlay()->value) continue;
        // The play system's filter rejects requests that still have DelayPlay, and removing it
        // does not trigger that system.
        e->RemoveDelayPlay();
        // A replace is a fresh addition: the play system, later in this pass, plays it.
        e->ReplaceRequestPlaySound(e->requestPlaySound()->value);
    }
}

}  // namespace Core::Audio

// =======================================================================================

namespace Core::Audio::Music {

PlayMainTrackOnMainMenuListenerSystem::PlayMainTrackOnMainMenuListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->state(), StateMatcher::AnyOf({&StateMatcher::MainMenu()})),
      _context(contexts->audio()),
      _config(LoadAudioConfig()) {}

// Makes one request however many state entities the batch holds. The system that plays it comes
// later in the group, so a theme that is not playing yet starts in the same pass.
void PlayMainTrackOnMainMenuListenerSystem::Execute(std::vector<StateEntity*>&) {
    AudioEntity* request = _context->CreateEntity();
    request->isLoop(true);
    request->AddVolume(1.0f);
    request->AddRequestPlayMainTrackMusic(_config->mainThemeMusic);
}

PlayMusicWinListenerSystem::PlayMusicWinListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->state(), StateMatcher::Victory()),
      _context(contexts->audio()),
      _config(LoadAudioConfig()) {}

// Without a Volume the clip plays at 1.0. If the config has no clip, the request only stops the
// side channel whose turn it is.
void PlayMusicWinListenerSystem::Execute(std::vector<StateEntity*>&) {
    _context->CreateEntity()->AddRequestPlaySideTrackMusic(_config->winMusic);
}

PlayMusicFailListenerSystem::PlayMusicFailListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->state(), StateMatcher::Defeat()),
      _context(contexts->audio()),
      _config(LoadAudioConfig()) {}

void PlayMusicFailListenerSystem::Execute(std::vector<StateEntity*>&) {
    _context->CreateEntity()->AddRequestPlaySideTrackMusic(_config->failMusic);
}

SideTrackClipLengthSystem::SideTrackClipLengthSystem(AudioContext* context)
    : _sideTrackChannels(context->GetGroup(AudioMatcher::ClipLength())),
      _mainTrackEntity(context->GetGroup(AudioMatcher::MainTrackMusic())->GetSingleEntity()),
      _config(LoadAudioConfig()) {}

void SideTrackClipLengthSystem::Execute() {
    _sideTrackChannels->GetEntities(buffer_);
    for (AudioEntity* channel : buffer_) {
        const float left = channel->clipLength()->value - Time::deltaTime();
        if (left <= 0.0f) {
            if (_mainTrackEntity != nullptr) {
                // The fade-out settings belong to the side track's end; the fade-in settings are
                // used when it starts.
                _mainTrackEntity->ReplaceRequestFadeVolume(_config->fadeOutTime, _config->fadeOutVolume);
            }
            channel->RemoveClipLength();
        } else {
            channel->ReplaceClipLength(left);
        }
    }
}

RequestPlayMainTrackMusicListenerSystem::RequestPlayMainTrackMusicListenerSystem(AudioContext* context)
    : ReactiveSystem(context, AudioMatcher::RequestPlayMainTrackMusic()),
      _mainTrackMusicChannelEntity(
          context->GetGroup(AudioMatcher::AllOf({&AudioMatcher::MusicChannel(), &AudioMatcher::MainTrackMusic()}))
              ->GetSingleEntity()) {}

void RequestPlayMainTrackMusicListenerSystem::Execute(std::vector<AudioEntity*>& entities) {
    if (_mainTrackMusicChannelEntity == nullptr) return;
    AudioSource* source = _mainTrackMusicChannelEntity->musicChannel()->value;
    // Requests are taken in order, so of several in one batch the last one decides.
    for (AudioEntity* request : entities) {
        if (!request->hasRequestPlayMainTrackMusic()) continue;
        const AudioClip* clip = request->requestPlayMainTrackMusic()->value;
        // The theme that already plays goes on, at whatever volume it has (ducked too).
        if (source->isPlaying() && source->clip() == clip) continue;
        if (source->isPlaying()) source->Stop();
        source->clip(clip);
        source->loop(request->isLoop());
        source->volume(VolumeOf(request));
        source->Play();
    }
}

RequestPlaySideTrackMusicListenerSystem::RequestPlaySideTrackMusicListenerSystem(AudioContext* context)
    : ReactiveSystem(context, AudioMatcher::RequestPlaySideTrackMusic()),
      _listenerEntity(context->GetGroup(AudioMatcher::AudioListener())->GetSingleEntity()),
      _mainTrackEntity(context->GetGroup(AudioMatcher::MainTrackMusic())->GetSingleEntity()),
      _sideTrackChannels(
          context->GetGroup(AudioMatcher::AllOf({&AudioMatcher::MusicChannel(), &AudioMatcher::SideTrackMusic()}))),
      _config(LoadAudioConfig()) {}

// Each request with a clip uses up one turn of the side channels. The index runs from 1 to count,
// so with three channels the requests use 1, 2, 3 and then 1 again. It is read inside the loop so
// that two requests in one batch get neighbouring channels.
void RequestPlaySideTrackMusicListenerSystem::Execute(std::vector<AudioEntity*>& entities) {
    if (_listenerEntity == nullptr) return;
    ChannelsInCreationOrder(_sideTrackChannels, channels_);
    const int count = static_cast<int>(channels_.size());
    if (count == 0) return;
    for (AudioEntity* request : entities) {
        if (!request->hasRequestPlaySideTrackMusic()) continue;
        int n = _listenerEntity->sideMusicChannelIndex()->value;
        if (n < 1 || n > count) n = 1;  // a damaged index starts the rotation again
        AudioEntity* channel = channels_[static_cast<std::size_t>(n - 1)];
        AudioSource* source = channel->musicChannel()->value;
        if (source->isPlaying()) source->Stop();

        const AudioClip* clip = request->requestPlaySideTrackMusic()->value;
        if (clip == nullptr) continue;  // the channel is silenced, nothing else changes
        source->clip(clip);
        source->loop(false);
        source->volume(VolumeOf(request));
        source->Play();
        // Starts the countdown that later brings the main track's second fade. Replace, because
        // the channel may still be counting for a clip that was just cut off.
        channel->ReplaceClipLength(clip->length());
        _listenerEntity->ReplaceSideMusicChannelIndex(n + 1 > count ? 1 : n + 1);
        // Duck the main track; replaces a restoring fade still pending there.
        if (_mainTrackEntity != nullptr) {
            _mainTrackEntity->ReplaceRequestFadeVolume(_config->fadeInTime, _config->fadeInVolume);
        }
    }
}

// The order matters. The listeners that create requests come before the systems that play them,
// which saves a pass. The clip countdown comes before the side-track player, so a new clip does
// not lose the frame it starts in, and a duck requested later in the pass overrides a restore
// requested by the countdown.
MusicGroupSystems::MusicGroupSystems(Contexts* contexts) {
    Add<PlayMainTrackOnMainMenuListenerSystem>(contexts);
    Add<PlayMusicWinListenerSystem>(contexts);
    Add<PlayMusicFailListenerSystem>(contexts);
    Add<SideTrackClipLengthSystem>(contexts->audio());
    Add<RequestPlayMainTrackMusicListenerSystem>(contexts->audio());
    Add<RequestPlaySideTrackMusicListenerSystem>(contexts->audio());
}

}  // namespace Core::Audio::Music

// =======================================================================================

namespace Core::Audio::Sound {

RequestPlaySoundListenerSystem::RequestPlaySoundListenerSystem(AudioContext* context)
    : ReactiveSystem(context, AudioMatcher::RequestPlaySound()),
      _listenerEntity(context->GetGroup(AudioMatcher::AudioListener())->GetSingleEntity()),
      _soundChannels(context->GetGroup(AudioMatcher::SoundChannel())) {}

bool RequestPlaySoundListenerSystem::Filter(AudioEntity* entity) {
    // Empty clips pass too: they are destroyed unplayed instead of piling up.
    return entity->hasRequestPlaySound() && !entity->hasDelayPlay();
}

// Plays each request on the next sound channel and destroys it. Sixteen channels take turns, so
// the seventeenth sound in a row cuts off whatever the first channel still plays.
void RequestPlaySoundListenerSystem::Execute(std::vector<AudioEntity*>& entities) {
    ChannelsInCreationOrder(_soundChannels, channels_);
    const int count = static_cast<int>(channels_.size());
    for (AudioEntity* request : entities) {
        const AudioClip* clip = request->requestPlaySound()->value;
        // A request that cannot be played is destroyed too, and the rotation stays where it is.
        if (clip == nullptr || _listenerEntity == nullptr || count == 0) {
            request->Destroy();
            continue;
        }
        int i = _listenerEntity->soundChannelIndex()->value;
        if (i < 0 || i >= count) i = 0;
        AudioSource* source = channels_[static_cast<std::size_t>(i)]->soundChannel()->value;
        if (source->isPlaying()) source->Stop();
        source->clip(clip);
        // The channel keeps the settings of its last sound, so loop, volume and pitch are each
        // overwritten, defaults included.
        source->loop(request->isLoop());
        source->volume(VolumeOf(request));
        source->pitch(RequestPitch(request));
        source->Play();
        // The next index wraps at the constant or at the real channel count, whichever is smaller:
        // with 16 channels 14 gives 15 and 15 gives 0.
        _listenerEntity->ReplaceSoundChannelIndex(i + 1 >= AudioConfig::SoundChannelsCount || i + 1 >= count ? 0
                                                                                                             : i + 1);
        request->Destroy();
    }
}

RequestStopPlaySoundListenerSystem::RequestStopPlaySoundListenerSystem(AudioContext* context)
    : ReactiveSystem(context, AudioMatcher::RequestStopPlaySound()),
      _soundChannels(context->GetGroup(AudioMatcher::SoundChannel())) {}

// A null clip would match channels that have no clip, so it is turned away.
bool RequestStopPlaySoundListenerSystem::Filter(AudioEntity* entity) {
    return entity->hasRequestStopPlaySound() && entity->requestStopPlaySound()->value != nullptr;
}

// Stops the clip on each channel that holds it, as overlapping requests can have put it on
// several. Requests still waiting out a delay are untouched.
void RequestStopPlaySoundListenerSystem::Execute(std::vector<AudioEntity*>& entities) {
    ChannelsInCreationOrder(_soundChannels, channels_);
    for (AudioEntity* request : entities) {
        const AudioClip* clip = request->requestStopPlaySound()->value;
        for (AudioEntity* channel : channels_) {
            AudioSource* source = channel->soundChannel()->value;
            if (source->clip() == clip) source->Stop();
        }
    }
}

PlayButtonSoundReactSystem::PlayButtonSoundReactSystem(InputContext* context)
    : ReactiveSystem(context,
                     InputMatcher::AnyOf({&InputMatcher::ButtonStartGame(), &InputMatcher::ButtonCompleteGame(),
                                          &InputMatcher::ButtonRestartGame()})),
      _config(LoadAudioConfig()) {}

// One sound per entity, so two buttons in one batch use two channels. The requests go to the
// shared contexts and reach the play system only when this tree is built on those. That system
// runs earlier in the group, so the sound starts in the next pass.
void PlayButtonSoundReactSystem::Execute(std::vector<InputEntity*>& entities) {
    for (std::size_t i = 0; i < entities.size(); ++i) _config->ButtonSound(0.0f);
}

// Play comes before stop: a clip requested and stopped in the same pass starts and is stopped
// again.
SoundsGroupSystems::SoundsGroupSystems(Contexts* contexts) {
    Add<RequestPlaySoundListenerSystem>(contexts->audio());
    Add<RequestStopPlaySoundListenerSystem>(contexts->audio());
    Add<PlayButtonSoundReactSystem>(contexts->input());
}

}  // namespace Core::Audio::Sound

// =======================================================================================

namespace Core::Audio::Ambient {

RequestPlayAmbientListenerSystem::RequestPlayAmbientListenerSystem(AudioContext* context)
    : ReactiveSystem(context, AudioMatcher::RequestPlayAmbient()),
      _ambientChannels(context->GetGroup(AudioMatcher::AmbientChannel())) {}

// Execute takes the first entity unchecked, so null clips are filtered out here and cannot win
// over a real request behind them.
bool RequestPlayAmbientListenerSystem::Filter(AudioEntity* entity) {
    return entity->hasRequestPlayAmbient() && entity->requestPlayAmbient()->value != nullptr;
}

void RequestPlayAmbientListenerSystem::Execute(std::vector<AudioEntity*>& entities) {
    ChannelsInCreationOrder(_ambientChannels, channels_);
    if (channels_.empty() || entities.empty()) return;
    // One ambient clip at a time: the batch's first request wins, the cleanup drops the rest.
    AudioEntity* request = entities.front();
    AudioSource* source = channels_.front()->ambientChannel()->value;
    if (source->isPlaying()) source->Stop();
    source->clip(request->requestPlayAmbient()->value);
    source->loop(request->isLoop());
    source->volume(VolumeOf(request));
    source->pitch(RequestPitch(request));
    source->Play();
}

RequestStopPlayAmbientListenerSystem::RequestStopPlayAmbientListenerSystem(AudioContext* context)
    : ReactiveSystem(context, AudioMatcher::RequestStopPlayAmbient()),
      _ambientChannels(context->GetGroup(AudioMatcher::AmbientChannel())) {}

bool RequestStopPlayAmbientListenerSystem::Filter(AudioEntity* entity) {
    return entity->hasRequestStopPlayAmbient() && entity->requestStopPlayAmbient()->value != nullptr;
}

// A stop request names its clip: if another ambient clip has taken the channel since, nothing is
// stopped.
void RequestStopPlayAmbientListenerSystem::Execute(std::vector<AudioEntity*>& entities) {
    ChannelsInCreationOrder(_ambientChannels, channels_);
    for (AudioEntity* request : entities) {
        for (AudioEntity* channel : channels_) {
            AudioSource* source = channel->ambientChannel()->value;
            if (source->clip() == request->requestStopPlayAmbient()->value) source->Stop();
        }
    }
}

// As with sounds, play runs before stop, so a stop in the same pass wins for the same clip.
AmbientGroupSystems::AmbientGroupSystems(Contexts* contexts) {
    Add<RequestPlayAmbientListenerSystem>(contexts->audio());
    Add<RequestStopPlayAmbientListenerSystem>(contexts->audio());
}

}  // namespace Core::Audio::Ambient

// =======================================================================================

namespace Core::AudioService {

AudioGroupSystems::AudioGroupSystems(Contexts* contexts) {
    AudioContext* audio = contexts->audio();
    Add<Core::Audio::InitializeSystem>(audio);  // first: the channels exist for everything below
    Add<Core::Audio::FadeVolumeSystem>(audio);
    Add<Core::Audio::RequestFadeVolumeSystem>(audio);
    // Ahead of the sound group, so a delay that ends in this pass is heard in this pass.
    Add<Core::Audio::DelayCounterRequestPlaySoundSystem>(audio);
    Add<Core::Audio::Music::MusicGroupSystems>(contexts);
    Add<Core::Audio::Sound::SoundsGroupSystems>(contexts);
    Add<Core::Audio::Ambient::AmbientGroupSystems>(contexts);
    Add<AudioCleanupSystems>(contexts);
}

}  // namespace Core::AudioService
