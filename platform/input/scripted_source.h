#pragma once
// The headless host's input: replays an InputScript, frame by frame.
//
// Integration (headless host, `--script FILE`):
//   auto script = std::make_shared<ScriptedInputSource>(LoadInputScript(file));
//   script->SetClickHandler([](const std::string& object) {
//       return platform::ui::EventSystem::ClickObject(object);   // true when delivered
//   });
//   Input::SetSource(script);
//   ... every frame: Input::Poll();
//
// The first Poll() is frame 1. At each frame's Poll the frame's touches drive the pointer
// (button 0 and touch 0) and its keys are pressed, then its clicks are handed to the click
// handler in line order. A key is down for the frame of its line and released in the
// next one. A click the handler refuses (no such object) is logged as an engine-log error
// "file:line: click: ..." and the run goes on.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/input/event_queue.h"
#include "platform/input/input_script.h"

namespace platform::input {

class ScriptedInputSource : public IInputSource {
public:
    // Returns false when no UI element of that object could take the click.
    using ClickHandler = std::function<bool(const std::string& object)>;

    explicit ScriptedInputSource(InputScript script);

    void SetClickHandler(ClickHandler handler) { onClick_ = std::move(handler); }
    void Poll(InputState& state) override;

    const InputScript& script() const { return script_; }
    // The frame the latest Poll built (0 before the first).
    std::int64_t frame() const { return frame_; }
    // Every scripted event delivered and nothing left in the queue.
    bool finished() const { return next_ == script_.events.size() && queue_.pending() == 0; }
    // Clicks the handler refused so far.
    int failedClicks() const { return failedClicks_; }

private:
    InputScript script_;
    InputEventQueue queue_;
    ClickHandler onClick_;
    std::size_t next_ = 0;
    std::int64_t frame_ = 0;
    int failedClicks_ = 0;
};

}  // namespace platform::input
