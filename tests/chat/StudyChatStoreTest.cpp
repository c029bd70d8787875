/*
 * Checks StudyChatStore against an engine that holds each question until the test decides its
 * outcome. In the fixture tests, ask() sets the draft and sends it, and the engine records the
 * question with its context, history and language. The test then calls activity, answer or fail on
 * that record and reads turns, running and activity back from the chat. Results are visible as
 * soon as those calls return, so nothing here waits. A chat runs one question at a time, so a test
 * has to end one before it asks the next.
 */
#include "chat/StudyChatError.h"
#include "chat/StudyChatStore.h"
#include "library/CancelledError.h"
#include "state/ReaderPreferences.h"
#include "support/FakeLibraryStore.h"
#include "support/HeldChatEngine.h"
#include "support/SourceIDs.h"

#include <QFuture>
#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <memory>

namespace {


class StudyChatStoreTest : public FakeLibraryStore {
protected:
    // The engine outlives the chat, which outlives nothing it asked.
    HeldChatEngine engine;
    std::unique_ptr<StudyStore> store = std::make_unique<StudyStore>(defaults, services());
    StudyChatStore chat;

    void SetUp() override
    {
        // Has to come before the first ask(), so that questions reach the held engine.
        chat.setEngine(engine.engine());
        for (Commentary& unit : library->allUnits)
            unit.title = unit.sourceID == quenor ? QStringLiteral("شرح كوينور") : QStringLiteral("حاشية لوماسك");
        // Passage 1 with two units of one work (100 checked, 101 a candidate) and one of another.
        store->setRepository(library);
        store->setPassage(library->matn[0]);
        // These three units have ids 100, 101 and 200; the context and label expectations below
        // rely on that choice and order.
        store->setCommentaries({library->allUnits[0], library->allUnits[1], library->allUnits[4]});
    }

    // Sends the text as the draft; true when a question was accepted.
    bool ask(const QString& text, const QStringList& panes = {quenor})
    {
        // Acceptance is read from the engine's record, not from the chat's state. This works
        // because send() hands an accepted question to the engine before it returns.
        const qsizetype before = engine.questions.size();
        chat.setDraft(text);
        chat.send(*store, panes);
        return engine.questions.size() > before;
    }
};

TEST(StudyChatStore, NotifiesDraftAndExpansionOnlyOnChangeButTurnsOnEveryAssignment)
{
    StudyChatStore chat;
    QSignalSpy expanded(&chat, &StudyChatStore::expandedChanged);
    QSignalSpy draft(&chat, &StudyChatStore::draftChanged);
    QSignalSpy turns(&chat, &StudyChatStore::turnsChanged);

    // A new chat is collapsed with an empty draft, so both calls assign the value already held and
    // must not signal.
    chat.setExpanded(false);
    chat.setDraft(QString());
    EXPECT_EQ(expanded.count() + draft.count(), 0);

    chat.setExpanded(true);
    chat.setExpanded(true);
    chat.setDraft(QStringLiteral("ما معنى الطهور؟"));
    chat.setDraft(QStringLiteral("ما معنى الطهور؟"));
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_EQ(draft.count(), 1);

    // Assigns an empty list over an empty list, twice, and each assignment still counts.
    chat.setTurns({});
    chat.setTurns({});
    EXPECT_EQ(turns.count(), 2);
}

TEST_F(StudyChatStoreTest, RefusedQuestionsChangeNothingAndTheDraftStays)
{
    // A letter with its vowel mark is one character of two UTF-16 units.
    const QString voweled = QStringLiteral("بِ");
    // The defaults describe a refused question with a passage and a library present; a row states
    // only what differs.
    struct Case {
        const char* name;
        QString draft;
        bool busy = false;
        bool passage = true;
        bool library = true;
        bool accepted = false;
    };
    const QList<Case> cases = {
        {"a question already runs", QStringLiteral("وما حكم التيمم؟"), true},
        {"blanks and line breaks", QStringLiteral(" \n\t\r\n  \u00A0\n")},
        {"4,000 voweled characters", voweled.repeated(4000), false, true, true, true},
        {"4,001 voweled characters", voweled.repeated(4001)},
        {"4,000 characters within blanks", QStringLiteral("\n  ") + voweled.repeated(4000) + QStringLiteral("  \n"), false,
         true, true, true},
        {"no open passage", QStringLiteral("ما الطهور؟"), false, false},
        {"no library", QStringLiteral("ما الطهور؟"), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the question the previous row may have left running; otherwise this row would be
        // refused for being busy, whatever its draft. Stopping marks the last turn, so the
        // transcript is emptied afterwards.
        chat.stop();
        chat.setTurns({});
        store->setPassage(c.passage ? std::optional(library->matn[0]) : std::nullopt);
        store->setRepository(c.library ? library : nullptr);
        if (c.busy) {
            // This question adds a turn of its own, so the count and the spy below are set up
            // after it.
            ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
        }
        const qsizetype turns = chat.turns().size();
        QSignalSpy running(&chat, &StudyChatStore::runningChanged);

        EXPECT_EQ(ask(c.draft), c.accepted);
        EXPECT_EQ(chat.turns().size(), turns + (c.accepted ? 1 : 0));
        EXPECT_EQ(chat.draft(), c.accepted ? QString() : c.draft);
        // An accepted question changes running once, from false to true, because the engine still
        // holds its answer.
        EXPECT_EQ(running.count(), c.accepted ? 1 : 0);
    }
    // Index 0 is the question that kept the first row busy, so the two accepted rows are 1 and 2.
    // Each text is 4,000 characters but 8,000 UTF-16 units, so a limit counted with
    // QString::size() would refuse it. The second also had six blanks around it, 4,006 characters
    // in all, which shows that trimming comes before counting.
    EXPECT_EQ(engine.questions[1].question, voweled.repeated(4000));
    EXPECT_EQ(engine.questions[2].question, voweled.repeated(4000)) << "trimmed at both ends";
}

TEST_F(StudyChatStoreTest, AnAcceptedQuestionKeepsItsInnerLineBreaksAndStartsAnswering)
{
    QSignalSpy turns(&chat, &StudyChatStore::turnsChanged);
    ASSERT_TRUE(ask(QStringLiteral("\n  ما الطهور؟\n\nوما الماء المطلق؟ \n")));

    // Blanks and breaks at the ends are gone, while the empty line between the two sentences
    // stays.
    EXPECT_EQ(engine.questions[0].question, QStringLiteral("ما الطهور؟\n\nوما الماء المطلق؟"));
    ASSERT_EQ(chat.turns().size(), 1);
    const StudyChatTurn turn = chat.turns().first();
    EXPECT_EQ(turn.question, engine.questions[0].question);
    // A turn with neither answer nor error is one still waiting.
    EXPECT_FALSE(turn.answer || turn.error);
    EXPECT_TRUE(chat.running());
    EXPECT_EQ(chat.activity(), QStringLiteral("Reading the text…"));
    EXPECT_EQ(engine.questions[0].language, QStringLiteral("English")) << "no interface language chosen";

    engine.questions[0].answer();
    EXPECT_EQ(chat.turns().first().answer, HeldChatEngine::sampleAnswer());
    EXPECT_FALSE(chat.turns().first().error);
    EXPECT_FALSE(chat.running());
    EXPECT_EQ(chat.activity(), QString());
    EXPECT_TRUE(ask(QStringLiteral("وما التيمم؟"))) << "the next question is accepted at once";
}

TEST_F(StudyChatStoreTest, TheContextAndItsLabelFollowTheReadingPosition)
{
    const QString matnLabel = QStringLiteral("كتاب الطهارة · Matn 1:1 · Passage 1");
    // The first four fields set up the reading position; focusedUnit, label and viewport are what
    // the recorded context and the turn should then hold.
    struct Case {
        const char* name;
        QString activePane;
        QStringList panes;
        StudyStore::PaneUnits focused;
        std::optional<qint64> focusedUnit;
        QString label;
        QMap<QString, qint64> viewport;
    };
    // With no focused unit given, the active pane's first unit stands in: quenor gives 100 and the
    // label ends in 1:30, while focusing 101 gives 1:31. When lumask is active but not among the
    // panes, 200 is still the focused unit, yet the label stops at the passage and the viewport
    // lists quenor alone. A pane without units gets no viewport entry.
    const QList<Case> cases = {
        {"matn active", QStringLiteral("matn"), {quenor, lumask}, {}, std::nullopt, matnLabel,
         {{quenor, 100}, {lumask, 200}}},
        {"focused unit shown", quenor, {quenor}, {{quenor, 101}}, 101,
         matnLabel + QStringLiteral(" · شرح كوينور 1:31"), {{quenor, 101}}},
        {"focused unit outside the panes", lumask, {quenor}, {}, 200, matnLabel, {{quenor, 100}}},
        {"a pane with nothing shown", quenor, {QStringLiteral("empty"), quenor}, {}, 100,
         matnLabel + QStringLiteral(" · شرح كوينور 1:30"), {{quenor, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pane and focus are set before asking, because the context is taken when the question is
        // sent.
        store->setActivePane(c.activePane);
        store->setFocusedUnits(c.focused);
        ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟"), c.panes));
        const HeldChatEngine::Question& asked = engine.questions.last();
        EXPECT_EQ(asked.context.passageID, 1);
        EXPECT_EQ(asked.context.activeSourceID, c.activePane);
        EXPECT_EQ(asked.context.focusedUnitID, c.focusedUnit);
        EXPECT_EQ(asked.context.viewportUnitIDs, c.viewport);
        EXPECT_EQ(chat.turns().last().contextLabel, c.label);
        // Each row must end its question, or the next row's ask() would be refused.
        asked.answer();
    }
    // Looks back at the first row, the one with both panes open: quenor brings 100 and 101, lumask
    // brings 200. The candidate 101 is included because unreviewed links are shown at this point.
    QList<qint64> visible;
    for (const Commentary& unit : engine.questions[0].context.visibleUnits)
        visible.append(unit.id);
    EXPECT_EQ(visible, (QList<qint64>{100, 101, 200})) << "each pane's units, in pane order";
    EXPECT_FALSE(engine.questions[0].context.checkedOnly);

    // Changes one field of a copy and puts the whole configuration back; hiding unreviewed links
    // must reach the question as checkedOnly.
    ReaderConfiguration configuration = store->preferences()->configuration();
    configuration.showUnreviewedLinks = false;
    store->preferences()->setConfiguration(configuration);
    store->setLanguage(AppLanguage::arabic);
    store->setActivePane(quenor);
    store->setFocusedUnits({});
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    EXPECT_TRUE(engine.questions.last().context.checkedOnly);
    // The engine is given the language's English name, even when the interface is Arabic.
    EXPECT_EQ(engine.questions.last().language, QStringLiteral("Arabic"));
    const QString label = chat.turns().last().contextLabel;
    // Only the two ends of the label are compared, so the translated word for the passage is not
    // pinned down.
    EXPECT_TRUE(label.startsWith(QStringLiteral("كتاب الطهارة · ") + L(QStringLiteral("Matn")) + QStringLiteral(" 1:1 · ")));
    EXPECT_TRUE(label.endsWith(QStringLiteral(" 1 · شرح كوينور 1:30"))) << "plain digits in Arabic: " << label.toStdString();
    EXPECT_NE(L(QStringLiteral("Matn")), QStringLiteral("Matn"));
}

TEST_F(StudyChatStoreTest, HistoryHoldsAnsweredTurnsTakenBeforeTheOldestIsDropped)
{
    // Fills the transcript to 30 turns, of which the second fails and the third is stopped. The
    // third is also answered after the stop, and that late answer must not bring it into the
    // history.
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(ask(QStringLiteral("سؤال %1").arg(i)));
        if (i == 2)
            engine.questions.last().fail(StudyChatError::incomplete());
        else if (i == 3) {
            chat.stop();
            engine.questions.last().answer();
        } else
            engine.questions.last().answer();
    }
    ASSERT_EQ(chat.turns().size(), 30);
    ASSERT_TRUE(ask(QStringLiteral("سؤال 31")));

    const QList<ChatHistoryTurn> history = engine.questions.last().history;
    // 30 turns less the failed and the stopped one leave 28. Question 1 is still among them
    // although question 31 pushes it out of the transcript, so the history is taken before the
    // oldest turn is dropped.
    ASSERT_EQ(history.size(), 28) << "the failed and the stopped turns are left out";
    EXPECT_EQ(history.first().question, QStringLiteral("سؤال 1"));
    // The reading position never changes in this test, so the oldest label equals the newest.
    EXPECT_EQ(history.first().contextLabel, chat.turns().last().contextLabel);
    EXPECT_EQ(history.first().answer, HeldChatEngine::sampleAnswer());
    EXPECT_EQ(history.last().question, QStringLiteral("سؤال 30"));
    ASSERT_EQ(chat.turns().size(), 30);
    EXPECT_EQ(chat.turns().first().question, QStringLiteral("سؤال 2"));
    EXPECT_EQ(chat.turns().last().question, QStringLiteral("سؤال 31"));
}

TEST_F(StudyChatStoreTest, StoppingDropsWhatTheOldQuestionStillDelivers)
{
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    // A copy, because the next question adds to the engine's list and could move its elements,
    // leaving a reference dangling.
    const HeldChatEngine::Question first = engine.questions[0];
    first.activity(QStringLiteral("read_page"));
    EXPECT_EQ(chat.activity(), QStringLiteral("Reading a source page…"));

    chat.stop();
    EXPECT_TRUE(first.stop->isStopped()) << "the request is aborted, not waited for";
    EXPECT_FALSE(chat.running());
    EXPECT_EQ(chat.activity(), QString());
    EXPECT_EQ(chat.turns().last().error, QStringLiteral("Stopped"));

    // Late activity is tried twice: here with nothing running, and below with a newer question
    // running whose own activity text it must not replace.
    first.activity(QStringLiteral("read_area"));
    EXPECT_EQ(chat.activity(), QString());
    ASSERT_TRUE(ask(QStringLiteral("وما التيمم؟")));
    first.activity(QStringLiteral("list_chapters"));
    first.answer();
    EXPECT_EQ(chat.turns()[0].answer, std::nullopt);
    EXPECT_EQ(chat.turns()[0].error, QStringLiteral("Stopped"));
    EXPECT_FALSE(chat.turns()[1].answer || chat.turns()[1].error) << "the newer question is untouched";
    EXPECT_TRUE(chat.running());
    EXPECT_EQ(chat.activity(), QStringLiteral("Reading the text…"));

    engine.questions[1].answer();
    EXPECT_TRUE(chat.turns()[1].answer);
    EXPECT_FALSE(chat.running());
}

TEST_F(StudyChatStoreTest, StoppingWhileIdleMarksOnlyAnUnansweredLastTurn)
{
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    // Leaves the last turn with the engine's error and nothing running.
    engine.questions.last().fail(StudyChatError::limitReached());
    ASSERT_TRUE(chat.turns().last().error);
    EXPECT_NE(chat.turns().last().error, QStringLiteral("Stopped"));

    chat.stop();
    // A failed turn counts as unanswered, so stopping while idle replaces its error text.
    EXPECT_EQ(chat.turns().last().error, QStringLiteral("Stopped"));

    ASSERT_TRUE(ask(QStringLiteral("وما التيمم؟")));
    engine.questions.last().answer();
    // Created after the answer has arrived, so it counts only what stop() does. With an answered
    // last turn that must be nothing, and draft and expansion stay as they are.
    QSignalSpy turns(&chat, &StudyChatStore::turnsChanged);
    chat.setDraft(QStringLiteral("مسودة"));
    chat.setExpanded(true);
    chat.stop();
    EXPECT_EQ(turns.count(), 0);
    EXPECT_FALSE(chat.turns().last().error);
    EXPECT_EQ(chat.turns()[0].error, QStringLiteral("Stopped"));
    EXPECT_EQ(chat.draft(), QStringLiteral("مسودة"));
    EXPECT_TRUE(chat.expanded());
}

TEST_F(StudyChatStoreTest, EachToolShowsItsActivity)
{
    // The last row names a tool with no text of its own; it gets the same text as a library
    // search.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("read_page"), QStringLiteral("Reading a source page…")},
        {QStringLiteral("read_area"), QStringLiteral("Reading surrounding passages…")},
        {QStringLiteral("list_chapters"), QStringLiteral("Finding the chapter…")},
        {QStringLiteral("search_library"), QStringLiteral("Searching the library…")},
        {QStringLiteral("open_url"), QStringLiteral("Searching the library…")},
    };
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    for (const auto& [tool, text] : cases) {
        engine.questions[0].activity(tool);
        EXPECT_EQ(chat.activity(), text) << tool.toStdString();
    }
    // The language changes while the question runs, and the next activity already appears in the
    // new one.
    store->setLanguage(AppLanguage::arabic);
    engine.questions[0].activity(QStringLiteral("read_page"));
    EXPECT_EQ(chat.activity(), L(QStringLiteral("Reading a source page…")));
    EXPECT_NE(chat.activity(), QStringLiteral("Reading a source page…"));
}

TEST_F(StudyChatStoreTest, AnEngineErrorIsShownInTheInterfaceLanguage)
{
    store->setLanguage(AppLanguage::arabic);
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    engine.questions.last().fail(StudyChatError::incomplete());

    // The English description is also the key for the translation, so it serves for both
    // comparisons.
    const QString english = StudyChatError::incomplete().description();
    EXPECT_EQ(chat.turns().last().error, L(english));
    EXPECT_NE(chat.turns().last().error, english);
    EXPECT_FALSE(chat.running());
    EXPECT_EQ(chat.activity(), QString());
}

// An outcome whose turn is gone (a new chat emptied the transcript without a
// stop) has nowhere to go, but the question is over all the same.
TEST_F(StudyChatStoreTest, AnOutcomeForARemovedTurnStillEndsTheQuestion)
{
    // Both rounds use the same chat, so the second ask() is accepted only if the first round
    // really ended its question.
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "error" : "answer");
        ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
        // Removes the turn but does not stop the question, so the engine's outcome still arrives.
        chat.setTurns({});
        if (fails)
            engine.questions.last().fail(StudyChatError::incomplete());
        else
            engine.questions.last().answer();
        EXPECT_TRUE(chat.turns().isEmpty());
        EXPECT_FALSE(chat.running());
        EXPECT_EQ(chat.activity(), QString());
    }
}

TEST_F(StudyChatStoreTest, AQuestionOutlivingItsStoreTouchesNothing)
{
    auto doomed = std::make_unique<StudyChatStore>();
    doomed->setEngine(engine.engine());
    doomed->setDraft(QStringLiteral("ما الطهور؟"));
    doomed->send(*store, {quenor});
    ASSERT_EQ(engine.questions.size(), 1);
    // Copied so the test can go on calling the question's callbacks after the chat that asked it
    // is destroyed.
    const HeldChatEngine::Question asked = engine.questions[0];
    doomed.reset();

    // Destroying the chat stops its running question. The two calls after this have no result to
    // compare; they must simply return without reaching the destroyed chat.
    EXPECT_TRUE(asked.stop->isStopped());
    asked.activity(QStringLiteral("read_page"));
    asked.answer();
}

TEST(StudyChatStoreSuffix, NamesTheWorkAndPageInPlainDigits)
{
    Commentary unit;
    unit.title = QStringLiteral("حاشية لوماسك");
    unit.volume = 12;
    // Four digits, so a thousands separator would show up as well as Arabic digits; the suffix
    // must read 12:1310.
    unit.page = 1310;
    AppLanguages::setCurrent(AppLanguage::arabic);
    EXPECT_EQ(StudyChatStore::unitSuffix(unit), QStringLiteral(" · حاشية لوماسك 12:1310"));
    // The language is shared by the whole process, so it is set back for the tests that follow.
    AppLanguages::setCurrent(AppLanguage::english);
}

} // namespace
