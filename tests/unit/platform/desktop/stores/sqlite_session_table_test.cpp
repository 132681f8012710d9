// The practice sessions in the preference file: a file from before them
// opens with everything it had and gains their table; the sums come from
// the file and survive a restart.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/stores/sqlite_preference_store.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using platform::DateTime;
using platform::LoggedSession;
using platform::SqlitePreferenceStore;

class SqliteSessionTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "velunora-sessions-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "preferences.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs statements on the file directly, as another program would.
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    std::string text(const std::string& sql, int column = 0) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        std::string found;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                found += std::string(t ? t : "NULL") + ";";
            }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return found;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(SqliteSessionTableTest, AFileFromBeforeTheJournalKeepsEveryValueAndGainsItsTable) {
    // The file as the app wrote it before there was a journal: the one table,
    // schema version 0, in WAL mode.
    exec("PRAGMA journal_mode=WAL;"
         "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT,"
         " CHECK ((int_value IS NULL) <> (text_value IS NULL)));"
         "INSERT INTO preferences VALUES ('NumeroPlumas', 42, NULL), ('Experiencia', 1300, NULL),"
         " ('DiasSemana', NULL, '0111110'), ('UltimaFechaMeditacion', NULL, '14/03/2026 10:00:00');");
    ASSERT_EQ(text("PRAGMA user_version"), "0;");
    const char* const kAll = "SELECT key || '=' || coalesce(int_value, text_value) FROM preferences ORDER BY key";
    const std::string before = text(kAll);
    {
        SqlitePreferenceStore store(path_);
        EXPECT_FALSE(store.status().was_reset);
        EXPECT_EQ(store.get_int("NumeroPlumas", 0), 42);
        EXPECT_EQ(store.get_string("DiasSemana", ""), "0111110");
        EXPECT_TRUE(store.add({"Calma interior", 600, {2026, 3, 14, 9, 30, 0}}));
        store.set_int("NumeroPlumas", 43);
    }
    EXPECT_EQ(text("PRAGMA user_version"), "1;");
    EXPECT_EQ(text("SELECT name FROM sqlite_master WHERE name LIKE 'sessions%' ORDER BY name"),
              "sessions;sessions_by_day;");
    // Nothing of before is lost; the one change made since is there.
    std::string expected = before;
    expected.replace(expected.find("NumeroPlumas=42"), 15, "NumeroPlumas=43");
    EXPECT_EQ(text(kAll), expected);

    // Opened again, the file is already current: nothing to migrate, the
    // session is still there.
    SqlitePreferenceStore reopened(path_);
    EXPECT_EQ(reopened.get_int("Experiencia", 0), 1300);
    const auto latest = reopened.latest(5);
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].title, "Calma interior");
    EXPECT_EQ(latest[0].seconds, 600);
    EXPECT_EQ(latest[0].ended, (DateTime{2026, 3, 14, 9, 30, 0}));
}

TEST_F(SqliteSessionTableTest, TheSumsComeFromTheFileAndSurviveARestart) {
    const DateTime today{2026, 3, 14, 10, 0, 0};
    const int day = platform::day_number(today);
    {
        SqlitePreferenceStore store(path_);
        // A title is bound, never part of the statement.
        EXPECT_TRUE(store.add({"x'); DROP TABLE sessions; --", 120, today}));
        EXPECT_TRUE(store.add({"Gratitud", 300, today.plus_days(-1)}));
        EXPECT_TRUE(store.add({"Gratitud", 60, today.plus_days(-3)}));
        EXPECT_FALSE(store.add({"Gratitud", 60, today.plus_days(-3)})) << "the same session twice";
    }
    SqlitePreferenceStore store(path_);
    const platform::SessionTotals t = store.totals(day, day - 5);
    EXPECT_EQ(t.today, 120);
    EXPECT_EQ(t.week, 480);
    EXPECT_EQ(t.all, 480);
    EXPECT_EQ(t.sessions, 3);
    const auto runs = store.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, day - 3);
    EXPECT_EQ(runs[0].last, day - 3);
    EXPECT_EQ(runs[1].first, day - 1);
    EXPECT_EQ(runs[1].last, day);
    EXPECT_EQ(store.days_between(day - 2, day), (std::vector<int>{day - 1, day}));
    EXPECT_EQ(store.latest(3).at(2).title, "x'); DROP TABLE sessions; --");
}

// The sums and the calendar read the index alone, never the whole table.
TEST_F(SqliteSessionTableTest, TheSumsAndTheCalendarReadTheDayIndex) {
    { SqlitePreferenceStore store(path_); }
    for (const char* sql : {"SELECT DISTINCT day FROM sessions WHERE day BETWEEN 1 AND 2 ORDER BY day",
                            "SELECT SUM(CASE WHEN day = 1 THEN seconds END), SUM(seconds), COUNT(*) FROM sessions"}) {
        const std::string plan = text(std::string("EXPLAIN QUERY PLAN ") + sql, 3);
        EXPECT_NE(plan.find("COVERING INDEX sessions_by_day"), std::string::npos) << sql << ": " << plan;
    }
}

// A damaged file is replaced by a fresh one with what could be read: the
// sessions too. Their table is made when the file is, so its page is near
// the start, and a file cut in half keeps it.
TEST_F(SqliteSessionTableTest, AFileCutShortKeepsTheSessionsItStillHolds) {
    platform::set_log_sink([](const std::string&) {});
    {
        SqlitePreferenceStore store(path_);
        for (int i = 0; i < 200; ++i) store.set_string("clave." + std::to_string(i), std::string(600, 'v'));
        EXPECT_TRUE(store.add({"Calma interior", 600, {2026, 3, 13, 9, 0, 0}}));
        EXPECT_TRUE(store.add({"Gratitud", 300, {2026, 3, 14, 9, 0, 0}}));
    }
    fs::resize_file(path_, fs::file_size(path_) / 2);
    SqlitePreferenceStore store(path_);
    EXPECT_TRUE(store.status().was_reset);
    const auto latest = store.latest(5);
    ASSERT_EQ(latest.size(), 2u);
    EXPECT_EQ(latest[0].title, "Gratitud");
    EXPECT_EQ(latest[1].title, "Calma interior");
    // And they are in the fresh file, not only in memory.
    EXPECT_EQ(text("SELECT count(*) FROM sessions"), "2;");
    platform::set_log_sink(nullptr);
}

TEST_F(SqliteSessionTableTest, WithoutAFileTheJournalLivesForTheRun) {
    std::ofstream(dir_ / "plain-file") << "not a folder";
    platform::set_log_sink([](const std::string&) {});
    SqlitePreferenceStore store((dir_ / "plain-file" / "preferences.db").string());
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(store.add({"Calma", 90, {2026, 3, 14, 9, 0, 0}}));
    EXPECT_EQ(store.totals(platform::day_number({2026, 3, 14}), 0).all, 90);
    platform::set_log_sink(nullptr);
}

}  // namespace
