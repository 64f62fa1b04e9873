#pragma once
// A small world for character tests: a world manager that is driven but never builds, tiles
// laid out by hand (boxes on the tile layer), characters from the authored templates, a
// joystick fed by queued pointer events, the vibration recorder and the Vibro component.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/device/vibration.h"
#include "platform/input/event_queue.h"
#include "platform/ui/joystick.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace gameplay_test {

enum class TileKind { Hidden, Island, Raised };

class CharacterWorld : public GameplayFixture {
public:
    // Tile spacing along a row of the grid (same row, next column).
    static constexpr float kColumn = 1.7320508f;
    // A character's pivot above its tile's transform when resting on it.
    static constexpr float kRestHeight = 1.6f;

    CharacterWorld();
    ~CharacterWorld();

    GexaHelper* helper() const { return helper_; }
    platform::ui::Joystick* joystick() const { return joystick_; }
    const platform::device::RecordingBridge& vibrations() const { return *bridge_; }

    // A tile with the given index at a position (the tile's transform, its top 1 above).
    Gexa* AddTile(int index, const glm::vec3& position, TileKind kind, int island = 0);
    // Tiles 0..count-1 along +z from the origin, one column apart.
    std::vector<Gexa*> AddRow(int count, TileKind kind);
    // A tile now owned by a character (solid, in its side).
    static void GiveTile(Gexa* tile, Unit* owner);

    // A character from a template, resting on its spawn tile, facing +z.
    Unit* AddCharacter(const std::string& templatePath, Gexa* spawn, float yawDegrees = 0.0f);
    Unit* AddPlayer(Gexa* spawn, float yawDegrees = 0.0f);
    Unit* AddEnemy(Gexa* spawn, float yawDegrees = 0.0f);

    // Pointer events for the next frame (pixels, bottom-left origin).
    platform::input::InputEventQueue& input() { return source_->queue(); }
    // Press at the screen centre and drag by `direction` x the joystick radius.
    void PressJoystick(const glm::vec2& direction);
    void DragJoystick(const glm::vec2& direction);
    void ReleaseJoystick();

    // One frame: input polled, UI events, the scene's frame.
    void Frame();
    void Frames(int count);
    // Frames until the predicate holds (at most `limit`); true when it held.
    template <class F>
    bool FramesUntil(F&& predicate, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (predicate()) return true;
            Frame();
        }
        return predicate();
    }

    // Sound requests made so far for a clip.
    int SoundRequests(const platform::audio::AudioClip* clip) const;

private:
    GexaHelper* helper_ = nullptr;
    platform::ui::Joystick* joystick_ = nullptr;
    std::shared_ptr<platform::device::RecordingBridge> bridge_;
    std::shared_ptr<platform::input::QueuedInputSource> source_;
    glm::vec2 pressPoint_{360.0f, 640.0f};
};

}  // namespace gameplay_test
