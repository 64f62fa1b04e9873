// The whole game headless on the start scene: screens bound at start-up and following the
// states, buttons and debug keys through scripted input, the theme and the button sounds.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_systems.h"
#include "entity/contexts.h"
#include "entity/level/level_matcher.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/scripted_source.h"
#include "platform/trace/trace.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"
#include "tests/core/core_harness.h"
#include "ui/ui_button.h"
#include "ui/ui_screens.h"

namespace {

using platform::input::Input;

// Counts the entities that enter a group (they may be gone again by the end of the pass).
class AddCounter : public platform::ecs::IGroupObserver {
public:
    // Registers itself with the group and keeps a raw pointer to it, so the group must outlive the
    // counter: the destructor unregisters through that same pointer.
    explicit AddCounter(platform::ecs::GroupBase* group) : group_(group) { group_->AddObserver(this); }
    ~AddCounter() override { group_->RemoveObserver(this); }
    void OnEntityAdded(platform::ecs::GroupBase&, platform::ecs::Entity*, int, platform::ecs::IComponent*) override {
        ++added;
    }
    // Removals leave the count alone, so an entity created and consumed within one frame still
    // counts as one.
    void OnEntityRemoved(platform::ecs::GroupBase&, platform::ecs::Entity*, int, platform::ecs::IComponent*) override {}
    void OnEntityUpdated(platform::ecs::GroupBase&, platform::ecs::Entity*, int, platform::ecs::IComponent*,
                         platform::ecs::IComponent*) override {}
    int added = 0;

private:
    platform::ecs::GroupBase* group_;
};

struct TraceLine {
    int frame;
    std::string text;
};

class GameTest : public ::testing::Test {
protected:
    // Input, the event system and the current open screen are static state shared between tests,
    // so they are reset before the harness is built. The trace sink goes in before LoadScene so
    // that screen lines traced during loading also reach ui.
    void SetUp() override {
        Input::Reset();
        platform::ui::EventSystem::Reset();
        Core::Ui::UIScreen::ResetCurrentOpenScreen();
        h = std::make_unique<core_test::CoreHarness>();
        platform::trace::Trace::Enable(platform::trace::Category::Ui);
        platform::trace::Trace::SetSink([this](std::string_view, std::string_view text) {
            ui.push_back({platform::time::Time::frameCount(), std::string(text)});
        });
        h->LoadScene();
    }
    // The sink captures this and writes to ui, so it is removed before the harness is destroyed
    // and before the fixture goes away.
    void TearDown() override {
        platform::trace::Trace::SetSink(nullptr);
        platform::trace::Trace::DisableAll();
        h.reset();
        Input::Reset();
        platform::ui::EventSystem::Reset();
    }

    // Replaces the input source with one parsed from text. The leading number of each script line
    // is the frame it fires on, counted in calls to Frame(): "5 click X" takes effect in the
    // Frame() that follows Frames(4). Clicks are routed to the event system by object name.
    void Script(const std::string& text) {
        auto source = std::make_shared<platform::input::ScriptedInputSource>(
            platform::input::ParseInputScript(text, "game.script"));
        source->SetClickHandler(
            [](const std::string& object) { return platform::ui::EventSystem::ClickObject(object); });
        Input::SetSource(source);
    }
    // The host's order: input first, pointer events, then the scene's frame.
    void Frame() {
        Input::Poll();
        platform::ui::EventSystem::Process();
        h->RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Names come back in the order of the list below, not in hierarchy or opening order, so
    // comparisons against a vector are stable. Only the screen's own active flag is read, not that
    // of its parents.
    std::vector<std::string> ActiveScreens() const {
        std::vector<std::string> out;
        for (const char* name : {"MainMenuScreen", "GameScreen", "VictoryScreen", "DefeatScreen", "StoreScreen"}) {
            auto* o = h->scene().Find(std::string("UiRoot/") + name);
            if (o == nullptr) {
                // A screen that is not under UiRoot is looked up by name beneath each root object
                // instead.
                for (auto* root : h->scene().rootObjects())
                    if (auto* t = root->transform()->Find(name)) o = t->gameObject();
            }
            if (o && o->activeSelf()) out.push_back(name);
        }
        return out;
    }
    // Counts exact matches of the screen name, a tab and "shown" since the last ui.clear(), or
    // since SetUp if the test has not cleared it.
    int Shown(const std::string& screen) const {
        return static_cast<int>(
            std::count_if(ui.begin(), ui.end(), [&](const TraceLine& l) { return l.text == screen + "\tshown"; }));
    }
    // Creation order makes the position in the result usable as a channel index, which the button
    // sound test relies on.
    std::vector<AudioEntity*> Channels(const platform::ecs::Matcher& m) const {
        std::vector<AudioEntity*> out;
        Core::Audio::ChannelsInCreationOrder(h->contexts()->audio()->GetGroup(m), out);
        return out;
    }
    AudioEntity* Listener() const {
        return h->contexts()->audio()->GetGroup(AudioMatcher::AudioListener())->GetSingleEntity();
    }

    std::unique_ptr<core_test::CoreHarness> h;
    // Grows for the whole test; tests clear it just before the frame they want to measure.
    std::vector<TraceLine> ui;
};

TEST_F(GameTest, StartUpBindsAndHidesEveryScreenThenOnlyTheMainMenuOpens) {
    // Before the first frame: the initialize pass has not run yet, the schema is known.
    ASSERT_TRUE(h->contexts()->ui()->hasUiRootSchema());
    ASSERT_NE(h->contexts()->ui()->uiRootSchema()->value, nullptr);
    Frame();  // 1: initialize pass, then the main menu opens
    EXPECT_EQ(ActiveScreens(), std::vector<std::string>{"MainMenuScreen"});
    // Five screens, each on its own Ui entity, plus the schema entity.
    EXPECT_EQ(h->contexts()->ui()->count(), 6);
    for (auto* e : h->contexts()->ui()->GetEntities()) {
        // The schema entity is not a screen, so it is left out of the position check.
        if (e->hasUiRootSchema()) continue;
        EXPECT_EQ(e->rectTransform()->value->localPosition(), glm::vec3(0, 0, 0));
    }
    // Bound screens start hidden, then the main menu is shown once.
    EXPECT_EQ(Shown("MainMenuScreen"), 1);
    for (const char* s : {"GameScreen", "VictoryScreen", "DefeatScreen", "StoreScreen"}) EXPECT_EQ(Shown(s), 0) << s;
    ASSERT_NE(Core::Ui::UIScreen::currentOpenScreen(), nullptr);
    EXPECT_EQ(Core::Ui::UIScreen::currentOpenScreen()->name(), "MainMenuScreen");
}

TEST_F(GameTest, ThemePlaysOnTheFirstMusicChannelFromFrameTwo) {
    Frame();  // 1
    platform::audio::AudioSource* main = Channels(AudioMatcher::MusicChannel()).front()->musicChannel()->value;
    EXPECT_TRUE(Channels(AudioMatcher::MusicChannel()).front()->isMainTrackMusic());
    // Frame 1 only leaves the channel marked as main track; the same source pointer is checked
    // again after frame 2, when the clip must be playing.
    EXPECT_FALSE(main->isPlaying());
    Frame();  // 2
    EXPECT_TRUE(main->isPlaying());
    ASSERT_NE(main->clip(), nullptr);
    EXPECT_EQ(main->clip()->name(), "main_theme");
    EXPECT_TRUE(main->loop());
    // Runs on to frame 202, where the looping theme must still be playing.
    Frames(200);
    EXPECT_TRUE(main->isPlaying());
}

TEST_F(GameTest, TwoStartPressesInOneFrameOpenTheGameOnceAndPlayTwoButtonSoundsNextPass) {
    Script("5 click ButtonStart\n5 click ButtonStart\n");
    Frames(4);
    // Read after frame 4 as the base for both later checks: the index itself must not move in
    // frame 5 and must move by two in frame 6.
    const int index = Listener()->soundChannelIndex()->value;
    ui.clear();
    Frame();  // 5: both presses handled, the game screen opens once
    EXPECT_EQ(Shown("GameScreen"), 1);
    EXPECT_EQ(ActiveScreens(), std::vector<std::string>{"GameScreen"});
    EXPECT_TRUE(h->contexts()->game()->currentGameEntity()->isGameStarted());
    EXPECT_EQ(Listener()->soundChannelIndex()->value, index) << "button sounds wait for the next pass";
    Frame();  // 6
    // The index advances by one per sound, so the two sounds sit in the slots index and index + 1.
    // With a base of 0 they are in slots 0 and 1 and the index ends at 2. The sum does not wrap,
    // so the base must lie at least two below the channel count.
    EXPECT_EQ(Listener()->soundChannelIndex()->value, index + 2);
    auto sounds = Channels(AudioMatcher::SoundChannel());
    for (int i : {index, index + 1}) {
        platform::audio::AudioSource* s = sounds[static_cast<std::size_t>(i)]->soundChannel()->value;
        ASSERT_NE(s->clip(), nullptr);
        EXPECT_EQ(s->clip()->name(), "button_click");
        EXPECT_FLOAT_EQ(s->volume(), 0.8f);
        EXPECT_FLOAT_EQ(s->pitch(), 1.0f);
        EXPECT_TRUE(s->isPlaying());
    }
    // After every cleanup pass no button entity is left.
    for (auto* e : h->contexts()->input()->GetEntities()) EXPECT_TRUE(e->isTouchData());
}

TEST_F(GameTest, TwoRestartPressesCreateExactlyOneLevelLoad) {
    Script("5 key 3\n8 click ButtonRestart\n8 click ButtonRestart\n");
    Frames(5);
    ASSERT_EQ(ActiveScreens(), std::vector<std::string>{"DefeatScreen"});
    Frames(2);
    // Attached after frame 7 so that the level load of start-up is not counted. As a local it is
    // destroyed before TearDown releases the harness, while the group still exists.
    AddCounter loads(h->contexts()->level()->GetGroupBase(LevelMatcher::LoadNextGameLevel()));
    ui.clear();
    Frame();  // 8
    // Looking at the group after the frame could miss a load entity that was already consumed,
    // hence the observer. Two presses must still give 1.
    EXPECT_EQ(loads.added, 1);
    // The restart shows the loading screen and opens the main menu in the same pass.
    EXPECT_EQ(Shown("MainMenuScreen"), 1);
    EXPECT_EQ(ActiveScreens(), std::vector<std::string>{"MainMenuScreen"});
}

TEST_F(GameTest, DebugKeysOneAndThreeInOneFrameRaiseGameAndDefeat) {
    Script("4 key 1\n4 key 3\n");
    Frames(3);
    ui.clear();
    Frame();  // 4: the defeat screen is told before the game screen
    ASSERT_GE(ui.size(), 2u);
    EXPECT_EQ(Shown("DefeatScreen"), 1);
    EXPECT_EQ(Shown("GameScreen"), 1);
    // Both screens were shown in this frame, yet only the game screen stays active, which shows
    // that it opened last and replaced the defeat screen.
    EXPECT_EQ(ActiveScreens(), std::vector<std::string>{"GameScreen"});
    Frame();  // 5: the defeat's fail track started in the debug keys' own pass already
    auto side = Channels(AudioMatcher::SideTrackMusic());
    ASSERT_NE(side[0]->musicChannel()->value->clip(), nullptr);
    EXPECT_EQ(side[0]->musicChannel()->value->clip()->name(), "fail");
}

TEST_F(GameTest, VictoryKeyOpensTheVictoryScreenOverTheGame) {
    // Key 1 fires in frame 3 and key 2 in frame 5, so the check after frame 4 sees the game screen
    // before victory replaces it.
    Script("3 key 1\n5 key 2\n");
    Frames(4);
    ASSERT_EQ(ActiveScreens(), std::vector<std::string>{"GameScreen"});
    Frame();
    EXPECT_EQ(ActiveScreens(), std::vector<std::string>{"VictoryScreen"});
}

TEST_F(GameTest, StorePressesChangeNoScreenAndPurchaseWithoutCatalogDoesNothing) {
    Script("4 click ButtonStore\n");
    Frames(3);
    ui.clear();
    Frame();
    // Stronger than checking the active screen alone: even showing the main menu again would leave
    // a trace line.
    EXPECT_TRUE(ui.empty());
    EXPECT_EQ(ActiveScreens(), std::vector<std::string>{"MainMenuScreen"});
    // The store screen's buttons, pressed directly: no simple-catalog entity exists.
    ASSERT_EQ(h->contexts()->game()->storeSimpleCatalogEntity(), nullptr);
    Core::Ui::UiButton* buy = nullptr;
    // The store screen is hidden here, so the search must also reach inactive objects.
    for (auto* b : h->scene().FindObjectsOfType<Core::Ui::UiButton>(true))
        if (b->name() == "ButtonBuyRandomItem") buy = b;
    ASSERT_NE(buy, nullptr);
    ASSERT_EQ(buy->componentName, "ButtonGetSimpleStoreRandomItemByMoney");
    // Calls the button's reaction directly, without script or pointer events; the following
    // Frame() is what processes the press.
    buy->Reaction();
    // Taken after the press, so the comparison covers only what the next frame logs.
    const std::size_t logged = h->log().lines().size();
    Frame();
    EXPECT_EQ(h->log().lines().size(), logged);
    // The purchase request must be gone too, even though there was no catalog to serve it.
    for (auto* e : h->contexts()->input()->GetEntities()) EXPECT_TRUE(e->isTouchData());
}

}  // namespace
