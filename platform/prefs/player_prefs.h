#pragma once
// The key-value preferences store: persistent strings and integers by key.
// Game code uses the static facade; the host installs the backing store at start-up.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::prefs {

class IPreferencesStore {
public:
    virtual ~IPreferencesStore() = default;
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    virtual std::optional<std::int32_t> GetInt(const std::string& key) = 0;
    // Every write is durable when the call returns.
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
};

// Keeps everything in memory; the default store, and the one tests use.
std::unique_ptr<IPreferencesStore> MakeMemoryStore();

// One SQLite database file (table of key, typed value). A missing file is created. A file
// that is not a readable database is reported through the engine log and left untouched;
// the returned store then keeps values in memory only.
std::unique_ptr<IPreferencesStore> MakeSqliteStore(const std::string& path);

class PlayerPrefs {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, std::int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Writes are committed at once; kept for callers that flush before quitting.
    static void Save() {}

    // Replaces the backing store (nullptr restores a fresh in-memory store).
    static void SetStore(std::unique_ptr<IPreferencesStore> store);
    static IPreferencesStore& store();
};

}  // namespace platform::prefs
