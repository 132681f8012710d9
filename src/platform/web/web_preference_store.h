#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/preference_store.h"
#include "platform/sqlite/session_table.h"

struct sqlite3;

namespace platform {

// The preferences in SQLite in the data folder, as on the desktop, but on
// the page's one thread: each write is its own transaction in the page's
// memory (no write-ahead log, which needs shared memory the browser has not),
// and flush() hands the changes of a frame to IndexedDB. Values are read from
// a copy loaded at open. Without a file it keeps values for the session.
// The practice sessions are a table of the same file (SessionTable).
class WebPreferenceStore : public PreferenceStore, public SessionLog {
public:
    explicit WebPreferenceStore(std::string path);
    ~WebPreferenceStore() override;
    WebPreferenceStore(const WebPreferenceStore&) = delete;
    WebPreferenceStore& operator=(const WebPreferenceStore&) = delete;

    std::int32_t get_int(const std::string& key, std::int32_t fallback) override;
    std::string get_string(const std::string& key, const std::string& fallback) override;
    void set_int(const std::string& key, std::int32_t value) override;
    void set_string(const std::string& key, const std::string& value) override;
    bool has_key(const std::string& key) override;
    void delete_key(const std::string& key) override;
    void save() override;
    PreferenceStatus status() override;

    bool add(const LoggedSession& session) override;
    SessionTotals totals(int today, int week_start) override { return sessions_->totals(today, week_start); }
    std::vector<DayRun> runs() override { return sessions_->runs(); }
    std::vector<int> days_between(int first, int last) override { return sessions_->days_between(first, last); }
    std::vector<LoggedSession> latest(int count) override { return sessions_->latest(count); }

    // Writes what changed to IndexedDB, if anything did.
    void flush();

private:
    using Value = std::variant<std::int32_t, std::string>;
    void write(const std::string& key, const Value* value);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value> values_;
    std::unique_ptr<SessionTable> sessions_;
    bool dirty_ = false;
    bool failed_ = false;
};

}  // namespace platform
