#pragma once
// A level being played headless with every character active: the start scene with the
// application core, the level built, play started by a press, the player running under a
// held joystick that keeps turning, the opponents on their missions. Frames run input, UI
// events, systems, world driver, physics and routines.

#include <cmath>
#include <memory>
#include <string>

#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_recorder.h"
#include "platform/input/event_queue.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/event_system.h"
#include "tests/core/core_harness.h"

namespace core_test {

class PlayedLevel {
public:
    // levelIndex: the level's position in the level list (0 = the first level).
    explicit PlayedLevel(int levelIndex) : harness_(SourceAssets(), StoreAt(levelIndex)) {
        // Like the game's own headless run, no record of the audio calls is kept.
        if (auto* recorder = dynamic_cast<platform::audio::AudioRecorder*>(&platform::audio::AudioSystem::backend()))
            recorder->SetRecordCalls(false);
        harness_.log().SetRecording(false);
        source_ = std::make_shared<platform::input::QueuedInputSource>();
        platform::input::Input::SetSource(source_);
        harness_.LoadScene();
        for (int i = 0; i < 600 && !(GexaHelper::_instance && GexaHelper::_instance->_first); ++i) Frame();
        // The first press starts play and launches the opponents.
        source_->queue().PointerDown(0, kCentre);
        Frame();
    }
    ~PlayedLevel() { platform::input::Input::Reset(); }
    PlayedLevel(const PlayedLevel&) = delete;
    PlayedLevel& operator=(const PlayedLevel&) = delete;

    bool ready() const { return GexaHelper::_instance && GexaHelper::_instance->_player; }
    int characters() const {
        return GexaHelper::_instance ? static_cast<int>(GexaHelper::_instance->_allUnit.size()) : 0;
    }
    int tiles() const { return GexaHelper::_instance ? static_cast<int>(GexaHelper::_instance->_allGexa.size()) : 0; }

    // One frame with the finger a little further round its circle.
    void Frame() {
        angle_ += 0.02f;
        source_->queue().PointerMoved(kCentre + 120.0f * glm::vec2(std::sin(angle_), std::cos(angle_)));
        platform::input::Input::Poll();
        platform::ui::EventSystem::Process(harness_.scene());
        harness_.RunFrame();
    }

    CoreHarness& harness() { return harness_; }

private:
    static constexpr glm::vec2 kCentre{360.0f, 640.0f};
    static std::unique_ptr<platform::prefs::IPreferencesStore> StoreAt(int levelIndex) {
        auto store = platform::prefs::MakeMemoryStore();
        store->SetString("playerData",
                         "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":" + std::to_string(levelIndex) +
                             ",\"Core.PlayerData.PlayerGameLevelCountComponent\":0,"
                             "\"Core.PlayerData.PlayerMoneyComponent\":0,"
                             "\"Core.PlayerData.PlayerTotalScoreComponent\":0}");
        return store;
    }

    CoreHarness harness_;
    std::shared_ptr<platform::input::QueuedInputSource> source_;
    float angle_ = 0.0f;
};

}  // namespace core_test
