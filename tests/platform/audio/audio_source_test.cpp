/*
 * Tests the AudioSource and AudioListener components inside a running scene, with an AudioRecorder
 * as the backend in place of real sound. A component call goes through AudioSystem to the
 * recorder, where the tests read voices, calls and listener volume, and also to the trace when its
 * audio category is on. Frames advance the clock and then the scene, so Start, removal and clip
 * ends happen as they would in play. Backend, trace sink and asset root are static, so they are
 * set up and taken down around the tests that use them.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/assets/assets.h"
#include "platform/audio/audio_recorder.h"
#include "platform/log/engine_log.h"
#include "platform/scene/scene_file.h"
#include "platform/time/time.h"
#include "platform/trace/trace.h"

namespace platform::audio {
namespace {

// Owns the scene and the clip; the backend belongs to AudioSystem.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        time::Time::Reset();
        auto r = std::make_unique<AudioRecorder>();
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards. It
        // stays valid only as long as this backend is installed.
        recorder = r.get();
        AudioSystem::SetBackend(std::move(r));
        object = scene.CreateGameObject("-sounds");
    }
    void TearDown() override {
        // The sink goes first: a test's sink may refer to a local list that no longer exists here,
        // and clearing the scene could still trace calls. The scene is cleared before Shutdown so
        // that its sources can release their voices while the backend is still there.
        trace::Trace::SetSink(nullptr);
        trace::Trace::DisableAll();
        scene.Clear();
        AudioSystem::Shutdown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock ticks first, so components run with the time of the new frame.
            clock.Tick();
            scene.RunFrame();
        }
    }
    time::FixedStepClock clock{0.1};
    scene::Scene scene;
    scene::GameObject* object = nullptr;
    AudioRecorder* recorder = nullptr;
    // 0.35 lies between two steps of 0.1, so the small rounding errors of summed steps cannot move
    // the end of the clip to another frame.
    std::unique_ptr<AudioClip> clip = AudioClip::Create("pick_up", 0.35);
};

TEST_F(AudioSourceTest, PlayingFlagLastsTheClipLengthOfGameTime) {
    auto* source = object->AddComponent<AudioSource>();
    // Set before the first frame, because Start would otherwise play the source and blur what the
    // explicit Play does.
    source->playOnAwake(false);
    source->clip(clip.get());
    Frames(1);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(3);  // 0.3 s
    EXPECT_TRUE(source->isPlaying());
    Frames(1);  // 0.4 s
    EXPECT_FALSE(source->isPlaying());
    // The clip had run out, so Play has to be called again; 50 frames are 5 s, over 14 passes of
    // the clip.
    source->loop(true);
    source->Play();
    Frames(50);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysAtStartUnlessSwitchedOff) {
    auto* on = object->AddComponent<AudioSource>();
    on->clip(clip.get());
    auto* off = object->AddComponent<AudioSource>();
    off->playOnAwake(false);
    EXPECT_FALSE(on->isPlaying());  // not before its Start
    Frames(1);
    EXPECT_TRUE(on->isPlaying());
    EXPECT_FALSE(off->isPlaying());
}

// A line shows the settings as they are after the call and its clamping: 1.5 is traced as volume
// 1, and -7 as pitch -3. The first two lines name no clip because SetClip comes third. Switching
// playOnAwake makes no line and no recorded call.
TEST_F(AudioSourceTest, SettersClampAndEveryCallIsRecordedAndTraced) {
    std::vector<std::string> lines;
    // The sink fills a local list by reference, so it must be removed before that list is used
    // again after the test; TearDown does so.
    trace::Trace::SetSink([&](std::string_view type, std::string_view text) {
        lines.push_back(std::string(type) + "|" + std::string(text));
    });
    trace::Trace::Enable(trace::Category::Audio);
    auto* source = object->AddComponent<AudioSource>();
    source->playOnAwake(false);
    source->volume(1.5f);
    source->pitch(-7.0f);
    source->clip(clip.get());
    source->Play();
    source->Stop();
    EXPECT_EQ(source->volume(), 1.0f);
    EXPECT_EQ(source->pitch(), -3.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Trace.audio|-sounds\tSetVolume\t<none>\t1\t1\tfalse",
                         "Trace.audio|-sounds\tSetPitch\t<none>\t1\t-3\tfalse",
                         "Trace.audio|-sounds\tSetClip\tpick_up\t1\t-3\tfalse",
                         "Trace.audio|-sounds\tPlay\tpick_up\t1\t-3\tfalse",
                         "Trace.audio|-sounds\tStop\tpick_up\t1\t-3\tfalse",
                     }));
    // Trace and recorder must agree: five calls in the same order, with Play at index 3.
    ASSERT_EQ(recorder->calls().size(), 5u);
    EXPECT_EQ(recorder->calls()[3].call, SourceCall::Play);
    EXPECT_EQ(recorder->calls()[3].object, "-sounds");
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayWhileInactiveWarns) {
    auto* source = object->AddComponent<AudioSource>();
    source->playOnAwake(false);
    source->clip(clip.get());
    source->loop(true);
    source->Play();
    // The source loops, so it could not have ended by itself; only the deactivation can have
    // stopped it.
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    std::vector<std::string> warnings;
    // The subscription starts after the deactivation and ends right after Play, so the list holds
    // the warnings of that one call. The callback refers to a local, so it must not stay
    // subscribed past this test.
    const auto sub = log::EngineLog::Subscribe([&](const std::string& text, const std::string&, log::LogType type) {
        if (type == log::LogType::Warning) warnings.push_back(text);
    });
    source->Play();
    log::EngineLog::Unsubscribe(sub);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"AudioSource on \"-sounds\": cannot play while disabled or inactive"}));
}

TEST_F(AudioSourceTest, DestroyedSourceReleasesItsVoice) {
    auto* source = object->AddComponent<AudioSource>();
    source->playOnAwake(false);
    // Stop plays nothing, yet afterwards the source holds one voice, which gives the test
    // something to release.
    source->Stop();
    EXPECT_EQ(recorder->voiceCount(), 1);
    scene.Destroy(object);
    // The voice count is read after a full frame, so the test does not demand that Destroy acts at
    // once.
    Frames(1);
    EXPECT_EQ(recorder->voiceCount(), 0);
}

// The playing state lives in the backend: after the swap the source reports not playing until Play
// is called again, and that call must work with a voice of the new recorder rather than the old
// id.
TEST_F(AudioSourceTest, NewBackendGivesSourcesAFreshVoice) {
    auto* source = object->AddComponent<AudioSource>();
    source->playOnAwake(false);
    source->clip(clip.get());
    source->Play();
    auto next = std::make_unique<AudioRecorder>();
    AudioRecorder* second = next.get();
    AudioSystem::SetBackend(std::move(next));
    // The old recorder was owned by AudioSystem and has been replaced, so this pointer must not be
    // used any more.
    recorder = nullptr;
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(second->voiceCount(), 1);
}

// The listener volume is static, set without an instance, and is clamped to 1 like that of a
// source.
TEST_F(AudioSourceTest, ListenerVolumeReachesTheBackend) {
    object->AddComponent<AudioListener>();
    AudioListener::volume(0.25f);
    EXPECT_EQ(recorder->listenerVolume(), 0.25f);
    AudioListener::volume(3.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, SceneFilesDeclareSourcesWithClipsByPath) {
    assets::Assets::SetRoot(HEX_SOURCE_DIR "/assets");
    // Makes the type names used in the scene text known to the loader, so it has to come before
    // the load.
    RegisterAudioComponents();
    scene::LoadSceneDocument(scene, assets::Json::parse(R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioListener"},
        {"type": "AudioSource", "fields": {"clip": "audio/main_theme.wav", "volume": 0.5, "loop": true,
                                           "playOnAwake": false}}]}]})"),
                             "scenes/audio.json");
    auto* source = scene.Find("Music")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_EQ(source->clip()->name(), "main_theme");
    EXPECT_NEAR(source->clip()->length(), 2.0f, 1e-6f);
    EXPECT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->loop());
    // One frame lets Start run, which shows that playOnAwake from the file was applied before it.
    Frames(1);
    EXPECT_FALSE(source->isPlaying());

    // Files are stricter than setters: a volume of 2 in a scene file is an error, where the setter
    // would clamp it to 1. A missing clip must be named by its path.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"volume": 2})", "AudioSource: volume: 2 is outside 0..1"},
        {R"({"pitch": -4})", "AudioSource: pitch: -4 is outside -3..3"},
        {R"({"clip": "audio/missing.wav"})", "audio/missing.wav"},
    };
    for (const auto& [fields, problem] : bad) {
        const std::string doc =
            std::string(R"({"objects": [{"name": "Bad", "components": [{"type": "AudioSource", "fields": )") + fields +
            "}]}]}";
        try {
            scene::LoadSceneDocument(scene, assets::Json::parse(doc), "scenes/bad.json");
            ADD_FAILURE() << fields;
        } catch (const assets::LoadError& e) {
            // Stops before problems()[0] is read from an empty list.
            ASSERT_FALSE(e.problems().empty());
            EXPECT_NE(e.problems()[0].find("scenes/bad.json"), std::string::npos) << e.problems()[0];
            EXPECT_NE(e.problems()[0].find(problem), std::string::npos) << e.problems()[0];
        }
    }
    assets::Assets::Clear();
}

}  // namespace
}  // namespace platform::audio
