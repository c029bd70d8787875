#include "app/TerminationSignals.h"
#include "support/ProgramLoop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the signal does now in this process.
void (*disposition(int signalNumber))(int)
{
    struct sigaction now = {};
    ::sigaction(signalNumber, nullptr, &now);
    return now.sa_handler;
}

// Each test starts from the default actions, whatever the shell that started
// the suite ignored, and leaves the defaults behind.
class TerminationSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll()
    {
        for (int signalNumber : stopSignals)
            std::signal(signalNumber, SIG_DFL);
    }

    // Raises the signal once the event loop runs; the loop's status, or 1
    // when the signal never reached it.
    static int runUntilStopped(int signalNumber)
    {
        return runProgramLoop([signalNumber] { std::raise(signalNumber); });
    }
};

// A stop request arriving while the event loop runs ends it with status 0 on
// the main thread, each time, instead of killing the process: from a service
// manager or a logout (SIGTERM), a terminal (SIGINT) or a terminal that closed
// (SIGHUP).
TEST_F(TerminationSignalsTest, EndsTheEventLoopWithStatusZero)
{
    TerminationSignals signals;
    ASSERT_TRUE(signals.isWatching());
    QSignalSpy requested(&signals, &TerminationSignals::terminationRequested);

    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
        EXPECT_EQ(runUntilStopped(signalNumber), 0) << signalNumber;
        ASSERT_FALSE(requested.isEmpty());
        EXPECT_EQ(requested.takeLast().at(0).toInt(), signalNumber);
    }
}

// A signal ignored when the program starts (nohup ignores SIGHUP, a shell
// without job control SIGINT for a background job) stays ignored while the
// others end the loop, and after the watcher goes each is as it was before.
TEST_F(TerminationSignalsTest, ASignalIgnoredBeforeStaysIgnored)
{
    for (int ignored : stopSignals) {
        SCOPED_TRACE(ignored);
        resetAll();
        std::signal(ignored, SIG_IGN);
        {
            TerminationSignals signals;
            ASSERT_TRUE(signals.isWatching());
            EXPECT_EQ(disposition(ignored), SIG_IGN);
            QSignalSpy requested(&signals, &TerminationSignals::terminationRequested);
            for (int other : stopSignals) {
                if (other == ignored)
                    continue;
                EXPECT_NE(disposition(other), SIG_IGN) << other;
                EXPECT_NE(disposition(other), SIG_DFL) << other;
                EXPECT_EQ(runUntilStopped(other), 0) << other;
                ASSERT_FALSE(requested.isEmpty());
                EXPECT_EQ(requested.takeLast().at(0).toInt(), other);
            }
        }
        for (int signalNumber : stopSignals)
            EXPECT_EQ(disposition(signalNumber), signalNumber == ignored ? SIG_IGN : SIG_DFL) << signalNumber;
    }
}

// Only one watcher holds the handlers; a second one reports that it does not.
TEST_F(TerminationSignalsTest, ASecondWatcherDoesNotTakeOver)
{
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isWatching());
    EXPECT_FALSE(second.isWatching());
}

} // namespace
