#pragma once

#include "platform/time_picker.h"

// The time picker of the desktop, made of the app's own widgets: a modal
// card beside the control that asked, with a wheel of hours (00 to 23) and
// one of minutes (00 to 59), "Cancelar" and "Aceptar". Dragging a wheel or
// turning the mouse wheel over it moves it. It lives in the current screen
// and goes with it, calling nobody.
class SelectorHora : public platform::TimePicker {
public:
    void show(const platform::ScreenRect& anchor, const platform::DateTime& initial,
              std::function<void(std::int64_t)> on_picked, std::function<void()> on_cancelled) override;

    // The modal's root object in the screen.
    static constexpr const char* kNombre = "SelectorHora";

private:
    // Cancels the one still open, if it is.
    std::function<void()> cancelarAbierto;
};
