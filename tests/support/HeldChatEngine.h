/*
 * Stands in for the chat engine so that a test decides when and how each question ends. Calling
 * the function from engine() records the question with an unfinished promise and returns a task
 * waiting on its future. The test then picks the entry from the list and calls answer() or fail(),
 * which finish the promise and run the event loop so the waiting code resumes. The function keeps
 * a pointer to this object and must not be called after its destruction.
 */
#pragma once

#include "chat/StudyChatStore.h"
#include "library/CancelledError.h"

#include <QCoreApplication>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>

// An engine that records each question and answers only when the test says so.
class HeldChatEngine {
public:
    struct Question {
        QString question;
        ChatReadingContext context;
        QList<ChatHistoryTurn> history;
        QString language;
        StudyChatStore::Activity activity;
        ChatStopToken stop;
        // QPromise cannot be copied; sharing it keeps Question copyable, and every copy finishes
        // the same outcome.
        std::shared_ptr<QPromise<ChatAnswer>> outcome;

        void answer(const ChatAnswer& answer = sampleAnswer()) const
        {
            outcome->addResult(answer);
            outcome->finish();
            HeldChatEngine::settle();
        }
        template <typename Error>
        void fail(const Error& error) const
        {
            // The template keeps the error's own type, so the waiting code can catch it as that
            // type.
            outcome->setException(std::make_exception_ptr(error));
            outcome->finish();
            HeldChatEngine::settle();
        }
    };

    QList<Question> questions;

    // A promise must not end unfinished: its cancelled future has no outcome to resume with.
    ~HeldChatEngine()
    {
        for (const Question& asked : std::as_const(questions)) {
            if (!asked.outcome->future().isFinished()) {
                asked.outcome->setException(std::make_exception_ptr(CancelledError()));
                asked.outcome->finish();
            }
        }
        HeldChatEngine::settle();
    }

    StudyChatStore::Engine engine()
    {
        return [this](std::shared_ptr<StudyLibrary>, QString question, ChatReadingContext context,
                      QList<ChatHistoryTurn> history, QString language, StudyChatStore::Activity activity,
                      ChatStopToken stop) {
            auto outcome = std::make_shared<QPromise<ChatAnswer>>();
            outcome->start();
            questions.append({question, context, history, language, activity, stop, outcome});
            return held(outcome->future());
        };
    }

    // Lets a released outcome reach the waiting question.
    static void settle()
    {
        // Resuming a coroutine can post further events, so one pass may not be enough. The count
        // is fixed: this returns even if nothing arrives.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    static ChatAnswer sampleAnswer()
    {
        ChatAnswer answer;
        answer.blocks = {{QStringLiteral("الماء المطلق طهور."), {}}};
        return answer;
    }

private:
    // The future is taken by value, so it lives in the coroutine's frame while the task is
    // suspended.
    static QCoro::Task<ChatAnswer> held(QFuture<ChatAnswer> future) { co_return co_await future; }
};
