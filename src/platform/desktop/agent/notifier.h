#pragma once

#include <string>

#include "platform/desktop/notifications/pending_set.h"

namespace platform {

// Puts a notification on the user's desktop.
class Notifier {
public:
    virtual ~Notifier() = default;
    // False, with the reason, when it could not be shown.
    virtual bool show(const PendingNotification& n, std::string& error) = 0;
};

}  // namespace platform
