#pragma once
// The key-value preferences store: persistent strings and integers by key.
// Game code uses the static facade; the host installs the backing store at start-up.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::prefs {

// What became of a write: durable (on disk, or in the memory store that is all there is),
// or kept for this session only, and why.
struct WriteResult {
    bool durable = true;
    std::string reason;  // when not durable: the store's words ("the file ... is read-only")
    explicit operator bool() const { return durable; }
};

class IPreferencesStore {
public:
    virtual ~IPreferencesStore() = default;
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    virtual std::optional<std::int32_t> GetInt(const std::string& key) = 0;
    // A write reads back in this session in any case; the result says whether it is
    // durable when the call returns.
    virtual WriteResult SetString(const std::string& key, const std::string& value) = 0;
    virtual WriteResult SetInt(const std::string& key, std::int32_t value) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
};

// Keeps everything in memory; the default store, and the one tests use.
std::unique_ptr<IPreferencesStore> MakeMemoryStore();

// One SQLite database file (table of key, typed value). A missing file is created. A file
// that is not a readable database is reported through the engine log and left untouched;
// the returned store then keeps values in memory only, and every write says so. A write
// the database refuses is reported through the engine log too.
std::unique_ptr<IPreferencesStore> MakeSqliteStore(const std::string& path);

class PlayerPrefs {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static WriteResult SetString(const std::string& key, const std::string& value);
    static WriteResult SetInt(const std::string& key, std::int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Writes are committed at once; kept for callers that flush before quitting.
    static void Save() {}

    // Replaces the backing store (nullptr restores a fresh in-memory store).
    static void SetStore(std::unique_ptr<IPreferencesStore> store);
    static IPreferencesStore& store();
};

}  // namespace platform::prefs
