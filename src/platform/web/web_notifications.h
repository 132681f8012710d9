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
// at the first schedule. For when the page is closed, the weekly times go
// to the app's server, which pushes each reminder to the service worker
// (page/push-subscription.js, page/sw-push.js).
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
    void set_weekly_reminders(const WeeklyReminders& reminders) override;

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
