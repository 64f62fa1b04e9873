/*
 * Backs the static preferences facade with a replaceable store: a map in memory, or the same map
 * mirrored to one SQLite table. Opening a database loads its usable rows into the map, so reads
 * are answered from memory and the file is touched again only by writes and deletes. A write
 * changes the map first and the table second. When the file cannot be opened or loaded, the
 * factory hands out a memory store whose write results carry the reason. The facade finds the
 * current store through one function-local static, which SetStore swaps.
 */
#include "platform/prefs/player_prefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <variant>

#include "platform/log/engine_log.h"

namespace platform::prefs {
namespace {

using Value = std::variant<std::int32_t, std::string>;
using log::EngineLog;

// One map serves both kinds, so a key has a single value and setting it as the other kind replaces
// it.
class MemoryStore : public IPreferencesStore {
public:
    std::optional<std::string> GetString(const std::string& key) override {
        auto it = values_.find(key);
        // A value of the other kind reads as absent and is not converted: after SetInt("volume",
        // 3), GetString("volume") gives nullopt although HasKey is true.
        if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
        return std::get<std::string>(it->second);
    }
    std::optional<std::int32_t> GetInt(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<std::int32_t>(it->second)) return std::nullopt;
        return std::get<std::int32_t>(it->second);
    }
    WriteResult SetString(const std::string& key, const std::string& value) override {
        values_[key] = value;
        return written_;
    }
    WriteResult SetInt(const std::string& key, std::int32_t value) override {
        values_[key] = value;
        return written_;
    }
    bool HasKey(const std::string& key) override { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key) override { values_.erase(key); }

    // A stand-in for a file that could not be used: writes are for this session only.
    void KeepForThisSessionOnly(std::string reason) { written_ = {false, std::move(reason)}; }

protected:
    std::map<std::string, Value> values_;
    // Returned by plain memory writes; durable until KeepForThisSessionOnly replaces it.
    // SqliteStore ignores it and reports what the file did.
    WriteResult written_;
};

// Keeps every value in memory as well, so a failed write still reads back in this session.
class SqliteStore : public MemoryStore {
public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {}
    ~SqliteStore() override { Close(); }

    // False when the file cannot be used; the reason has been logged.
    bool Open() {
        namespace fs = std::filesystem;
        // The error_code overloads do not throw. A failed check counts as a missing file, and a
        // failure to make the directories shows up in the open below.
        std::error_code ec;
        const bool exists = fs::exists(path_, ec);
        int flags = SQLITE_OPEN_READWRITE;
        if (!exists) {
            const fs::path parent = fs::path(path_).parent_path();
            if (!parent.empty()) fs::create_directories(parent, ec);
            flags |= SQLITE_OPEN_CREATE;
        }
        // SQLite usually sets the handle even when opening fails, so Report can read the message
        // from it before closing it.
        if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            Report("cannot be opened");
            return false;
        }
        // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 2000);
        // Reading the schema is the first access to the file: a file that is not a database
        // fails here, before anything is written to it.
        if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            Report("is not a readable database");
            return false;
        }
        // Looking for the table first lets a read-only file that already has one be used, since
        // nothing needs to be created.
        if (!HasTable()) {
            if (sqlite3_db_readonly(db_, "main") == 1) {
                Report("is read-only and has no preferences table");
                return false;
            }
            // The value column has no declared type, so SQLite stores integers as integers and
            // text as text; LoadAll relies on that when it checks the column type.
            if (sqlite3_exec(db_,
                             "CREATE TABLE IF NOT EXISTS prefs ("
                             " key TEXT PRIMARY KEY NOT NULL,"
                             " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
                             " value NOT NULL)",
                             nullptr, nullptr, nullptr) != SQLITE_OK) {
                Report("cannot be initialised");
                return false;
            }
        }
        if (!LoadAll()) return false;
        // SQLite may open a write-protected file read-only despite the read-write flag, so the
        // actual mode is asked for once and kept for later writes and deletes.
        readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
        if (readOnly_)
            EngineLog::Warning("Preferences file '" + path_ + "' is read-only: changes are kept for this session only");
        return true;
    }

    WriteResult SetString(const std::string& key, const std::string& value) override {
        if (OnDisk(key, value)) return {};
        // Must come after the OnDisk test, which compares with the old value in the map; the other
        // way round every write would look already saved.
        MemoryStore::SetString(key, value);
        return Write(key, "string", [&](sqlite3_stmt* st) {
            // Passing the size keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite take
            // its own copy.
            sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        });
    }
    WriteResult SetInt(const std::string& key, std::int32_t value) override {
        if (OnDisk(key, value)) return {};
        MemoryStore::SetInt(key, value);
        return Write(key, "int", [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
    }

    // Why the file could not be used, when Open failed.
    const std::string& failure() const { return failure_; }
    void DeleteKey(const std::string& key) override {
        MemoryStore::DeleteKey(key);
        // The key is already gone from memory, but a read-only file keeps its row, so the key
        // comes back when the file is next loaded.
        if (readOnly_) return;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE) ReportWrite(key);
        } else {
            ReportWrite(key);
        }
        // Finalizing a null statement, as left by a failed prepare, does nothing, so both branches
        // can end here.
        sqlite3_finalize(st);
    }

private:
    // The file holds this value for the key already: writing it again would only cost a
    // commit and its disk syncs (the game writes some settings back at every start).
    bool OnDisk(const std::string& key, const Value& value) const {
        // After a refused write the map is ahead of the file: with 3 on disk and a refused 5, the
        // map says 5, and setting 5 again must still reach the file. For a read-only file, false
        // leads on to Write, which returns the reason.
        if (readOnly_ || unsaved_.count(key)) return false;
        const auto it = values_.find(key);
        // Variants of different kinds are never equal, so replacing the integer 3 with the string
        // "3" is written.
        return it != values_.end() && it->second == value;
    }

    bool HasTable() {
        sqlite3_stmt* st = nullptr;
        bool found = false;
        // A failed query also counts as no table; Open then goes on to its read-only check and the
        // create, which report their own failures.
        if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &st,
                               nullptr) == SQLITE_OK)
            found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return found;
    }

    bool LoadAll() {
        sqlite3_stmt* st = nullptr;
        // Preparing fails if one of the three columns does not exist, which is how a table of
        // another layout is noticed.
        if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
            Report("has a preferences table of another layout");
            sqlite3_finalize(st);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (!k || !kind) continue;
            const std::string key(k);
            const std::string kindText(kind);
            if (kindText == "int" && sqlite3_column_type(st, 2) == SQLITE_INTEGER) {
                // Read as 64 bits so the range can be checked before narrowing: 3000000000 is
                // above 2147483647 and is skipped with a warning instead of wrapping to a negative
                // number.
                const sqlite3_int64 v = sqlite3_column_int64(st, 2);
                if (v >= INT32_MIN && v <= INT32_MAX) {
                    values_[key] = static_cast<std::int32_t>(v);
                    continue;
                }
                EngineLog::Warning("Preferences file '" + path_ + "': the value " + std::to_string(v) + " of key '" +
                                   key + "' is outside the 32-bit range; it is ignored");
                continue;
            } else if (kindText == "string") {
                // The text is fetched before its byte count, because fetching may convert the
                // value and change its length. An integer in a string row is thus loaded as its
                // digits.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                const int bytes = sqlite3_column_bytes(st, 2);
                values_[key] = std::string(text ? text : "", static_cast<std::size_t>(bytes));
                continue;
            }
            EngineLog::Warning("Preferences file '" + path_ + "': the value of key '" + key +
                               "' is not of its kind; it is ignored");
        }
        // Finalized before Report closes the connection; the error of the failed step can still be
        // read afterwards. Rows loaded before the failure are dropped along with this store.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            Report("cannot be read");
            return false;
        }
        return true;
    }

    // Binds the key and kind, and leaves parameter 3 to the caller's bindValue, so both value
    // types share the error handling.
    template <class Bind>
    WriteResult Write(const std::string& key, const char* kind, Bind bindValue) {
        if (readOnly_) return {false, "the preferences file '" + path_ + "' is read-only"};
        sqlite3_stmt* st = nullptr;
        // Autocommit: the statement is its own transaction, committed (and on disk) when
        // step returns, so a killed process loses nothing written before.
        if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &st,
                               nullptr) != SQLITE_OK) {
            // The message is read before any further SQLite call can replace it.
            WriteResult failed = ReportWrite(key);
            sqlite3_finalize(st);
            unsaved_.insert(key);
            return failed;
        }
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        // SQLITE_STATIC makes no copy; the callers pass string literals, which outlive the
        // statement.
        sqlite3_bind_text(st, 2, kind, -1, SQLITE_STATIC);
        bindValue(st);
        WriteResult result;
        if (sqlite3_step(st) != SQLITE_DONE) result = ReportWrite(key);
        sqlite3_finalize(st);
        // A success clears an earlier refusal, so equal writes can be skipped again.
        if (result) unsaved_.erase(key);
        else unsaved_.insert(key);
        return result;
    }

    void Report(const std::string& problem) {
        // The handle is null only if SQLite could not allocate it. The message belongs to the
        // connection, so both texts are built before Close.
        const char* detail = db_ ? sqlite3_errmsg(db_) : "out of memory";
        failure_ = "the preferences file '" + path_ + "' " + problem + " (" + detail + ")";
        EngineLog::Error("Preferences file '" + path_ + "' " + problem + " (" + detail +
                         "); using defaults for this session and leaving the file untouched");
        Close();
    }

    // Unlike Report, this leaves the connection open, so a later write can still succeed.
    WriteResult ReportWrite(const std::string& key) {
        const std::string detail = sqlite3_errmsg(db_);
        EngineLog::Error("Preferences: could not save key '" + key + "' to '" + path_ + "' (" + detail +
                         "); the value is kept for this session only");
        return {false, "the preferences file '" + path_ + "' refused the write (" + detail + ")"};
    }

    void Close() {
        if (db_) sqlite3_close_v2(db_);
        // Clearing the handle makes a second Close harmless, as when the destructor runs after
        // Report.
        db_ = nullptr;
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    std::string failure_;
    std::set<std::string> unsaved_;  // keys whose last write the file refused
};

// Created on first use, so preferences work in memory before a store is installed, even during
// static initialisation.
std::unique_ptr<IPreferencesStore>& current() {
    static std::unique_ptr<IPreferencesStore> s = MakeMemoryStore();
    return s;
}

}  // namespace

std::unique_ptr<IPreferencesStore> MakeMemoryStore() { return std::make_unique<MemoryStore>(); }

std::unique_ptr<IPreferencesStore> MakeSqliteStore(const std::string& path) {
    auto store = std::make_unique<SqliteStore>(path);
    if (!store->Open()) {
        // A fresh store, so no rows from a partly read file carry over.
        auto fallback = std::make_unique<MemoryStore>();
        fallback->KeepForThisSessionOnly(store->failure() + "; values are kept for this session only");
        return fallback;
    }
    return store;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    // The default covers a missing key and one holding an integer.
    return store().GetString(key).value_or(defaultValue);
}
std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    return store().GetInt(key).value_or(defaultValue);
}
WriteResult PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    return store().SetString(key, value);
}
WriteResult PlayerPrefs::SetInt(const std::string& key, std::int32_t value) { return store().SetInt(key, value); }
bool PlayerPrefs::HasKey(const std::string& key) { return store().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { store().DeleteKey(key); }

void PlayerPrefs::SetStore(std::unique_ptr<IPreferencesStore> store) {
    // The old store is destroyed here, which closes its database; references obtained from store()
    // before this call are no longer valid.
    current() = store ? std::move(store) : MakeMemoryStore();
}
IPreferencesStore& PlayerPrefs::store() { return *current(); }

}  // namespace platform::prefs
