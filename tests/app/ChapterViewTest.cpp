/*
 * Checks the list of one chapter's passages: what it loads, which row it centres and marks, how a
 * click or a key opens a passage, and how it lays out its width and row heights. SetUp fills the
 * library with a long chapter before the store starts. A test then adjusts the library or the
 * store and calls show(), which waits for rows or an error and for the end of the centring pause.
 * After that the rows are read through the model with row().
 */
#include "AppTest.h"

#include "app/ChapterView.h"
#include "library/LibraryError.h"
#include "views/PassageRow.h"

#include <QListView>
#include <QScrollBar>

namespace {

class ChapterViewTest : public AppTest {
protected:
    std::unique_ptr<StudyStore> store;
    std::unique_ptr<ChapterView> view;

    void SetUp() override
    {
        // One long chapter, so that there is something to scroll.
        library->matn.clear();
        // Ids start at 1 and indices at 0, so matn[29] has id 30. The tests below rely on this
        // offset.
        for (qint64 id = 1; id <= 40; ++id) {
            Passage passage = FakeStudyLibrary::makePassage(id, id, QStringLiteral("نص الفقرة رقم %1 وفيه كلام يطول").arg(id));
            passage.chapterID = 1;
            passage.page = 100 + id;
            library->matn.append(passage);
        }
        library->chapterList = {{1, QStringLiteral("كتاب الطهارة"), 40}};
        // Started last, so that the store finds the replaced passages and chapter list and not the
        // fake library's usual ones.
        store = startedStore();
    }

    void show(QSize size = {600, 500})
    {
        view = std::make_unique<ChapterView>(*store, library->chapterList[0]);
        view->resize(size);
        view->show();
        // Active, so that the keys and the focus reach it.
        waitFor([&] { return view->isActiveWindow(); });
        // An error ends the wait too, because after a failed read no row ever comes and the wait
        // would run to its limit and fail.
        waitFor([&] { return view->model()->rowCount() > 0 || store->error(); });
        // Until the pause before centring ends, the list may still scroll by itself.
        waitFor([&] { return !view->centringPending(); });
    }

    PassageRowContent row(int index) const
    {
        // A variant that holds no row content yields a default-built one, so a wrong index shows
        // up as odd values and not as an error here.
        return view->model()->index(index).data(PassageRowDelegate::ContentRole).value<PassageRowContent>();
    }

    void TearDown() override
    {
        // The view was built on a reference to the store, so it has to go first.
        view.reset();
        store.reset();
        AppTest::TearDown();
    }
};

} // namespace

TEST_F(ChapterViewTest, ListsTheChapterOnceWithTheRowsTheListAsks)
{
    show();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("كتاب الطهارة"));
    ASSERT_EQ(view->model()->rowCount(), 40);
    // The fake library logs its calls as text. One entry means that the chapter was read in a
    // single call, by its id 1.
    EXPECT_EQ(library->calls.filter(QStringLiteral("passages(")), QStringList{QStringLiteral("passages(1)")});
    const PassageRowContent first = row(0);
    EXPECT_FALSE(first.showChapter);
    EXPECT_FALSE(first.total.has_value());
    EXPECT_EQ(first.lineLimit, 4);
    EXPECT_EQ(first.font, QStringLiteral("Amiri"));

    // Shown again (back from the reader): nothing is loaded again.
    view->hide();
    view->show();
    settle();
    EXPECT_EQ(library->calls.filter(QStringLiteral("passages(")).size(), 1);
}

TEST_F(ChapterViewTest, TheOpenPassageIsCentredAndMarked)
{
    // Row 29 lies well below the first screenful, so the list has to scroll to centre it.
    awaitTask(store->open(library->matn[29]));
    show();
    EXPECT_TRUE(row(29).isCurrent);
    EXPECT_FALSE(row(28).isCurrent);
    // The pause is over: the middle of the list falls on the row.
    const QRect shown = view->list()->visualRect(view->model()->index(29));
    const int middle = view->list()->viewport()->height() / 2;
    // Two pixels of tolerance at each end. With a viewport 500 high the middle is 250, so a row
    // from 215 to 285 passes.
    EXPECT_TRUE(shown.top() - 2 <= middle && middle <= shown.bottom() + 2) << shown.top() << ".." << shown.bottom();
}

TEST_F(ChapterViewTest, AChapterWithoutTheOpenPassageOpensAtItsTop)
{
    Passage elsewhere = library->matn[5];
    // The id matches none of the rows 1 to 40, so there is no row to centre and the list stays at
    // its top.
    elsewhere.id = 999;
    elsewhere.chapterID = 2;
    store->setPassage(elsewhere);
    show();
    EXPECT_EQ(view->list()->verticalScrollBar()->value(), 0);
}

TEST_F(ChapterViewTest, MarksFollowTheStore)
{
    show();
    EXPECT_FALSE(row(3).isSaved);
    // Each change redraws the rows.
    QSignalSpy repaints(view->model(), &QAbstractItemModel::dataChanged);
    store->toggleSaved(library->matn[3]);
    EXPECT_TRUE(row(3).isSaved);
    EXPECT_FALSE(repaints.isEmpty());
    // Emptied so that the last check sees only the signals caused by setPassage(), not those left
    // from the bookmark.
    repaints.clear();
    store->setPassage(library->matn[3]);
    EXPECT_TRUE(row(3).isCurrent);
    EXPECT_FALSE(repaints.isEmpty());
}

TEST_F(ChapterViewTest, AClickAnywhereInARowOpensItsPassage)
{
    show();
    const QRect first = view->list()->visualRect(view->model()->index(1));
    // Blank space at the row's end, away from the text.
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 3, first.bottom() - 2));
    // The click only starts the opening, so the passage has to be waited for before it is read.
    waitFor([&] { return store->passage().has_value(); });
    EXPECT_EQ(store->passage()->id, 2);
    EXPECT_EQ(store->path(), QList<Route>{Route::reader()});
}

// The keyboard reaches a row as a click does: Return or Enter on the current
// row opens it, and no other row.
TEST_F(ChapterViewTest, ReturnOrEnterOpensTheCurrentRow)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The first round ends with the reader on the path. Unless it is emptied, the wait after
        // the key press would pass at once in the second round.
        store->setPath({});
        show();
        view->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Down);
        // The current row starts at 0, so two presses lead to row 2, whose passage has id 3.
        ASSERT_EQ(view->list()->currentIndex().row(), 2);
        QTest::keyClick(view->list(), key);
        waitFor([&] { return !store->path().isEmpty(); });
        EXPECT_EQ(store->passage()->id, 3);
        EXPECT_EQ(store->path(), QList<Route>{Route::reader()});
    }
}

TEST_F(ChapterViewTest, AFailedReadShowsTheLibrarysMessageAndAnEmptyList)
{
    // The failure is filed under the name of the call and has to be in place before show(), which
    // triggers the read.
    library->failures[QStringLiteral("passages")] = std::make_exception_ptr(LibraryError::database(QStringLiteral("disk I/O error")));
    show();
    EXPECT_EQ(view->model()->rowCount(), 0);
    ASSERT_TRUE(store->error().has_value());
    EXPECT_EQ(*store->error(), LibraryError::database(QStringLiteral("disk I/O error")).description());
}

TEST_F(ChapterViewTest, AtMostSevenHundredTwentyWideAndCentredOnTheBase)
{
    show({1100, 500});
    EXPECT_EQ(view->list()->width(), 720);
    // The space left over is 1100 - 720 = 380, so the list starts at 190, give or take a pixel of
    // rounding.
    EXPECT_NEAR(view->list()->x(), (1100 - 720) / 2, 1);
    const QImage image = view->grab().toImage();
    // A point 5 pixels from the left lies in the margin beside the list, which must have the same
    // base colour as the list.
    EXPECT_EQ(image.pixelColor(5, 250), view->palette().color(QPalette::Base));
}

TEST_F(ChapterViewTest, RowsTakeTheHeightOfTheirTextAfterAWidthChange)
{
    // Long enough to wrap onto more lines when the view gets narrower; with a short text the
    // height need not change at all.
    library->matn[0].text = QStringLiteral("الطهارة شرط لصحة الصلاة، وهي رفع الحدث وإزالة النجس بالماء المطلق أو ما يقوم مقامه من التراب").repeated(2);
    show({700, 500});
    const auto fits = [&] {
        const QRect first = view->list()->visualRect(view->model()->index(0));
        const QRect second = view->list()->visualRect(view->model()->index(1));
        QStyleOptionViewItem option;
        option.widget = view->list();
        const QSize wanted = view->list()->itemDelegate()->sizeHint(option, view->model()->index(0));
        // A row is right when it has the height its delegate asks for and the next row touches it.
        // QRect's bottom is its last pixel: a row at 0 with height 80 ends at 79, and the next
        // starts at 80.
        return first.height() == wanted.height() && second.top() == first.bottom() + 1;
    };
    ASSERT_TRUE(fits());
    const int before = view->list()->visualRect(view->model()->index(0)).height();
    // Only the width changes, as when the sidebar's divider is dragged.
    view->resize(380, 500);
    // The rows are laid out anew some time after the resize, so the new heights are waited for.
    waitFor(fits);
    EXPECT_TRUE(fits());
    // Rules out that the rows merely kept their old layout: narrower text needs a taller row.
    EXPECT_GT(view->list()->visualRect(view->model()->index(0)).height(), before);
}

