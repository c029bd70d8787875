/*
 * Drives the study chat panel through its widgets and checks what it shows, sends and draws, with
 * an engine that holds questions until a test answers or fails them. The fixture prepares a store
 * with a passage, commentaries and consent; showPanel() builds a panel on it, ask() sends through
 * the composer and askStore() sends without a panel. Questions gather in engine.questions in the
 * order asked, and tests index them by that order. Draft, turns and expanded state belong to the
 * store's chat and outlast a panel, so tests can fill them before showing one.
 */
#include "chat/IsolatedParagraphs.h"
#include "chat/StudyChatError.h"
#include "chat/views/CitationButton.h"
#include "chat/views/ChatComposer.h"
#include "chat/views/ChatEvidenceView.h"
#include "chat/views/ChatText.h"
#include "chat/views/ChatTurnView.h"
#include "chat/views/StudyChatPanel.h"
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "settings/Consent.h"
#include "state/TextClusters.h"
#include "support/FakeLibraryStore.h"
#include "support/HeldChatEngine.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/Readability.h"
#include "views/InterfaceLanguage.h"
#include "views/SettingsSections.h"
#include "WrappedLines.h"
#include "support/SourceIDs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {


// The unit id and volume are the same for every item, so items differ by id, title and page.
// Title, volume and page make up the citation the tests expect: page 30 reads as the title
// followed by "1:30".
ChatEvidence evidence(const QString& id, const QString& title, qint64 page)
{
    ChatEvidence item;
    item.id = id;
    item.sourceID = quenor;
    item.title = title;
    item.volume = 1;
    item.page = page;
    item.unitID = 100;
    item.text = QStringLiteral("الطهارة شرط لصحة الصلاة، والماء المطلق طهور.");
    item.relationship = QStringLiteral("linked commentary");
    return item;
}

// An answer of two blocks: the first cites known evidence and an id the
// answer does not hold, the second cites the other item.
ChatAnswer citedAnswer(bool insufficient = false)
{
    ChatAnswer answer;
    answer.insufficientEvidence = insufficient;
    answer.blocks = {{QStringLiteral("الطهارة شرط لصحة الصلاة عند الشارح."),
                      {{QStringLiteral("C1"), QStringLiteral("الطهارة شرط")}, {QStringLiteral("C9"), QStringLiteral("ليس هنا")}}},
                     {QStringLiteral("والماء المطلق طهور في نفسه مطهر لغيره."),
                      {{QStringLiteral("M1"), QStringLiteral("والماء المطلق طهور")}}}};
    // C1 and M1 resolve and C9 does not, so a turn showing this answer has three citations but
    // draws two buttons.
    answer.evidence = {evidence(QStringLiteral("C1"), QStringLiteral("شرح كوينور"), 30),
                       evidence(QStringLiteral("M1"), QStringLiteral("متن تالفيرا"), 1)};
    return answer;
}

// An answer whose citations carry long titles with an "&" in them.
ChatAnswer longCitationsAnswer()
{
    // Only the titles change. The ids C1 and M1 stay, so both citations still find their evidence,
    // one with an Arabic title and one with an English one.
    ChatAnswer answer = citedAnswer();
    answer.evidence[0].title = QStringLiteral("شرح كوينور على متن تالفيرا في فقه الطهارة & أحكام المياه والآنية وما يتصل بها");
    answer.evidence[1].title = QStringLiteral("Quenor & Lumask: a commentary on the matn of Talvera, with its glosses and notes");
    return answer;
}

// Members are destroyed in reverse order of declaration, so moving one of them changes what is
// still alive when the panel and the store go. Tests that need another starting state change it
// through the store or the helpers below.
class StudyChatPanelTest : public FakeLibraryStore {
protected:
    // The engine outlives the store, which outlives the panel.
    HeldChatEngine engine;
    // The reference below is bound to this store's chat once. Putting another store in this
    // pointer during a test would leave it referring to a destroyed object.
    std::unique_ptr<StudyStore> store = std::make_unique<StudyStore>(defaults, services());
    StudyChatStore& chat = *store->chat();
    std::unique_ptr<QWidget> host;
    // Owned by the host window through Qt's parent link, not by this pointer. It is valid from one
    // showPanel() until the next, or until the host is reset.
    StudyChatPanel* panel = nullptr;

    void SetUp() override
    {
        // The engine goes in before a test can send anything, so questions reach the held engine
        // and wait there.
        chat.setEngine(engine.engine());
        // Titles are rewritten before the library and its units are handed to the store, so the
        // store is given the names that the citations and the context line are compared with.
        for (Commentary& unit : library->allUnits)
            unit.title = unit.sourceID == quenor ? QStringLiteral("شرح كوينور") : QStringLiteral("حاشية لوماسك");
        store->setRepository(library);
        store->setPassage(library->matn[0]);
        // The context line test depends on this choice: the quenor pane shows page 30 when no unit
        // is focused, page 31 when unit 101 is, and has no unit 999.
        store->setCommentaries({library->allUnits[0], library->allUnits[1], library->allUnits[4]});
        // Consent starts as given. A test about missing consent has to withdraw it itself.
        setConsent(true);
    }

    void TearDown() override
    {
        // The window goes first, while the store its panel refers to still exists, and settle()
        // lets pending events run out. The palette and the interface language belong to the whole
        // application, so they are put back here; otherwise a test that ends dark or Arabic would
        // change the one after it.
        host.reset();
        settle();
        QApplication::setPalette(AppAppearances::lightPalette());
        applyInterfaceLanguage(AppLanguage::english);
        FakeLibraryStore::TearDown();
    }

    // Writes to the same defaults the store was built with, which is how a change made here
    // reaches a panel that is already shown.
    void setConsent(bool given) { Consents::set(Consent::studyChat, given, defaults); }

    // The panel at the bottom of a host window, as the reader places it.
    StudyChatPanel& showPanel(bool expanded = true, int expandedHeight = 360)
    {
        // Set before the panel is built, so the panel starts in this state instead of switching to
        // it after its first layout.
        chat.setExpanded(expanded);
        // Assigning the new window deletes the old one together with its panel, so a test may call
        // showPanel() in a loop. Pointers to the earlier panel, its turns or its labels are
        // dangling from here on.
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the 200 pixels the window has beyond the expanded height, which keeps
        // the panel at the bottom.
        layout->addStretch(1);
        panel = new StudyChatPanel(*store, host.get());
        panel->setPanes({quenor});
        panel->setExpandedHeight(expandedHeight);
        layout->addWidget(panel);
        host->resize(720, expandedHeight + 200);
        host->show();
        // Layout and show events have to run before a caller reads sizes or positions.
        settle();
        return *panel;
    }

    // Sends the draft as the user does, with Return in the composer; true when
    // the engine was asked.
    bool pressReturn()
    {
        // Compares the count before and after instead of looking for a first question, so the
        // result is right however many questions the test has asked already.
        const qsizetype before = engine.questions.size();
        QTest::keyClick(panel->composer(), Qt::Key_Return);
        settle();
        return engine.questions.size() > before;
    }

    // Puts the text in the store's draft, which the composer follows, and sends it from there.
    // False means the Return was refused; the draft is then still in place.
    bool ask(const QString& question)
    {
        chat.setDraft(question);
        return pressReturn();
    }

    // Asks without a panel.
    void askStore(const QString& question)
    {
        chat.setDraft(question);
        chat.send(*store, {quenor});
        // The emptied draft is the sign that the question was accepted. An ASSERT needs a function
        // returning void and leaves only this helper, so the calling test goes on after a failure.
        ASSERT_TRUE(chat.draft().isEmpty());
    }

    // The panel's full height, expanded or not.
    int panelHeight(bool expanded, int expandedHeight = screenshotHeight)
    {
        // Measures a temporary panel that is never shown. The expanded state it sets stays in the
        // chat afterwards, so code that builds a panel later has to set that state again.
        chat.setExpanded(expanded);
        StudyChatPanel measured(*store);
        measured.setExpandedHeight(expandedHeight);
        return measured.sizeHint().height();
    }

    static constexpr int screenshotHeight = 420;
};

// The composer keeps to the longest question: a draft past it keeps its
// allowed start, and the line under the composer says why.
TEST_F(StudyChatPanelTest, TheSendButtonFollowsItsRulesAndTheComposerKeepsToTheLongestQuestion)
{
    // A letter with a vowel mark is two UTF-16 units but one character to the limit. Repeated
    // 4,000 times it is 8,000 units long and still fits, which would fail if the limit counted
    // QString's size.
    const QString voweled = QStringLiteral("بِ");
    const QString fatha(QChar(0x064E));
    const QString length = QStringLiteral("Ask a question of up to 4,000 characters.");
    const QString marks = QStringLiteral("Each letter can carry up to 8 marks.");
    // The defaults describe a draft that is refused without a message although consent is given
    // and nothing runs, so a row lists values only up to the last one that differs.
    struct Case {
        const char* name;
        QString draft;
        QString kept;
        bool consent = true;
        bool running = false;
        bool enabled = false;
        QString message;
        bool returnSends = false;
    };
    // The blanks row shows that the cut comes before the trim: 3,998 letters and 3 blanks make
    // 4,001 characters, the cut leaves 2 blanks, and the question sent has 3,998. In the marks row
    // one letter keeps 8 of its 20,000 marks, and the message speaks of marks, not of length.
    const QList<Case> cases = {
        {"consent off", QStringLiteral("ما الطهور؟"), QStringLiteral("ما الطهور؟"), false},
        {"a question runs", QStringLiteral("ما الطهور؟"), QStringLiteral("ما الطهور؟"), true, true},
        {"blanks and line breaks", QStringLiteral("  \n \t\n "), QStringLiteral("  \n \t\n ")},
        {"4,000 characters", voweled.repeated(4000), voweled.repeated(4000), true, false, true, {}, true},
        {"4,001 characters", voweled.repeated(4001), voweled.repeated(4000), true, false, true, length, true},
        {"3,998 characters and three blanks", voweled.repeated(3998) + QStringLiteral("   "),
         voweled.repeated(3998) + QStringLiteral("  "), true, false, true, length, true},
        {"a letter under 20,000 marks", QStringLiteral("ظ") + fatha.repeated(20000), QStringLiteral("ظ") + fatha.repeated(8),
         true, false, true, marks, true},
    };
    showPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left. A question still running would disable the send
        // button for the rows that follow.
        chat.stop();
        chat.setTurns({});
        setConsent(c.consent);
        // Asked before the row's draft is set, because asking uses the draft itself and empties it
        // when the question is sent.
        if (c.running) {
            ASSERT_TRUE(ask(QStringLiteral("وما التيمم؟")));
        }
        chat.setDraft(c.draft);
        settle();
        EXPECT_EQ(panel->composer()->toPlainText(), c.kept);
        EXPECT_EQ(chat.draft(), c.kept);
        EXPECT_EQ(panel->sendButton()->isEnabled(), c.enabled);
        EXPECT_EQ(panel->limitLabel()->isVisibleTo(panel), !c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(panel->limitLabel()->text(), c.message);
        }

        // Counted after the running question was asked, so that question's turn is part of the
        // base and Return adds one turn or none.
        const qsizetype turns = chat.turns().size();
        EXPECT_EQ(pressReturn(), c.returnSends);
        EXPECT_EQ(chat.turns().size(), turns + (c.returnSends ? 1 : 0));
        if (c.returnSends) {
            // Questions from earlier rows are still in the engine's list, so the one just sent is
            // the last, not the first.
            EXPECT_EQ(engine.questions.last().question, trimmedCharacters(c.kept));
            EXPECT_TRUE(chat.draft().isEmpty());
            EXPECT_TRUE(panel->composer()->toPlainText().isEmpty());
            EXPECT_FALSE(panel->limitLabel()->isVisibleTo(panel)) << "the emptied composer fits";
        } else {
            EXPECT_EQ(chat.draft(), c.kept);
        }
        // Only Return without consent asks for it.
        EXPECT_EQ(panel->settingsSheet() != nullptr, !c.consent);
        // Closed before the next row, which may expect that no sheet is open.
        if (panel->settingsSheet()) {
            panel->settingsSheet()->reject();
            settle();
        }
    }
}

// What is pasted into the composer is cut before it is laid out; the line
// under it speaks the interface language.
TEST_F(StudyChatPanelTest, APastePastTheBoundsIsToldInEitherLanguage)
{
    const QString fatha(QChar(0x064E));
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        SCOPED_TRACE(language == AppLanguage::arabic ? "Arabic" : "English");
        // The application's language and the store's are set separately, and the panel is built
        // after both.
        applyInterfaceLanguage(language);
        store->setLanguage(language);
        // The draft outlives the panel, so the text pasted in the English round would still be
        // there in the Arabic one.
        chat.setDraft(QString());
        showPanel();
        QGuiApplication::clipboard()->setText(QStringLiteral("ظ") + fatha.repeated(20000));
        panel->composer()->paste();
        settle();
        EXPECT_EQ(chat.draft(), QStringLiteral("ظ") + fatha.repeated(8));
        EXPECT_EQ(panel->limitLabel()->text(), language == AppLanguage::arabic
                                                   ? QStringLiteral("لا يحمل الحرف الواحد أكثر من ٨ علامات.")
                                                   : QStringLiteral("Each letter can carry up to 8 marks."));
        // The word and its blank are 5 characters: 801 times gives 4,005, and the cut at 4,000
        // leaves exactly 800 whole repeats.
        QGuiApplication::clipboard()->setText(QStringLiteral("سؤال ").repeated(801));
        // Selecting everything makes the paste replace the marked letter. Without it the two texts
        // would join and the expected 800 repeats would not match.
        panel->composer()->selectAll();
        panel->composer()->paste();
        settle();
        EXPECT_EQ(chat.draft(), QStringLiteral("سؤال ").repeated(800));
        EXPECT_EQ(panel->limitLabel()->text(), language == AppLanguage::arabic
                                                   ? QStringLiteral("اكتب سؤالًا لا يتجاوز ٤٠٠٠ حرف.")
                                                   : QStringLiteral("Ask a question of up to 4,000 characters."));
        EXPECT_TRUE(panel->limitLabel()->isVisibleTo(panel));
    }
}

TEST_F(StudyChatPanelTest, TheLimitMessageIsRedInEitherAppearance)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The palette is in place before the panel is built, so this covers the colour a new panel
        // picks in each appearance, not a switch while it is shown.
        QApplication::setPalette(dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette());
        showPanel();
        // One character past the limit is enough to bring up the message.
        chat.setDraft(QStringLiteral("ب").repeated(4001));
        settle();
        ASSERT_TRUE(panel->limitLabel()->isVisibleTo(panel));
        // Looks at the pixels of the drawn label, so a style that sets red but does not reach the
        // screen fails here.
        EXPECT_TRUE(hasRedInk(panel->limitLabel()->grab().toImage()));
    }
}

TEST_F(StudyChatPanelTest, WithoutConsentReturnOpensTheSettingsSheetAndSendsNothing)
{
    setConsent(false);
    // Counts how often the panel asks for the sheet's contents. It stays at 1 after a second
    // Return, which shows that the open sheet was kept and not built again.
    int contentsMade = 0;
    showPanel();
    // The host hands in what the sheet shows, as the application does.
    panel->setSettingsContent([&](StudyStore& study) {
        ++contentsMade;
        auto* consent = new QCheckBox(QStringLiteral("consent"));
        // Ticking the box writes to the store's defaults, the place setConsent() writes to, so the
        // panel sees consent given in the sheet just as it sees it elsewhere.
        QObject::connect(consent, &QCheckBox::toggled, [&study](bool on) {
            Consents::set(Consent::studyChat, on, study.defaults());
        });
        return consent;
    });
    EXPECT_FALSE(panel->consentCard()->isHidden());
    EXPECT_FALSE(panel->suggestionButton()->isEnabled());

    // The refused question stays in the draft. The Return after consent is given sends that same
    // text without its being set again.
    EXPECT_FALSE(ask(QStringLiteral("ما الطهور؟")));
    EXPECT_TRUE(chat.turns().isEmpty());
    EXPECT_EQ(chat.draft(), QStringLiteral("ما الطهور؟"));
    QDialog* sheet = panel->settingsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(sheet->size(), QSize(560, 640));
    // A second Return while it is open opens no second sheet.
    EXPECT_FALSE(pressReturn());
    EXPECT_EQ(contentsMade, 1);

    // The box starts unticked, whatever the stored consent is. That agrees with the consent
    // withdrawn above, so one click gives it.
    sheet->findChild<QCheckBox*>()->click();
    QAbstractButton* done = sheet->findChild<QDialogButtonBox*>()->buttons().first();
    EXPECT_EQ(done->text(), QStringLiteral("Done"));
    done->click();
    settle();
    EXPECT_EQ(panel->settingsSheet(), nullptr);
    EXPECT_TRUE(panel->consentCard()->isHidden());
    EXPECT_TRUE(panel->suggestionButton()->isEnabled());
    EXPECT_TRUE(panel->sendButton()->isEnabled());
    EXPECT_TRUE(pressReturn());

    // "Set Up Study Chat" opens the same sheet.
    setConsent(false);
    // Consent is withdrawn once more because the set-up button belongs to the card that shows
    // while consent is missing. The first sheet is closed by now, so a sheet found afterwards is a
    // new one.
    panel->setUpButton()->click();
    settle();
    EXPECT_NE(panel->settingsSheet(), nullptr);
}

TEST_F(StudyChatPanelTest, WithdrawingConsentStopsTheQuestionInFlight)
{
    showPanel();
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    EXPECT_FALSE(panel->runningBar()->isHidden());
    setConsent(false);
    // There is no settle() between the withdrawal and these checks: the stop, the turn's error and
    // the hidden running bar must all be in place when setConsent() returns.
    EXPECT_TRUE(engine.questions[0].stop->isStopped());
    EXPECT_FALSE(chat.running());
    EXPECT_EQ(chat.turns().last().error, QStringLiteral("Stopped"));
    EXPECT_TRUE(panel->runningBar()->isHidden());
    EXPECT_FALSE(panel->consentCard()->isHidden());

    // Giving it again stops nothing.
    setConsent(true);
    ASSERT_TRUE(ask(QStringLiteral("وما التيمم؟")));
    // Writes the value that is already set while a question runs. A panel that stopped the
    // question on every change notice, without reading the value, would fail here.
    setConsent(true);
    EXPECT_TRUE(chat.running());
}

TEST_F(StudyChatPanelTest, NewChatStopsTheRunningQuestionAndEmptiesTranscriptAndComposer)
{
    showPanel();
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    // An unsent draft beside a running question gives the button both things to clear.
    chat.setDraft(QStringLiteral("سؤال لم يرسل"));
    EXPECT_TRUE(panel->emptyState()->isHidden());
    panel->newChatButton()->click();
    settle();
    EXPECT_TRUE(engine.questions[0].stop->isStopped());
    EXPECT_FALSE(chat.running());
    EXPECT_TRUE(chat.turns().isEmpty());
    EXPECT_TRUE(panel->turnViews().isEmpty());
    EXPECT_TRUE(panel->composer()->toPlainText().isEmpty());
    EXPECT_FALSE(panel->emptyState()->isHidden());
    // The held question can still be answered after it was stopped. The answer must be dropped,
    // since its turn has gone, and must not bring the transcript back.
    engine.questions[0].answer();
    EXPECT_TRUE(chat.turns().isEmpty()) << "the late answer finds no turn";
}

TEST_F(StudyChatPanelTest, TheSuggestionFillsTheComposerWithoutSending)
{
    showPanel();
    panel->suggestionButton()->click();
    // Events are run before the engine is checked, so a send that the click had only queued would
    // show up as well.
    settle();
    EXPECT_EQ(panel->composer()->toPlainText(), QStringLiteral("Explain this passage using its commentaries."));
    EXPECT_TRUE(engine.questions.isEmpty());
}

TEST_F(StudyChatPanelTest, ShiftReturnBreaksTheLineAndTheComposerGrowsToFourLines)
{
    showPanel();
    // Taken while the composer is empty, as the measure of one line. The later check asks for more
    // than twice this height, which does not depend on the exact spacing of the font.
    const int oneLine = panel->composer()->height();
    // Typed as an input method hands Arabic in, then Shift+Return between lines.
    panel->composer()->insertPlainText(QStringLiteral("ما الطهور؟"));
    // Five breaks after the first line make six lines, more than the composer shows at once, so
    // the shown count has to stop at its maximum while the draft keeps all six.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(panel->composer(), Qt::Key_Return, Qt::ShiftModifier);
        panel->composer()->insertPlainText(QStringLiteral("سطر"));
    }
    settle();
    EXPECT_TRUE(engine.questions.isEmpty());
    EXPECT_EQ(chat.draft(), QStringLiteral("ما الطهور؟") + QStringLiteral("\nسطر").repeated(5));
    EXPECT_EQ(panel->composer()->shownLines(), ChatComposer::maximumLines);
    EXPECT_GT(panel->composer()->height(), 2 * oneLine);
    // Typing at the end keeps the cursor there: the editor is not rewritten.
    EXPECT_EQ(panel->composer()->textCursor().position(), chat.draft().size());
    ASSERT_TRUE(pressReturn());
    // The line breaks are part of the question and reach the engine unchanged. Once it is sent,
    // the emptied composer shrinks back to one line.
    EXPECT_EQ(engine.questions[0].question, QStringLiteral("ما الطهور؟") + QStringLiteral("\nسطر").repeated(5));
    EXPECT_EQ(panel->composer()->shownLines(), 1);
}

TEST_F(StudyChatPanelTest, TheComposerStaysReadableWhenTheAppearanceChangesWhileShown)
{
    for (const auto& [from, to] : appearanceSwitches()) {
        SCOPED_TRACE((AppAppearances::rawValue(from) + QStringLiteral(" to ") + AppAppearances::rawValue(to)).toStdString());
        // The first appearance is set before the panel exists and the second while it is shown, so
        // the composer has to take up new colours without being rebuilt. The typed text is held to
        // a higher contrast than the prompt.
        store->setAppearance(from);
        showPanel();
        store->setAppearance(to);
        settle();
        const FieldContrast contrast = fieldContrast(panel->composer());
        EXPECT_GE(contrast.text, 4.5);
        EXPECT_GE(contrast.prompt, 3.0);
    }
}

TEST_F(StudyChatPanelTest, CitationsOpenTheirEvidenceAfreshAndUnknownOnesAreNotDrawn)
{
    showPanel();
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    engine.questions[0].answer(citedAnswer());
    // Fetched after the answer, because an answer replaces the view of its turn. A pointer taken
    // while the question was waiting would be out of date.
    ChatTurnView* turn = panel->turnViews().first();
    ASSERT_EQ(turn->citationButtons().size(), 2) << "C9 is not among the answer's evidence";
    EXPECT_EQ(turn->citationButtons()[0]->citation(), QStringLiteral("شرح كوينور 1:30"));
    EXPECT_EQ(turn->citationButtons()[1]->citation(), QStringLiteral("متن تالفيرا 1:1"));
    EXPECT_EQ(turn->insufficientNotice(), nullptr);

    turn->citationButtons()[0]->click();
    settle();
    ASSERT_TRUE(panel->selectedEvidence());
    // This is the id of the selection, not of the evidence. Opening C1 twice gives two different
    // ids here, while the evidence in both sheets is C1.
    const QUuid first = panel->selectedEvidence()->id;
    auto* sheet = qobject_cast<ChatEvidenceView*>(panel->evidenceSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->evidence().id, QStringLiteral("C1"));
    EXPECT_EQ(sheet->quote(), QStringLiteral("الطهارة شرط"));
    sheet->doneButton()->click();
    // Closing has to clear both the sheet and the selection, so that a click on the same citation
    // counts as a new opening.
    settle();
    EXPECT_EQ(panel->evidenceSheet(), nullptr);
    EXPECT_FALSE(panel->selectedEvidence());

    // The same citation again: a new selection and a new sheet.
    turn->citationButtons()[0]->click();
    settle();
    ASSERT_TRUE(panel->selectedEvidence());
    EXPECT_NE(panel->selectedEvidence()->id, first);
    ASSERT_NE(panel->evidenceSheet(), nullptr);
    EXPECT_TRUE(panel->evidenceSheet()->isVisible());
    EXPECT_EQ(qobject_cast<ChatEvidenceView*>(panel->evidenceSheet())->evidence().id, QStringLiteral("C1"));
}

// However long a source's title, its citation wraps to the transcript's width:
// nothing reaches past the transcript's edge at any width, in either language,
// and an "&" is shown as written, with no shortcut made of it.
TEST_F(StudyChatPanelTest, LongCitationsWrapAndTheTranscriptNeverScrollsSideways)
{
    // The turn is asked and answered before there is a panel. It stays in the chat, so the panel
    // built for each language draws the same answer.
    askStore(QStringLiteral("ما الطهور؟"));
    engine.questions[0].answer(longCitationsAnswer());
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        store->setLanguage(language);
        applyInterfaceLanguage(language);
        showPanel();
        for (const int width : {320, 420, 560, 720, 1100}) {
            SCOPED_TRACE(AppLanguages::rawValue(language).toStdString() + " at " + std::to_string(width));
            host->resize(width, host->height());
            settle();
            QWidget* viewport = panel->transcript()->viewport();
            // The content is no wider than the visible part, which leaves nothing to scroll to
            // sideways.
            EXPECT_LE(panel->transcript()->widget()->width(), viewport->width());
            const QList<CitationButton*> buttons = panel->turnViews().first()->citationButtons();
            ASSERT_EQ(buttons.size(), 2);
            for (CitationButton* button : buttons) {
                // Positions are mapped to the viewport, so the comparison holds however deeply the
                // button is nested in its turn.
                const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
                EXPECT_GE(shown.left(), 0);
                EXPECT_LE(shown.right(), viewport->width());
                // A wrapped citation needs the height that belongs to its present width. Less than
                // that would cut off its last lines.
                EXPECT_GE(button->height(), button->heightForWidth(button->width()));
                EXPECT_TRUE(button->textLabel()->text().contains(QLatin1Char('&')));
                EXPECT_EQ(button->textLabel()->text(), button->citation());
                // Qt makes a keyboard shortcut of an "&" in a button's own text, which would also
                // hide the character. The title is therefore checked in the label and the shortcut
                // is expected to be empty.
                EXPECT_TRUE(button->shortcut().isEmpty());
                // A title longer than its line goes on to the next.
                const ChatText* title = button->textLabel();
                // At a wide width a title may fit on one line, so two lines are demanded only
                // where its unwrapped width exceeds the label's.
                if (title->fontMetrics().horizontalAdvance(button->citation()) > title->width()) {
                    EXPECT_GE(title->height(), 2 * title->fontMetrics().lineSpacing());
                }
            }
        }
    }
}

// The model's direction controls stay inside the paragraph or line that holds
// them: an override left open does not turn the next line around.
TEST_F(StudyChatPanelTest, DirectionControlsInAnAnswerStayInTheirParagraph)
{
    showPanel();
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    ChatAnswer answer = citedAnswer();
    // U+202E turns the text after it right to left until it is closed, and here it is not. The
    // line separator starts a new line without starting a new paragraph, so without added
    // isolation the override would carry on into "wxyz".
    answer.blocks[0].text = QStringLiteral("see \u202Eabcd") + QChar::LineSeparator + QStringLiteral("wxyz");
    engine.questions[0].answer(answer);
    ChatText* block = panel->turnViews().first()->blockLabels().first();

    const QString shown = block->text();
    // Lays out the very text the label shows, with whatever controls were added to it. No line
    // width is set, so the lines end at the separator and not by wrapping.
    QTextLayout layout(shown, block->font());
    QTextOption option;
    // A fixed base direction gives "x stands left of y" one right answer, whatever direction the
    // text would suggest by itself.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    // Where a letter's left edge is drawn, by the cursor positions around it.
    const auto leftToRight = [&](QChar first, QChar second) {
        // Finds the first occurrence, which works because the letters compared occur once in the
        // text. Both letters must be on the same line, since positions are read from the line of
        // the first.
        const int at = int(shown.indexOf(first));
        const QTextLine line = layout.lineForTextPosition(at);
        return line.cursorToX(at) < line.cursorToX(int(shown.indexOf(second)));
    };
    EXPECT_TRUE(leftToRight(QLatin1Char('x'), QLatin1Char('y'))) << "the next line reads in its own order";
    // Under the override "abcd" is drawn as "dcba", so b stands to the right of c. This shows that
    // the control was contained and not simply removed.
    EXPECT_FALSE(leftToRight(QLatin1Char('b'), QLatin1Char('c'))) << "the override still holds in its own line";
}

// Whichever way the sheet is opened from the chat, it shows the study chat's
// section with the key's section under it, wherever the form puts them.
TEST_F(StudyChatPanelTest, TheSettingsSheetOpensOnTheStudyChatSectionWithTheKey)
{
    setConsent(false);
    // The height of what stands above the study chat section. At 0 the section is at the top
    // already; at 2400 it lies far below the 640 pixels of the sheet and has to be scrolled to.
    for (const int above : {0, 300, 900, 2400}) {
        for (const bool bySetUp : {false, true}) {
            SCOPED_TRACE(std::to_string(above) + (bySetUp ? " by Set Up" : " by Return"));
            showPanel();
            // The height is captured by value because the contents are made later, when the sheet
            // opens.
            panel->setSettingsContent([above](StudyStore&) {
                auto* content = new QWidget;
                auto* column = new QVBoxLayout(content);
                const auto section = [content](int height, const QString& name = {}) {
                    auto* part = new QWidget(content);
                    // The two sections are told apart by object name. The fillers above and below
                    // them have an empty one.
                    part->setObjectName(name);
                    part->setFixedHeight(height);
                    return part;
                };
                column->addWidget(section(above));
                column->addWidget(section(260, SettingsSections::studyChat));
                column->addWidget(section(180, SettingsSections::key));
                // The space below lets the form scroll far enough to bring both sections into
                // view. Together they are 440 pixels high, so they can be in view at once.
                column->addWidget(section(1200));
                return content;
            });
            if (bySetUp) {
                panel->setUpButton()->click();
                settle();
            } else {
                chat.setDraft(QStringLiteral("ما الطهور؟"));
                EXPECT_FALSE(pressReturn());
            }
            QDialog* sheet = panel->settingsSheet();
            ASSERT_NE(sheet, nullptr);
            settle();
            auto* scroll = sheet->findChild<QScrollArea*>();
            QWidget* viewport = scroll->viewport();
            for (const QString& name : {SettingsSections::studyChat, SettingsSections::key}) {
                auto* part = scroll->widget()->findChild<QWidget*>(name);
                const QRect shown(part->mapTo(viewport, QPoint(0, 0)), part->size());
                // The whole section has to lie within the viewport; one cut off at its edge does
                // not count as shown.
                EXPECT_TRUE(viewport->rect().contains(shown)) << name.toStdString();
            }
            // Closes this sheet before the next round replaces the window it belongs to.
            sheet->reject();
            settle();
        }
    }
}

TEST_F(StudyChatPanelTest, UseQuestionAgainPutsAFailedQuestionBackIntoTheComposer)
{
    showPanel();
    // The question has a line break in it, so putting it back must keep the break as well as the
    // words.
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟\nوما التيمم؟")));
    // Stopping is a quick way to a failed turn: it ends with "Stopped" as its error and offers the
    // button that puts the question back.
    panel->stopButton()->click();
    settle();
    ChatTurnView* turn = panel->turnViews().first();
    ASSERT_NE(turn->reuseButton(), nullptr);
    EXPECT_EQ(turn->errorLabel()->text(), QStringLiteral("Stopped"));
    turn->reuseButton()->click();
    settle();
    EXPECT_EQ(chat.draft(), QStringLiteral("ما الطهور؟\nوما التيمم؟"));
    EXPECT_EQ(panel->composer()->toPlainText(), chat.draft());
    EXPECT_TRUE(pressReturn());
}

TEST_F(StudyChatPanelTest, CollapsingWhileRunningKeepsTheIndicatorAndTheAnswerArrivesAllTheSame)
{
    showPanel();
    QAbstractButton* toggle = panel->toggleButton();
    EXPECT_EQ(toggle->objectName(), QStringLiteral("toggleStudyChat"));
    EXPECT_EQ(toggle->accessibleDescription(), QStringLiteral("Expanded"));
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    // The composer is given the focus so that collapsing has something to take away; keys typed
    // afterwards must not go to a hidden editor.
    panel->composer()->setFocus();
    settle();
    ASSERT_TRUE(panel->composer()->hasFocus());

    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_FALSE(chat.expanded());
    EXPECT_TRUE(panel->expandedPart()->isHidden());
    EXPECT_TRUE(panel->newChatButton()->isHidden());
    EXPECT_TRUE(panel->settingsButton()->isHidden());
    EXPECT_FALSE(panel->busyIndicator()->isHidden());
    EXPECT_FALSE(panel->composer()->hasFocus());
    EXPECT_EQ(toggle->accessibleDescription(), QStringLiteral("Collapsed"));

    // The answer comes in while the transcript is hidden. Expanding then has to show both of its
    // blocks without asking again.
    engine.questions[0].answer(citedAnswer());
    EXPECT_TRUE(panel->busyIndicator()->isHidden());
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_FALSE(panel->expandedPart()->isHidden());
    ASSERT_EQ(panel->turnViews().size(), 1);
    EXPECT_EQ(panel->turnViews().first()->blockLabels().size(), 2);
}

TEST_F(StudyChatPanelTest, AnActivityRebuildsNoTurnAndAnAnswerRebuildsOnlyItsOwn)
{
    showPanel();
    ASSERT_TRUE(ask(QStringLiteral("ما الطهور؟")));
    engine.questions[0].answer(citedAnswer());
    ASSERT_TRUE(ask(QStringLiteral("وما التيمم؟")));
    // Keeps the views' addresses to tell a kept view from a rebuilt one. After the answer the
    // second address is only compared and not followed, since its view may be deleted by then.
    const QList<ChatTurnView*> before = panel->turnViews();
    ASSERT_EQ(before.size(), 2);
    EXPECT_TRUE(before[1]->blockLabels().isEmpty()) << "a waiting turn shows its question only";

    // The engine reports a tool by its plain name, and the panel shows a sentence for it in its
    // own label. That is why no turn has to change.
    engine.questions[1].activity(QStringLiteral("read_page"));
    settle();
    EXPECT_EQ(panel->activityLabel()->text(), QStringLiteral("Reading a source page…"));
    EXPECT_EQ(panel->turnViews(), before);

    engine.questions[1].answer();
    const QList<ChatTurnView*> after = panel->turnViews();
    ASSERT_EQ(after.size(), 2);
    // The answered turn keeps its view. Only the turn whose content changed gets a new one, with
    // the single block of the engine's default answer.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[1]->blockLabels().size(), 1);
    EXPECT_TRUE(panel->runningBar()->isHidden());
}

TEST_F(StudyChatPanelTest, ModelAndUserTextShowsAsWrittenNeverAsMarkup)
{
    // Three kinds of markup go through the question, the answer's blocks and, with the bold tag
    // below, a citation's title, so each way text enters the transcript is covered.
    const QString image = QStringLiteral("<img src=\"file:///etc/passwd\">");
    const QString link = QStringLiteral("<a href=\"https://example.invalid/\">انقر</a>");
    const QString table = QStringLiteral("<table><tr><td>خلية</td></tr></table>");
    showPanel();
    ASSERT_TRUE(ask(image));
    ChatAnswer answer = citedAnswer(true);
    answer.blocks[0].text = link;
    answer.blocks[1].text = table;
    answer.evidence[0].title = QStringLiteral("<b>عنوان</b>");
    engine.questions[0].answer(answer);
    ASSERT_TRUE(ask(table));
    engine.questions[1].fail(StudyChatError::invalidResponse());
    settle();

    ChatTurnView* answered = panel->turnViews()[0];
    EXPECT_EQ(answered->questionLabel()->text(), image);
    // Answer paragraphs are shown through isolatedParagraphs(), so they are compared with its
    // result. The question above is compared with the plain text as sent.
    EXPECT_EQ(answered->blockLabels()[0]->text(), isolatedParagraphs(link));
    EXPECT_EQ(answered->blockLabels()[1]->text(), isolatedParagraphs(table));
    EXPECT_EQ(answered->citationButtons()[0]->citation(), QStringLiteral("<b>عنوان</b> 1:30"));
    EXPECT_EQ(answered->citationButtons()[0]->textLabel()->text(), QStringLiteral("<b>عنوان</b> 1:30"));
    EXPECT_NE(answered->insufficientNotice(), nullptr);
    // Goes over the panel's labels of every kind, not just those in the turns. A QLabel left at
    // its default format guesses whether text is markup, so a new label that shows outside text
    // without being set to plain text fails here.
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->openExternalLinks());
        EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    }
}

TEST_F(StudyChatPanelTest, TheContextLineFollowsTheReadingPosition)
{
    showPanel();
    const QString passageLine = QStringLiteral("Following: كتاب الطهارة · Matn 1:1 · Passage 1");
    EXPECT_EQ(panel->contextLineText(), passageLine) << "the matn pane names no unit";
    EXPECT_EQ(panel->contextLine()->objectName(), QStringLiteral("chatReadingContext"));

    // Once a commentary pane is active its unit joins the line, page 30 with nothing focused. The
    // next step focuses a unit and moves it to page 31.
    store->setActivePane(quenor);
    EXPECT_EQ(panel->contextLineText(), passageLine + QStringLiteral(" · شرح كوينور 1:30"));
    store->setFocusedUnits({{quenor, 101}});
    EXPECT_EQ(panel->contextLineText(), passageLine + QStringLiteral(" · شرح كوينور 1:31"));
    // A focused unit the pane does not show names nothing.
    store->setFocusedUnits({{quenor, 999}});
    EXPECT_EQ(panel->contextLineText(), passageLine);

    store->setLanguage(AppLanguage::arabic);
    EXPECT_TRUE(panel->contextLineText().startsWith(L("Following") + QStringLiteral(": ")));
    EXPECT_EQ(panel->toggleButton()->accessibleName(), L("Study Chat"));
    EXPECT_EQ(panel->composer()->placeholderText(), L("Ask about this passage…"));
    EXPECT_EQ(panel->locale().language(), QLocale::Arabic);
    // Guards the comparisons above. If L() returned its key untranslated, they would pass with
    // English text in an Arabic interface.
    EXPECT_NE(L("Following"), QStringLiteral("Following"));
    EXPECT_TRUE(panel->contextLineText().contains(QStringLiteral("1:1"))) << "plain digits";
    store->setLanguage(AppLanguage::english);

    // Without a passage the whole row around the context line is hidden, while the transcript
    // stays for reading what was asked before.
    store->setPassage(std::nullopt);
    EXPECT_TRUE(panel->contextLine()->parentWidget()->isHidden());
    EXPECT_FALSE(panel->transcript()->isHidden());
}

TEST_F(StudyChatPanelTest, TheTranscriptScrollsToItsEndOnANewTurnAndWhenAnAnswerEndsButNotWhenFirstShown)
{
    // Six answered turns are put into a panel 220 pixels high so that the transcript overflows.
    // The first check on the scroll bar confirms it; with nothing to scroll, the others would
    // prove nothing.
    for (int i = 0; i < 6; ++i) {
        askStore(QStringLiteral("سؤال رقم %1").arg(i));
        engine.questions.last().answer(citedAnswer());
    }
    showPanel(true, 220);
    QScrollBar* bar = panel->transcript()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    ASSERT_TRUE(ask(QStringLiteral("وما التيمم؟")));
    EXPECT_EQ(bar->value(), bar->maximum());
    // Moved back to the top by hand. The scroll bar would otherwise still be at its end from the
    // new turn, and the answer's own scrolling could not be seen.
    bar->setValue(0);
    engine.questions.last().answer(citedAnswer());
    settle();
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Arabic text of the chat sits at the right edge under either language; a
// turn's reading position, composed in the interface language around an Arabic
// chapter title, reads in the interface's direction, and in Arabic the header mirrors.
TEST_F(StudyChatPanelTest, ArabicTextIsRightAlignedWhileTheReadingPositionAndTheHeaderFollowTheLanguage)
{
    askStore(QStringLiteral("ما الطهور؟"));
    engine.questions[0].answer(citedAnswer());
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        SCOPED_TRACE(AppLanguages::rawValue(language).toStdString());
        store->setLanguage(language);
        applyInterfaceLanguage(language);
        showPanel();
        ChatText* question = panel->turnViews().first()->questionLabel();
        // Reads the alignment from the drawn pixels: the first and last columns with ink. The
        // short question must end within 8 pixels of the right edge and begin past the middle,
        // which text filling the line would not do.
        const QImage image = question->grab().toImage();
        const auto ink = inkColumns(image);
        ASSERT_TRUE(ink);
        const auto [left, right] = *ink;
        EXPECT_GT(right, image.width() - 8);
        EXPECT_GT(left, image.width() / 2);

        ChatText* position = panel->turnViews().first()->contextLabel();
        // A label that took its direction from its first letter would sit at the right in English
        // too. The chapter title has to start the label in Arabic for the left edge to show that
        // the interface language decides.
        ASSERT_TRUE(store->passage()->chapterTitle.isRightToLeft()) << "the case needs a label that starts with Arabic";
        const QImage positionImage = position->grab().toImage();
        const auto positionInk = inkColumns(positionImage);
        ASSERT_TRUE(positionInk);
        const auto [positionLeft, positionRight] = *positionInk;
        if (language == AppLanguage::arabic)
            EXPECT_GT(positionRight, positionImage.width() - 8);
        else
            EXPECT_LT(positionLeft, 8);

        // The middle of the toggle is mapped to the panel's own coordinates. Right of the centre
        // means the header is mirrored, which must hold in Arabic and not in English.
        const int toggleCentre = panel->toggleButton()->mapTo(panel, panel->toggleButton()->rect().center()).x();
        EXPECT_EQ(toggleCentre > panel->width() / 2, language == AppLanguage::arabic);
    }
}

TEST_F(StudyChatPanelTest, Screenshots)
{
    // Two steps: the outer call fixes the state and the height, and the function it returns builds
    // a new panel whenever a picture needs one. The expanded state is set inside the inner
    // function because panelHeight() changes it too.
    const auto make = [this](bool expanded, int height = screenshotHeight) {
        return [this, expanded, height] {
            chat.setExpanded(expanded);
            auto made = std::make_unique<StudyChatPanel>(*store);
            made->setPanes({quenor});
            made->setExpandedHeight(height);
            return std::unique_ptr<QWidget>(std::move(made));
        };
    };
    const QList<Screenshot> collapsed = takeScreenshots(QStringLiteral("chat/panel-collapsed"), make(false),
                                                        QSize(720, panelHeight(false)));
    for (const Screenshot& shot : collapsed) {
        SCOPED_TRACE(shot.suffix().toStdString());
        // Below the divider, the header holds the toggle only: at its leading edge.
        const auto ink = inkColumns(shot.image, QRect(0, 4, shot.image.width(), shot.image.height() - 6));
        ASSERT_TRUE(ink);
        const auto [left, right] = *ink;
        if (shot.language == AppLanguage::arabic)
            EXPECT_GT(left, shot.image.width() / 2);
        else
            EXPECT_LT(right, shot.image.width() / 2);
    }

    // Withdrawn for this picture so that the empty panel is taken with the consent card, then
    // given again because the questions below could not be sent without it.
    setConsent(false);
    takeScreenshots(QStringLiteral("chat/panel-empty"), make(true), QSize(720, panelHeight(true)));

    setConsent(true);
    store->setActivePane(quenor);
    // Three turns in three states: answered with the notice of insufficient evidence, failed, and
    // still running with an activity. The indexes 0 to 2 count on no question having been asked
    // earlier in this test.
    askStore(QStringLiteral("ما حكم الطهارة لصحة الصلاة؟"));
    engine.questions[0].answer(citedAnswer(true));
    askStore(QStringLiteral("وما الفرق بين الطهور والطاهر؟"));
    engine.questions[1].fail(StudyChatError::invalidResponse());
    askStore(QStringLiteral("ما معنى المطلق؟"));
    engine.questions[2].activity(QStringLiteral("search_library"));
    settle();
    // The phrase is 14 characters, so 300 repeats give 4,200, and the first 4,001 of them are one
    // more than the longest question.
    chat.setDraft(QStringLiteral("سؤال طويل جدا ").repeated(300).left(4001));
    // Tall enough for every kind of turn; a new panel starts at the top.
    const QList<Screenshot> transcript = takeScreenshots(QStringLiteral("chat/panel-transcript"), make(true, 720),
                                                         QSize(720, panelHeight(true, 720)));
    EXPECT_EQ(transcript.size(), 4);

    // Long titles at a narrow width: their citations wrap inside the panel.
    chat.stop();
    // The running question is stopped and then the turns are cleared, but the engine keeps its
    // list. The next question is therefore number 3, not 0.
    chat.setTurns({});
    chat.setDraft(QString());
    askStore(QStringLiteral("ما حكم الطهارة لصحة الصلاة؟"));
    engine.questions[3].answer(longCitationsAnswer());
    // Tall enough for no scroll bar: the transcript's side margins are then
    // blank from below the reading position to above the composer.
    const QList<Screenshot> citations = takeScreenshots(QStringLiteral("chat-long-citations"), make(true, 900),
                                                        QSize(420, panelHeight(true, 900)));
    for (const Screenshot& shot : citations) {
        SCOPED_TRACE(shot.suffix().toStdString());
        // Starts 100 pixels down and ends 150 above the bottom, which leaves the header and the
        // composer out of the search for ink.
        const QRect transcriptArea(0, 100, shot.image.width(), shot.image.height() - 250);
        const auto ink = inkColumns(shot.image, transcriptArea);
        ASSERT_TRUE(ink);
        const auto [left, right] = *ink;
        EXPECT_GE(left, 8);
        EXPECT_LE(right, shot.image.width() - 8);
    }
}

// An unbroken run of a kind of letters, about `length` characters long.
QString unbrokenRun(int kind, int length)
{
    // The kind wraps around at 4, so a caller may pass i + 3 and still get letters, Arabic
    // letters, digits or a web address.
    switch (kind % 4) {
    case 0:
        return QString(length, QLatin1Char('z'));
    case 1:
        return QStringLiteral("ب").repeated(length);
    case 2:
        return QString(length, QLatin1Char('7'));
    default:
        // The address begins with 20 characters and the fill alone is as long as the whole run, so
        // the cut gives the exact length: for 300, those 20 and then 280 letters.
        return (QStringLiteral("https://example.org/") + QString(length, QLatin1Char('a'))).left(length);
    }
}

// A conversation about long words: a run in the question and in an answer
// cited by a source with a run in its title; a run in the question and in the
// error line; then a short English question answered, as a reader asks on.
QList<StudyChatTurn> longWordTurns(const QString& question, const QString& answerRun, const QString& title,
                                   const QString& errorRun)
{
    ChatAnswer answer = citedAnswer();
    answer.blocks[0].text = QStringLiteral("الجواب: ") + answerRun + QStringLiteral(" انتهى.");
    answer.evidence[0].title = title;
    // Turns are made directly and not sent through the composer, so its limits do not shorten the
    // runs. Each has its own id, as separate turns need.
    const auto turn = [](const QString& asked) {
        StudyChatTurn made;
        made.id = QUuid::createUuid();
        made.question = asked;
        made.contextLabel = QStringLiteral("كتاب الطهارة · Matn 1:1 · Passage 1");
        return made;
    };
    StudyChatTurn answered = turn(question + QStringLiteral(" #tool"));
    answered.answer = answer;
    StudyChatTurn failed = turn(question);
    failed.error = QStringLiteral("The chat service said: ") + errorRun;
    StudyChatTurn after = turn(QStringLiteral("What does the second commentary add?"));
    after.answer = citedAnswer();
    // The order matters to callers: one removes the failed turn by its index, 1, and takes the
    // last turn as the later question.
    return {answered, failed, after};
}

// Every text a turn shows: its reading position, question, paragraphs,
// notices and error line, and the title of each citation.
QList<ChatText*> textsOf(const ChatTurnView& turn)
{
    QList<ChatText*> texts{turn.contextLabel(), turn.questionLabel()};
    texts += turn.blockLabels();
    // A turn has these two labels only when there is something to say and returns null otherwise,
    // so they are checked before they are added.
    for (ChatText* text : {turn.insufficientNotice(), turn.errorLabel()})
        if (text)
            texts.append(text);
    for (const CitationButton* button : turn.citationButtons())
        texts.append(button->textLabel());
    return texts;
}

// Unbroken runs of 50 to 5,000 letters, digits or a web address, in questions,
// answers, citations and error lines, at the panel's widths from the
// narrowest it takes to a wide screen's, in both languages: the transcript is
// never wider than its panel, every turn stays inside it (the short question
// after the long ones too), and every text is laid out whole and drawn where
// it is scrolled to.
TEST_F(StudyChatPanelTest, UnbrokenRunsWrapInsideThePanelAtEveryWidthAndEveryTurnIsDrawn)
{
    // The seed is fixed, so a failing conversation comes back on the next run of the same build.
    std::mt19937 random(11);
    // Both ends are included: length(400) gives from 50 to 400.
    const auto length = [&random](int most) { return std::uniform_int_distribution<int>(50, most)(random); };
    struct Conversation {
        std::string name;
        QList<StudyChatTurn> turns;
    };
    QList<Conversation> conversations = {
        {"400 z and #tool", longWordTurns(QString(400, QLatin1Char('z')), unbrokenRun(1, 400), QStringLiteral("شرح كوينور"),
                                          unbrokenRun(0, 400))},
        {"1,000 x", longWordTurns(QString(1000, QLatin1Char('x')), unbrokenRun(0, 1000), unbrokenRun(1, 200),
                                  unbrokenRun(2, 1000))},
        {"a pasted block cut at 4,000", longWordTurns(unbrokenRun(3, 4000), unbrokenRun(1, 5000), unbrokenRun(3, 300),
                                                      unbrokenRun(0, 5000))},
    };
    for (int i = 0; i < 4; ++i) {
        conversations.append({"random " + std::to_string(i),
                              longWordTurns(unbrokenRun(i, length(4000)), unbrokenRun(i + 1, length(5000)),
                                            unbrokenRun(i + 2, length(400)), unbrokenRun(i + 3, length(5000)))});
    }

    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        store->setLanguage(language);
        applyInterfaceLanguage(language);
        showPanel(true, 420);
        // Asked again for each language, because translated labels can change how narrow the
        // window may become.
        const int narrowest = host->minimumSizeHint().width();
        for (const Conversation& conversation : conversations) {
            chat.setTurns(conversation.turns);
            for (const int width : {narrowest, 360, 520, 720, 1100, 1920}) {
                // A fixed width below the narrowest would be refused by the layout, and the trace
                // would then name a width that was not tested.
                if (width < narrowest)
                    continue;
                SCOPED_TRACE(AppLanguages::rawValue(language).toStdString() + ", " + conversation.name + " at "
                             + std::to_string(width));
                host->resize(width, host->height());
                settle();
                QScrollArea* transcript = panel->transcript();
                QWidget* viewport = transcript->viewport();
                ASSERT_LE(viewport->width(), panel->width());
                EXPECT_LE(transcript->widget()->width(), viewport->width());
                ASSERT_EQ(panel->turnViews().size(), 3);
                // The background colour of the transcript. Pixels that differ from it count as
                // ink.
                const QColor paper = viewport->palette().color(QPalette::Base);
                for (ChatTurnView* turn : panel->turnViews()) {
                    const QRect row(turn->mapTo(viewport, QPoint(0, 0)), turn->size());
                    EXPECT_GE(row.left(), 0);
                    // QRect::right() is the last column inside the rectangle, so a row that fills
                    // a viewport 720 wide ends at 719.
                    EXPECT_LE(row.right(), viewport->width() - 1);
                    for (ChatText* text : textsOf(*turn)) {
                        // The needed height is worked out separately for the label's text, font
                        // and width, breaking inside a word where it must. A label lower than that
                        // has lines cut off.
                        EXPECT_GE(text->height(), wrappedLinesHeight(text->text(), text->font(), text->width(),
                                                                QTextOption::WrapAtWordBoundaryOrAnywhere))
                            << "lines cut off: " << text->text().left(40).toStdString();
                        EXPECT_LE(text->document()->idealWidth(), text->viewport()->width())
                            << "a line runs past its box: " << text->text().left(40).toStdString();
                        // Brought into view before its position is read, since scrolling moves it
                        // within the viewport.
                        transcript->ensureWidgetVisible(text, 0, 0);
                        const QRect shown = QRect(text->mapTo(viewport, QPoint(0, 0)), text->size());
                        EXPECT_GE(shown.left(), 0);
                        EXPECT_LE(shown.right(), viewport->width() - 1);
                        // A run of thousands of letters can be taller than the viewport, so the
                        // search for ink covers the part in sight. An empty part would mean that
                        // the scrolling missed the text altogether.
                        const QRect inSight = shown & viewport->rect();
                        ASSERT_FALSE(inSight.isEmpty()) << text->text().left(40).toStdString();
                        EXPECT_TRUE(inkColumns(viewport->grab().toImage(), inSight, paper))
                            << "not drawn: " << text->text().left(40).toStdString();
                    }
                }
                // Ends the test at the first width with a failure. Two languages, seven
                // conversations and up to six widths make up to 84 rounds, and each could repeat
                // the same messages.
                if (HasFailure())
                    return;
            }
        }
    }
}

// The report's first case as a reader sees it: a question of 400 "z" and a
// tool's name, answered in Arabic with its citations, and a later English
// question: all of it inside the panel and drawn.
TEST_F(StudyChatPanelTest, LongWordScreenshots)
{
    const QString zs(400, QLatin1Char('z'));
    QList<StudyChatTurn> turns = longWordTurns(zs, QStringLiteral("ز").repeated(300), unbrokenRun(3, 120), zs);
    // Takes out the failed turn, which leaves the answered question followed directly by the later
    // one.
    turns.removeAt(1);
    chat.setTurns(turns);
    // Both rectangles are filled in while the pictures are taken, and each new panel overwrites
    // them. The checks after that compare one pair with all four pictures, so the two texts must
    // have the same place in each.
    QRect answerShown;
    QRect laterShown;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("chat-long-word"), [&] {
        chat.setExpanded(true);
        auto made = std::make_unique<StudyChatPanel>(*store);
        made->setPanes({quenor});
        made->setExpandedHeight(900);
        // The panel gets the size the pictures are taken at and is laid out here, because its
        // positions are read before it is handed over. They can then be used as positions in the
        // picture.
        made->resize(720, panelHeight(true, 900));
        made->show();
        settle();
        QWidget* viewport = made->transcript()->viewport();
        EXPECT_LE(made->transcript()->widget()->width(), viewport->width());
        const QList<ChatTurnView*> views = made->turnViews();
        // Maps a part to the panel itself and not to the transcript, since the picture is of the
        // whole panel.
        const auto placed = [&](QWidget* part) { return QRect(part->mapTo(made.get(), QPoint(0, 0)), part->size()); };
        answerShown = placed(views.first()->blockLabels().first());
        laterShown = placed(views.last()->questionLabel());
        return std::unique_ptr<QWidget>(made.release());
    }, QSize(720, panelHeight(true, 900)));
    ASSERT_EQ(shots.size(), 4);
    for (const Screenshot& shot : shots) {
        SCOPED_TRACE(shot.suffix().toStdString());
        const QRect image = shot.image.rect();
        for (const QRect& part : {answerShown, laterShown}) {
            ASSERT_TRUE(image.contains(part));
            // The background is read from the picture, 2 pixels above the text's box, so the check
            // works in light and dark without knowing either colour.
            const QColor paper = pixelAt(shot.image, part.topLeft() + QPoint(0, -2));
            const auto ink = inkColumns(shot.image, part, paper);
            ASSERT_TRUE(ink) << "nothing drawn at " << part.x() << "," << part.y();
        }
        // The Arabic answer of 300 letters runs from the panel's right margin
        // to its left one.
        const auto answerInk = inkColumns(shot.image, answerShown, pixelAt(shot.image, answerShown.topLeft() + QPoint(0, -2)));
        // A run of 300 letters fills whole lines, so its ink has to come within 60 pixels of both
        // sides. Text cut off or squeezed into a narrow column would miss one of them.
        EXPECT_GT(answerInk->second, image.width() - 60);
        EXPECT_LT(answerInk->first, 60);
    }
}

} // namespace
