#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "platform/desktop/stores/table_leaf_scanner.h"
#include "platform/preference_store.h"
#include "platform/sqlite/session_table.h"
#include "platform/sqlite/sqlite_statement.h"

struct sqlite3;

namespace platform {

// Preferences in one SQLite file, one row per key. Every set/delete is
// committed (and synced) before it returns, so a crash right after a write
// loses nothing. Values are mirrored in memory: reads never touch the disk,
// and when the file cannot be opened or a write fails the store carries on
// in memory for the run, logging the problem instead of throwing. A damaged
// file is moved aside under a dated name and a fresh one starts with what
// could still be read from it. A file that can be read but not written is
// read and then left alone: its values show, nothing new is kept.
// The practice sessions live in the same file, in a table of their own
// (SessionTable), and follow it: in memory when the file is not written.
class SqlitePreferenceStore : public PreferenceStore, public SessionLog {
public:
    explicit SqlitePreferenceStore(std::string path);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::int32_t get_int(const std::string& key, std::int32_t fallback) override;
    std::string get_string(const std::string& key, const std::string& fallback) override;
    void set_int(const std::string& key, std::int32_t value) override;
    void set_string(const std::string& key, const std::string& value) override;
    bool has_key(const std::string& key) override;
    void delete_key(const std::string& key) override;
    // Writes are already durable, so this only retries writes that failed
    // earlier (disk full, file locked by another process).
    void save() override;
    PreferenceStatus status() override;

    bool add(const LoggedSession& session) override;
    SessionTotals totals(int today, int week_start) override;
    std::vector<DayRun> runs() override;
    std::vector<int> days_between(int first, int last) override;
    std::vector<LoggedSession> latest(int count) override;

    // False when the file could not be opened: nothing reaches the disk.
    bool persistent() const;

private:
    using Value = std::variant<std::int32_t, std::string>;
    // The file opens on a worker started by the constructor, and the first
    // call waits for it: start-up goes on with its window meanwhile.
    void ensure_open();
    void open_and_load();

    bool open();
    bool load();
    bool check();
    bool recover(const std::string& why);
    bool load_read_only();
    void keep_read_only(const std::string& why);
    static std::map<std::string, Value> salvage(const std::string& file);
    static std::map<std::string, Value> salvage_tree(const std::string& file);
    static std::optional<std::pair<std::string, Value>> preference_row(const TableLeafScanner::Record& record);
    static void read_row(const SqliteStatement& select, std::map<std::string, Value>& into);
    // Notes why opening failed; always false.
    bool failed(const char* what, int rc);
    void close();
    bool write(const std::string& key);
    void persist(const std::string& key, const char* what);
    bool flush_pending();
    void report_write_failure(const char* what);
    // The sessions' table, made on first use once the file is open.
    SessionTable& sessions();

    std::string path_;
    bool opened_ = false;
    std::thread opener_;
    sqlite3* db_ = nullptr;
    SqliteStatement upsert_;
    SqliteStatement remove_;
    std::map<std::string, Value> values_;
    std::unique_ptr<SessionTable> sessions_;
    std::set<std::string> pending_;  // keys whose last write did not reach the file
    bool failing_ = false;           // a write failure has been logged and not yet resolved
    bool reset_ = false;             // the file was damaged and replaced at open
    bool read_only_ = false;         // the file was read and is never written this run
    std::string what_failed_, error_;
    int error_code_ = 0;
    mutable std::mutex mutex_;
};

}  // namespace platform
