/*
 * Gives the core tests a game environment that starts from the same state each time: reset clock,
 * fixed random seed, chosen preferences store and asset root, and one active scene. A test builds
 * the harness, loads a scene and runs frames, while a log recorder can collect the messages with
 * their frame numbers. Tests that need altered data work on a temporary copy of the assets. Much
 * of the state is static, so the harness destructor has to undo what the constructor and the scene
 * set up.
 */
#include "tests/core/core_harness.h"

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/application_start/game_core.h"
#include "core/configs/configs_catalogs_manager.h"
#include "core/debug/dbg.h"
#include "entity/contexts.h"
#include "game/game_registration.h"
#include "platform/assets/assets.h"
#include "platform/random/random.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/ui.h"

namespace fs = std::filesystem;

namespace core_test {

// The type registries are shared by the whole process, so the first call registers and later ones
// return at once.
void RegisterTypesOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::ui::RegisterUiComponents();
    // Every module's types, the developer console of the shipped start scene among them.
    Core::RegisterGameTypes();
}

fs::path SourceAssets() { return fs::path(HEX_SOURCE_DIR) / "assets"; }

// Copies the whole source tree, so that a test can change or delete files without touching the
// originals. Process id and counter keep copies apart.
AssetsCopy::AssetsCopy() {
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("hexisland-core-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy(SourceAssets(), root_, fs::copy_options::recursive);
}

AssetsCopy::~AssetsCopy() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    fs::remove_all(root_, ec);
}

void AssetsCopy::Write(const std::string& relativePath, const std::string& text) const {
    const fs::path file = root_ / relativePath;
    fs::create_directories(file.parent_path());
    // Binary mode keeps line endings exactly as given, and an existing file is replaced.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Takes a single file or a whole folder; a path that does not exist is no error.
void AssetsCopy::Remove(const std::string& relativePath) const { fs::remove_all(root_ / relativePath); }

LogRecorder::LogRecorder() {
    // The callback holds a pointer to this recorder, so the destructor must unsubscribe before the
    // object goes away.
    id_ = platform::log::EngineLog::Subscribe(
        [this](const std::string& text, const std::string&, platform::log::LogType type) {
            if (recording_) lines_.push_back({platform::time::Time::frameCount(), type, text});
        });
}

LogRecorder::~LogRecorder() { platform::log::EngineLog::Unsubscribe(id_); }

std::vector<LogLine> LogRecorder::Find(std::string_view text) const {
    std::vector<LogLine> out;
    for (const auto& l : lines_)
        if (l.text == text) out.push_back(l);
    return out;
}

std::vector<LogLine> LogRecorder::FindContaining(std::string_view part) const {
    std::vector<LogLine> out;
    for (const auto& l : lines_)
        if (l.text.find(part) != std::string::npos) out.push_back(l);
    return out;
}

std::string LogRecorder::Dump() const {
    std::ostringstream out;
    for (const auto& l : lines_) out << l.frame << '\t' << platform::log::ToString(l.type) << '\t' << l.text << '\n';
    return out.str();
}

CoreHarness::CoreHarness(const fs::path& assetsRoot, std::unique_ptr<platform::prefs::IPreferencesStore> store) {
    platform::time::Time::Reset();
    platform::random::Random::InitState(20240601u);
    // Without a store from the caller the preferences live in memory.
    platform::prefs::PlayerPrefs::SetStore(store ? std::move(store) : platform::prefs::MakeMemoryStore());
    RegisterTypesOnce();
    platform::assets::Assets::SetRoot(assetsRoot);
    platform::scene::InstallTemplateLoader();
    scene_.MakeActive();
}

// The scene goes first, while the contexts and configs its objects may use still exist. The static
// colour config pointer and the focus and pause handlers are then cleared, so that nothing from
// this test reaches the next.
CoreHarness::~CoreHarness() {
    scene_.Clear();
    Contexts::DestroySharedInstance();
    Core::Configs::ConfigsCatalogsManager::Reset();
    Core::GameCore::_colorConfig = nullptr;
    Core::GameCore::AppFocus.Clear();
    Core::GameCore::AppPause.Clear();
    platform::assets::Assets::Clear();
    platform::prefs::PlayerPrefs::SetStore(nullptr);
}

void CoreHarness::LoadScene(std::string_view path) { platform::scene::LoadSceneFile(scene_, path); }

void CoreHarness::RunFrame() {
    // The clock moves first, so the scene's frame already runs with the new time and frame number.
    clock_.Tick();
    scene_.RunFrame();
}

void CoreHarness::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

Contexts* CoreHarness::contexts() const { return Contexts::sharedInstance(); }

std::vector<std::string> CoreHarness::RootNames() const {
    std::vector<std::string> names;
    // Objects marked for destruction can still be in the scene's list, so they are left out.
    for (auto* o : scene_.rootObjects())
        if (!o->isDestroyPending()) names.push_back(o->name());
    return names;
}

std::string White(std::string_view text) { return Dbg::Wrap(text, 0xFFFFFFu); }
std::string Yellow(std::string_view text) { return Dbg::Wrap(text, 0xFFEB04u); }
std::string Red(std::string_view text) { return Dbg::Wrap(text, 0xFF0000u); }

}  // namespace core_test
