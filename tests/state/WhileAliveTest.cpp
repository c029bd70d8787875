#include "support/FakeLibraryStore.h"

#include "library/LibraryError.h"
#include "state/WhileAlive.h"

#include <QPromise>

#include <optional>

namespace {

// Counts the coroutine's locals that have been destroyed: a frame that
// unwinds destroys its probe; one left suspended for good never does.
struct FrameProbe {
    int* destroyed;
    ~FrameProbe() { ++*destroyed; }
};

struct Outcome {
    std::optional<int> value;
    QString failure; // the exception's kind, empty when none
    bool ended = false;
};

// Awaits the future for the owner, touching nothing of the owner afterwards.
QCoro::Task<> await(QObject& owner, QFuture<int> future, Outcome& outcome, int& destroyed)
{
    const FrameProbe probe{&destroyed};
    try {
        outcome.value = co_await whileAlive(owner, std::move(future));
    } catch (const CancelledError&) {
        outcome.failure = QStringLiteral("cancelled");
    } catch (const LibraryError&) {
        outcome.failure = QStringLiteral("library");
    }
    outcome.ended = true;
}

QCoro::Task<int> relay(QObject& owner, QFuture<int> future) { co_return co_await whileAlive(owner, std::move(future)); }

// A caller awaiting a coroutine that waits, so the exception reaches it too.
QCoro::Task<> awaitThrough(QObject& owner, QFuture<int> future, QString& seen, int& destroyed)
{
    const FrameProbe probe{&destroyed};
    try {
        co_await relay(owner, std::move(future));
    } catch (const CancelledError&) {
        seen = QStringLiteral("cancelled");
    }
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(WhileAliveTest, WhileTheOwnerLivesTheFuturesOutcomeComesThrough)
{
    enum class Finish { value, failure, cancelledWithoutResult };
    const struct {
        Finish finish;
        std::optional<int> value;
        QString failure;
    } cases[] = {
        {Finish::value, 7, {}},
        {Finish::failure, std::nullopt, QStringLiteral("library")},
        {Finish::cancelledWithoutResult, std::nullopt, QStringLiteral("cancelled")},
    };
    for (const auto& c : cases) {
        QObject owner;
        QPromise<int> promise;
        promise.start();
        Outcome outcome;
        int destroyed = 0;
        QCoro::Task<> task = await(owner, promise.future(), outcome, destroyed);
        EXPECT_FALSE(task.isReady());
        switch (c.finish) {
        case Finish::value:
            promise.addResult(7);
            break;
        case Finish::failure:
            promise.setException(LibraryError::database(QStringLiteral("locked")));
            break;
        case Finish::cancelledWithoutResult:
            promise.future().cancel();
            break;
        }
        promise.finish();
        settle();
        EXPECT_TRUE(task.isReady());
        EXPECT_EQ(outcome.value, c.value);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(WhileAliveTest, AnOwnerDestroyedMidWaitEndsTheCoroutineAfterwardsWithCancelledError)
{
    // Neither future ever finishes: the frames must unwind all the same.
    QPromise<int> never;
    never.start();
    QPromise<int> neverEither;
    neverEither.start();
    Outcome outcome;
    int destroyed = 0;
    QString seenByCaller;
    int callerDestroyed = 0;
    auto owner = std::make_unique<QObject>();
    QCoro::Task<> task = await(*owner, never.future(), outcome, destroyed);
    // A coroutine nobody holds frees its own frame when it ends.
    awaitThrough(*owner, neverEither.future(), seenByCaller, callerDestroyed);

    owner.reset();
    EXPECT_FALSE(outcome.ended) << "never resumed inside the owner's destructor";
    EXPECT_EQ(destroyed, 0);

    settle();
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.failure, QStringLiteral("cancelled"));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(seenByCaller, QStringLiteral("cancelled"));
    EXPECT_EQ(callerDestroyed, 1);
}

TEST(WhileAliveTest, AResultArrivingAsTheOwnerGoesIsNotDelivered)
{
    QPromise<int> promise;
    promise.start();
    Outcome outcome;
    int destroyed = 0;
    auto owner = std::make_unique<QObject>();
    QCoro::Task<> task = await(*owner, promise.future(), outcome, destroyed);
    promise.addResult(7);
    promise.finish(); // its notice is still queued when the owner goes
    owner.reset();
    settle();
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(outcome.value, std::nullopt);
    EXPECT_EQ(outcome.failure, QStringLiteral("cancelled"));
}

using WhileAliveStoreTest = FakeLibraryStore;

// The store's own waits end the same way when it is destroyed during a call:
// every handler after them leaves the gone store alone.
TEST_F(WhileAliveStoreTest, AStoreDestroyedDuringItsCallsEndsThemWithoutTouchingIt)
{
    for (const QString& method : {QStringLiteral("adjacentPassage"), QStringLiteral("commentaries")}) {
        auto store = startedStore();
        QCoro::waitFor(store->open(library->matn[2]));
        library->held = {method};
        // A matn step waits on its neighbour, then on the opened passage's units.
        QCoro::Task<> step = store->step(true);
        settle();
        ASSERT_EQ(library->pending().size(), 1) << method.toStdString();
        ASSERT_TRUE(library->pending().first().startsWith(method));
        store.reset();
        settle();
        EXPECT_TRUE(step.isReady()) << method.toStdString();
        library->releaseAll();
        settle();
    }
}
