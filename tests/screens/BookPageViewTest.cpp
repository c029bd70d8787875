/*
 * Shows a BookPageView over a fake library and checks what it displays, which library calls it
 * makes and in what order, and how it turns to neighbouring units. The fake records its calls as
 * text and can hold them back or make them fail, so a test can stop a load or a turn halfway and
 * look at the page. A test usually prepares the library, shows a page, lets pending work settle,
 * then acts and settles again. The page refers to the store, so it has to be destroyed first.
 */
#include "library/LibraryError.h"
#include "reader/ReadingTextView.h"
#include "screens/BookPageView.h"
#include "views/ExternalLinks.h"
#include "views/ReferenceCaption.h"
#include "state/ReaderPreferences.h"
#include "support/FakeLibraryStore.h"
#include "support/widgets/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include "views/PassageRow.h"

namespace {

// Gives each test a started store and at most one page. What a test puts in the held and failure
// sets before show() acts on the first load; what it puts there afterwards acts on the next turn.
class BookPageViewTest : public FakeLibraryStore {
protected:
    std::unique_ptr<StudyStore> store = startedStore();
    std::unique_ptr<BookPageView> page;

    // The loop takes each unit by value, so the new title stays in the returned hit and the
    // library keeps its own. A unit without linked passages gets an empty list. An unknown id
    // fails the test and returns an empty hit.
    BookHit hit(qint64 unitID) const
    {
        for (Commentary unit : library->allUnits) {
            if (unit.id == unitID) {
                unit.title = QStringLiteral("شرح كوينور");
                return BookHit{unit, library->unitPassages.value(unitID)};
            }
        }
        ADD_FAILURE() << "no unit " << unitID;
        return {};
    }

    // The page shown in its own window, as the main window's stack shows it.
    BookPageView& show(qint64 unitID, std::function<void()> onOpen = {},
                       std::optional<QString> matn = std::nullopt)
    {
        // The new page is built before the assignment destroys the one it replaces, so a test that
        // calls this twice has both alive for a moment.
        page = std::make_unique<BookPageView>(*store, hit(unitID), matn, std::move(onOpen));
        page->resize(700, 600);
        page->show();
        settle();
        return *page;
    }

    // The names come in the order of the page's child widgets, so comparing with a list checks the
    // order of the rows as well as which there are.
    QStringList linkedRows() const
    {
        QStringList rows;
        for (const PassageRow* row : page->findChildren<PassageRow*>())
            rows.append(row->objectName());
        return rows;
    }

    // A caption that does not exist and one that is hidden both count as not shown.
    bool captionShown() const
    {
        const auto* caption = page->findChild<QLabel*>(QStringLiteral("noLinkCaption"));
        return caption && caption->isVisible();
    }

    // The opening bracket is part of the match, so "passageIDs" counts "passageIDs(100)" but not a
    // call whose name merely begins the same way.
    qsizetype count(const QString& method) const
    {
        qsizetype n = 0;
        for (const QString& call : library->calls)
            n += call.startsWith(method + u'(') ? 1 : 0;
        return n;
    }

    // The page goes before the store it refers to. Work still queued is then settled while the
    // library exists, and the base class is torn down last.
    void TearDown() override
    {
        page.reset();
        store.reset();
        settle();
        FakeLibraryStore::TearDown();
    }
};

} // namespace

TEST_F(BookPageViewTest, ShowsLinkedPassagesInMatnOrderOrTheNoLinkCaption)
{
    // The links are given as 3 then 1, while the rows are expected as 1 then 3, so the page cannot
    // simply follow the order of this list.
    library->unitPassages[100] = {3, 1};
    // Must come before show(), since the load starts with the page and would otherwise be over
    // before the first checks.
    library->held.insert(QStringLiteral("savedPassages"));
    show(100);
    // Until the load ends: the caption and no way to turn.
    EXPECT_TRUE(captionShown());
    EXPECT_FALSE(page->previousAction()->isEnabled());
    EXPECT_FALSE(page->nextAction()->isEnabled());
    library->releaseAll();
    settle();
    EXPECT_EQ(linkedRows(), (QStringList{QStringLiteral("linkedPassage-1"), QStringLiteral("linkedPassage-3")}));
    EXPECT_FALSE(captionShown());
    EXPECT_EQ(page->windowTitle(), QStringLiteral("شرح كوينور"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("1:30"));

    // Unit 103 has no linked passages, so here the caption stays after the load has ended.
    show(103);
    EXPECT_TRUE(linkedRows().isEmpty());
    EXPECT_TRUE(captionShown());
}

TEST_F(BookPageViewTest, EndButtonsFollowTheWorksEnds)
{
    struct Case {
        qint64 unit;
        bool previous;
        bool next;
    };
    // 103 has no next unit although 200 exists with a higher id, so neighbours are sought within
    // the unit's own work. 200 has none on either side.
    for (const Case& c : {Case{100, false, true}, Case{102, true, true}, Case{103, true, false}, Case{200, false, false}}) {
        SCOPED_TRACE(c.unit);
        show(c.unit);
        EXPECT_EQ(page->previousAction()->isEnabled(), c.previous);
        EXPECT_EQ(page->nextAction()->isEnabled(), c.next);
    }
}

TEST_F(BookPageViewTest, TurnsToTheNextUnitByIdAndBackReloadingTheFirst)
{
    // The next unit by id lies on a later printed page than the one after it.
    library->allUnits[1].page = 90;
    show(100);
    page->nextAction()->trigger();
    settle();
    EXPECT_EQ(page->shown().id(), 101);
    EXPECT_EQ(page->subtitle(), QStringLiteral("1:90"));
    EXPECT_EQ(page->shown().passageIDs, (QList<qint64>{1}));
    EXPECT_TRUE(page->previousAction()->isEnabled());

    // Clears the log so that it holds the calls of the turn back and nothing else.
    library->calls.clear();
    page->previousAction()->trigger();
    settle();
    EXPECT_EQ(page->shown().id(), 100);
    // The whole list is compared, so this fixes the order: the unit's passage ids, the passages
    // themselves, then the two neighbour look-ups one after the other. A call added or left out on
    // a turn has to be changed here too.
    EXPECT_EQ(library->calls, (QStringList{QStringLiteral("passageIDs(100)"), QStringLiteral("savedPassages(1)"),
                                           QStringLiteral("adjacentBookPage(quenor,100,false,1,false)"),
                                           QStringLiteral("adjacentBookPage(quenor,100,true,1,false)")}));
    EXPECT_EQ(linkedRows(), QStringList{QStringLiteral("linkedPassage-1")});
    // A turned page starts at its top, wherever the last one was scrolled to.
    EXPECT_EQ(page->scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(BookPageViewTest, NeighboursAreLookedUpNearTheOpenPassageReadAnewForEach)
{
    library->held.insert(QStringLiteral("adjacentBookPage"));
    show(102);
    // The first look-up carries 1, the id of the passage open at that time.
    library->release(QStringLiteral("adjacentBookPage(quenor,102,false,1,"));
    // A passage opened between the two look-ups moves the second one.
    store->setPassage(library->matn[2]);
    settle();
    library->release(QStringLiteral("adjacentBookPage(quenor,102,true,3,false)"));
    settle();
    EXPECT_TRUE(page->nextAction()->isEnabled());
    // Had the second look-up still carried 1, the release above would not have matched it and it
    // would still be pending.
    EXPECT_TRUE(library->pending().isEmpty());
}

TEST_F(BookPageViewTest, APressOrKeyDuringATurnIsIgnored)
{
    show(100);
    // Held after the page is shown, so the first load is complete and it is the turn that stops
    // halfway.
    library->held.insert(QStringLiteral("passageIDs"));
    page->nextAction()->trigger();
    EXPECT_TRUE(page->isTurning());
    EXPECT_FALSE(page->nextAction()->isEnabled());
    EXPECT_FALSE(page->previousAction()->isEnabled());
    // The action is disabled by now, and Qt ignores a trigger on a disabled action. The keys take
    // another path to the turn, so they are tried as well.
    page->nextAction()->trigger();
    QTest::keyClick(page.get(), Qt::Key_Down);
    QTest::keyClick(page.get(), Qt::Key_Left);
    settle();
    // The log has not been cleared since the start, so a count of 1 also says that showing a page
    // from a hit asks for no passage ids: the hit brings them along.
    EXPECT_EQ(count(QStringLiteral("passageIDs")), 1);
    library->releaseAll();
    settle();
    EXPECT_EQ(page->shown().id(), 101);
    EXPECT_FALSE(page->isTurning());
}

TEST_F(BookPageViewTest, ArrowKeysTurnBothWays)
{
    // 101 has a neighbour on both sides, so Down and then Up can each turn the page.
    show(101);
    QTest::keyClick(page.get(), Qt::Key_Down);
    settle();
    EXPECT_EQ(page->shown().id(), 102);
    QTest::keyClick(page.get(), Qt::Key_Up);
    settle();
    EXPECT_EQ(page->shown().id(), 101);
}

TEST_F(BookPageViewTest, AFailedTurnKeepsThePageAndReportsIt)
{
    show(100);
    // Set after the page is shown, so the first load succeeds and the failure hits the turn.
    library->failures.insert(QStringLiteral("passageIDs"), std::make_exception_ptr(LibraryError::database(QStringLiteral("disk gone"))));
    page->nextAction()->trigger();
    settle();
    EXPECT_EQ(store->error(), LibraryError::database(QStringLiteral("disk gone")).description());
    EXPECT_EQ(page->shown().id(), 100);
    EXPECT_FALSE(page->isTurning());
    // The page must be usable again after the failure: the turn has ended, the button is back for
    // another try, and the unit and its rows are the old ones.
    EXPECT_TRUE(page->nextAction()->isEnabled());
    EXPECT_EQ(linkedRows(), QStringList{QStringLiteral("linkedPassage-1")});
}

TEST_F(BookPageViewTest, AFailedLoadIsReportedUnlessThePageIsGone)
{
    library->failures.insert(QStringLiteral("adjacentBookPage"), std::make_exception_ptr(LibraryError::database(QStringLiteral("locked"))));
    show(100);
    EXPECT_EQ(store->error(), LibraryError::database(QStringLiteral("locked")).description());
    EXPECT_EQ(count(QStringLiteral("adjacentBookPage")), 1) << "no call after a failure";
    EXPECT_FALSE(page->nextAction()->isEnabled());

    // Takes away the first report, so an error seen at the end could come only from the page that
    // is gone.
    store->setError(std::nullopt);
    library->held.insert(QStringLiteral("savedPassages"));
    show(101);
    // The page is destroyed while its load still waits for the held call. Releasing the call
    // afterwards must neither touch the page nor report anything.
    page.reset();
    library->releaseAll();
    settle();
    EXPECT_EQ(store->error(), std::nullopt);
    // The log still holds the one look-up from the first half, so 1 means that none was added.
    EXPECT_EQ(count(QStringLiteral("adjacentBookPage")), 1) << "a page that is gone reads no more";
}

TEST_F(BookPageViewTest, OpeningALinkedPassageOpensItThenCallsTheOpenAction)
{
    int opened = 0;
    // The callback runs inside the page's handling of the click. Checking the passage there proves
    // the order, which a check after settle() could not.
    show(100, [&] {
        EXPECT_EQ(store->passage()->id, 1) << "the passage is open before the action runs";
        ++opened;
    }, library->matn[0].text);
    EXPECT_EQ(page->textView()->inputs().matn, library->matn[0].text);
    auto* row = page->findChild<PassageRow*>(QStringLiteral("linkedPassage-1"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    settle();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(store->passage());
    EXPECT_TRUE(store->isReading());
}

// The rule under each linked passage starts where the passage does, at the
// interface's leading edge, and runs to the column's trailing edge: the left
// in English, the right in Arabic, also after the language is switched while
// the page is shown, at any width.
TEST_F(BookPageViewTest, TheRuleUnderALinkedPassageStartsAtItsLeadingEdge)
{
    library->unitPassages[100] = {3, 1};
    show(100);
    // Collects the thin horizontal lines in page coordinates. Labels are frames too, so shape and
    // height pick out the rules. Sorting by top edge makes the list follow the screen and not the
    // order in which the widgets were created.
    const auto rules = [this] {
        QList<QRect> found;
        for (const QFrame* frame : page->findChildren<QFrame*>()) {
            if (frame->isVisible() && frame->frameShape() == QFrame::HLine && frame->height() == 1)
                found.append(QRect(frame->mapTo(page.get(), QPoint()), frame->size()));
        }
        std::sort(found.begin(), found.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        return found;
    };
    const Qt::LayoutDirection interface = QGuiApplication::layoutDirection();
    // Right-to-left comes twice, so the switch is tested in both directions on a page that stays
    // shown.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}) {
        QGuiApplication::setLayoutDirection(direction);
        for (const int width : {420, 700, 1100}) {
            SCOPED_TRACE(testing::Message() << (direction == Qt::RightToLeft ? "rtl " : "ltr ") << width);
            page->resize(width, 600);
            settle();
            const QList<QRect> found = rules();
            // The first rule, above the heading, spans the column.
            ASSERT_EQ(found.size(), 3);
            const QRect column = found.first();
            for (const QString& name : {QStringLiteral("linkedPassage-1"), QStringLiteral("linkedPassage-3")}) {
                const auto* row = page->findChild<PassageRow*>(name);
                ASSERT_TRUE(row);
                const QRect passage(row->mapTo(page.get(), QPoint()), row->size());
                // The rules are sorted from top to bottom, so the first one below the passage is
                // the one that belongs to it.
                const auto below = std::find_if(found.begin(), found.end(),
                                                [&](const QRect& rule) { return rule.top() > passage.bottom(); });
                ASSERT_NE(below, found.end()) << name.toStdString();
                // The leading edge is compared with the passage and the trailing edge with the
                // column, because the rule begins with the text but runs on to the column's end.
                if (direction == Qt::LeftToRight) {
                    EXPECT_EQ(below->left(), passage.left()) << name.toStdString();
                    EXPECT_EQ(below->right(), column.right()) << name.toStdString();
                } else {
                    EXPECT_EQ(below->right(), passage.right()) << name.toStdString();
                    EXPECT_EQ(below->left(), column.left()) << name.toStdString();
                }
            }
        }
    }
    QGuiApplication::setLayoutDirection(interface);
}

TEST_F(BookPageViewTest, ReferenceLineIsALinkOnlyForAWebAddress)
{
    QList<QUrl> opened;
    ExternalLinks::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    struct Case {
        const char* name;
        bool showReferences;
        std::optional<QUrl> url;
        bool line;
        bool link;
    };
    // With references off there is no line, even with a web address. With them on the line is
    // there in each case, but a missing address or a file address leaves it plain text.
    const QList<Case> cases{
        {"references off", false, QUrl(QStringLiteral("https://example.org/quenor")), false, false},
        {"no address", true, std::nullopt, true, false},
        {"https", true, QUrl(QStringLiteral("https://example.org/quenor")), true, true},
        {"file", true, QUrl(QStringLiteral("file:///etc/passwd")), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderConfiguration configuration = store->preferences()->configuration();
        configuration.showReferences = c.showReferences;
        // Preferences and sources are set before show(), so the new page is built from them.
        store->preferences()->setConfiguration(configuration);
        QList<BookSource> sources = library->sourceList;
        sources[1].url = c.url;
        store->setSources(sources);
        show(100);
        QWidget* line = page->findChild<QWidget*>(QStringLiteral("referenceLine"));
        ASSERT_EQ(line != nullptr, c.line);
        if (!line)
            continue;
        auto* caption = qobject_cast<ReferenceCaption*>(line);
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->isLink(), c.link);
        EXPECT_EQ(caption->text(), QStringLiteral("شرح كوينور 1:30"));
        // The list grows over all the cases, so each click is judged by the difference: one more
        // for a link, none for plain text.
        const qsizetype before = opened.size();
        QTest::mouseClick(caption, Qt::LeftButton);
        EXPECT_EQ(opened.size(), before + (c.link ? 1 : 0));
        if (c.link) {
            EXPECT_EQ(opened.last(), *c.url);
        }
    }
    EXPECT_EQ(opened.size(), 1) << "only the web address was opened";
    // The opener is shared by the program, so it is reset for the tests that follow.
    ExternalLinks::setOpenerForTesting({});
}

TEST_F(BookPageViewTest, ALongReferenceLineIsShownWhole)
{
    BookHit page100 = hit(100);
    page100.unit.title = QStringLiteral("حاشية لوماسك على متن نالفيرا في الطهارة");
    page = std::make_unique<BookPageView>(*store, page100, std::nullopt, [] {});
    page->resize(700, 600);
    page->show();
    settle();
    auto* line = page->findChild<ReferenceCaption*>(QStringLiteral("referenceLine"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->shownText(), line->text()) << "one line, whole, where it fits";
    const QImage drawn = line->grab().toImage();
    // The top right corner is taken as the colour of the empty paper, which suits either
    // appearance.
    const QColor paper = drawn.pixelColor(drawn.width() - 1, 0);
    bool inkAtLeadingEdge = false;
    for (int y = 0; y < drawn.height() && !inkAtLeadingEdge; ++y) {
        // Ink is a pixel in the first 40 columns whose lightness, on a scale of 0 to 255, differs
        // from the paper's by more than 60, so faint smoothing at the edge of a glyph does not
        // count.
        for (int x = 0; x < 40 && !inkAtLeadingEdge; ++x)
            inkAtLeadingEdge = qAbs(drawn.pixelColor(x, y).lightness() - paper.lightness()) > 60;
    }
    EXPECT_TRUE(inkAtLeadingEdge) << "the Arabic title keeps to the English interface's leading (left) side";
}

TEST_F(BookPageViewTest, Screenshots)
{
    // A text of several lines makes the pictures show how the page wraps and spaces a real
    // paragraph.
    library->allUnits[0].text = QStringLiteral(
        "قال المصنف رحمه الله: الطهارة شرط لصحة الصلاة، أي لا تصح الصلاة إلا بها، وهي رفع الحدث وإزالة النجس. "
        "والماء المطلق طهور في نفسه مطهر لغيره، وما خالطه طاهر فغيّر أحد أوصافه فهو طاهر غير مطهر.");
    // One unit has linked passages and the other shows the caption. Each has its own name, so the
    // second set of pictures does not replace the first.
    for (const qint64 unit : {qint64(100), qint64(103)}) {
        const QString name = unit == 100 ? QStringLiteral("BookPage") : QStringLiteral("BookPage-unlinked");
        const QList<Screenshot> shots = takeScreenshots(name, [&] {
            auto view = std::make_unique<BookPageView>(*store, hit(unit), library->matn[0].text);
            view->show();
            // The load has to end before the picture is taken, or the linked unit would be drawn
            // with the no-link caption.
            settle();
            return std::unique_ptr<QWidget>(std::move(view));
        }, QSize(640, 520));
        for (const Screenshot& shot : shots) {
            SCOPED_TRACE(shot.suffix().toStdString());
            // The page lies on the text background of its appearance.
            const QColor corner = pixelAt(shot.image, QPoint(4, shot.image.height() - 4));
            // Lightness runs from 0 to 255, so 128 divides a dark page from a light one without
            // fixing the exact colour.
            EXPECT_EQ(corner.lightness() < 128, shot.dark);
        }
    }
}
