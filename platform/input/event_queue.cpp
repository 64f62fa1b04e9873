/*
 * Queues pointer, finger and key events as they arrive and turns them into one InputState per
 * BuildFrame call. An edge is a press, release or cancel; the pointer, each finger and each key
 * get at most one edge event per frame, and what follows waits in its queue, so a tap that begins
 * and ends between two frames is still seen as down and then up. tracks_ holds the touches of both
 * the pointer and the fingers, oldest first. Held state changes while a frame is built, not when
 * an event is queued.
 */
#include "platform/input/event_queue.h"

#include <algorithm>
#include <unordered_set>

namespace platform::input {

namespace {
// Buttons index the held_, down_ and up_ arrays and keys index bitsets, so values outside the
// range are dropped before they are queued. Key code 0 is refused too.
bool validButton(int button) { return button >= 0 && button < kMouseButtonCount; }
bool validKey(KeyCode key) { return static_cast<int>(key) > 0 && static_cast<int>(key) < kKeyCodeCount; }
}  // namespace

void InputEventQueue::PointerMoved(glm::vec2 position) { pointerEvents_.push_back({Kind::Move, 0, position}); }

void InputEventQueue::PointerDown(int button, glm::vec2 position) {
    if (validButton(button)) pointerEvents_.push_back({Kind::Down, button, position});
}

void InputEventQueue::PointerUp(int button, glm::vec2 position) {
    if (validButton(button)) pointerEvents_.push_back({Kind::Up, button, position});
}

void InputEventQueue::PointerCanceled() { pointerEvents_.push_back({Kind::Cancel, 0, {}}); }

void InputEventQueue::FingerDown(std::int64_t id, glm::vec2 position) {
    fingerEvents_.push_back({Kind::Down, id, position});
}
void InputEventQueue::FingerMoved(std::int64_t id, glm::vec2 position) {
    fingerEvents_.push_back({Kind::Move, id, position});
}
void InputEventQueue::FingerUp(std::int64_t id, glm::vec2 position) {
    fingerEvents_.push_back({Kind::Up, id, position});
}
void InputEventQueue::FingerCanceled(std::int64_t id) { fingerEvents_.push_back({Kind::Cancel, id, {}}); }

void InputEventQueue::KeyDown(KeyCode key) {
    if (validKey(key)) keyEvents_.push_back({true, key});
}
void InputEventQueue::KeyUp(KeyCode key) {
    if (validKey(key)) keyEvents_.push_back({false, key});
}

// Queues releases instead of clearing the state, so the game still sees the up edges and cancelled
// touches in the following frames, after the events already waiting.
void InputEventQueue::ReleaseAll() {
    // Judged against the state once every queued event is applied.
    std::bitset<kKeyCodeCount> keys = keysHeld_;
    // The last queued event of a key decides: a held key with a release already waiting ends as up
    // here and gets no second one.
    for (const KeyEvent& e : keyEvents_) keys.set(static_cast<std::size_t>(e.key), e.down);
    for (int k = 1; k < kKeyCodeCount; ++k)
        if (keys.test(static_cast<std::size_t>(k))) KeyUp(static_cast<KeyCode>(k));

    PointerCanceled();

    std::unordered_set<std::int64_t> live;
    // The pointer's own touch is left out because PointerCanceled above already ends it. A touch
    // that has ended may still be listed until the next frame, so its phase is checked too.
    for (const Track& t : tracks_)
        if (!t.fromPointer && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) live.insert(t.deviceId);
    for (const FingerEvent& e : fingerEvents_) {
        if (e.kind == Kind::Down) live.insert(e.id);
        if (e.kind == Kind::Up || e.kind == Kind::Cancel) live.erase(e.id);
    }
    for (std::int64_t id : live) FingerCanceled(id);
}

// May return a touch that ended this frame, since those stay in tracks_ until the next BuildFrame;
// callers have to look at the phase.
InputEventQueue::Track* InputEventQueue::findFinger(std::int64_t id) {
    for (Track& t : tracks_)
        if (!t.fromPointer && t.deviceId == id) return &t;
    return nullptr;
}

InputEventQueue::Track* InputEventQueue::pointerTrack() {
    for (Track& t : tracks_)
        if (t.fromPointer) return &t;
    return nullptr;
}

// Gives the lowest id not in use: with 0 and 2 taken it returns 1. When the pointer counts as a
// touch, 0 is reserved for it and fingers start at 1. An ended touch keeps its id until it is
// removed.
int InputEventQueue::freeFingerId() const {
    for (int id = pointerIsTouch_ ? 1 : 0;; ++id) {
        bool used = false;
        for (const Track& t : tracks_) used = used || t.fingerId == id;
        if (!used) return id;
    }
}

void InputEventQueue::BuildFrame(InputState& state) {
    // A touch that ended or was cancelled was reported for one frame; now it is gone.
    std::erase_if(tracks_,
                  [](const Track& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // The position at the end of the last frame becomes the base for this frame's deltaPosition,
    // so this has to come before the new events are applied.
    for (Track& t : tracks_) {
        t.previous = t.position;
        t.edgeThisFrame = false;
        t.movedThisFrame = false;
    }
    down_.fill(false);
    up_.fill(false);

    buildPointer();
    buildFingers();

    // A touch with an edge keeps its Began, Ended or Canceled phase for this frame. One that began
    // last frame turns into Moved or Stationary here.
    for (Track& t : tracks_)
        if (!t.edgeThisFrame) t.phase = t.movedThisFrame ? TouchPhase::Moved : TouchPhase::Stationary;

    // Fingers of a touch screen drive the mouse the way a phone does: the oldest touch is
    // the pointer and its phases are the primary button's edges (unless the mouse holds it).
    if (!tracks_.empty() && !tracks_.front().fromPointer && !held_[0] && !up_[0] && !down_[0]) {
        const Track& t = tracks_.front();
        pointerPosition_ = t.position;
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        down_[0] = t.phase == TouchPhase::Began;
        up_[0] = ended;
        // Kept apart from held_, which buildPointer uses to tell real mouse presses from repeats;
        // the two are joined when buttonHeld is filled in.
        fingerHolds_ = !ended;
    } else {
        fingerHolds_ = false;
    }

    state.touches.clear();
    for (const Track& t : tracks_) {
        Touch touch;
        touch.fingerId = t.fingerId;
        touch.phase = t.phase;
        touch.position = t.position;
        // A touch can end with a last movement: at (100, 200) last frame and lifted at (110, 195),
        // it reports Ended with a delta of (10, -5).
        touch.deltaPosition = t.phase == TouchPhase::Began ? glm::vec2(0.0f) : t.position - t.previous;
        state.touches.push_back(touch);
    }
    state.mousePosition = glm::vec3(pointerPosition_, 0.0f);
    state.buttonDown = down_;
    state.buttonHeld = held_;
    state.buttonHeld[0] = held_[0] || fingerHolds_;
    state.buttonUp = up_;
    buildKeys(state);
}

// Takes events up to and including the first edge and leaves the rest. Move, Down, Move, Up gives
// Move and Down in one frame, then Move and Up in the next. The limit covers all buttons together,
// so two buttons pressed at once go down in successive frames.
void InputEventQueue::buildPointer() {
    bool moved = false;
    bool edge = false;
    std::size_t used = 0;  // events taken this frame, dropped together at the end
    while (used < pointerEvents_.size() && !edge) {
        const PointerEvent e = pointerEvents_[used++];
        const auto b = static_cast<std::size_t>(e.button);
        switch (e.kind) {
            case Kind::Move:
                moved = moved || e.position != pointerPosition_;
                pointerPosition_ = e.position;
                break;
            case Kind::Down:
                if (held_[b]) break;  // a repeated press changes nothing
                held_[b] = down_[b] = true;
                pointerPosition_ = e.position;
                edge = true;
                if (e.button == 0 && pointerIsTouch_ && !pointerTrack()) {
                    Track t;
                    t.fromPointer = true;
                    t.fingerId = 0;
                    t.phase = TouchPhase::Began;
                    t.position = t.previous = e.position;
                    t.edgeThisFrame = true;
                    tracks_.push_back(t);
                }
                break;
            case Kind::Up:
                // This also drops the real release that arrives after a cancel has already let the
                // button go, so the game gets one up edge.
                if (!held_[b]) break;  // a release without a press changes nothing
                held_[b] = false;
                up_[b] = true;
                pointerPosition_ = e.position;
                edge = true;
                if (e.button == 0) {
                    if (Track* t = pointerTrack()) {
                        t->phase = TouchPhase::Ended;
                        t->position = e.position;
                        t->edgeThisFrame = true;
                    }
                }
                break;
            case Kind::Cancel:
                // A cancel lets go of every held button in the same frame. It carries no position,
                // so the pointer stays where it was.
                for (std::size_t i = 0; i < held_.size(); ++i) {
                    if (held_[i]) {
                        held_[i] = false;
                        up_[i] = true;
                        edge = true;
                    }
                }
                if (Track* t = pointerTrack()) {
                    t->phase = TouchPhase::Canceled;
                    t->edgeThisFrame = true;
                    edge = true;
                }
                break;
        }
    }
    pointerEvents_.erase(pointerEvents_.begin(), pointerEvents_.begin() + static_cast<std::ptrdiff_t>(used));
    // On an edge frame the touch already has the position of its press or release. Otherwise it
    // follows the pointer; moving away and back within a frame still counts as Moved, with a zero
    // delta.
    if (Track* t = pointerTrack(); t && !t->edgeThisFrame) {
        t->position = pointerPosition_;
        t->movedThisFrame = moved;
    }
}

// Fingers do not hold each other up: Down 7, Up 7, Down 9 begins both touches in this frame, and
// the Up of 7 waits for the next.
void InputEventQueue::buildFingers() {
    std::unordered_set<std::int64_t> blocked;  // a later event of this finger waits for the next frame
    for (auto it = fingerEvents_.begin(); it != fingerEvents_.end();) {
        const FingerEvent e = *it;
        if (blocked.count(e.id)) {
            ++it;
            continue;
        }
        Track* t = findFinger(e.id);
        // Three cases follow: a live touch, one that ended this frame (t set, live false), whose
        // next events wait, and an unknown finger (t null), whose moves and releases are dropped.
        const bool live = t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
        bool keep = false;
        switch (e.kind) {
            case Kind::Down:
                if (live) break;  // already down
                if (t) {          // ended this very frame: begin again in the next one
                    keep = true;
                    break;
                }
                {
                    Track n;
                    n.deviceId = e.id;
                    n.fingerId = freeFingerId();
                    n.phase = TouchPhase::Began;
                    n.position = n.previous = e.position;
                    n.edgeThisFrame = true;
                    tracks_.push_back(n);
                }
                break;
            case Kind::Move:
                if (!live) {
                    keep = t != nullptr;  // after an end this frame: order matters, wait
                    break;
                }
                if (t->edgeThisFrame) {  // began this frame: report its down position first
                    keep = true;
                    break;
                }
                // Several moves in one frame merge into the last position. They are no edge, so a
                // release behind them can still be applied in the same frame.
                t->movedThisFrame = t->movedThisFrame || t->position != e.position;
                t->position = e.position;
                break;
            case Kind::Up:
            case Kind::Cancel:
                if (!live) {
                    keep = t != nullptr;
                    break;
                }
                if (t->edgeThisFrame) {
                    keep = true;
                    break;
                }
                t->phase = e.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                if (e.kind == Kind::Up) t->position = e.position;
                t->edgeThisFrame = true;
                break;
        }
        if (keep) {
            blocked.insert(e.id);
            ++it;
        } else {
            it = fingerEvents_.erase(it);
        }
    }
}

// One press or release per key and frame: down, up, down queued together is spread over three
// frames.
void InputEventQueue::buildKeys(InputState& state) {
    state.keyDown.reset();
    state.keyUp.reset();
    std::bitset<kKeyCodeCount> edge;
    std::bitset<kKeyCodeCount> blocked;
    for (auto it = keyEvents_.begin(); it != keyEvents_.end();) {
        const auto k = static_cast<std::size_t>(it->key);
        if (blocked.test(k)) {
            ++it;
            continue;
        }
        // Tested before the edge check, so auto-repeated presses behind a first press are dropped
        // at once and do not delay the release.
        if (it->down == keysHeld_.test(k)) {  // press while held, release while up: nothing
            it = keyEvents_.erase(it);
            continue;
        }
        if (edge.test(k)) {
            // Later events of this key must wait as well. In down, up, down the last press would
            // otherwise look like a repeat of the first and be dropped, leaving the key up after
            // the delayed release.
            blocked.set(k);
            ++it;
            continue;
        }
        edge.set(k);
        keysHeld_.set(k, it->down);
        (it->down ? state.keyDown : state.keyUp).set(k);
        it = keyEvents_.erase(it);
    }
    // Copied after the edges are applied, so a key pressed this frame is both down and held, and a
    // released one is up and no longer held.
    state.keyHeld = keysHeld_;
}

}  // namespace platform::input
