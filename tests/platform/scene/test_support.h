/*
 * Support code for tests that drive a scene by hand and then check what it did. A test holds a
 * LogCapture while it works, advances the scene with Step, and reads the results back from the
 * captured lines or from a Journal that Recorder components append to in call order. Nothing is
 * reset between steps, so both records grow for the whole life of their owner.
 */
#pragma once
// Helpers shared by the scene tests: a log recorder, a frame stepper and a component that
// writes its callbacks to a journal.

#include <string>
#include <vector>

#include "platform/log/engine_log.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace scene_test {

struct LogLine {
    platform::log::LogType type;
    std::string text;
};

class LogCapture {
public:
    // The subscription captures this object's address, so the object has to stay where it was
    // constructed until the destructor unsubscribes.
    LogCapture() {
        id_ = platform::log::EngineLog::Subscribe(
            [this](const std::string& text, const std::string&, platform::log::LogType type) {
                lines.push_back({type, text});
            });
    }
    ~LogCapture() { platform::log::EngineLog::Unsubscribe(id_); }
    int Count(platform::log::LogType type) const {
        int n = 0;
        for (const auto& l : lines)
            if (l.type == type) ++n;
        return n;
    }
    // Matches a substring within one line of the given type; an empty part matches any line of
    // that type.
    bool Contains(platform::log::LogType type, const std::string& part) const {
        for (const auto& l : lines)
            if (l.type == type && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<LogLine> lines;

private:
    platform::log::SubscriptionId id_;
};

inline void Step(platform::scene::Scene& scene, double dt = 0.02) {
    // Time moves first, so callbacks run by the scene read the new frame's values.
    platform::time::Time::BeginFrame(dt);
    scene.RunFrame();
}

using Journal = std::vector<std::string>;

// Writes "<label>.<Callback>" to the journal for each callback.
class Recorder : public platform::scene::Component {
public:
    Recorder() = default;
    Recorder(Journal* journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

    // Not owned. It must outlive the component, since OnDestroy also writes to it; while null,
    // nothing is recorded.
    Journal* journal_ = nullptr;
    std::string label_;

private:
    void Note(const char* what) {
        if (journal_) journal_->push_back((label_.empty() ? name() : label_) + "." + what);
    }
};

}  // namespace scene_test
