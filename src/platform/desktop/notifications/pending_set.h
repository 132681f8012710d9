#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/notifications.h"

struct sqlite3;

namespace platform {

// A notification as the reminder agent needs it: everything resolved when it
// was scheduled, so the agent knows nothing of channels or resources.
struct PendingNotification {
    Notification notification;
    int urgency = 1;            // 0 low, 1 normal, 2 critical
    std::string icon_file;      // the app's icon
    std::string sound_file;     // empty: the desktop's own sound
    std::string picture_file;   // empty: none

    friend bool operator==(const PendingNotification&, const PendingNotification&) = default;
};

// The pending notifications of one data folder, in SQLite, shared by the app
// and the reminder agent. Every change is its own durable transaction, so a
// change that has returned survives a kill or a power cut; between begin()
// and commit() the changes are one transaction instead, seen by the other
// process all at once.
class PendingSet {
public:
    // `create`: make the file when it is missing (the app); without it a
    // missing file is an empty set (the agent, which must not bring back a
    // data folder that is being removed).
    explicit PendingSet(std::string path, bool create = true);
    ~PendingSet();
    PendingSet(const PendingSet&) = delete;
    PendingSet& operator=(const PendingSet&) = delete;

    static std::string path_in(const std::string& data_dir);

    // Each returns false, after logging why, when the file cannot be used.
    bool put(const PendingNotification& n);  // replaces the same id
    bool remove(int id);
    // Removes the notification only if it is still pending exactly as given
    // (the app may have replaced it meanwhile); true when it did.
    bool remove_if_unchanged(const PendingNotification& n);
    // One transaction for the changes until commit(); false when it cannot
    // be had (each change then stands alone).
    bool begin();
    bool commit();
    bool in_batch() const;
    // Lets go of the file; the next call opens it again (it was replaced).
    void close();
    // In fire order; nullopt when the file cannot be read.
    std::optional<std::vector<PendingNotification>> list();

    // A damaged file (not a database, a bad page, a failed quick check) is
    // kept aside as `<file>.damaged-<date>` and a fresh, empty one takes its
    // place, marked as lost until clear_lost(): whoever knows the settings
    // schedules again. Only a set that may create its file does this; the
    // agent's finds the file unusable until the app has done it.
    bool lost();
    void clear_lost();
    // The last open failed on a damaged file that this set may not replace.
    bool damaged() const { return damaged_; }

private:
    bool open();
    bool exec(const char* sql);
    bool fail(const char* what);
    bool recover(const std::string& why);

    std::string path_;
    bool create_;
    sqlite3* db_ = nullptr;
    bool broken_ = false;  // a failure to open has been logged
    bool damaged_ = false;
};

// "2026-03-16 09:00:00"; and back, nullopt when it is not one.
std::string format_local(const DateTime& t);
std::optional<DateTime> parse_local(const std::string& s);

}  // namespace platform
