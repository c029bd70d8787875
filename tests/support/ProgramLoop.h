#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Runs the application's event loop as the program's main() does, doing
// `first` once it runs: the status the loop ended with, or 1 when nothing
// ended it within the bound, so that a way out that does nothing fails the
// test instead of hanging it.
inline int runProgramLoop(const std::function<void()>& first,
                          std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    QObject guard;
    QTimer::singleShot(0, &guard, first);
    QTimer::singleShot(bound, &guard, [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec();
}
