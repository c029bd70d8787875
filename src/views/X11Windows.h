#pragma once

#include <QByteArray>
#include <QMargins>
#include <QWindow>

#include <chrono>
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

} // namespace X11Windows
