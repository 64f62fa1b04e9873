/*
 * Replays a parsed script through an event queue. Each Poll advances the frame count, queues the
 * events now due, lets the queue build the frame's state and only then runs the clicks, so a click
 * handler is called after `state` has been written.
 */
#include "platform/input/scripted_source.h"

#include <vector>

#include "platform/log/engine_log.h"

namespace platform::input {

ScriptedInputSource::ScriptedInputSource(InputScript script) : script_(std::move(script)) {
    queue_.SetPointerIsTouch(true);
}

void ScriptedInputSource::Poll(InputState& state) {
    ++frame_;
    // Pointers into `script_.events` hold because Poll does not change that vector.
    std::vector<const ScriptEvent*> clicks;
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame_) {
        const ScriptEvent& e = script_.events[next_++];
        switch (e.kind) {
            case ScriptEventKind::TouchBegan: queue_.PointerDown(0, e.position); break;
            case ScriptEventKind::TouchMoved: queue_.PointerMoved(e.position); break;
            case ScriptEventKind::TouchEnded: queue_.PointerUp(0, e.position); break;
            case ScriptEventKind::Key:
                // The queue holds the release back to the next frame.
                queue_.KeyDown(e.key);
                queue_.KeyUp(e.key);
                break;
            case ScriptEventKind::Click: clicks.push_back(&e); break;
        }
    }
    queue_.BuildFrame(state);

    for (const ScriptEvent* e : clicks) {
        // Calling an empty std::function throws, so a missing handler is tested first and counts
        // as a refused click.
        const bool delivered = onClick_ && onClick_(e->object);
        if (!delivered) {
            ++failedClicks_;
            platform::log::EngineLog::Error(script_.Where(*e) + ": click: no UI element on a scene object named \"" +
                                            e->object + "\"");
        }
    }
}

}  // namespace platform::input
