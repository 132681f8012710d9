/*
 * Adds visibility changes to the X11 events selected on an SDL window's connection, then reads
 * them back out of SDL's window-manager events. watch() must succeed first: covered() answers
 * nothing while no window id is stored.
 */
#include "platform/desktop/app/window_visibility.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace platform {
namespace {

using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
using SelectInput = int (*)(Display*, Window, long);

}  // namespace

bool WindowVisibility::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL has the library loaded already; it is not linked in for two calls.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD loads nothing, so null means libX11 is not in the process.
    if (!x11) return false;
    auto get_attributes = reinterpret_cast<GetAttributes>(dlsym(x11, "XGetWindowAttributes"));
    auto select_input = reinterpret_cast<SelectInput>(dlsym(x11, "XSelectInput"));
    XWindowAttributes attributes{};
    bool ok = get_attributes && select_input && get_attributes(info.info.x11.display, info.info.x11.window, &attributes);
    // SDL's own event mask stays; visibility is added to it.
    if (ok) select_input(info.info.x11.display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
    // Gives back just the reference dlopen took; SDL's own keeps the library loaded.
    dlclose(x11);
    if (!ok) return false;
    x_window_ = info.info.x11.window;
    // SDL leaves these events off by default, and covered() would see none.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

std::optional<bool> WindowVisibility::covered(const SDL_Event& e) const {
    if (e.type != SDL_SYSWMEVENT || !x_window_ || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != VisibilityNotify || x.xvisibility.window != x_window_) return std::nullopt;
    // A partly covered window gives false, like a clear one.
    return x.xvisibility.state == VisibilityFullyObscured;
}

}  // namespace platform
