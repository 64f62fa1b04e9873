// Steady gameplay frames on the largest level, with every character active, once warmed up:
// no heap allocation at all, over a window in which pieces fly off and land, characters
// fight and respawn (counted, so the window is known to hold them), and physics contacts
// and triggers come and go, and log lines are written (an opponent crossing to the next
// island), which the developer console keeps in its history.
// This executable replaces the global operator new/delete to count allocations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bezier/bezier.h"
#include "platform/log/engine_log.h"
#include "tests/core/played_level.h"
#include "tests/platform/support/allocation_count.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build takes every routine frame from the heap, so that it catches a frame
// used after its end; there only the rest of the test holds.
constexpr bool kRoutineFramesPooled = false;
#else
constexpr bool kRoutineFramesPooled = true;
#endif

// What happened in the frames watched so far, seen from the outside between two frames.
class PlayWatch {
public:
    void Look() {
        const GexaHelper* world = GexaHelper::_instance;
        if (!world) return;
        std::size_t path = 0;
        std::size_t unit = 0;
        for (const Unit* u : world->_allUnit) {
            // A pooled path is switched on for a flight and off when the piece lands.
            for (const platform::bezier::PathObject* p : u->_resPc) {
                const bool flying = p && p->gameObject()->activeSelf();
                if (path < flying_.size()) {
                    if (flying && !flying_[path]) ++flightsStarted;
                    if (!flying && flying_[path]) ++flightsLanded;
                    flying_[path] = flying;
                } else {
                    flying_.push_back(flying);
                }
                ++path;
            }
            const bool fighting = u->Pvptarget != nullptr;
            // A respawn starts the time of grace again; otherwise it only runs down.
            const float grace = u->_nowDelayGod;
            if (unit < units_.size()) {
                if (fighting && !units_[unit].fighting) ++fights;
                if (grace > units_[unit].grace) ++respawns;
                units_[unit] = {fighting, grace};
            } else {
                units_.push_back({fighting, grace});
            }
            ++unit;
        }
    }
    void Reset() { flightsStarted = flightsLanded = fights = respawns = 0; }

    int flightsStarted = 0;
    int flightsLanded = 0;
    int fights = 0;
    int respawns = 0;

private:
    struct UnitSeen {
        bool fighting;
        float grace;
    };
    std::vector<bool> flying_;
    std::vector<UnitSeen> units_;
};

// Between frames, now and then: the player is dropped into the water (it respawns in the
// next physics step), or put beside an opponent when both carry pieces (their bodies touch
// and they fight). Everything else is play under the turning joystick.
void Provoke(int frame) {
    GexaHelper* world = GexaHelper::_instance;
    Unit* player = world ? world->_player : nullptr;
    if (!player || player->IsBusy()) return;
    platform::scene::Transform* self = player->transform();
    if (frame % 240 == 0) {
        const glm::vec3 p = self->position();
        self->position(glm::vec3(p.x, world->HRespawn - 1.0f, p.z));
        return;
    }
    if (frame % 40 != 20 || player->_NowResourse < 1 || player->_nowDelayGod > 0.0f) return;
    for (Unit* u : world->_allUnit)
        if (u != player && u->_NowResourse >= 1 && !u->IsBusy() && u->_nowDelayGod <= 0.0f) {
            self->position(u->transform()->position() + glm::vec3(0.9f, 0.0f, 0.0f));
            return;
        }
}

TEST(SteadyFrameAllocationTest, PlayingTheLargestLevelAllocatesNothingWhilePiecesFlyAndCharactersFightAndRespawn) {
    core_test::PlayedLevel game(4);  // level_05, the largest
    ASSERT_TRUE(game.ready());
    ASSERT_GT(game.characters(), 1);
    PlayWatch watch;
    // Warm up: pools, scratch buffers and caches reach the size play needs.
    constexpr int kWarmUp = 360;
    for (int i = 0; i < kWarmUp; ++i) {
        Provoke(i);
        game.Frame();
        watch.Look();
    }
    watch.Reset();

    int linesThisFrame = 0;
    const auto lines = platform::log::EngineLog::Subscribe(
        [&linesThisFrame](const std::string&, const std::string&, platform::log::LogType) { ++linesThisFrame; });

    constexpr int kFrames = 600;
    std::string worst;
    long total = 0;
    long inLoggingFrames = 0;
    int loggingFrames = 0;
    for (int i = 0; i < kFrames; ++i) {
        Provoke(kWarmUp + i);
        linesThisFrame = 0;
        const long n = alloc_count::CountAllocations([&] { game.Frame(); });
        watch.Look();
        if (linesThisFrame > 0) {
            ++loggingFrames;
            inLoggingFrames += n;
        }
        if (n > 0 && worst.empty())
            worst = "first allocating frame: " + std::to_string(kWarmUp + i) + " with " + std::to_string(n);
        total += n;
    }
    platform::log::EngineLog::Unsubscribe(lines);
    EXPECT_GT(watch.flightsStarted, 0);
    EXPECT_GT(watch.flightsLanded, 0);
    EXPECT_GT(watch.fights, 0);
    EXPECT_GT(watch.respawns, 0);
    EXPECT_GT(loggingFrames, 0);
    if (kRoutineFramesPooled)
        EXPECT_EQ(total, 0) << worst << "; flights " << watch.flightsStarted << "/" << watch.flightsLanded
                            << ", fights " << watch.fights << ", respawns " << watch.respawns << "; " << inLoggingFrames
                            << " in " << loggingFrames << " frames with log lines";
    else EXPECT_LT(total, kFrames) << worst;
}

}  // namespace
