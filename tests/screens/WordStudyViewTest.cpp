/*
 * Tests the word study sheet against a fake library that records each call as text, such as
 * "roots(الماء)", and can hold or fail calls by method name. A test opens the sheet, edits the
 * field or changes tab, waits until the lookup has gone through, then checks both the recorded
 * calls and the widgets, which it finds by object name. Holding a call freezes a lookup midway, so
 * that the busy state, old results and closing can be checked without races. The fixture owns the
 * store and the sheet, and the sheet must go first.
 */
#include "library/LibraryError.h"
#include "screens/BookPageView.h"
#include "screens/WordStudyView.h"
#include "support/FakeLibraryStore.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/Readability.h"
#include "views/ContentUnavailableView.h"
#include "views/LimitNotice.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using Body = WordStudyResults::Display::Body;

// Waits, handling events, until the condition holds; false when it never does.
bool settlesTo(const std::function<bool()>& condition)
{
    // At most 500 waits of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

// Types the text one character at a time, as a user does.
void type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 because the field takes its input from the event's text. Events are
        // sent directly, so the event loop does not turn between two letters and timers cannot
        // fire halfway through a word.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

DictionaryEntry entry(qint64 id, const QString& headword, const QString& text)
{
    // The last two numbers are the place shown in the caption: entry 1 gets 2 and 101, which reads
    // "2:101".
    return DictionaryEntry{id, headword, text, 2, 100 + id};
}

// Gives each test a fresh store and at most one sheet of its own, with helpers that act on that
// sheet. A test that builds its sheet by hand cannot use those helpers.
class WordStudyViewTest : public FakeLibraryStore {
protected:
    std::unique_ptr<StudyStore> store = startedStore();
    std::unique_ptr<WordStudyView> sheet;

    void SetUp() override
    {
        // Both texts contain الماء, the word most lookups here use, and it alone is given a root.
        // Tests that need other entries replace the list before opening the sheet.
        library->entries = {entry(1, QStringLiteral("الماء"), QStringLiteral("الماء معروف، والجمع مياه.")),
                            entry(2, QStringLiteral("الطهور"), QStringLiteral("الطهور هو الماء الذي يتطهر به."))};
        library->wordRoots.insert(QStringLiteral("الماء"), DerivedRoots{{QStringLiteral("موه")}, false});
    }

    WordStudyView& open(const QString& word, std::optional<Passage> passage = std::nullopt)
    {
        // The new sheet is built before the assignment destroys the old one, so for a moment two
        // sheets share the store. References to the earlier sheet are dead after this.
        sheet = std::make_unique<WordStudyView>(*store, word, passage);
        sheet->show();
        settle();
        return *sheet;
    }

    qsizetype count(const QString& method) const
    {
        qsizetype n = 0;
        // The opening bracket belongs to the match, so a method whose name merely begins the same
        // way is not counted.
        for (const QString& call : library->calls)
            n += call.startsWith(method + u'(') ? 1 : 0;
        return n;
    }

    // Waits for the lookup to reach the library with this call.
    bool called(const QString& call)
    {
        // The whole text is compared, arguments included. It has to poll, as a lookup reaches the
        // library only some time after the edit that caused it.
        return settlesTo([&] { return library->calls.contains(call); });
    }

    bool looked(const QString& method)
    {
        // Being idle is not enough, since nothing is pending before the first call either; hence
        // the count. Calls from earlier lookups count too, so clear the list first when a second
        // lookup must be told apart. A dictionary lookup asks for the entries and then the roots,
        // so waiting on "roots" covers both.
        return settlesTo([&] { return count(method) > 0 && library->pending().isEmpty() && !sheet->searching(); });
    }

    void chooseTab(WordStudyTab tab)
    {
        QAbstractButton* button = sheet->tabButton(tab);
        // The passage tab has no button when the sheet was opened without a passage. A failed
        // assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QStringList rows(const QString& prefix) const
    {
        QStringList names;
        // Hidden widgets are found as well, so an empty list means that no such row exists at all,
        // not just that none can be seen.
        for (const QWidget* row : sheet->results()->findChildren<QWidget*>()) {
            if (row->objectName().startsWith(prefix))
                names.append(row->objectName());
        }
        return names;
    }

    QString unavailableTitle() const
    {
        const auto* view = sheet->results()->findChild<ContentUnavailableView*>();
        // An empty title stands for no empty view being shown.
        return view ? view->title() : QString();
    }

    void TearDown() override
    {
        // The sheet holds a reference to the store, so it has to be destroyed before it.
        sheet.reset();
        store.reset();
        // A lookup still waiting on the library when its sheet went is woken
        // at the next turn of the event loop, to end and free its frame.
        settle();
        FakeLibraryStore::TearDown();
    }
};

} // namespace

TEST_F(WordStudyViewTest, FromHomeTheFieldIsEmptyAndFocused)
{
    open(QString());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Look Up"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->tabButton(WordStudyTab::passage), nullptr);
    EXPECT_TRUE(sheet->tabButton(WordStudyTab::dictionary)->isChecked());
    // Asks the sheet for its own focus child, which does not depend on the window system making
    // the window active during a test run.
    EXPECT_EQ(sheet->focusWidget(), sheet->field());
    EXPECT_EQ(sheet->display().body, Body::prompt);
    EXPECT_EQ(unavailableTitle(), QStringLiteral("Look Up a Word"));
    EXPECT_FALSE(sheet->searching());
    EXPECT_GE(sheet->width(), 520);
    EXPECT_GE(sheet->height(), 480);
}

TEST_F(WordStudyViewTest, FromTheReaderTheWordIsLookedUpWithoutTakingTheFocus)
{
    // Held in the library, the lookup stays under way while the test looks.
    library->held.insert(QStringLiteral("dictionary"));
    open(QStringLiteral("الماء"), library->matn[1]);
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("الماء"));
    EXPECT_NE(sheet->focusWidget(), sheet->field());
    EXPECT_TRUE(sheet->tabButton(WordStudyTab::passage));
    // True as soon as the sheet is open, before the call is known to have reached the library; the
    // wait below then covers the second stage.
    EXPECT_TRUE(sheet->searching());
    EXPECT_TRUE(sheet->busyIndicator()->isVisible());
    ASSERT_TRUE(called(QStringLiteral("dictionary(الماء,30)")));
    EXPECT_TRUE(sheet->busyIndicator()->isVisible());
    // Emptied first so that later calls pass straight through; the release then wakes the one
    // already waiting.
    library->held.clear();
    library->releaseAll();
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    // The exact list proves that one word makes one dictionary call and one roots call, in that
    // order.
    EXPECT_EQ(library->calls, (QStringList{QStringLiteral("dictionary(الماء,30)"), QStringLiteral("roots(الماء)")}));
    EXPECT_FALSE(sheet->busyIndicator()->isVisible());
    EXPECT_EQ(rows(QStringLiteral("entry-")), (QStringList{QStringLiteral("entry-1"), QStringLiteral("entry-2")}));
    auto* label = sheet->results()->findChild<QLabel*>(QStringLiteral("rootsLabel"));
    auto* letters = sheet->results()->findChild<QLabel*>(QStringLiteral("rootsText"));
    ASSERT_TRUE(label && letters);
    EXPECT_EQ(label->text(), QStringLiteral("Root"));
    EXPECT_EQ(letters->text(), QStringLiteral("م و ه"));
    auto* caption = sheet->results()->findChild<QLabel*>(QStringLiteral("entryCaption"));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->text().endsWith(QStringLiteral(" 2:101")));
    // The place is written in the window's locale.
    sheet->setLocale(QLocale(QStringLiteral("ar")));
    // Looked up again because a change of locale may rebuild the rows, which would leave the old
    // pointer dangling.
    caption = sheet->results()->findChild<QLabel*>(QStringLiteral("entryCaption"));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->text().endsWith(QStringLiteral(" ٢:١٠١")));
}

// A headword begins its entry at the right, as its Arabic text below does,
// in either interface.
TEST_F(WordStudyViewTest, HeadwordsStandAtTheRightInEitherInterface)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "arabic interface" : "english interface");
        QGuiApplication::setLayoutDirection(direction);
        // Without this, the calls of the first round would satisfy the wait below before the
        // second sheet had asked for anything.
        library->calls.clear();
        open(QStringLiteral("الماء"), library->matn[1]);
        ASSERT_TRUE(looked(QStringLiteral("roots")));
        settle();
        const QWidget* results = sheet->results();
        const auto* headword = results->findChild<QLabel*>(QStringLiteral("headword"));
        const auto* caption = results->findChild<QLabel*>(QStringLiteral("entryCaption"));
        ASSERT_TRUE(headword && caption);
        // The label's right edge in the coordinates of the results area. It must lie within 40
        // pixels of the area's right edge, which leaves room for margins.
        const int headwordRight = headword->mapTo(results, QPoint(headword->width(), 0)).x();
        EXPECT_GT(headwordRight, results->width() - 40);
        // The caption starts further left than the headword in both directions, so the row is not
        // mirrored with the interface.
        EXPECT_LT(caption->mapTo(results, QPoint()).x(), headword->mapTo(results, QPoint()).x());
    }
    // The direction belongs to the whole application, so it is put back for the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(WordStudyViewTest, QuickEditsMakeOneLookupOfTheLastText)
{
    open(QString());
    type(sheet->field(), QStringLiteral("ماء"));
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    // Three letters were typed, yet no call for the first one or two appears: the edits are
    // gathered and only the final text is looked up.
    EXPECT_EQ(library->calls, (QStringList{QStringLiteral("dictionary(ماء,30)"), QStringLiteral("roots(ماء)")}));
}

// The field keeps to the search bounds however the text comes, looks up what
// it kept, and says why under the field in the interface language.
TEST_F(WordStudyViewTest, TheFieldKeepsToTheSearchBoundsAndSaysWhy)
{
    const QString fatha(QChar(0x064E));
    const QString word = QStringLiteral("طهور ");
    // Each case edits the field in its own way and gives the text that must remain. Empty messages
    // mean that the notice stays hidden.
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> edit;
        QString kept;
        QString english;
        QString arabic;
    };
    const QList<Case> cases{
        {"a pasted text past the length",
         [&](QLineEdit* field) {
             // The word with its space is 5 characters, so 300 copies make 1500 and the 200 copies
             // kept make exactly 1000.
             QGuiApplication::clipboard()->setText(word.repeated(300));
             field->paste();
         },
         word.repeated(200), QStringLiteral("Search for up to 1,000 characters."),
         QStringLiteral("ابحث بنص لا يتجاوز ١٠٠٠ حرف.")},
        {"a letter under 20,000 marks pasted",
         [&](QLineEdit* field) {
             // Of the 20,001 characters pasted, the letter and 8 marks remain. That is far below
             // 1,000 characters, so the notice speaks of marks and not of length.
             QGuiApplication::clipboard()->setText(QStringLiteral("ظ") + fatha.repeated(20000));
             field->paste();
         },
         QStringLiteral("ظ") + fatha.repeated(8), QStringLiteral("Each letter can carry up to 8 marks."),
         QStringLiteral("لا يحمل الحرف الواحد أكثر من ٨ علامات.")},
        {"a mark typed onto a letter that has its fill",
         [&](QLineEdit* field) {
             // Eight marks are still allowed, so it is the ninth, typed next, that is refused and
             // brings up the notice.
             field->setText(QStringLiteral("ب") + fatha.repeated(8));
             type(field, fatha);
         },
         QStringLiteral("ب") + fatha.repeated(8), QStringLiteral("Each letter can carry up to 8 marks."),
         QStringLiteral("لا يحمل الحرف الواحد أكثر من ٨ علامات.")},
        {"vowelled words typed", [&](QLineEdit* field) { type(field, QStringLiteral("الطَّهُورُ")); },
         QStringLiteral("الطَّهُورُ"), QString(), QString()},
    };
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        store->setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == AppLanguage::arabic ? " in Arabic" : ""));
            // A new sheet for each case, so a notice from the case before cannot linger.
            open(QString());
            c.edit(sheet->field());
            settle();
            EXPECT_EQ(sheet->field()->text(), c.kept);
            const QString message = language == AppLanguage::arabic ? c.arabic : c.english;
            // Asks whether the notice would show whenever the sheet does, so the result does not
            // hang on the state of the window.
            EXPECT_EQ(sheet->limitNotice()->isVisibleTo(sheet.get()), !message.isEmpty());
            if (!message.isEmpty()) {
                EXPECT_EQ(sheet->limitNotice()->text(), message);
            }
            // The library receives the kept text with its marks, not the text that was pasted.
            EXPECT_TRUE(called(QStringLiteral("dictionary(%1,30)").arg(c.kept)));
        }
    }
    // Puts back the language that the other tests expect for their English labels.
    store->setLanguage(AppLanguage::english);
}

TEST_F(WordStudyViewTest, TextWithNothingSearchableMakesNoCall)
{
    open(QString());
    // Punctuation, marks without a letter, and blanks. The checks follow at once, since a lookup
    // would already count as searching right after the edit.
    for (const QString& text : {QStringLiteral("؟!،"), QStringLiteral("َُِّ"), QStringLiteral("   ")}) {
        sheet->field()->setText(text);
        EXPECT_FALSE(sheet->searching());
        EXPECT_EQ(sheet->display().body, Body::prompt);
    }
    // The next real word is the first thing the library hears of.
    sheet->field()->setText(QStringLiteral("الماء"));
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    // A call made for one of the three texts above would stand first in this list.
    EXPECT_EQ(library->calls, (QStringList{QStringLiteral("dictionary(الماء,30)"), QStringLiteral("roots(الماء)")}));
}

TEST_F(WordStudyViewTest, LimitNotesStartAtThirtyEntriesAndAHundredHits)
{
    const QString word = QStringLiteral("قوله");
    // The dictionary is asked for 30 entries at most, so 30 back means the list may have been cut
    // short, while 29 is surely complete.
    for (const qsizetype n : {qsizetype(29), qsizetype(30)}) {
        SCOPED_TRACE(n);
        library->entries.clear();
        for (qsizetype i = 0; i < n; ++i)
            library->entries.append(entry(i + 1, QStringLiteral("كلمة"), word + QStringLiteral(" رقم ") + QString::number(i)));
        library->calls.clear();
        open(word);
        ASSERT_TRUE(looked(QStringLiteral("roots")));
        EXPECT_EQ(sheet->entries().size(), n);
        EXPECT_EQ(sheet->results()->findChild<QLabel*>(QStringLiteral("limitNote")) != nullptr, n == 30);
    }
    // The same rule for the books with a limit of 100: 99 hits show no note, 100 do.
    for (const qsizetype n : {qsizetype(99), qsizetype(100)}) {
        SCOPED_TRACE(n);
        library->allUnits.clear();
        // Each unit gets its own id from 1000 up, so that each hit has a row name of its own and
        // the rows can be counted.
        for (qsizetype i = 0; i < n; ++i)
            library->allUnits.append(FakeStudyLibrary::makeUnit(1000 + i, QStringLiteral("quenor"), 1, i + 1,
                                                                QStringLiteral("reviewed")));
        library->calls.clear();
        open(word);
        chooseTab(WordStudyTab::all);
        ASSERT_TRUE(looked(QStringLiteral("searchBooks")));
        EXPECT_EQ(rows(QStringLiteral("hit-")).size(), n);
        auto* note = sheet->results()->findChild<QLabel*>(QStringLiteral("limitNote"));
        EXPECT_EQ(note != nullptr, n == 100);
        if (note) {
            EXPECT_EQ(note->text(), QStringLiteral("Showing the first 100 pages."));
        }
    }
}

TEST_F(WordStudyViewTest, OldResultsStayWhileTheNextLookupRuns)
{
    open(QStringLiteral("الماء"));
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    // From here the next dictionary call waits inside the fake, while the first lookup's results
    // are already on screen.
    library->held.insert(QStringLiteral("dictionary"));
    sheet->field()->setText(QStringLiteral("الماء الطهور"));
    ASSERT_TRUE(called(QStringLiteral("dictionary(الماء الطهور,30)")));
    EXPECT_TRUE(sheet->searching());
    EXPECT_TRUE(sheet->busyIndicator()->isVisible());
    // The two rows belong to the earlier word, and no empty view may replace them before the new
    // answer is in.
    EXPECT_EQ(rows(QStringLiteral("entry-")).size(), 2);
    EXPECT_TRUE(unavailableTitle().isEmpty());
    // Emptied while the call is still held, so that the answer, once released, finds no entries.
    library->entries.clear();
    library->releaseAll();
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    EXPECT_EQ(unavailableTitle(), QStringLiteral("No Entry Found"));
    EXPECT_EQ(sheet->results()->findChild<QWidget*>(QStringLiteral("derivedRoots")), nullptr)
        << "roots without entries show no roots row";
}

TEST_F(WordStudyViewTest, ATabSwitchLooksUpAfreshAndKeepsTheOtherTabsResults)
{
    const QString word = QStringLiteral("قوله");
    library->entries = {entry(7, word, QStringLiteral("القول معروف"))};
    open(word);
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    chooseTab(WordStudyTab::all);
    ASSERT_TRUE(looked(QStringLiteral("searchBooks")));
    // The dictionary tab made its two calls before this one; the books are searched only once
    // their tab is chosen.
    EXPECT_EQ(library->calls.last(), QStringLiteral("searchBooks(قوله,all,100,false)"));
    EXPECT_EQ(sheet->hits().size(), library->allUnits.size());
    EXPECT_EQ(sheet->entries().size(), 1) << "the dictionary's results are kept";
    // The entries are kept in the sheet, but their rows are gone from the results area while
    // another tab shows.
    EXPECT_TRUE(rows(QStringLiteral("entry-")).isEmpty());

    library->calls.clear();
    chooseTab(WordStudyTab::dictionary);
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    // The same word is asked for again although its entries were kept, so they serve as content to
    // show and not as a cache.
    EXPECT_EQ(library->calls, (QStringList{QStringLiteral("dictionary(قوله,30)"), QStringLiteral("roots(قوله)")}));
    EXPECT_EQ(sheet->hits().size(), library->allUnits.size());
    EXPECT_EQ(rows(QStringLiteral("entry-")), QStringList{QStringLiteral("entry-7")});
}

TEST_F(WordStudyViewTest, ThisPassageFiltersTheOpenPassagesUnitsWithoutTheLibrary)
{
    QList<Commentary> units = library->linked.value(1);
    // Changes a copy of the first unit only. The store is given this copy, so the fake's own data
    // stays as it was.
    units[0].sourceExcerpt = QStringLiteral("الطهارة شرط");
    store->setCommentaries(units);
    open(QString(), library->matn[0]);
    chooseTab(WordStudyTab::passage);
    sheet->field()->setText(QStringLiteral("الباب 101"));
    // Only unit 101 has this text. There is no wait because the filter works on units already in
    // the store and has finished when setText returns.
    EXPECT_EQ(rows(QStringLiteral("unit-")), QStringList{QStringLiteral("unit-101")});
    EXPECT_FALSE(sheet->searching());

    // The units follow the store's; the first shows its excerpt.
    sheet->field()->setText(QStringLiteral("قوله"));
    EXPECT_EQ(rows(QStringLiteral("unit-")), (QStringList{QStringLiteral("unit-100"), QStringLiteral("unit-101")}));
    // The field is not touched here: the sheet has to notice the store's change by itself and
    // filter again.
    store->setCommentaries({units[1]});
    EXPECT_EQ(rows(QStringLiteral("unit-")), QStringList{QStringLiteral("unit-101")});

    sheet->field()->setText(QStringLiteral("الزكاة"));
    EXPECT_EQ(unavailableTitle(), QStringLiteral("Not in This Passage’s Commentaries"));

    chooseTab(WordStudyTab::dictionary);
    ASSERT_TRUE(looked(QStringLiteral("roots")));
    // All the typing in the passage tab left no call behind. The word is looked up only when the
    // dictionary tab is chosen.
    EXPECT_EQ(library->calls, (QStringList{QStringLiteral("dictionary(الزكاة,30)"), QStringLiteral("roots(الزكاة)")}))
        << "only the dictionary tab reached the library";
}

// A unit's caption is its work's Arabic title and its place: it keeps to the
// interface's leading side, also when the direction changes while shown.
TEST_F(WordStudyViewTest, ThisPassagesCaptionsKeepToTheInterfacesLeadingSide)
{
    store->setCommentaries(library->linked.value(1));
    open(QString(), library->matn[0]);
    chooseTab(WordStudyTab::passage);
    sheet->field()->setText(QStringLiteral("قوله"));
    // The third pass checks the way back from right to left, and also leaves the application in
    // the direction other tests expect.
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight}) {
        QGuiApplication::setLayoutDirection(direction);
        settle();
        // Hidden labels are left out, so that the count is exactly the two units on show.
        QList<QLabel*> captions;
        for (QLabel* label : sheet->results()->findChildren<QLabel*>(QStringLiteral("unitCaption")))
            if (label->isVisible())
                captions.append(label);
        ASSERT_EQ(captions.size(), 2);
        // Without the absolute flag Qt swaps left and right in a right-to-left layout. With it,
        // the expected side is the real one on screen.
        const Qt::Alignment leading = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        for (QLabel* caption : captions)
            EXPECT_EQ(caption->alignment() & (Qt::AlignAbsolute | Qt::AlignHorizontal_Mask), leading);
    }
}

TEST_F(WordStudyViewTest, TheWorkPickerPassesTheWorksIdOrNone)
{
    open(QStringLiteral("قوله"));
    EXPECT_TRUE(sheet->workPicker()->isHidden());
    chooseTab(WordStudyTab::all);
    EXPECT_FALSE(sheet->workPicker()->isHidden());
    QStringList works;
    for (int i = 0; i < sheet->workPicker()->count(); ++i)
        works.append(sheet->workPicker()->itemText(i));
    EXPECT_EQ(works, (QStringList{QStringLiteral("All Works"), QStringLiteral("شرح كوينور"), QStringLiteral("حاشية لوماسك")}));
    ASSERT_TRUE(called(QStringLiteral("searchBooks(قوله,all,100,false)")));
    // Setting the index in code does not send the activated signal, which Qt keeps for a user's
    // choice, so the test sends it itself. Index 2 is the third item, and its work id is what the
    // call below must carry.
    sheet->workPicker()->setCurrentIndex(2);
    Q_EMIT sheet->workPicker()->activated(2);
    ASSERT_TRUE(called(QStringLiteral("searchBooks(قوله,lumask,100,false)")));
    ASSERT_TRUE(looked(QStringLiteral("searchBooks")));
    EXPECT_EQ(rows(QStringLiteral("hit-")).size(), library->allUnits.size()) << "the fake does not filter by work";

    // The work stays chosen across tabs.
    chooseTab(WordStudyTab::dictionary);
    // Cleared so that the call found below can only come from this second visit to the tab.
    library->calls.clear();
    chooseTab(WordStudyTab::all);
    ASSERT_TRUE(called(QStringLiteral("searchBooks(قوله,lumask,100,false)")));
}

TEST_F(WordStudyViewTest, AFailureShowsInRedUntilTheNextLookup)
{
    // Only the roots fail, after the dictionary has answered. The markup in the message is there
    // to show that it is displayed as plain text and not rendered.
    library->failures.insert(QStringLiteral("roots"), std::make_exception_ptr(LibraryError::database(QStringLiteral("roots database <b>locked</b>"))));
    open(QStringLiteral("الماء"));
    ASSERT_TRUE(settlesTo([&] { return sheet->error().has_value(); }));
    EXPECT_FALSE(sheet->searching());
    auto* line = sheet->results()->findChild<QLabel*>(QStringLiteral("errorLine"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), LibraryError::database(QStringLiteral("roots database <b>locked</b>")).description());
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    const QColor red = line->palette().color(line->foregroundRole());
    // More than twice as much red as green, which holds for various shades of red without fixing
    // one exact colour.
    EXPECT_GT(red.red(), 2 * red.green());
    // The entries had arrived before the roots failed. The sheet takes over both or neither, so it
    // never shows entries from half a lookup.
    EXPECT_TRUE(sheet->entries().isEmpty()) << "a failed lookup applies nothing";

    library->failures.clear();
    sheet->field()->setText(QStringLiteral("الطهور"));
    // Checked right after the edit with no wait: the old error goes when the next lookup starts,
    // not when it ends.
    EXPECT_FALSE(sheet->error()) << "cleared as the next lookup starts";
    EXPECT_EQ(sheet->results()->findChild<QLabel*>(QStringLiteral("errorLine")), nullptr);
}

TEST_F(WordStudyViewTest, TheWordFieldStaysReadableWhenTheAppearanceChangesWhileShown)
{
    // Each pair is an appearance to open with and one to change to, so the field has to drop the
    // colours it was first given.
    for (const auto& [from, to] : appearanceSwitches()) {
        SCOPED_TRACE((AppAppearances::rawValue(from) + QStringLiteral(" to ") + AppAppearances::rawValue(to)).toStdString());
        store->setAppearance(from);
        open(QString());
        store->setAppearance(to);
        settle();
        const FieldContrast contrast = fieldContrast(sheet->field());
        // Typed text needs a contrast ratio of at least 4.5; the fainter prompt may go down to 3.
        EXPECT_GE(contrast.text, 4.5);
        EXPECT_GE(contrast.prompt, 3.0);
    }
}

TEST_F(WordStudyViewTest, ClosingDuringALookupCancelsItSafely)
{
    // The search stays held through both halves of the test, so each sheet goes away while its
    // lookup is under way.
    library->held.insert(QStringLiteral("searchBooks"));
    open(QStringLiteral("قوله"));
    chooseTab(WordStudyTab::all);
    ASSERT_TRUE(called(QStringLiteral("searchBooks(قوله,all,100,false)")));
    // Closing only hides this sheet, as the fixture still owns it; that is why its hits and error
    // can be read below.
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    // The fake ends a search whose token is set with a cancellation.
    library->releaseAll();
    settle();
    EXPECT_TRUE(sheet->hits().isEmpty());
    EXPECT_FALSE(sheet->error());

    open(QStringLiteral("قوله"));
    chooseTab(WordStudyTab::all);
    ASSERT_TRUE(called(QStringLiteral("searchBooks(قوله,all,100,false)")));
    // This time the sheet itself is destroyed while the search waits. When the search is released
    // it must end without touching the sheet, and the store must not report the cancellation as an
    // error.
    sheet.reset();
    library->releaseAll();
    settle();
    EXPECT_EQ(store->error(), std::nullopt);
}

TEST_F(WordStudyViewTest, AHitOpensItsBookPageWhoseArrowKeysTurnInsideTheModalSheet)
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    // Owned by the window and deleted on closing, so it is kept out of the fixture's pointer,
    // which would delete it a second time.
    auto* modal = new WordStudyView(*store, QStringLiteral("قوله"), library->matn[0], &window);
    modal->setAttribute(Qt::WA_DeleteOnClose);
    modal->open();
    settle();
    QTest::mouseClick(modal->tabButton(WordStudyTab::all), Qt::LeftButton);
    // The fixture's wait looks at its own sheet, which is empty here, so the conditions are
    // spelled out for this one.
    ASSERT_TRUE(settlesTo([&] { return !modal->hits().isEmpty() && !modal->searching(); }));
    QWidget* row = modal->results()->findChild<QWidget*>(QStringLiteral("hit-100"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    BookPageView* page = modal->bookPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(modal->backButton()->isVisible());
    EXPECT_EQ(page->shown().id(), 100);
    // The book's Arabic title sits beside Back, at the English interface's
    // left, not at the far end its script would send it to.
    QLabel* title = nullptr;
    // The title label has no known object name, so it is found by its text, the page's window
    // title, among the labels that can be seen.
    for (QLabel* label : modal->findChildren<QLabel*>())
        if (label->text() == page->windowTitle() && label->isVisible())
            title = label;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->alignment() & (Qt::AlignAbsolute | Qt::AlignHorizontal_Mask), Qt::AlignAbsolute | Qt::AlignLeft);
    // The key would do nothing while the next action is disabled, and the action is enabled only
    // after the page has finished loading.
    ASSERT_TRUE(settlesTo([&] { return page->nextAction()->isEnabled(); }));
    // The key goes to the page itself and must turn it from 100 to 101, even inside a window-modal
    // sheet.
    QTest::keyClick(page, Qt::Key_Down);
    ASSERT_TRUE(settlesTo([&] { return page->shown().id() == 101; }));

    // Back returns to the hits as they were.
    QTest::mouseClick(modal->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(modal->bookPage(), nullptr);
    EXPECT_FALSE(modal->backButton()->isVisible());
    // The full list is still there, so going back needs no new search.
    EXPECT_EQ(modal->hits().size(), library->allUnits.size());
    modal->close();
    // Closing only schedules the deletion, so the events run here, while the window and the store
    // still exist.
    settle();
}
