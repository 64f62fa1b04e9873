#pragma once
// Drives the whole application core headless: a scene loaded from an assets folder, a
// fixed-step clock, a memory preferences store (unless a test installs another) and every
// engine log line recorded with its frame number.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/engine_log.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

class Contexts;

namespace core_test {

struct LogLine {
    int frame = 0;
    platform::log::LogType type = platform::log::LogType::Log;
    std::string text;
};

// Registers every module's types (and the engine's UI components) once per process.
void RegisterTypesOnce();

// The repository's authored assets.
std::filesystem::path SourceAssets();

// A private copy of the authored assets that a test may change.
class AssetsCopy {
public:
    AssetsCopy();
    ~AssetsCopy();
    const std::filesystem::path& root() const { return root_; }
    void Write(const std::string& relativePath, const std::string& text) const;
    void Remove(const std::string& relativePath) const;

private:
    std::filesystem::path root_;
};

// Records every engine log line with the frame it was written in.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    const std::vector<LogLine>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // Off: lines are passed by unrecorded, as in the game's own run (for allocation counts).
    void SetRecording(bool on) { recording_ = on; }
    // Lines whose text equals `text` exactly.
    std::vector<LogLine> Find(std::string_view text) const;
    // Lines whose text contains `part`.
    std::vector<LogLine> FindContaining(std::string_view part) const;
    std::string Dump() const;

private:
    platform::log::SubscriptionId id_;
    std::vector<LogLine> lines_;
    bool recording_ = true;
};

class CoreHarness {
public:
    // Sets up clock, randomness, assets folder and (unless `store` is given) a memory store.
    explicit CoreHarness(const std::filesystem::path& assetsRoot = SourceAssets(),
                         std::unique_ptr<platform::prefs::IPreferencesStore> store = nullptr);
    ~CoreHarness();

    // Loads a scene file of the assets folder (objects are woken at frame 0).
    void LoadScene(std::string_view path = "scenes/start.json");
    void RunFrame();
    void RunFrames(int count);
    int frame() const { return platform::time::Time::frameCount(); }

    platform::scene::Scene& scene() { return scene_; }
    Contexts* contexts() const;
    LogRecorder& log() { return log_; }

    // Names of the scene's root objects, in order.
    std::vector<std::string> RootNames() const;

private:
    LogRecorder log_;
    platform::time::FixedStepClock clock_{1.0 / 60.0};
    platform::scene::Scene scene_{"test"};
};

// Dbg's wrapping of a text (white, yellow, red...).
std::string White(std::string_view text);
std::string Yellow(std::string_view text);
std::string Red(std::string_view text);

}  // namespace core_test
