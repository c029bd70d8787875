#pragma once

#include "chat/ChatRecords.h"
#include "chat/ChatStop.h"
#include "library/SorvikEdition.h"
#include "state/StudyLibrary.h"
#include "state/WhileAlive.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPair>

#include <memory>

// Everything the chat has gathered from the library for one question: the
// evidence by id, within a budget of characters, and the read-only tools the
// model calls. Its coroutines run on the main thread and await the library's
// actor, so the text work between the awaits stays small.
class ChatResearch {
public:
    static constexpr qint64 researchBudget = 100000;
    static constexpr qint64 initialCap = 70000;
    static constexpr qint64 callBudget = 40000;

    ChatResearch(std::shared_ptr<StudyLibrary> library, ChatReadingContext context, SorvikEdition edition,
                 ChatStopToken stop);

    // Keeps each item whose id is new and whose text still fits the budget;
    // the rest are skipped without a word.
    void remember(const QList<ChatEvidence>& items);
    const ChatEvidenceMap& evidenceMap() const { return m_evidence; }
    // Sorted by id as text (matn-10 before matn-9).
    QList<ChatEvidence> allEvidence() const;
    qint64 characters() const { return m_characters; }

    // Gathers the evidence around the open passage, puts it ahead of what is
    // held, and returns the "reading_context" object.
    QCoro::Task<QJsonObject> initialEvidence();

    // What initialEvidence() loads before it shapes the evidence.
    struct InitialRecords {
        Passage open;
        QString openTitle;
        QList<QPair<Passage, QString>> neighbours; // with their titles, the open passage left out
        QList<Commentary> linked;
        QList<BookSource> sources;
    };
    // The text work of initialEvidence() on loaded records, with no library call.
    QJsonObject adoptInitial(const InitialRecords& records);

    // Runs one tool call of the model. Its arguments are outside input: they
    // are read and bounded before the library sees any of them. Fails with
    // StudyChatError::invalidArguments (whose message goes back to the model),
    // a JSON parse error (StudyChatError::invalidArguments with the parser's
    // message), CancelledError or a LibraryError.
    QCoro::Task<QString> execute(QString name, QString arguments);

private:
    // remember() of one item whose length in characters is known.
    void hold(const ChatEvidence& item, qint64 length);
    template <typename T>
    QCoro::Task<T> await(QFuture<T> future);
    QCoro::Task<QString> title(Passage passage);
    QCoro::Task<void> checkSource(QString sourceID);

    struct Found;
    QCoro::Task<Found> searchLibrary(QJsonObject arguments);
    QCoro::Task<Found> readPage(QJsonObject arguments);
    QCoro::Task<Found> readArea(QJsonObject arguments);
    QCoro::Task<QString> listChapters();
    QString shaped(const Found& found, bool alwaysLimited);

    std::shared_ptr<StudyLibrary> m_library;
    ChatReadingContext m_context;
    SorvikEdition m_edition;
    ChatStopToken m_stop;
    ChatEvidenceMap m_evidence;
    // Each held item's length in characters, so that refilling after the
    // initial evidence counts no text twice.
    QHash<QString, qint64> m_lengths;
    qint64 m_characters = 0;
    // Owns the waits on the library: a research object that is gone is never resumed.
    std::unique_ptr<QObject> m_guard = std::make_unique<QObject>();
};

template <typename T>
QCoro::Task<T> ChatResearch::await(QFuture<T> future)
{
    WhileAlive<T> waiting(*m_guard, std::move(future));
    co_return co_await waiting;
}
