/*
 * Drives a SidebarView over a StudyStore with synthetic clicks, keys and context menu events, then
 * reads the outcome from the store, from the rows of the view's list model and from a counter that
 * the view's callback raises. The fixture builds a fresh store and view for each test; fill()
 * gives the sections something to show, find() turns a kind into a row, and click() and
 * useContextMenu() act on that row. Opening a passage is asynchronous, so tests wait for the
 * counter before they read which passage is open. The last test renders the sidebar and checks how
 * session counts are worded.
 */
#include "AppTest.h"

#include "app/ContentView.h"
#include "app/SidebarView.h"
#include "state/AnnotationStore.h"
#include "state/AppAppearance.h"
#include "support/widgets/Screenshots.h"

#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>

#include <sqlite3.h>

namespace {

class SidebarViewTest : public AppTest {
protected:
    std::unique_ptr<StudyStore> store;
    // Built over *store, so TearDown drops the view first, then the store, and only then runs the
    // base class's own teardown.
    std::unique_ptr<SidebarView> view;
    // Counts calls of the view's callback. Each test gets a new fixture object, so it starts from
    // 0.
    int chosen = 0;

    void SetUp() override
    {
        store = startedStore();
        view = std::make_unique<SidebarView>(*store, [this] { ++chosen; });
        view->resize(260, 700);
        // The view has to be shown and laid out before visualRect() can give click() a usable
        // place.
        view->show();
        settle();
    }

    void TearDown() override
    {
        view.reset();
        store.reset();
        AppTest::TearDown();
    }

    // Fills every section: a passage open, a search, a session, a bookmark and a note.
    void fill()
    {
        // recordSearch() takes no argument and records the current query, so the query is set
        // first.
        store->setQuery(QStringLiteral("الماء"));
        store->recordSearch();
        awaitTask(store->open(library->matn[0]));
        // The bookmark is on passage 2 and the note on passage 3, so the id of the open passage
        // tells which row was used.
        store->toggleSaved(library->matn[1]);
        ASSERT_TRUE(store->annotations()->addNote(AnnotationTarget{QStringLiteral("passage"), 3}, 3, TextRange{0, 3},
                                                  QStringLiteral("ويستحب"), QStringLiteral("ملاحظة"), TextPlace{}));
        // Leaves the reader again, so that a reader route seen later can only come from the row a
        // test uses.
        store->setPath({});
        settle();
    }

    // Gives the first row of the kind from the top, or an invalid index when there is none. Where
    // a kind has several rows this is the uppermost, which for notes is the newest.
    QModelIndex find(SidebarRow::Kind kind) const
    {
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            const SidebarRow* row = view->model()->row(view->model()->index(i));
            if (row != nullptr && row->kind == kind)
                return view->model()->index(i);
        }
        return {};
    }

    // The display text of every row in order, section headers included, so a test can also look
    // for a section's title.
    QStringList shown() const
    {
        QStringList texts;
        for (int i = 0; i < view->model()->rowCount(); ++i)
            texts.append(view->model()->index(i).data().toString());
        return texts;
    }

    // An ASSERT can only stand in a function that returns void, and it leaves that function alone,
    // not the calling test.
    void click(SidebarRow::Kind kind)
    {
        const QModelIndex index = find(kind);
        ASSERT_TRUE(index.isValid());
        // visualRect() is in viewport coordinates and the viewport is what receives an item view's
        // mouse events, so the click goes there and not to the list itself.
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->visualRect(index).center());
    }

    // Right-clicks the row and picks the one item of its menu.
    QString useContextMenu(SidebarRow::Kind kind)
    {
        const QModelIndex index = find(kind);
        EXPECT_TRUE(index.isValid());
        const QPoint point = view->list()->visualRect(index).center();
        // The event carries the same point twice, once within the viewport to find the row and
        // once on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, view->list()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->list()->viewport(), &event);
        // sendEvent() has returned while the menu is still open, so the menu is found as the
        // active popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        // This function returns a value, so it can't use ASSERT; it records the failure and leaves
        // with an empty title.
        if (menu == nullptr)
            return {};
        EXPECT_EQ(menu->actions().size(), 1);
        QAction* item = menu->actions().value(0);
        const QString title = item->text();
        item->trigger();
        // Triggering an action from code doesn't close its menu as a user's click would, so it is
        // closed by hand.
        menu->close();
        settle();
        return title;
    }
};

} // namespace

TEST_F(SidebarViewTest, EachRowActsAndThenCallsChosen)
{
    fill();
    // Read after fill(), so that the search row's single request shows as exactly one more.
    const qint64 focus = store->searchFocusRequest();

    click(SidebarRow::Kind::continueReading);
    EXPECT_EQ(store->path(), QList<Route>{Route::reader()});
    EXPECT_EQ(chosen, 1);

    // The reader is still open from the click before, so the empty path shows that this row leaves
    // it.
    click(SidebarRow::Kind::search);
    EXPECT_TRUE(store->path().isEmpty());
    EXPECT_EQ(store->searchFocusRequest(), focus + 1);
    EXPECT_EQ(chosen, 2);

    // Cleared first; otherwise the query left by fill() would pass the check without the click
    // doing anything.
    store->setQuery(QString());
    click(SidebarRow::Kind::recentSearch);
    EXPECT_EQ(store->query(), QStringLiteral("الماء"));
    EXPECT_EQ(chosen, 3);

    click(SidebarRow::Kind::bookmark);
    // The callback comes once the passage is open, so the id is read only after the wait.
    waitFor([&] { return chosen == 4; });
    EXPECT_EQ(store->passage()->id, 2);

    click(SidebarRow::Kind::annotation);
    waitFor([&] { return chosen == 5; });
    EXPECT_EQ(store->passage()->id, 3);

    settle();
    click(SidebarRow::Kind::session);
    waitFor([&] { return chosen == 6; });
}

// Return or Enter on the current row acts as a click on it; the section
// headers are passed over on the way.
TEST_F(SidebarViewTest, ReturnOrEnterOnTheCurrentRowActsAsAClick)
{
    fill();
    struct Case {
        SidebarRow::Kind kind;
        Qt::Key key;
        std::function<bool()> done;
    };
    // The cases share one view and depend on their order: the empty path of the search case proves
    // something only because the case before it opened the reader.
    const Case cases[] = {
        {SidebarRow::Kind::continueReading, Qt::Key_Return, [&] { return store->path() == QList<Route>{Route::reader()}; }},
        {SidebarRow::Kind::search, Qt::Key_Enter, [&] { return store->path().isEmpty(); }},
        {SidebarRow::Kind::bookmark, Qt::Key_Return, [&] { return store->passage()->id == 2; }},
        {SidebarRow::Kind::annotation, Qt::Key_Enter, [&] { return store->passage()->id == 3; }},
    };
    view->list()->setFocus(Qt::TabFocusReason);
    int expectedChosen = 0;
    for (const Case& c : cases) {
        const QModelIndex row = find(c.kind);
        ASSERT_TRUE(row.isValid());
        // Down from the top, as the user goes.
        view->list()->setCurrentIndex(view->model()->index(0));
        while (view->list()->currentIndex() != row) {
            const int before = view->list()->currentIndex().row();
            QTest::keyClick(view->list(), Qt::Key_Down);
            // Each press must move further down. This also ends the loop: if the current row stuck
            // above the target or at the end of the list, the test would fail here and not spin
            // forever.
            ASSERT_GT(view->list()->currentIndex().row(), before);
            EXPECT_FALSE(view->list()->currentIndex().data(SidebarListModel::HeaderRole).toBool());
        }
        QTest::keyClick(view->list(), c.key);
        // One key press gives one callback, so the counter runs 1, 2, 3, 4 over the four cases.
        waitFor([&] { return chosen == expectedChosen + 1; });
        ++expectedChosen;
        EXPECT_TRUE(c.done()) << int(c.kind);
        settle();
    }
}

TEST_F(SidebarViewTest, ASessionWhosePassageIsGoneStillCallsChosen)
{
    ReadingSession gone;
    gone.id = QUuid::createUuid();
    gone.updated = QDateTime::currentDateTime();
    // No passage has this id, so the click has nothing to open. The callback must still come, with
    // no passage open and no error reported.
    gone.lastPassageID = 777;
    gone.chapterTitle = QStringLiteral("باب محذوف");
    store->setSessions({gone});
    settle();
    click(SidebarRow::Kind::session);
    waitFor([&] { return chosen == 1; });
    EXPECT_FALSE(store->passage().has_value());
    EXPECT_FALSE(store->error().has_value());
}

TEST_F(SidebarViewTest, ContextMenusRemoveTheirRowWithoutCallingChosen)
{
    fill();
    struct Case {
        SidebarRow::Kind kind;
        const char* item;
        const char* section;
    };
    // fill() leaves one row for each of these kinds, so removing it must take the section title
    // away too.
    const QList<Case> cases{
        {SidebarRow::Kind::recentSearch, "Remove", "Recent Searches"},
        {SidebarRow::Kind::bookmark, "Remove Bookmark", "Bookmarks"},
        {SidebarRow::Kind::annotation, "Delete", "Notes & Highlights"},
        {SidebarRow::Kind::session, "Remove", "Recent Sessions"},
    };
    // Kept to show at the end that removing rows doesn't navigate.
    const QList<Route> path = store->path();
    for (const Case& c : cases) {
        EXPECT_TRUE(shown().contains(QLatin1String(c.section))) << c.item;
        EXPECT_EQ(useContextMenu(c.kind), QLatin1String(c.item));
        // The last row went, and its section with it.
        EXPECT_FALSE(find(c.kind).isValid()) << c.item;
        EXPECT_FALSE(shown().contains(QLatin1String(c.section))) << c.item;
    }
    EXPECT_TRUE(store->recentSearches().isEmpty());
    EXPECT_TRUE(store->saved().isEmpty());
    EXPECT_TRUE(store->annotations()->all().isEmpty());
    EXPECT_TRUE(store->sessions().isEmpty());
    EXPECT_EQ(store->path(), path);
    EXPECT_EQ(chosen, 0);
}

TEST_F(SidebarViewTest, ADeletionThatCannotBeSavedIsShownAndTheRowStays)
{
    fill();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath(QStringLiteral("Notes.store")).toUtf8().constData(), &other), SQLITE_OK);
    // A second connection puts a trigger into the notes database that aborts every delete from the
    // annotations table. The trigger is part of the database's schema, so it stays after this
    // connection closes and makes the store's own delete fail.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TRIGGER refuse BEFORE DELETE ON annotations BEGIN SELECT RAISE(ABORT,'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    useContextMenu(SidebarRow::Kind::annotation);
    ASSERT_TRUE(store->error().has_value());
    EXPECT_TRUE(store->error()->startsWith(QStringLiteral("Notes could not be saved: ")));
    // The failed delete leaves both the row and the stored note in place, so the list still agrees
    // with the database.
    EXPECT_TRUE(find(SidebarRow::Kind::annotation).isValid());
    EXPECT_EQ(store->annotations()->all().size(), 1);
}

TEST_F(SidebarViewTest, DeletingANoteRefillsTheThirtyFromTheNextMostRecent)
{
    // Makes note 0 to note 30, one more than the list shows. The thirty newest are 1 to 30, so
    // note 0 is hidden; deleting note 30 leaves room for it.
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(store->annotations()->addNote(AnnotationTarget{QStringLiteral("passage"), 1}, 1, TextRange{0, 3},
                                                  QStringLiteral("الط"), QStringLiteral("note %1").arg(i), TextPlace{}));
    settle();
    EXPECT_FALSE(shown().contains(QStringLiteral("note 0")));
    useContextMenu(SidebarRow::Kind::annotation); // the newest, note 30
    EXPECT_FALSE(shown().contains(QStringLiteral("note 30")));
    EXPECT_TRUE(shown().contains(QStringLiteral("note 0")));
}

// Sessions counted in the language's plural forms: in Arabic the count stands
// beside its separator, which must not read as a digit.
TEST_F(SidebarViewTest, SessionCountsScreenshots)
{
    QList<ReadingSession> sessions;
    const QDateTime now = QDateTime::currentDateTime();
    // One count for each form Arabic distinguishes here: one, two, few (3), many (11) and other
    // (100).
    for (qint64 count : {1, 2, 3, 11, 100}) {
        ReadingSession session;
        session.id = QUuid::createUuid();
        // Each session is as many hours old as its count, so newest first is also the order of
        // this list, and index 1 is the session with 2 passages.
        session.updated = now.addSecs(-3600 * count);
        session.chapterTitle = QStringLiteral("كتاب الطهارة");
        session.lastPassageID = library->matn[0].id;
        session.passageCount = count;
        sessions.append(session);
    }
    store->setSessions(sessions);
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("sessions-plural"), [&] {
        auto made = std::make_unique<SidebarView>(*store, [] {});
        const QStringList details = [&] {
            QStringList all;
            for (int i = 0; i < made->model()->rowCount(); ++i)
                if (const SidebarRow* row = made->model()->row(made->model()->index(i)))
                    if (row->kind == SidebarRow::Kind::session)
                        all.append(row->detail);
            return all;
        }();
        const bool arabic = AppLanguages::current() == AppLanguage::arabic;
        EXPECT_EQ(details.size(), 5);
        // The separator is checked from the second session on: a middle dot in English, an Arabic
        // comma in Arabic, and never the other's. A middle dot looks much like the Arabic digit
        // zero.
        for (const QString& detail : details.sliced(1)) {
            EXPECT_EQ(detail.contains(QChar(0x00B7)), !arabic) << detail.toStdString();
            EXPECT_EQ(detail.contains(QChar(0x060C)), arabic) << detail.toStdString();
        }
        // Arabic has a dual, so two passages are one word without a digit, where English writes
        // the number 2.
        if (arabic)
            EXPECT_TRUE(details.value(1).endsWith(QStringLiteral("فقرتان"))) << details.value(1).toStdString();
        else
            EXPECT_TRUE(details.value(1).endsWith(QStringLiteral("2 passages"))) << details.value(1).toStdString();
        return made;
    }, QSize(ContentView::sidebarWidth, 360));
    ASSERT_EQ(shots.size(), 4);
    // One pixel near the left edge, low in the 360 pixel high picture, is made into a palette so
    // that isDark() can judge it against the appearance the shot was meant to have.
    for (const Screenshot& shot : shots)
        EXPECT_EQ(AppAppearances::isDark(QPalette(pixelAt(shot.image, {4, 300}))), shot.dark) << shot.suffix().toStdString();
}
