#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

// A stop request arriving while the event loop runs ends it with status 0 on
// the main thread, each time, instead of killing the process: from a service
// manager or a logout (SIGTERM), a terminal (SIGINT) or a terminal that closed
// (SIGHUP).
TEST(TerminationSignalsTest, EndsTheEventLoopWithStatusZero)
{
    TerminationSignals signals;
    ASSERT_TRUE(signals.isWatching());
    QSignalSpy requested(&signals, &TerminationSignals::terminationRequested);

    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
        QObject guard;
        QTimer::singleShot(0, &guard, [signalNumber] { std::raise(signalNumber); });
        // A loop left running would mean the signal never reached the event loop.
        QTimer::singleShot(10000, &guard, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << signalNumber;
        ASSERT_FALSE(requested.isEmpty());
        EXPECT_EQ(requested.takeLast().at(0).toInt(), signalNumber);
    }
}

// Only one watcher holds the handlers; a second one reports that it does not.
TEST(TerminationSignalsTest, ASecondWatcherDoesNotTakeOver)
{
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isWatching());
    EXPECT_FALSE(second.isWatching());
}
