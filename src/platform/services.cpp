/*
 * Holds the one service table, built on first use and shared.
 */
#include "platform/services.h"

namespace platform {

Services& services() {
    static Services s;
    return s;
}

}  // namespace platform
