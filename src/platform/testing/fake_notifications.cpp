/*
 * Keeps channels and scheduled notifications in maps by id, so a repeated id replaces the earlier
 * entry, and moves due ones to `delivered` on request.
 */
#include "platform/testing/fake_notifications.h"

#include <algorithm>

namespace platform::testing {

void FakeNotifications::create_channel(const NotificationChannel& channel) {
    if (!channels.count(channel.id)) channel_order.push_back(channel.id);
    channels[channel.id] = channel;
}

void FakeNotifications::schedule(const Notification& notification) {
    ++scheduled_calls;
    pending_[notification.id] = notification;
}

void FakeNotifications::cancel(int id) {
    ++cancel_calls;
    pending_.erase(id);
}

std::vector<Notification> FakeNotifications::pending() {
    std::vector<Notification> out;
    for (auto& [id, n] : pending_) out.push_back(n);
    // The map yields ids in ascending order and the sort is stable, so notifications with equal
    // fire times stay in id order.
    std::stable_sort(out.begin(), out.end(), [](const Notification& a, const Notification& b) { return a.fire < b.fire; });
    return out;
}

void FakeNotifications::deliver_due() {
    DateTime now = clock_.now();
    // pending() returns a sorted copy, so erasing from pending_ does not disturb this loop, and
    // the first future entry ends it.
    for (const Notification& n : pending()) {
        if (n.fire > now) break;
        delivered.push_back(n);
        pending_.erase(n.id);
    }
}

}  // namespace platform::testing
