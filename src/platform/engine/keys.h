#pragma once

namespace platform {

// What a key means to the app, whatever the device calls it: the desktop
// maps Escape and Backspace to the phone's back button, Tab to the next
// control and so on.
enum class Key {
    Back,           // the phone's back button
    FocusNext,      // Tab
    FocusPrevious,  // Shift+Tab
    Activate,       // Return: clicks the control with the focus
    Space,
    MediaPlayPause,
    MediaStop,
    Left,           // the arrow keys: turn pages
    Right,
};

}  // namespace platform
