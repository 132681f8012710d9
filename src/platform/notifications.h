#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {

// A kind of notification the user can tell apart (and silence) on the device.
struct NotificationChannel {
    // How the sound is meant to be heard, for the device's audio routing.
    enum class AudioContent { Unspecified, Speech, Music, Movie, Sonification };

    std::string id;
    std::string title;
    std::string description;
    int importance = 3;  // 0 (none) ... 3 (default), 4 (high), 5 (maximum)
    bool lights = true;
    bool vibration = true;
    std::string sound;   // a sound resource by name; empty: the system's default
    AudioContent audio_content = AudioContent::Unspecified;
};

// A one-time notification, shown at a local date and time.
struct Notification {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    DateTime fire;              // local wall-clock time of the device
    std::string sound;          // sound resource by name; empty: the channel's
    std::string large_picture;  // picture resource by name; empty: none

    friend bool operator==(const Notification&, const Notification&) = default;
};

// The times a reminder repeats at every week, for a device whose reminders
// can also come from the app's server while the app is closed (the browser).
struct WeeklyReminders {
    std::vector<int> weekdays;  // Sunday = 0 ... Saturday = 6; none: reminders off
    int hour = 0;
    int minute = 0;

    friend bool operator==(const WeeklyReminders&, const WeeklyReminders&) = default;
};

// Local notifications. Pending ones belong to the device: they outlive the
// app's process and arrive while it is closed.
class Notifications {
public:
    virtual ~Notifications() = default;
    // Creating a channel again with the same id updates it.
    virtual void create_channel(const NotificationChannel& channel) = 0;
    // Replaces a pending notification with the same id.
    virtual void schedule(const Notification& notification) = 0;
    // Nothing happens for an id that is not pending.
    virtual void cancel(int id) = 0;
    // In fire order.
    virtual std::vector<Notification> pending() = 0;
    // Told each time the reminders are set from the settings. Only a device
    // without local notifications that outlive the app needs it.
    virtual void set_weekly_reminders(const WeeklyReminders&) {}
};

}  // namespace platform
