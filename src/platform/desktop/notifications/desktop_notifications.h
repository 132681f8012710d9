#pragma once

#include <iosfwd>
#include <map>
#include <string>

#include "platform/desktop/notifications/pending_set.h"
#include "platform/notifications.h"

namespace platform {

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
class DesktopNotifications : public Notifications {
public:
    explicit DesktopNotifications(DesktopNotificationsConfig config);

    void create_channel(const NotificationChannel& channel) override;
    void schedule(const Notification& notification) override;
    void cancel(int id) override;
    std::vector<Notification> pending() override;

    // Starts the agent when something is pending and none runs.
    void start_agent_if_pending();

    // A channel's importance as the desktop's urgency: low, normal, critical.
    static int urgency(int importance);

    // The reminder agent installed beside the running program.
    static std::string agent_beside_executable();

    // Prints the pending set of a data folder, one line each: id, local
    // date and time, title. False when the file cannot be read.
    static bool print_pending(const std::string& data_dir, std::ostream& out);

private:
    std::string resource(const std::string& dir, const std::string& name, const char* extension) const;

    DesktopNotificationsConfig config_;
    PendingSet set_;
    std::map<std::string, NotificationChannel> channels_;
};

}  // namespace platform
