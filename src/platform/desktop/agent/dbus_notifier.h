#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/desktop/agent/notifier.h"

namespace platform {

// Through the desktop's notification service (org.freedesktop.Notifications)
// on the session bus. A click on a notification it showed (its "default"
// action) runs `activate`; a service that plays no sounds of its own (no
// "sound" capability) has the reminder's sound played through `play_sound`.
// Signals are heard on a thread of the notifier's own, and only from the
// service's current owner about its own notifications. The connection is
// made again whenever the bus has gone since: the agent may sleep for days.
class DbusNotifier : public Notifier {
public:
    struct Hooks {
        std::function<void()> activate;                      // on the notifier's thread
        std::function<void(const std::string&)> play_sound;  // inside show()
    };
    explicit DbusNotifier(Hooks hooks = {});
    ~DbusNotifier() override;
    DbusNotifier(const DbusNotifier&) = delete;
    DbusNotifier& operator=(const DbusNotifier&) = delete;

    bool show(const PendingNotification& n, std::string& error) override;
    // Waits until every notification shown has been closed (clicked away,
    // dismissed, expired) or `most` has passed; true when none is open.
    bool wait_closed(std::chrono::milliseconds most);

    static constexpr const char* kDefaultAction = "default";

private:
    bool connect(std::string& error);
    // Runs `f` on the signal thread and waits for it.
    void on_signal_thread(const std::function<void()>& f);
    static void on_closed(GDBusConnection*, gboolean remote, GError*, gpointer self);
    static void on_signal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                          const gchar* signal, GVariant* params, gpointer self);

    Hooks hooks_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    // Set on the signal thread under on_signal_thread(), else the caller's.
    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
    bool service_plays_sound_ = false;
    // Shared with the signal thread.
    std::mutex mutex_;
    std::condition_variable closed_;
    std::set<std::uint32_t> open_;
};

}  // namespace platform
