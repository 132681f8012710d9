#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/notifications.h"

namespace platform {

class Clock;

// Reminders through the browser's Notifications API, shown while the page
// is open (in any tab): the pending set is kept in the page's localStorage,
// so it survives a reload, and looked at every few seconds against the
// clock; what is due is shown and leaves the set. Permission is asked for
// at the first schedule.
class WebNotifications : public Notifications {
public:
    // `icon`: the picture's address relative to the page.
    WebNotifications(Clock& clock, std::string icon);
    ~WebNotifications() override;
    WebNotifications(const WebNotifications&) = delete;
    WebNotifications& operator=(const WebNotifications&) = delete;

    void create_channel(const NotificationChannel& channel) override;
    void schedule(const Notification& notification) override;
    void cancel(int id) override;
    std::vector<Notification> pending() override;

    // Shows what is due by the clock.
    void show_due();

private:
    void load();
    void store();

    Clock& clock_;
    std::string icon_;
    std::map<std::string, NotificationChannel> channels_;
    std::map<int, Notification> pending_;
    long interval_ = 0;
};

}  // namespace platform
