#pragma once

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <optional>

// What only the X11 window manager can tell or ask about a top-level window.
// Everywhere else (the offscreen platform of the tests, another platform)
// these answer nothing.
namespace X11Windows {

// The frame the window manager draws around this native window, title bar
// included. Asked for before the window is mapped, so that the window can be
// placed by its whole frame the first time; waits at most `wait` for the
// answer. None when no window manager that answers such requests runs.
std::optional<QMargins> frameExtents(WId window, std::chrono::milliseconds wait);

// The native window that this native event asks to close on behalf of the
// window manager (its close button, Alt+F4); none for any other event.
std::optional<WId> closeRequest(const QByteArray& eventType, void* message);

// A press of the left mouse button: the native window it came to, where in
// it (in the X server's pixels) and when (the server's time).
struct Press {
    WId window;
    QPoint place;
    uint32_t time;
};
// The press this native event reports, as the input extension or the core
// protocol does; none for any other event. The input extension reports one
// press once for each device it passes through (the mouse and the pointer
// it moves), each time with the same time.
std::optional<Press> leftPress(const QByteArray& eventType, void* message);

} // namespace X11Windows
