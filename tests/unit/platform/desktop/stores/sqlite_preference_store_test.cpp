/*
 * Exercises SqlitePreferenceStore against real database files in a temporary folder made for each
 * fixture test. The usual pattern writes through one store, lets it go out of scope, then opens a
 * second one on the same path, so the checks see what reached the file and not what the first kept
 * in memory. Other tests overwrite bytes of the closed file, hold locks from a second SQLite
 * connection, or start this same binary again as a child process steered by environment variables.
 * Log lines go to a shared global list, which has to be cleared before a step whose messages are
 * checked.
 */
#include "platform/desktop/stores/sqlite_preference_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/log.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferenceStore;
using namespace std::string_literals;

// Global because capture_log is a plain function with no fixture object to write to. The list
// carries over from one step to the next, so a step that looks for a message clears it first;
// otherwise an older line could satisfy the check.
std::vector<std::string> g_log;
void capture_log(const std::string& line) { g_log.push_back(line); }

// Carries the database path to the child and also acts as its switch: in an ordinary run the
// variable is unset and the child test skips itself.
constexpr const char* kChildDbVar = "VELUNORA_CHILD_DB";
// Printed by the child after its last write. The parent searches for it within the whole output,
// since gtest writes its own lines to the same stdout.
constexpr const char* kChildDone = "VELUNORA-CHILD-WROTE-ALL\n";
constexpr int kChildWrites = 60;

std::string child_key(int i) { return "clave." + std::to_string(i); }

class SqlitePreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer; tmpl
        // holds the real folder name afterwards.
        std::string tmpl = ::testing::TempDir() + "velunora-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "preferences.db").string();
        g_log.clear();
        platform::set_log_sink(capture_log);
    }
    void TearDown() override {
        // Stores declared in a test body are destroyed before TearDown runs, so whatever they log
        // while closing still reaches g_log.
        platform::set_log_sink(nullptr);
        fs::remove_all(dir_);
    }
    bool logged(const std::string& part) const {
        for (const auto& line : g_log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(SqlitePreferenceStoreTest, MissingKeysGiveTheFallback) {
    SqlitePreferenceStore store(path_);
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.has_key("absent"));
    EXPECT_EQ(store.get_int("absent", 42), 42);
    EXPECT_EQ(store.get_string("absent", "por defecto"), "por defecto");
}

TEST_F(SqlitePreferenceStoreTest, ValuesRoundTripAndSurviveReopen) {
    // Both ends of the 32-bit range are included, so a value that is narrowed or loses its sign on
    // the way to the file shows up.
    const std::vector<std::int32_t> ints = {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()};
    // The s suffix keeps the embedded NUL: "a\0b"s has three characters, while a plain literal
    // would end at "a". The empty text must come back as a stored value, which is why the reopened
    // store is read with the fallback "fallback" and not "". The 10000-character text is larger
    // than one 4096-byte database page.
    const std::vector<std::string> texts = {"", "hola", "ángel 天使 👼", "a\0b"s, "line\nbreak", std::string(10000, 'x')};
    {
        SqlitePreferenceStore store(path_);
        for (std::size_t i = 0; i < ints.size(); ++i) store.set_int("int" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < texts.size(); ++i) store.set_string("text" + std::to_string(i), texts[i]);
        store.set_int("overwritten", 1);
        store.set_int("overwritten", 2);
        EXPECT_EQ(store.get_int("int3", 7), ints[3]);
        EXPECT_EQ(store.get_string("text2", ""), texts[2]);
    }
    // The writing store has been destroyed by now, so these reads depend on the file alone. The
    // fallbacks 12345 and "fallback" are not among the stored values, so a lost entry cannot pass
    // for a kept one.
    SqlitePreferenceStore reopened(path_);
    for (std::size_t i = 0; i < ints.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reopened.get_int("int" + std::to_string(i), 12345), ints[i]);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reopened.get_string("text" + std::to_string(i), "fallback"), texts[i]);
    }
    EXPECT_EQ(reopened.get_int("overwritten", 0), 2);
}

TEST_F(SqlitePreferenceStoreTest, ReadingTheOtherKindGivesTheFallback) {
    {
        SqlitePreferenceStore store(path_);
        store.set_int("number", 5);
        store.set_string("digits", "5");
        // A key holds one value of one kind. Setting text over the integer 1 has to drop the
        // integer, so get_int then gives its fallback 9, both here and after a reopen. Likewise
        // the text "5" is not converted to a number.
        store.set_int("changed", 1);
        store.set_string("changed", "now text");
        EXPECT_EQ(store.get_string("number", "fb"), "fb");
        EXPECT_EQ(store.get_int("digits", 9), 9);
    }
    SqlitePreferenceStore store(path_);
    EXPECT_EQ(store.get_string("number", "fb"), "fb");
    EXPECT_EQ(store.get_int("number", 9), 5);
    EXPECT_EQ(store.get_int("digits", 9), 9);
    EXPECT_EQ(store.get_int("changed", 9), 9);
    EXPECT_EQ(store.get_string("changed", "fb"), "now text");
}

TEST_F(SqlitePreferenceStoreTest, DeleteRemovesTheKeyForGood) {
    {
        SqlitePreferenceStore store(path_);
        store.set_int("gone", 3);
        store.set_string("kept", "yes");
        store.delete_key("gone");
        // Deleting a key that was never set must neither fail nor leave a row behind; has_key
        // checks this after the reopen.
        store.delete_key("never there");
        EXPECT_FALSE(store.has_key("gone"));
        EXPECT_EQ(store.get_int("gone", -1), -1);
    }
    SqlitePreferenceStore store(path_);
    EXPECT_FALSE(store.has_key("gone"));
    EXPECT_FALSE(store.has_key("never there"));
    EXPECT_TRUE(store.has_key("kept"));
}

TEST_F(SqlitePreferenceStoreTest, HostileKeysAreJustKeys) {
    // Quotes, SQL fragments, LIKE wildcards and a parameter marker must all be taken literally.
    // "a" (index 8) sits next to "a\0b" (index 9): if keys were cut at the NUL, both would be the
    // same key and "value 9" would replace "value 8".
    const std::vector<std::string> keys = {
        "", "'", "\"", "'; DROP TABLE preferences; --", "\") OR 1=1 --", "%", "_", "?1", "a", "a\0b"s,
        "ñandú 天使 👼", "key with spaces", std::string(2000, 'k'),
    };
    {
        SqlitePreferenceStore store(path_);
        for (std::size_t i = 0; i < keys.size(); ++i) store.set_string(keys[i], "value " + std::to_string(i));
    }
    SqlitePreferenceStore store(path_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.get_string(keys[i], "missing"), "value " + std::to_string(i));
    }
    store.delete_key("'; DROP TABLE preferences; --");
    // Opened while the first store is still alive, so the deletion must already be in the file and
    // not wait for that store to close. Finding "a" with "value 8" shows that the table and its
    // other rows outlived the key that looks like a DROP TABLE.
    SqlitePreferenceStore again(path_);
    EXPECT_FALSE(again.has_key("'; DROP TABLE preferences; --"));
    EXPECT_EQ(again.get_string("a", "missing"), "value 8");
}

TEST_F(SqlitePreferenceStoreTest, UnusableFileFallsBackToMemory) {
    // Run as any user, so no case relies on permissions.
    std::ofstream(dir_ / "plain-file") << "not a folder";
    fs::create_directory(dir_ / "a-folder");
    // Two paths that cannot be opened as a database: one has a regular file where a folder is
    // needed, the other is itself a folder.
    const std::vector<fs::path> paths = {dir_ / "plain-file" / "preferences.db", dir_ / "a-folder"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        g_log.clear();
        SqlitePreferenceStore store(path.string());
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(logged("memory for this run"));
        // The app tells the user that nothing is being saved.
        EXPECT_FALSE(store.status().saving);
        // Falling back to memory is not a reset: no damaged file was found and replaced, so the
        // two conditions are reported separately.
        EXPECT_FALSE(store.status().was_reset);
        store.set_int("n", 4);
        store.set_string("s", "texto");
        // With no file behind the store, save() has nowhere to write; it must still return and
        // leave the values in memory readable.
        store.save();
        EXPECT_EQ(store.get_int("n", 0), 4);
        EXPECT_EQ(store.get_string("s", ""), "texto");
        store.delete_key("n");
        EXPECT_FALSE(store.has_key("n"));
    }
}

// Binary mode keeps the bytes exact for before-and-after comparisons. A file that cannot be opened
// gives an empty string.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The number makes each value unique, so one returned under the wrong key is noticed. The 600
// extra characters make 200 values take up over 120000 bytes, spreading them over many pages so
// that partial damage leaves some of them whole.
std::string damaged_value(int i) { return "valor " + std::to_string(i) + std::string(600, 'v'); }

// A damaged file is no reason to lose everything or to save nothing from
// then on: it is kept aside, byte for byte, under a dated name, and a fresh
// file starts with every value SQLite can still read from it.
TEST_F(SqlitePreferenceStoreTest, ADamagedFileIsKeptAsideAndAFreshOneHoldsWhatCouldBeRead) {
    constexpr int kValues = 200;
    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
        int at_least;  // values that must come back
    };
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& f) {
             // The bytes follow a fixed formula, so each run sees the same damage: i = 0 gives 13
             // and i = 1 gives 7932 % 251 = 151. The old contents are truncated away, so nothing
             // can be recovered.
             std::ofstream out(f, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 20000; ++i) out.put(char((i * 7919 + 13) % 251));
         },
         0},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, 50},
        {"a bad page",
         [](const fs::path& f) {
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             // Integer division rounds the middle of the file down to a page boundary. With 40
             // pages, 163840 / 4096 / 2 * 4096 is 81920, the start of the page at index 20.
             // Opening with in and out together keeps the rest of the file, which out alone would
             // truncate.
             io.seekp(std::streamoff(fs::file_size(f) / 4096 / 2 * 4096));
             // Overwrites exactly one 4096-byte page. At most six values of over 600 bytes fit on
             // a page, so allowing 20 of the 200 to be missing leaves room to spare.
             io << std::string(4096, char(0xA5));
         },
         kValues - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            SqlitePreferenceStore store(path_);
            for (int i = 0; i < kValues; ++i) store.set_string(child_key(i), damaged_value(i));
            store.set_int("Experiencia", 700);
        }
        c.damage(path_);
        // Read before the next store opens, because opening is what moves the damaged file aside
        // and puts a fresh one at path_.
        const std::string damaged = read_all(path_);
        g_log.clear();
        {
            SqlitePreferenceStore store(path_);
            EXPECT_TRUE(store.persistent());
            EXPECT_TRUE(store.status().was_reset);
            EXPECT_TRUE(store.status().saving);
            EXPECT_TRUE(logged("was damaged"));
            int back = 0;
            for (int i = 0; i < kValues; ++i) {
                // A missing value is tolerated up to the limit of the case, but a value that does
                // come back must be exact; recovery may lose data, never alter it.
                if (!store.has_key(child_key(i))) continue;
                ++back;
                EXPECT_EQ(store.get_string(child_key(i), ""), damaged_value(i)) << i;
            }
            EXPECT_GE(back, c.at_least);
            if (c.at_least == 0) {
                EXPECT_EQ(back, 0);
            }
            store.set_int("nuevo", 5);
        }
        // The name given to the kept file has a variable ending, so candidates are found by
        // prefix: rfind with position 0 tests whether the name starts with it. One candidate with
        // the same bytes as the damaged file is enough.
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("preferences.db.damaged-", 0) == 0 &&
                e.path().extension() != ".db-wal")
                aside.push_back(e.path());
        ASSERT_GE(aside.size(), 1u);
        bool kept = false;
        for (const auto& a : aside) kept = kept || read_all(a) == damaged;
        EXPECT_TRUE(kept) << "the damaged file is kept as it was";

        // The fresh file is sound: the next start is no reset and keeps it all.
        SqlitePreferenceStore reopened(path_);
        EXPECT_FALSE(reopened.status().was_reset);
        EXPECT_EQ(reopened.get_int("nuevo", 0), 5);
    }
}

// A store like a player's after a while: one value per meditation, a few
// settings, and the theme list, long enough to run over several pages.
std::map<std::string, std::variant<int, std::string>> a_players_store() {
    std::map<std::string, std::variant<int, std::string>> values;
    for (int tema = 1; tema <= 15; ++tema)
        for (int m = 1; m <= 10; ++m) {
            // Joining the two numbers gives no duplicates because m is never 0: tema 1 with m 10
            // gives "110", tema 11 with m 1 gives "111". The 150 ids therefore make 300 distinct
            // keys.
            const std::string id = std::to_string(tema) + std::to_string(m);
            values["VLA_Meditacion_Completado" + id] = (tema + m) % 2;
            values["UrlAnterior_" + id] = "http://127.0.0.1:8080/media/tema" + id + ".mp3";
        }
    values["Experiencia"] = 1234;
    values["NumeroPlumas"] = 77;
    values["RegistroTutorial"] = 1;
    values["VLM_Data"] = "{\"data\": [" + std::string(12000, 'x') + "]}";
    values["DiasSemana"] = "0111110";
    return values;
}

// Asks the file through a separate read-only connection, which cannot create a missing database.
// The result is -1 if the statement cannot be prepared or yields no row, a value that none of the
// callers' checks accept.
std::int64_t query_int(const std::string& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(h);
    return v;
}

// Overwrites the bytes from `from` up to but not including `to`, without changing the length of a
// file that already reaches that far. The fixed seed gives the same noise on each run, so a
// failure can be repeated.
void scribble(const fs::path& f, std::size_t from, std::size_t to, bool zeros) {
    std::mt19937 random(7);
    std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(std::streamoff(from));
    for (std::size_t i = from; i < to; ++i) io.put(zeros ? '\0' : char(random()));
}

// Damage that keeps SQLite from finding any row (its header, its schema, the
// table's root) leaves every leaf page whole: the values come back from them.
TEST_F(SqlitePreferenceStoreTest, ADamagedHeaderSchemaOrRootStillGivesBackTheLeafPages) {
    const auto values = a_players_store();
    // 15 times 10 ids with two keys each, plus five single settings. A changed count would mean
    // that keys had collided and the map had merged them.
    ASSERT_EQ(values.size(), 305u);
    struct Case {
        const char* name;
        std::size_t from, to;
        bool zeros;
    };
    // The offsets rely on 4096-byte pages: page 1 covers 0 to 4095, its first 100 bytes being the
    // SQLite header, and page 2 covers 4096 to 8191. The assertions on root page and page size
    // before the damage make sure that each range hits its target.
    const Case cases[] = {
        {"random bytes over the table's root", 4096, 8192, false},
        {"random bytes over page 1 past the header", 100, 4096, false},
        {"a zeroed header", 0, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            SqlitePreferenceStore store(path_);
            for (const auto& [key, value] : values) {
                if (auto* i = std::get_if<int>(&value))
                    store.set_int(key, *i);
                else
                    store.set_string(key, std::get<std::string>(value));
            }
        }
        // The table's root is page 2, above its leaves.
        ASSERT_EQ(query_int(path_, "SELECT rootpage FROM sqlite_master WHERE name = 'preferences'"), 2);
        ASSERT_GT(query_int(path_, "PRAGMA page_count"), 10);
        ASSERT_EQ(query_int(path_, "PRAGMA page_size"), 4096);
        scribble(path_, c.from, c.to, c.zeros);

        SqlitePreferenceStore store(path_);
        EXPECT_TRUE(store.status().was_reset);
        EXPECT_TRUE(store.status().saving);
        EXPECT_EQ(store.get_int("Experiencia", 0), 1234);
        EXPECT_EQ(store.get_int("NumeroPlumas", 10), 77);
        std::size_t back = 0;
        for (const auto& [key, value] : values) {
            if (!store.has_key(key)) continue;
            ++back;
            if (auto* i = std::get_if<int>(&value))
                EXPECT_EQ(store.get_int(key, -1), *i) << key;
            else
                EXPECT_EQ(store.get_string(key, ""), std::get<std::string>(value)) << key;
        }
        // Ninety-nine percent in integer arithmetic: 305 * 99 is 30195, so 302 values pass (30200)
        // and 301 do not (30100). At most three may be lost.
        EXPECT_GE(back * 100, values.size() * 99) << back << " of " << values.size();
    }
}

// Another process holding the write lock makes writes fail like a full disk
// would: the file must keep its earlier values, the run the new ones, and
// save() must write them once the file is writable again.
TEST_F(SqlitePreferenceStoreTest, FailedWriteKeepsTheFileIntactAndSaveRetries) {
    SqlitePreferenceStore store(path_);
    store.set_int("kept", 1);
    store.set_string("removed", "x");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Run from a second connection, this holds the write lock until the ROLLBACK below, so each
    // write the store tries in between fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    g_log.clear();
    // Three operations fail in a row here: an update, a deletion and a save. They must produce a
    // single log line between them, while reads from the store already show the new state.
    store.set_int("kept", 2);
    store.delete_key("removed");
    store.save();
    EXPECT_EQ(store.get_int("kept", 0), 2);
    EXPECT_FALSE(store.has_key("removed"));
    EXPECT_EQ(g_log.size(), 1u) << "one line for the spell of failures";
    EXPECT_TRUE(logged("cannot write"));
    EXPECT_FALSE(store.status().saving);

    sqlite3_stmt* read = nullptr;
    // Reads what the file still holds, through the connection that owns the lock. Both rows must
    // be there, and the sum is 1 because "kept" is still 1 and sum() skips the NULL int_value of
    // the text row.
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*), sum(int_value) FROM preferences", -1, &read, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(read, 0), 2);
    EXPECT_EQ(sqlite3_column_int(read, 1), 1);
    sqlite3_finalize(read);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The lock is gone, so this save must carry out both the update and the deletion that failed
    // earlier. The store opened next confirms it from the file.
    store.save();
    EXPECT_TRUE(logged("pending changes written"));
    EXPECT_TRUE(store.status().saving);
    SqlitePreferenceStore reopened(path_);
    EXPECT_EQ(reopened.get_int("kept", 0), 2);
    EXPECT_FALSE(reopened.has_key("removed"));
}

// A save whose batch fails half-way (here a row the file refuses) must end
// its transaction: left open, it would keep the file locked for everyone
// and swallow every later write, which would then never be committed.
TEST_F(SqlitePreferenceStoreTest, AFailedSaveLeavesNoTransactionOpen) {
    SqlitePreferenceStore store(path_);
    store.set_int("antes", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // RAISE(ABORT) undoes the failing statement but leaves the surrounding transaction active, so
    // ending it is up to the store. The trigger refuses one key and lets the others through.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER rechazo BEFORE INSERT ON preferences WHEN NEW.key = 'malo' "
                           "BEGIN SELECT RAISE(ABORT, 'rechazado'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    store.set_string("malo", "x");
    store.set_int("bueno", 7);
    store.save();  // "malo" fails inside the batch

    // Dropping the trigger needs the write lock, so it succeeds only if the store no longer has a
    // write transaction open.
    EXPECT_EQ(sqlite3_exec(other, "DROP TRIGGER rechazo", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    store.set_int("despues", 2);
    sqlite3_stmt* read = nullptr;
    // Another connection sees only committed rows, so finding "despues" here proves that the write
    // was not swallowed by a transaction left open.
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT int_value FROM preferences WHERE key = 'despues'", -1, &read, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(read, 0), 2);
    sqlite3_finalize(read);
    sqlite3_close(other);

    // With the trigger dropped, "malo" can be written at last: the refused change must have stayed
    // pending since the failed save.
    store.save();
    SqlitePreferenceStore reopened(path_);
    EXPECT_EQ(reopened.get_string("malo", ""), "x");
    EXPECT_EQ(reopened.get_int("bueno", 0), 7);
    EXPECT_EQ(reopened.get_int("despues", 0), 2);
}


// Run only as the child of the test below: writes, reports, waits to be killed.
TEST(SqlitePreferenceStoreChild, WritesThenWaitsToBeKilled) {
    const char* path = std::getenv(kChildDbVar);
    if (!path) GTEST_SKIP() << "runs only as the child of KilledRightAfterWritesLosesNothing";
    SqlitePreferenceStore store(path);
    for (int i = 0; i < kChildWrites; ++i) {
        if (i % 2)
            store.set_int(child_key(i), i * 7);
        else
            store.set_string(child_key(i), "valor " + std::to_string(i));
    }
    // write() goes straight to the descriptor with no stdio buffer in between, so the parent gets
    // the marker as soon as the last setter has returned.
    ASSERT_EQ(write(STDOUT_FILENO, kChildDone, std::strlen(kChildDone)), ssize_t(std::strlen(kChildDone)));
    // The child never leaves this loop, so the store's destructor does not run. What the parent
    // finds later was put in the file by the setters themselves.
    for (;;) pause();
}

TEST_F(SqlitePreferenceStoreTest, KilledRightAfterWritesLosesNothing) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    std::vector<std::string> env_strings = {std::string(kChildDbVar) + "=" + path_};
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    // These pointers refer to the characters inside env_strings, so that vector must be complete
    // before they are taken and must not change until the spawn; growing it could move the
    // strings. posix_spawn expects a null pointer at the end of the list.
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string binary = VELUNORA_TEST_BINARY;
    std::string filter = "--gtest_filter=SqlitePreferenceStoreChild.WritesThenWaitsToBeKilled";
    char* argv[] = {binary.data(), filter.data(), nullptr};

    pid_t child = 0;
    int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own copy of the write end. While it stayed open, read() would
    // never report end of file, even after the child had died.
    close(out[1]);
    ASSERT_EQ(spawned, 0);

    // Kill the moment the marker arrives; give up (and kill) after a minute.
    std::string seen;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The search runs over everything received so far, so a marker split between two reads is
    // still found. Each poll waits at most a second, which lets the loop check the deadline again
    // when the child is silent.
    while (seen.find(kChildDone) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buf[4096];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, std::size_t(n));
    }
    // Reached on the marker, the timeout and an early end of output alike. The child is killed and
    // reaped before the assertions, so a failing one leaves no process behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(out[0]);
    ASSERT_NE(seen.find(kChildDone), std::string::npos) << "child output:\n" << seen;
    // Death by SIGKILL confirms that the child was still waiting, and did not exit by itself and
    // close its store in an orderly way.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    SqlitePreferenceStore store(path_);
    for (int i = 0; i < kChildWrites; ++i) {
        SCOPED_TRACE(i);
        if (i % 2)
            EXPECT_EQ(store.get_int(child_key(i), -1), i * 7);
        else
            EXPECT_EQ(store.get_string(child_key(i), "lost"), "valor " + std::to_string(i));
    }
}

constexpr const char* kChildFolderVar = "VELUNORA_CHILD_FOLDER";
constexpr const char* kChildDiskVar = "VELUNORA_CHILD_DISK";
constexpr const char* kChildDamagedVar = "VELUNORA_CHILD_DAMAGED";
constexpr const char* kNoNamespace = "VELUNORA-CHILD-NO-MOUNT-NAMESPACE\n";

// Runs this binary's test `name` with `env` added; its exit status and output.
std::pair<int, std::string> run_child(const std::string& name, const std::vector<std::string>& env) {
    int out[2];
    if (pipe(out) != 0) return {-1, "pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Stderr joins stdout in the pipe, so the parent can show the child's error messages when a
    // check fails.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env_strings = env;
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string binary = VELUNORA_TEST_BINARY;
    std::string filter = "--gtest_filter=" + name;
    char* argv[] = {binary.data(), filter.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string seen;
    char buf[4096];
    // Drains the pipe until the child closes it, and only then waits for the exit. Waiting first
    // could hang: a child with more output than the pipe holds would block and never finish.
    for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) seen.append(buf, std::size_t(n));
    close(out[0]);
    // A raw wait status, to be read with WIFEXITED and WEXITSTATUS. It stays -1 if the spawn
    // fails, which WIFEXITED on Linux does not take for a normal exit.
    int status = -1;
    if (spawned == 0) waitpid(child, &status, 0);
    return {status, seen};
}

// Puts `folder` on a disk that refuses writes, in this process only (its
// own mount namespace): a read-only bind of it, or a small file system
// holding a copy of its store and filled up. The tests run as root, for
// whom a folder's permissions stop nothing; a read-only mount stops root too.
bool put_on_a_disk_that_refuses_writes(const std::string& folder, const std::string& disk) {
    // A new namespace can still pass mount events on to the one it was copied from. Marking the
    // whole tree private stops that, so the mounts below stay invisible to the parent test.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    // Takes two calls because Linux ignores the read-only flag when a bind mount is first made;
    // the remount then applies it.
    if (disk == "read-only")
        return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
               mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const fs::path db = fs::path(folder) / "preferences.db";
    // Read before mounting, since the new file system hides the folder's contents. The copy is
    // written ahead of the filler so that it finds room in the 256 KiB.
    const std::string bytes = read_all(db);
    if (mount("velunora-full", folder.c_str(), "tmpfs", 0, "size=256k") != 0) return false;
    std::ofstream(db, std::ios::binary) << bytes;
    std::ofstream filler(fs::path(folder) / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    // Flushing after each block makes a full disk show up in the stream's state at once, and that
    // ends the loop.
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
    return true;
}

// Run only as the child of the test below.
TEST(SqlitePreferenceStoreChild, ReadsAStoreOnADiskThatRefusesWrites) {
    const char* folder = std::getenv(kChildFolderVar);
    const char* disk = std::getenv(kChildDiskVar);
    const bool damaged = std::getenv(kChildDamagedVar) != nullptr;
    if (!folder || !disk) GTEST_SKIP() << "runs only as the child of AStoreThatCannotBeWrittenIsReadAndLeftAlone";
    if (!put_on_a_disk_that_refuses_writes(folder, disk)) {
        // The child returns without failing here, so its exit status looks like success. The
        // parent recognises this text in the output and skips its test.
        std::printf("%s%s\n", kNoNamespace, std::strerror(errno));
        return;
    }
    const std::string path = (fs::path(folder) / "preferences.db").string();
    {
        std::ofstream probe(fs::path(folder) / "probe");
        // Proves that the setup works before the store is judged. The flush matters: without it
        // the character could sit in the stream's buffer and the write would seem to succeed.
        ASSERT_FALSE(probe << "x" << std::flush) << "the disk still takes writes";
    }
    std::error_code ignored;
    // A full disk may still have created an empty probe file, and a read-only one will have none;
    // the error code overload accepts both.
    fs::remove(fs::path(folder) / "probe", ignored);
    const std::string before = read_all(path);
    g_log.clear();
    platform::set_log_sink(capture_log);
    {
        SqlitePreferenceStore store(path);
        EXPECT_EQ(store.get_int("Experiencia", 0), 1234);
        EXPECT_EQ(store.get_int("NumeroPlumas", 10), 77);
        EXPECT_EQ(store.get_string("DiasSemana", ""), "0111110");
        EXPECT_TRUE(store.status().read_only);
        EXPECT_FALSE(store.status().saving);
        EXPECT_EQ(store.status().was_reset, damaged);
        // What is earned now lasts the run, and is said to go no further.
        store.set_int("NumeroPlumas", 80);
        store.delete_key("DiasSemana");
        store.save();
        EXPECT_EQ(store.get_int("NumeroPlumas", 10), 80);
        EXPECT_FALSE(store.has_key("DiasSemana"));
        EXPECT_FALSE(store.status().saving);
        bool told = false;
        for (const auto& line : g_log) told = told || line.find("can only be read") != std::string::npos;
        EXPECT_TRUE(told);
    }
    platform::set_log_sink(nullptr);
    EXPECT_TRUE(read_all(path) == before) << "the file is never written";
    // A second store on the same file sees 77 again, so the 80 set above lived only in the first
    // store's memory.
    SqlitePreferenceStore again(path);
    EXPECT_EQ(again.get_int("NumeroPlumas", 10), 77);
}

// A read-only data folder or a full disk at start: the player's progress is
// on disk and must show, even though nothing new can be kept; a damaged file
// there is read as far as it can be and left where it is.
TEST_F(SqlitePreferenceStoreTest, AStoreThatCannotBeWrittenIsReadAndLeftAlone) {
    struct Case {
        const char* disk;
        bool damaged;
    };
    for (const Case c : {Case{"read-only", false}, Case{"full", false}, Case{"read-only", true}, Case{"full", true}}) {
        const char* disk = c.disk;
        SCOPED_TRACE(std::string(disk) + (c.damaged ? ", damaged" : ""));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            SqlitePreferenceStore store(path_);
            store.set_int("Experiencia", 1234);
            store.set_int("NumeroPlumas", 77);
            store.set_string("DiasSemana", "0111110");
        }
        std::vector<std::string> env = {std::string(kChildFolderVar) + "=" + dir_.string(),
                                        std::string(kChildDiskVar) + "=" + disk};
        if (c.damaged) {
            scribble(path_, 0, 100, true);
            env.push_back(std::string(kChildDamagedVar) + "=1");
        }
        // Taken after any damage has been done, so the comparison below demands that even a broken
        // file stays as it was, with no repair or replacement.
        const std::string before = read_all(path_);
        const auto [status, output] = run_child("SqlitePreferenceStoreChild.ReadsAStoreOnADiskThatRefusesWrites", env);
        if (output.find(kNoNamespace) != std::string::npos)
            GTEST_SKIP() << "needs a mount namespace of its own (root): " << output;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        // Exit status 0 is not enough, as gtest also returns it when the filter matches no test or
        // the test skips itself. This line shows that one test really ran and passed.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        EXPECT_TRUE(read_all(path_) == before);
        // The database must be the single entry in the folder, with no set-aside copy, journal or
        // probe left next to it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "nothing beside it";
    }
}

}  // namespace
