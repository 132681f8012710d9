#pragma once

#include "platform/desktop/agent/notifier.h"

namespace platform {

// Through the desktop's notification service (org.freedesktop.Notifications)
// on the session bus. Each notification opens its own connection: the agent
// may sleep for days, across the bus coming and going.
class DbusNotifier : public Notifier {
public:
    bool show(const PendingNotification& n, std::string& error) override;
};

}  // namespace platform
