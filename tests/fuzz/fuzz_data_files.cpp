// Authored JSON files (scenes, level templates, configs) through the asset and scene
// loaders: any file loads or is refused with its problems, and nothing breaks. Every type
// the game registers is there; objects are built as templates' prototypes, which are never
// woken, so only the loaders run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game_registration.h"
#include "platform/assets/assets.h"
#include "platform/scene/registry.h"
#include "tests/fuzz/scratch_dir.h"

namespace fs = std::filesystem;
using platform::assets::Assets;
using platform::assets::Json;
using platform::assets::LoadError;

namespace {

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TryLoad(const std::string& path) {
    try {
        Assets::Load(path);
    } catch (const LoadError&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchDir scratch("fuzz-data");
    static const fs::path root = [] {
        Core::RegisterGameTypes();
        platform::scene::InstallTemplateLoader();
        fs::create_directories(scratch.path() / "fuzz");
        return scratch.path();
    }();
    Assets::SetRoot(root);  // forgets what the last input loaded
    const std::string text(reinterpret_cast<const char*>(data), size);
    WriteFile(root / "fuzz/input.json", text);
    Json doc;
    try {
        doc = Assets::ReadJsonFile("fuzz/input.json");
    } catch (const LoadError&) {
        return 0;
    }
    TryLoad("fuzz/input.json");  // a template or a config (a scene is refused as an asset)
    // A scene's objects through the same builder, one template each.
    if (doc.is_object() && doc.contains("objects") && doc["objects"].is_array()) {
        std::size_t i = 0;
        for (const Json& object : doc["objects"]) {
            if (i == 8) break;
            const std::string path = "fuzz/object_" + std::to_string(i++) + ".json";
            WriteFile(root / path, Json{{"object", object}}.dump());
            TryLoad(path);
        }
    }
    return 0;
}
