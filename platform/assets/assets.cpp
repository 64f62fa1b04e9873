/*
 * Loads assets by path and keeps each one, or the reasons it failed, in a process-wide database.
 * Load normalises the path, answers from the cache if it can, and otherwise picks a loader by
 * top-level JSON member or file extension. Loaders report into a ReadContext, whose problems leave
 * as one LoadError. JSON assets are created, cached and only then filled, so files may refer to
 * each other in circles. The bulk loaders scan the Resources folders and pass each config through
 * Load, sharing its cache.
 */
#include "platform/assets/assets.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "platform/assets/detail.h"
#include "platform/assets/json_text.h"
#include "platform/assets/types.h"
#include "platform/files/read_file.h"

namespace platform::assets {
namespace fs = std::filesystem;

namespace {

// While a JSON asset is being filled its entry already exists with failed still false, so IsLoaded
// answers true and nested loads receive the unfinished asset.
struct Entry {
    std::unique_ptr<Asset> asset;  // kept even when it failed: pointers handed out stay valid
    bool failed = false;
    std::vector<std::string> problems;
};

struct Database {
    fs::path root = "assets";
    std::map<std::string, Entry, std::less<>> entries;
    // Keyed by top-level member. Clear empties only the entries, so both loader maps survive it.
    std::map<std::string, Assets::JsonLoader> jsonLoaders;
    std::map<std::string, Assets::FileLoader> fileLoaders;
    bool builtinsInstalled = false;
};

void InstallBuiltins(Database& db);

Database& db() {
    static Database d;
    if (!d.builtinsInstalled) {
        // Marked first, so a call to db() from within the installation would not start it again.
        d.builtinsInstalled = true;
        InstallBuiltins(d);
    }
    return d;
}

// "Resources/./Game.json" -> "Resources/Game.json"; backslashes as separators too.
std::string Normalize(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // The result is the cache key. "Resources\Sub/../Game.json" becomes "Resources/Game.json", so
    // different spellings of one path share one entry.
    std::string out = fs::path(p).lexically_normal().generic_string();
    while (out.rfind("./", 0) == 0) out.erase(0, 2);
    return out;
}

const char* kKinds[] = {"object", "objects", "type"};

// The top-level member that says what a JSON asset is; "" with a problem otherwise.
std::string KindOf(const Json& doc, std::string& problem) {
    if (!doc.is_object()) {
        problem = std::string("expected a JSON object at the top, got ") + JsonTypeName(doc);
        return {};
    }
    std::string found;
    // The scan goes on after a match to catch a second kind: a file with both "objects" and "type"
    // is refused rather than read as whichever comes first.
    for (const char* k : kKinds) {
        if (doc.contains(k)) {
            if (!found.empty()) {
                problem = "has both \"" + found + "\" and \"" + k + "\"; a file is one scene, template or config";
                return {};
            }
            found = k;
        }
    }
    if (found.empty())
        problem = "not an asset: expected a member \"objects\" (scene), \"object\" (template) or \"type\" (config)";
    return found;
}

void InstallBuiltins(Database& d) {
    // Config assets: {"type": "Name", "fields": {...}}.
    Assets::JsonLoader config;
    config.create = [](const Json& doc, ReadContext& ctx) -> std::unique_ptr<Asset> {
        // Unknown members are noted without stopping, so a bad type can be reported in the same
        // error. Either one makes the load fail.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "type" && it.key() != "fields")
                ctx.Error("unknown member \"" + it.key() + "\" (a config has \"type\" and \"fields\")");
        // Indexing a const document requires the member to exist; it does, because KindOf chose
        // this loader by finding "type".
        const Json& type = doc["type"];
        if (!type.is_string()) {
            ctx.Error(std::string("\"type\" must be a string, got ") + JsonTypeName(type));
            return nullptr;
        }
        const TypeInfo* info = TypeRegistry::Find(TypeKind::Asset, type.get<std::string>());
        if (!info || !info->createAsset) {
            ctx.Error("unknown config type \"" + type.get<std::string>() + "\"");
            return nullptr;
        }
        return info->createAsset();
    };
    config.fill = [](Asset& asset, const Json& doc, ReadContext& ctx) {
        // typeid on a reference to a polymorphic object gives its dynamic type, so this finds the
        // entry of the derived config.
        const TypeInfo* info = TypeRegistry::Find(std::type_index(typeid(asset)));
        if (!info) return;
        // Without "fields" the asset keeps the values createAsset gave it.
        if (auto it = doc.find("fields"); it != doc.end()) info->ReadFields(&asset, *it, ctx);
    };
    d.jsonLoaders["type"] = std::move(config);
}

}  // namespace

void Assets::SetRoot(const fs::path& folder) {
    // Entries are keyed by path relative to the root, so those of the old folder must go before
    // the root changes.
    Clear();
    db().root = folder;
}

const fs::path& Assets::root() { return db().root; }

bool Assets::IsLoaded(std::string_view path) {
    auto& d = db();
    auto it = d.entries.find(Normalize(path));
    return it != d.entries.end() && !it->second.failed;
}

Json Assets::ReadJsonFile(std::string_view path) {
    const std::string rel = Normalize(path);
    const fs::path file = db().root / rel;
    std::string text;
    if (const files::ReadResult read = files::ReadFile(file, text); !read) {
        if (read.problem == files::ReadProblem::NotFound)
            throw LoadError({rel + ": file not found (looked for " + file.string() + ")"});
        throw LoadError({rel + ": cannot be read: " + read.reason + " (" + file.string() + ")"});
    }
    std::vector<JsonOverflow> overflows;
    Json doc;
    try {
        doc = ParseJsonText(text, {.allowComments = true}, &overflows);
    } catch (const JsonTextError& e) {
        throw LoadError({rel + ": " + e.what()});
    }
    if (!overflows.empty()) {
        std::vector<std::string> problems;
        // The parse went through with nulls in place of these numbers, so the document can still
        // name the objects on the way to each. All of them go into one error, and the document
        // with the nulls is not returned.
        for (const JsonOverflow& o : overflows) {
            const std::string place = DescribeJsonPlace(doc, o.where);
            problems.push_back(rel + ": " + (place.empty() ? "" : place + ": ") + DescribeOverflow(o));
        }
        throw LoadError(std::move(problems));
    }
    return doc;
}

Asset* Assets::Load(std::string_view path) {
    Database& d = db();
    const std::string rel = Normalize(path);
    // A remembered failure is thrown again without reading the file; Clear or SetRoot gives it
    // another chance.
    if (auto it = d.entries.find(rel); it != d.entries.end()) {
        if (it->second.failed) throw LoadError(it->second.problems);
        return it->second.asset.get();
    }
    if (rel.empty()) throw LoadError({"an empty asset path"});

    const std::string ext = fs::path(rel).extension().string();
    ReadContext ctx(rel);
    std::unique_ptr<Asset> asset;
    // Records the failure under the path and returns the error for the caller to throw. An asset
    // that was created but rejected moves into the entry as well.
    auto fail = [&](std::vector<std::string> problems) -> LoadError {
        Entry& e = d.entries[rel];
        e.failed = true;
        e.problems = problems;
        if (asset) e.asset = std::move(asset);
        return LoadError(std::move(problems));
    };

    if (ext == ".json") {
        Json doc;
        try {
            doc = ReadJsonFile(rel);
        } catch (const LoadError& e) {
            // A missing file may appear later; only a broken one is remembered.
            if (!fs::exists(d.root / rel)) throw;
            throw fail(e.problems());
        }
        std::string problem;
        const std::string kind = KindOf(doc, problem);
        if (kind.empty()) throw fail({rel + ": " + problem});
        // Unlike a missing extension loader further down, a missing JSON loader is remembered as a
        // failure, so it has to be registered before the first load of such a file.
        auto loader = d.jsonLoaders.find(kind);
        if (loader == d.jsonLoaders.end())
            throw fail({rel + ": no loader for \"" + kind + "\" files (the scene library installs it)"});
        asset = loader->second.create(doc, ctx);
        if (!ctx.ok() || !asset) {
            // A null result without a reported problem gets a message here, so that the error is
            // not empty.
            if (ctx.ok()) ctx.Error("could not be created");
            throw fail(ctx.problems());
        }
        // Path and name are set before fill, so an asset that refers back to this one already sees
        // them. For "Resources/Game.json" the name is "Game".
        asset->path_ = rel;
        asset->name_ = fs::path(rel).stem().string();
        Entry& entry = d.entries[rel];
        entry.asset = std::move(asset);
        Asset* raw = entry.asset.get();
        // Cached before its content is read, so that references back to it resolve.
        loader->second.fill(*raw, doc, ctx);
        // The failed asset stays in its entry because others may already point to it: A's fill
        // loads B, B refers back to A, then A fails, while B remains cached with its pointer to A.
        if (!ctx.ok()) {
            Entry& e = d.entries[rel];
            e.failed = true;
            e.problems = ctx.problems();
            throw LoadError(e.problems);
        }
        return raw;
    }

    // Neither a missing loader nor a missing file is remembered here, so a later call can succeed
    // once the loader or the file is there.
    auto loader = d.fileLoaders.find(ext);
    if (loader == d.fileLoaders.end()) throw LoadError({rel + ": no loader for \"" + ext + "\" files"});
    if (!fs::exists(d.root / rel))
        throw LoadError({rel + ": file not found (looked for " + (d.root / rel).string() + ")"});
    asset = loader->second(d.root / rel, ctx);
    if (!ctx.ok() || !asset) {
        if (ctx.ok()) ctx.Error("could not be loaded");
        throw fail(ctx.problems());
    }
    asset->path_ = rel;
    asset->name_ = fs::path(rel).stem().string();
    Entry& entry = d.entries[rel];
    entry.asset = std::move(asset);
    return entry.asset.get();
}

std::vector<fs::path> Assets::resourceRoots() {
    std::vector<fs::path> roots;
    const fs::path& r = db().root;
    std::error_code ec;
    if (!fs::is_directory(r, ec)) return roots;
    // The recursive scan lists only what lies below its start, so the root itself is tested
    // separately.
    if (r.filename() == "Resources") roots.push_back(r);
    for (auto it = fs::recursive_directory_iterator(r, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && it->path().filename() == "Resources") roots.push_back(it->path());
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

std::vector<Asset*> Assets::LoadAllConfigs(std::string_view folder) {
    Database& d = db();
    std::vector<std::string> files;
    // Resources folders can nest, so a file below Resources/Sub/Resources turns up in two scans.
    // The first sighting keeps its place in the order.
    std::set<std::string> seen;
    for (const fs::path& resources : resourceRoots()) {
        const fs::path dir = folder.empty() ? resources : resources / std::string(folder);
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<std::string> here;
        for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                here.push_back(Normalize(fs::relative(it->path(), d.root).generic_string()));
        }
        std::sort(here.begin(), here.end());
        for (auto& f : here)
            if (seen.insert(f).second) files.push_back(std::move(f));
    }

    std::vector<Asset*> out;
    std::vector<std::string> problems;
    for (const std::string& f : files) {
        // One bad file does not stop the others: problems are collected, and a single error after
        // the loop carries them all. In that case no list is returned.
        try {
            if (!IsLoaded(f)) {
                // Only config files are loaded here; scenes and templates wait for their users.
                Json doc = ReadJsonFile(f);
                std::string problem;
                // An empty problem means a scene or a template, which is passed over; a file of no
                // recognised kind is reported.
                if (KindOf(doc, problem) != "type") {
                    if (!problem.empty()) problems.push_back(f + ": " + problem);
                    continue;
                }
            }
            Asset* a = Load(f);
            // Needed for files that skipped the kind check because they were already cached: a
            // scene or template loaded earlier is left out here.
            if (TypeRegistry::Find(std::type_index(typeid(*a))) &&
                TypeRegistry::Find(std::type_index(typeid(*a)))->kind == TypeKind::Asset)
                out.push_back(a);
        } catch (const LoadError& e) {
            problems.insert(problems.end(), e.problems().begin(), e.problems().end());
        }
    }
    if (!problems.empty()) throw LoadError(std::move(problems));
    return out;
}

std::vector<Asset*> Assets::LoadAllOfType(std::string_view typeName, std::string_view folder) {
    std::vector<Asset*> out;
    for (Asset* a : LoadAllConfigs(folder)) {
        // Compares registered type names, where LoadAll uses dynamic_cast; an asset without a
        // registry entry is left out.
        const TypeInfo* info = TypeRegistry::Find(std::type_index(typeid(*a)));
        if (info && TypeRegistry::DerivesFrom(*info, typeName)) out.push_back(a);
    }
    return out;
}

void Assets::RegisterJsonLoader(const std::string& topLevelMember, JsonLoader loader) {
    db().jsonLoaders[topLevelMember] = std::move(loader);
}

void Assets::RegisterFileLoader(const std::string& extension, FileLoader loader) {
    db().fileLoaders[extension] = std::move(loader);
}

void Assets::Clear() { db().entries.clear(); }

LoadError Assets::WrongType(std::string_view path, const std::type_info& wanted) {
    const std::string rel = Normalize(path);
    // The typed Load has just fetched this asset, so this call answers from the cache and supplies
    // the actual type for the message.
    Asset* a = Load(rel);
    return LoadError({rel + ": is " + detail::AssetTypeName(*a) + ", not " + detail::TypeName(wanted)});
}

}  // namespace platform::assets
