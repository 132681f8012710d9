#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "platform/desktop/notifications/pending_set.h"
#include "platform/notifications.h"

namespace platform {

class Engine;

struct DesktopNotificationsConfig {
    std::string data_dir;     // where the pending set and the agent's lock live
    std::string agent;        // the reminder agent program; empty: never started
    std::string icon_file;    // the app's icon
    std::string sound_dir;    // sound resources, as <name>.ogg
    std::string picture_dir;  // picture resources, as <name>.png
};

// Notifications on the desktop. The pending set is a SQLite file in the data
// folder; the reminder agent, a small program of its own, shows each one on
// the desktop at its time whether the app runs or not. Channels only shape
// what is scheduled on them, so they are kept in memory. The file opens on
// first use: start-up creates channels and nothing else.
//
// With an engine, the changes made in one frame are one transaction,
// committed as the next frame begins: a reminder batch (fourteen cancels and
// fourteen schedules) is one disk sync on the main thread instead of 28, and
// the agent never sees half of it. Without one, each change stands alone.
class DesktopNotifications : public Notifications {
public:
    explicit DesktopNotifications(DesktopNotificationsConfig config, Engine* engine = nullptr);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void create_channel(const NotificationChannel& channel) override;
    void schedule(const Notification& notification) override;
    void cancel(int id) override;
    std::vector<Notification> pending() override;

    // Starts the agent when something is pending and none runs.
    void start_agent_if_pending();
    // True, once, when the pending set was found damaged and started afresh
    // (by this run or by a --list-reminders before it): what an earlier run
    // left pending is gone and must be scheduled again.
    bool take_lost();

    // A channel's importance as the desktop's urgency: low, normal, critical.
    static int urgency(int importance);

    // The reminder agent installed beside the running program.
    static std::string agent_beside_executable();

    // Prints the pending set of a data folder, one line each: id, local
    // date and time, title; a damaged file is replaced by an empty one, as
    // the app would. False when the file cannot be read.
    static bool print_pending(const std::string& data_dir, std::ostream& out);

    // Commits the changes made since the last frame began.
    void flush();

private:
    void changing();
    std::string resource(const std::string& dir, const std::string& name, const char* extension) const;

    DesktopNotificationsConfig config_;
    PendingSet set_;
    std::map<std::string, NotificationChannel> channels_;
    Engine* engine_;
    bool agent_wanted_ = false;  // something was scheduled in the open batch
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
