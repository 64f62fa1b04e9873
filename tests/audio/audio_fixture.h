/*
 * Builds a complete audio world around each test and takes it down again. Build writes an assets
 * folder, points the global services at it, then creates the scene, the clock and the audio
 * systems; the order matters because later steps read what earlier ones set up. A test then
 * changes entities, calls Frame to move time and run the systems, and reads the outcome from
 * entities, AudioSource components or the recorder's calls. Much of this state is process-wide, so
 * TearDown resets it for the next test.
 */
#pragma once
// A headless audio world for tests: a temporary assets folder with the game's clips and an
// AudioConfig in a selected catalog, the recorder back end, a fixed-step clock, a scene and
// a fresh registry with the audio group built.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "audio/audio_config.h"
#include "audio/audio_systems.h"
#include "core/configs/configs_catalogs_manager.h"
#include "core/configs/game_configs.h"
#include "entity/contexts.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace audio_test {

namespace fs = std::filesystem;

// buttonSound is a whole SoundClip object, while the other clips are bare paths relative to the
// assets root. The tests compare against these numbers, so a change here must be made there too.
inline nlohmann::ordered_json DefaultAudioFields() {
    return {
        {"buttonSound", {{"clip", "audio/button_click.wav"}, {"volume", 0.5}, {"pitch", 1.5}, {"loop", false}}},
        {"mainThemeMusic", "audio/main_theme.wav"},
        {"fadeInTime", 0.5},
        {"fadeInVolume", 0.5},
        {"fadeOutTime", 0.25},
        {"fadeOutVolume", 1.0},
        {"winMusic", "audio/win.wav"},
        {"failMusic", "audio/fail.wav"},
        {"pickUpResourse", "audio/pick_up.wav"},
        {"attackHammer", "audio/hammer.wav"},
    };
}

// Writes the assets folder and loads the catalogs; every test gets its own folder.
inline fs::path WriteAssets(const nlohmann::ordered_json& audioFields) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would otherwise turn the folder name
    // into nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path root = fs::temp_directory_path() / ("hex_audio_test_" + name);
    // An interrupted run may have left this folder behind, and copy_file below fails when its
    // target already exists.
    fs::remove_all(root);
    fs::create_directories(root / "Resources");
    fs::create_directories(root / "audio");
    for (const auto& entry : fs::directory_iterator(fs::path(HEX_SOURCE_DIR) / "assets" / "audio")) {
        fs::copy_file(entry.path(), root / "audio" / entry.path().filename());
    }
    nlohmann::ordered_json catalog = {{"type", "GameConfigsCatalog"},
                                      {"fields", {{"selected", true}, {"audioConfig", "Resources/AudioConfig.json"}}}};
    nlohmann::ordered_json config = {{"type", "AudioConfig"}, {"fields", audioFields}};
    // Each temporary stream closes at the end of its statement, so both files are fully written
    // before the catalogs are loaded from them.
    std::ofstream(root / "Resources" / "GameConfigsCatalog.json") << catalog.dump(2);
    std::ofstream(root / "Resources" / "AudioConfig.json") << config.dump(2);
    return root;
}

class AudioWorld : public ::testing::Test {
protected:
    void SetUp() override { Build(DefaultAudioFields()); }

    // The default step of 0.125 s is exact in binary, so frame sums carry no rounding: four frames
    // make exactly 0.5 s, the default fadeInTime, and two make the 0.25 s fadeOutTime.
    void Build(const nlohmann::ordered_json& audioFields, double step = 0.125) {
        Contexts::DestroySharedInstance();
        platform::time::Time::Reset();
        platform::time::Time::maximumDeltaTime(1.0f);  // long fixed steps are taken whole
        platform::audio::RegisterAudioComponents();
        Core::Configs::RegisterConfigTypes();
        Core::Audio::RegisterAudioConfig();
        root_ = WriteAssets(audioFields);
        // Must come before LoadCatalogs, which has to find the catalog just written and not one
        // under an earlier root.
        platform::assets::Assets::SetRoot(root_);
        Core::Configs::ConfigsCatalogsManager::LoadCatalogs();
        auto recorder = std::make_unique<platform::audio::AudioRecorder>();
        // The raw pointer is taken before the move hands ownership to AudioSystem. It is valid
        // only while that back end stays installed, so not after Shutdown.
        recorder_ = recorder.get();
        platform::audio::AudioSystem::SetBackend(std::move(recorder));
        scene_ = std::make_unique<platform::scene::Scene>("AudioTest");
        scene_->MakeActive();
        clock_ = std::make_unique<platform::time::FixedStepClock>(step);
        contexts = Contexts::sharedInstance();
        systems = std::make_unique<Core::AudioService::AudioGroupSystems>(contexts);
        config = Core::Configs::ConfigsCatalogsManager::GetConfig<Core::Audio::AudioConfig>();
        systems->Initialize();
    }

    void TearDown() override {
        // The systems were built on the contexts pointer, so they go before the contexts are
        // destroyed.
        systems.reset();
        Contexts::DestroySharedInstance();
        scene_.reset();
        platform::audio::AudioSystem::Shutdown();
        Core::Configs::ConfigsCatalogsManager::Reset();
        platform::assets::Assets::Clear();
        platform::time::Time::Reset();
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // One frame: the clock advances, then the execute and cleanup passes.
    void Frame() {
        // Ticking first lets Execute see this frame's time. Cleanup runs last, so a request added
        // before the call is still there for Execute.
        clock_->Tick();
        systems->Execute();
        systems->Cleanup();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    AudioEntity* listener() const {
        return contexts->audio()->GetGroup(AudioMatcher::AudioListener())->GetSingleEntity();
    }
    AudioEntity* mainChannel() const {
        return contexts->audio()->GetGroup(AudioMatcher::MainTrackMusic())->GetSingleEntity();
    }
    std::vector<AudioEntity*> channels(const platform::ecs::Matcher& matcher) const {
        std::vector<AudioEntity*> out;
        Core::Audio::ChannelsInCreationOrder(contexts->audio()->GetGroup(matcher), out);
        return out;
    }
    std::vector<AudioEntity*> soundChannels() const { return channels(AudioMatcher::SoundChannel()); }
    std::vector<AudioEntity*> sideChannels() const { return channels(AudioMatcher::SideTrackMusic()); }
    // front() needs at least one ambient channel, which start-up provides.
    platform::audio::AudioSource* ambientSource() const {
        return channels(AudioMatcher::AmbientChannel()).front()->ambientChannel()->value;
    }
    // Takes the bare name: "win" loads "audio/win.wav".
    const platform::audio::AudioClip* Clip(const std::string& name) const {
        return platform::assets::Assets::Load<platform::audio::AudioClip>("audio/" + name + ".wav");
    }
    // The State context's AppState entity, made on first use.
    StateEntity* appState() {
        // Raising the static flag is what creates the entity; later calls find it and return the
        // same one.
        if (!contexts->state()->appStateEntity()) contexts->state()->isStaticAppState(true);
        return contexts->state()->appStateEntity();
    }
    // The state cleanup's part: flags raised in a frame are gone after it.
    void ClearStateFlags() {
        // Frame runs the audio systems alone, so a test that raises a transition flag calls this
        // itself to end it; otherwise the flag would still be up in the next frame.
        StateEntity* s = appState();
        s->transitionMainMenu(false);
        s->transitionVictory(false);
        s->transitionDefeat(false);
    }

    Contexts* contexts = nullptr;
    std::unique_ptr<Core::AudioService::AudioGroupSystems> systems;
    const Core::Audio::AudioConfig* config = nullptr;
    platform::audio::AudioRecorder* recorder_ = nullptr;
    std::unique_ptr<platform::scene::Scene> scene_;

private:
    fs::path root_;
    std::unique_ptr<platform::time::FixedStepClock> clock_;
};

}  // namespace audio_test
