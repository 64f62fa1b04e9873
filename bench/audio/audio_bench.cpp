// One frame of the audio group: a button sound requested and played every frame, a fade
// stepping on the main track and the side-track countdown running.

#include <memory>

#include <benchmark/benchmark.h>

#include "audio/audio_config.h"
#include "audio/audio_systems.h"
#include "core/configs/configs_catalogs_manager.h"
#include "entity/contexts.h"
#include "game/game_registration.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace {

void BM_AudioFrame(benchmark::State& state) {
    platform::time::Time::Reset();
    platform::audio::RegisterAudioComponents();
    Core::RegisterGameTypes();  // the catalog names every config type
    platform::assets::Assets::SetRoot(HEX_SOURCE_DIR "/assets");
    Core::Configs::ConfigsCatalogsManager::LoadCatalogs();
    // A recorder without a call log would be the fairer back end; its log is cleared often.
    auto recorder = std::make_unique<platform::audio::AudioRecorder>();
    auto* rec = recorder.get();
    platform::audio::AudioSystem::SetBackend(std::move(recorder));
    platform::scene::Scene scene("Bench");
    Contexts::DestroySharedInstance();
    Contexts* contexts = Contexts::sharedInstance();
    Core::AudioService::AudioGroupSystems systems(contexts);
    systems.Initialize();
    const auto* config = Core::Configs::ConfigsCatalogsManager::GetConfig<Core::Audio::AudioConfig>();
    AudioEntity* main = contexts->audio()->GetGroup(AudioMatcher::MainTrackMusic())->GetSingleEntity();
    platform::time::FixedStepClock clock(1.0 / 60.0);
    int frame = 0;
    for (auto _ : state) {
        clock.Tick();
        config->ButtonSound(0.0f);
        if (frame % 120 == 0) main->ReplaceRequestFadeVolume(1.0f, frame % 240 == 0 ? 0.2f : 1.0f);
        systems.Execute();
        systems.Cleanup();
        if (++frame % 1024 == 0) rec->ClearCalls();
    }
    Contexts::DestroySharedInstance();
    Core::Configs::ConfigsCatalogsManager::Reset();
    platform::audio::AudioSystem::Shutdown();
}
BENCHMARK(BM_AudioFrame);

}  // namespace

BENCHMARK_MAIN();
