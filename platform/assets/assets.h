#pragma once
// Authored assets: JSON files under the assets folder (configs, templates, scenes) and, once
// their services add loaders, media files. Assets are loaded once, cached by path and owned
// by the database until Assets::Clear (the game never frees them); callers keep raw
// pointers.
//
// JSON files say what they are by their top-level members:
//   {"type": "ColorConfig", "fields": {...}}       a config asset of a registered type
//   {"object": {...}}                              a template (platform/scene/template.h)
//   {"objects": [...]}                             a scene (platform/scene/scene_file.h)
//
// Resource folders: every folder named "Resources" below the assets folder (the assets
// folder itself included when it is so named). LoadAll loads every config asset of a type
// from them, the way catalogs are found at start-up.

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::assets {

using Json = nlohmann::ordered_json;

// Every problem found in one file, each as "file: object path: component: field: problem"
// (parts that do not apply are left out). what() is all of them, one per line.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(std::vector<std::string> problems);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

class Asset {
public:
    virtual ~Asset() = default;
    // The file name without extension, like an asset's name in an editor.
    const std::string& name() const { return name_; }
    // The path relative to the assets folder, with '/' separators ("Resources/Game.json").
    const std::string& path() const { return path_; }

private:
    friend class Assets;
    std::string name_;
    std::string path_;
};

class ReadContext;

class Assets {
public:
    // The assets folder. Changing it forgets every loaded asset (as Clear).
    static void SetRoot(const std::filesystem::path& folder);
    static const std::filesystem::path& root();

    // The asset at a path relative to the assets folder; loaded on first use. Throws
    // LoadError (also when the file is missing or of an unknown kind). A file that failed
    // once fails again with the same problems.
    static Asset* Load(std::string_view path);
    // As Load, and the asset must be a T (or derived): LoadError otherwise.
    template <class T>
    static T* Load(std::string_view path) {
        Asset* a = Load(path);
        if (auto* t = dynamic_cast<T*>(a)) return t;
        throw WrongType(path, typeid(T));
    }
    static bool IsLoaded(std::string_view path);

    // The resource folders, in sorted path order.
    static std::vector<std::filesystem::path> resourceRoots();
    // Every config asset of type T (or derived) in the resource folders, below `folder`
    // (relative to each resource folder; "" is all of it). Files in sorted path order,
    // resource folders in order. Throws LoadError for a file that cannot be loaded.
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder = "") {
        std::vector<T*> out;
        for (Asset* a : LoadAllConfigs(folder))
            if (auto* t = dynamic_cast<T*>(a)) out.push_back(t);
        return out;
    }
    // Every config asset in the resource folders (see LoadAll).
    static std::vector<Asset*> LoadAllConfigs(std::string_view folder = "");
    // Config assets whose registered type is `typeName` or derives from it.
    static std::vector<Asset*> LoadAllOfType(std::string_view typeName, std::string_view folder = "");

    // Loaders. A JSON kind ("object", "objects" or "type", by the file's top-level member)
    // or a file extension (".wav") maps to functions that build the asset; problems go to
    // the context (the database throws them as a LoadError). A JSON asset is built in two
    // steps so that files may refer to each other (and to themselves): `create` makes the
    // empty asset, which is cached before `fill` reads its content.
    struct JsonLoader {
        std::function<std::unique_ptr<Asset>(const Json& document, ReadContext& context)> create;
        std::function<void(Asset& asset, const Json& document, ReadContext& context)> fill;
    };
    using FileLoader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file, ReadContext& context)>;
    static void RegisterJsonLoader(const std::string& topLevelMember, JsonLoader loader);
    static void RegisterFileLoader(const std::string& extension, FileLoader loader);

    // Reads and parses a JSON file of the assets folder (comments allowed). Every problem
    // names the file: a syntax error with its line and column, a number out of range with
    // its place ("file: object path: component: field: the number 1e400 is out of range
    // (line L, column C)"), nesting deeper than kMaxJsonDepth (platform/assets/json_text.h).
    static Json ReadJsonFile(std::string_view path);

    // Forgets every asset (tests; pointers to them dangle afterwards).
    static void Clear();

private:
    static LoadError WrongType(std::string_view path, const std::type_info& wanted);
};

}  // namespace platform::assets
