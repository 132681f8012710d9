#pragma once

#include <map>
#include <vector>

#include "platform/clock.h"
#include "platform/notifications.h"

namespace platform::testing {

// Records channels and the pending set like the device would keep them, and
// delivers what is due when the test says the time has come.
class FakeNotifications : public Notifications {
public:
    // Delivery compares fire times with this clock's now.
    explicit FakeNotifications(Clock& clock) : clock_(clock) {}

    void create_channel(const NotificationChannel& channel) override;
    void schedule(const Notification& notification) override;
    void cancel(int id) override;
    std::vector<Notification> pending() override;
    void set_weekly_reminders(const WeeklyReminders& reminders) override { weekly.push_back(reminders); }

    // Moves every pending notification whose fire time has come (at or
    // before the clock's now) to `delivered`, in fire order.
    void deliver_due();

    // Channels by id, and the ids in the order they were first created.
    std::map<std::string, NotificationChannel> channels;
    std::vector<std::string> channel_order;
    std::vector<Notification> delivered;
    int scheduled_calls = 0;
    int cancel_calls = 0;
    std::vector<WeeklyReminders> weekly;  // every call, in order

private:
    Clock& clock_;
    std::map<int, Notification> pending_;
};

}  // namespace platform::testing
