/*
 * Awaits each future that ActorStudyLibrary returns and compares its answer with that of a
 * LibraryRepository called directly with the same arguments, both opened from one fixture so that
 * any difference comes from the way through the actor.
 */
#include "state/StudyLibrary.h"

#include "support/AwaitTask.h"
#include "support/FixtureLibrary.h"

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

namespace {

template <typename T>
T answerOf(QFuture<T> future)
{
    // The future is handed over as a parameter, so it is moved into the coroutine's own frame; a
    // capture would stay in the closure object, outside that frame.
    return awaitTask([](QFuture<T> pending) -> QCoro::Task<T> { co_return co_await pending; }(std::move(future)));
}

// Each call through the actor answers as the repository itself does for the
// same arguments; the arguments are chosen so that a swapped or dropped one
// changes the answer.
TEST(ActorStudyLibrary, AnswersTheScreensAndTheChatAsTheRepositoryDoes)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    ActorStudyLibrary library(fixture.open());
    const std::unique_ptr<LibraryRepository> direct = fixture.open();
    const QString saying = QStringLiteral("قوله");

    const auto same = [](const auto& viaActor, const auto& expected, const char* call) {
        // Two empty answers would compare equal and prove nothing, so each case must find
        // something in the fixture.
        EXPECT_FALSE(expected.isEmpty()) << call << ": the case shows nothing";
        EXPECT_EQ(viaActor, expected) << call;
    };
    same(answerOf(library.passages(1)), direct->passages(1), "passages");
    same(answerOf(library.chatPassages(QString(), 1, 2, 3, 1, 6, 10)),
         direct->chatPassages(QString(), 1, 2, 3, 1, 6, 10), "chatPassages, every filter");
    same(answerOf(library.chatPassages(QStringLiteral("الصلاة"), {}, {}, {}, {}, {}, 1)),
         direct->chatPassages(QStringLiteral("الصلاة"), {}, {}, {}, {}, {}, 1), "chatPassages, limited");
    same(answerOf(library.chatCommentaries(saying, QStringLiteral("lumask"), {}, {}, {}, false, 10)),
         direct->chatCommentaries(saying, QStringLiteral("lumask"), {}, {}, {}, false, 10), "chatCommentaries, source");
    same(answerOf(library.chatCommentaries(saying, {}, 1, 1, 2, true, 10)),
         direct->chatCommentaries(saying, {}, 1, 1, 2, true, 10), "chatCommentaries, checked in a range");
    same(answerOf(library.dictionary(QStringLiteral("صلاة"), 5)), direct->dictionary(QStringLiteral("صلاة"), 5),
         "dictionary");
    // The answer to roots is an object around a list, so the list inside it is what gets compared.
    same(answerOf(library.roots(QStringLiteral("الطهارة"))).roots, direct->roots(QStringLiteral("الطهارة")).roots,
         "roots");
}

} // namespace
