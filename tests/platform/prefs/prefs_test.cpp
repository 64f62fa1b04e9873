/*
 * Checks preference stores kept in memory and in SQLite, and the static facade that forwards to
 * whichever store is installed. Each test works in its own directory and collects logged errors
 * and warnings, so it can compare returned results, log text and file contents. Persistence is
 * proved by closing a store, or killing the process that holds it, and opening the same file
 * again. Databases with unusual contents or refusing triggers are built through SQLite directly
 * before the store opens them.
 */
#include "platform/prefs/player_prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sqlite3.h>

#include "platform/log/engine_log.h"

using platform::log::EngineLog;
using platform::log::LogType;
using platform::prefs::IPreferencesStore;
using platform::prefs::MakeMemoryStore;
using platform::prefs::MakeSqliteStore;
using platform::prefs::PlayerPrefs;

namespace fs = std::filesystem;

namespace {

// Gives a test an empty directory and a record of what the engine log said while it ran.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory carries the test's name, so tests do not share files. It is cleared here
        // because TearDown leaves it behind, and an old database would change the results.
        dir = fs::path(::testing::TempDir()) /
              ("prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The callback captures this fixture, so the subscription must end before the fixture is
        // destroyed; TearDown sees to that.
        sub = EngineLog::Subscribe([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(text);
            if (type == LogType::Warning) warnings.push_back(text);
        });
    }
    void TearDown() override {
        EngineLog::Unsubscribe(sub);
        // The facade's store is static and would otherwise carry one test's values into the next.
        PlayerPrefs::SetStore(nullptr);
    }
    static std::string ReadBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A preferences database made by hand, with the store's table and some SQL on top.
    static void MakeDatabase(const fs::path& file, const std::string& sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const std::string all =
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
            " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')), value NOT NULL);" +
            sql;
        char* message = nullptr;
        // SQLite fills in the message only on failure, hence the null check here. Freeing a null
        // message afterwards does nothing.
        EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    fs::path dir;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    platform::log::SubscriptionId sub = 0;
};

// The behaviour every store shares.
void CheckStore(IPreferencesStore& s) {
    // The store passed in must not hold the key "a" yet.
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetString("a"), std::nullopt);
    s.SetString("a", "Данные");
    s.SetInt("n", -42);
    s.SetString("empty", "");
    EXPECT_EQ(s.GetString("a"), "Данные");
    EXPECT_EQ(s.GetInt("n"), -42);
    // An empty string is a stored value, distinct from the nullopt that an absent key gives.
    EXPECT_EQ(s.GetString("empty"), "");
    EXPECT_TRUE(s.HasKey("empty"));
    // A key holds one value of one kind; reading it as the other kind gives nothing.
    EXPECT_EQ(s.GetInt("a"), std::nullopt);
    EXPECT_EQ(s.GetString("n"), std::nullopt);
    // Writing the other kind replaces the old value, so the string is gone afterwards and not kept
    // beside the integer.
    s.SetInt("a", 7);
    EXPECT_EQ(s.GetInt("a"), 7);
    EXPECT_EQ(s.GetString("a"), std::nullopt);
    s.DeleteKey("a");
    EXPECT_FALSE(s.HasKey("a"));
    // Deleting an absent key has to pass quietly; the SQLite run would otherwise leave an error
    // for the caller's final check.
    s.DeleteKey("never there");
}

TEST_F(PrefsTest, MemoryAndSqliteStoresBehaveAlike) {
    auto memory = MakeMemoryStore();
    CheckStore(*memory);
    auto sqlite = MakeSqliteStore((dir / "p.sqlite").string());
    CheckStore(*sqlite);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsTest, AMissingFileIsCreatedAndValuesSurviveReopening) {
    // SetUp creates only the test directory, so the store has to create both nested folders
    // itself.
    const fs::path file = dir / "deeper" / "folder" / "prefs.sqlite";
    {
        // The inner scope destroys the first store before the second one opens, so the values
        // checked later come from the file.
        auto s = MakeSqliteStore(file.string());
        EXPECT_TRUE(fs::exists(file));
        s->SetString("playerData", R"({"Core.PlayerData.PlayerMoneyComponent":5})");
        s->SetInt("tulvoconsole.size", 2);
        s->SetInt("gone", 1);
        s->DeleteKey("gone");
    }
    auto s = MakeSqliteStore(file.string());
    EXPECT_EQ(s->GetString("playerData"), R"({"Core.PlayerData.PlayerMoneyComponent":5})");
    EXPECT_EQ(s->GetInt("tulvoconsole.size"), 2);
    EXPECT_FALSE(s->HasKey("gone"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsTest, AFileThatIsNotADatabaseIsReportedAndLeftUntouched) {
    const fs::path file = dir / "prefs.sqlite";
    std::string garbage;
    // The formula gives the same bytes on each run, starting 11, 48, 85, which is not the header
    // of an SQLite file.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
    std::ofstream(file, std::ios::binary) << garbage;

    auto s = MakeSqliteStore(file.string());
    // Fatal on purpose, since the next lines index errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos);
    EXPECT_NE(errors[0].find("not a readable database"), std::string::npos);
    // The game goes on with defaults in memory.
    EXPECT_FALSE(s->HasKey("playerData"));
    s->SetInt("level", 3);
    EXPECT_EQ(s->GetInt("level"), 3);
    // The store is destroyed before the comparison, so a write made while closing would be noticed
    // too.
    s.reset();
    EXPECT_EQ(ReadBytes(file), garbage) << "the file is never overwritten";
}

TEST_F(PrefsTest, AWriteTheDatabaseRefusesIsReportedAndTheValueKeptForTheSession) {
    const fs::path file = dir / "prefs.sqlite";
    // The trigger aborts inserts but leaves opening and reading alone, so the failure shows up at
    // the write and carries a text the test can look for.
    MakeDatabase(file, "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
    auto s = MakeSqliteStore(file.string());
    // The streamed text is evaluated only when the check fails, and then errors[0] exists.
    ASSERT_TRUE(errors.empty()) << errors[0];
    const platform::prefs::WriteResult written = s->SetString("playerData", "{}");
    EXPECT_FALSE(written.durable);
    EXPECT_NE(written.reason.find("disk says no"), std::string::npos) << written.reason;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("could not save key 'playerData'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("disk says no"), std::string::npos) << errors[0];
    EXPECT_EQ(s->GetString("playerData"), "{}") << "kept for this session";
    // A refused integer behaves like a refused string: not durable, yet readable from the same
    // store.
    EXPECT_FALSE(s->SetInt("n", 1).durable);
    EXPECT_EQ(s->GetInt("n"), 1);
}

TEST_F(PrefsTest, WritesToAStoreWhoseFileCouldNotBeUsedSaySo) {
    const fs::path file = dir / "prefs.sqlite";
    std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    auto s = MakeSqliteStore(file.string());
    // The write is accepted for the session, but its result must repeat why the file is not in
    // use, so a caller learns of it without reading the log.
    const platform::prefs::WriteResult written = s->SetInt("level", 3);
    EXPECT_FALSE(written.durable);
    EXPECT_NE(written.reason.find(file.string()), std::string::npos) << written.reason;
    EXPECT_NE(written.reason.find("not a readable database"), std::string::npos) << written.reason;
    EXPECT_NE(written.reason.find("for this session only"), std::string::npos) << written.reason;
    EXPECT_EQ(s->GetInt("level"), 3);
    // Durable here means that the store did all it promises, even though a memory store's values
    // end with it.
    EXPECT_TRUE(MakeMemoryStore()->SetInt("level", 3).durable) << "the memory store is all a test asks for";
    EXPECT_TRUE(MakeSqliteStore((dir / "good.sqlite").string())->SetInt("level", 3).durable);
}

TEST_F(PrefsTest, StoredIntegersOutsideThe32BitRangeAreIgnoredWithAWarningAndTheLimitsLoad) {
    const fs::path file = dir / "prefs.sqlite";
    // The rows sit on both sides of the 32-bit limits: 2147483647 loads and 2147483648 does not.
    // The value 1099511627776 is 2 to the power 40, whose low 32 bits are zero, so plain
    // truncation would turn it into a believable 0.
    MakeDatabase(file,
                 "INSERT INTO prefs VALUES ('big', 'int', 2147483648), ('small', 'int', -2147483649),"
                 " ('max', 'int', 2147483647), ('min', 'int', -2147483648), ('huge', 'int', 1099511627776);");
    auto s = MakeSqliteStore(file.string());
    EXPECT_EQ(s->GetInt("max"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(s->GetInt("min"), -2147483647 - 1);
    for (const char* key : {"big", "small", "huge"}) {
        EXPECT_FALSE(s->HasKey(key)) << key;
        const auto said = std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return w.find("key '" + std::string(key) + "' is outside the 32-bit range; it is ignored") !=
                   std::string::npos;
        });
        // Exactly one warning for each rejected key; the total of three below then shows that the
        // two limits raised none.
        EXPECT_EQ(said, 1) << key;
    }
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsTest, EveryWriteIsOnDiskWhenTheCallReturns) {
    const fs::path file = dir / "prefs.sqlite";
    // The store lives in a child process, so the kill ends that process and leaves the test runner
    // alive to inspect the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = MakeSqliteStore(file.string());
        s->SetInt("level", 12);
        s->SetString("playerData", "{}");
        // Killed without any chance to flush or close.
        raise(SIGKILL);
        // Reached only if the signal did not end the process. The child then exits normally, the
        // WIFSIGNALED check fails, and no inherited test code runs in it.
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto s = MakeSqliteStore(file.string());
    EXPECT_EQ(s->GetInt("level"), 12);
    EXPECT_EQ(s->GetString("playerData"), "{}");
}

TEST_F(PrefsTest, WritingTheValueTheFileHoldsLeavesTheFileUntouched) {
    const fs::path file = dir / "prefs.sqlite";
    MakeDatabase(file, "INSERT INTO prefs VALUES ('size', 'int', 2), ('name', 'string', 'Данные');");
    // Taken before the store opens the file, so changes made by opening count as well as those
    // made by writing.
    const std::string before = ReadBytes(file);
    auto s = MakeSqliteStore(file.string());
    EXPECT_TRUE(s->SetInt("size", 2).durable);
    EXPECT_TRUE(s->SetString("name", "Данные").durable);
    EXPECT_EQ(ReadBytes(file), before) << "no commit for values already there";
    // SQLite's rollback journal takes the database name plus this suffix; a leftover one would
    // point to a started write.
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite-journal"));
    // Another value, or the same text as the other kind, is written.
    EXPECT_TRUE(s->SetString("size", "2").durable);
    EXPECT_TRUE(s->SetInt("name", 1).durable);
    s.reset();
    auto reopened = MakeSqliteStore(file.string());
    EXPECT_EQ(reopened->GetString("size"), "2");
    EXPECT_EQ(reopened->GetInt("name"), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsTest, AValueTheFileRefusedIsWrittenAgainWhenSetAgain) {
    const fs::path file = dir / "prefs.sqlite";
    MakeDatabase(file, "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
    auto s = MakeSqliteStore(file.string());
    EXPECT_FALSE(s->SetString("playerData", "{}").durable);
    sqlite3* db = nullptr;
    // A second connection removes the trigger while the store stays open and still holds the
    // refused value. Reopening the store instead would lose that state and test nothing.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Comparing only with the value held for the session would skip this write and leave the file
    // without the key.
    EXPECT_TRUE(s->SetString("playerData", "{}").durable) << "the same value, but not in the file yet";
    s.reset();
    EXPECT_EQ(MakeSqliteStore(file.string())->GetString("playerData"), "{}");
}

TEST_F(PrefsTest, TheFacadeUsesTheInstalledStoreAndDefaults) {
    // No store has been installed in this test yet, so both reads fall back to the defaults passed
    // in.
    EXPECT_EQ(PlayerPrefs::GetInt("x", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetString("y", "def"), "def");
    PlayerPrefs::SetStore(MakeSqliteStore((dir / "p.sqlite").string()));
    PlayerPrefs::SetInt("x", 9);
    PlayerPrefs::SetString("y", "v");
    PlayerPrefs::Save();
    // A new store over the same file replaces the first, so the 9 read next has to come from disk.
    PlayerPrefs::SetStore(MakeSqliteStore((dir / "p.sqlite").string()));
    EXPECT_EQ(PlayerPrefs::GetInt("x", 5), 9);
    EXPECT_EQ(PlayerPrefs::GetString("y"), "v");
    EXPECT_TRUE(PlayerPrefs::HasKey("x"));
    PlayerPrefs::DeleteKey("x");
    EXPECT_EQ(PlayerPrefs::GetInt("x", 5), 5);
    PlayerPrefs::SetStore(nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("y")) << "a fresh in-memory store";
}

}  // namespace
