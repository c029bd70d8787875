/*
 * Checks the commentary pane and what surrounds it: unit rows, link information, empty state, step
 * buttons, pane header and source picker. Most tests give the fake library a list of units linked
 * to a passage, open that passage through the store, build the widget on the same store and
 * ReaderState, and read its children back by object name. Changes then arrive through the store,
 * its preferences or the stored pane list, with settle() where work is queued. The final fixture
 * renders the widgets to images and compares chosen pixels with the palette and paper tones.
 */
#include "ReaderFixture.h"

#include "reader/CommentaryPane.h"
#include "reader/CommentarySource.h"
#include "reader/CommentarySteps.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/LinkInfoButton.h"
#include "reader/LinkStatus.h"
#include "reader/PaneHeader.h"
#include "reader/PaneList.h"
#include "reader/ReaderState.h"
#include "reader/ReadingCommand.h"
#include "reader/ReadingPosition.h"
#include "reader/SourceLabels.h"
#include "reader/SourcePicker.h"
#include "state/AnnotationStore.h"
#include "state/ReaderPreferences.h"
#include "state/SearchScope.h"
#include "support/widgets/Screenshots.h"
#include "views/ArabicLabel.h"
#include "views/ExternalLinks.h"
#include "views/Layouts.h"
#include "views/ReferenceCaption.h"
#include "support/SourceIDs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// An id that the fixture has no source for. The tests using it append a source to the fake library
// and start the store again.
const QString orvatt = QStringLiteral("orvatt");

// Volume is 1 and the page is 30 plus the id, so unit 1 stands at 1:31 and unit 3 at 1:33, the
// places the pagination checks name. Passing {} as evidence gives a link with none.
Commentary linkedUnit(qint64 id, const QString& status, const QString& evidence = QStringLiteral("الطهارة شرط"))
{
    Commentary unit = FakeStudyLibrary::makeUnit(id, quenor, 1, 30 + id, status);
    unit.evidence = evidence;
    unit.method = QStringLiteral("quote");
    return unit;
}

// isVisibleTo asks whether a label would show if the widget were shown, so this also works on a
// popup that has not been opened. Labels hidden on purpose are left out.
QStringList visibleTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget))
            texts.append(label->text());
    return texts;
}

TEST(LinkStatus, LabelSymbolAndPopupFollowTheLink)
{
    const QString excerpt = QStringLiteral("مقتطف");
    const QString evidence = QStringLiteral("الطهارة شرط");
    // The symbol follows the status: source-checked and reviewed give the seal, candidate and
    // unreviewed the info circle. An excerpt brings a notice, whose wording depends on bookPage.
    // The evidence appears when it is not empty and the method is not same-printed-page, which is
    // why the row with that method expects matched to be false although it has evidence.
    const struct {
        const char* name;
        bool bookPage;
        QString excerpt, evidence, status, method;
        const char* label;
        const char* symbol;
        bool matched;
        const char* notice;
    } rows[] = {
        {"checked page", true, excerpt, evidence, QStringLiteral("source-checked"), QStringLiteral("quote"),
         "Page contains checked excerpt", "checkmark.seal", true,
         "Only the recorded excerpt was source checked; the full page is shown for continuous reading."},
        {"page with excerpt, no evidence", true, excerpt, {}, QStringLiteral("candidate"), {},
         "Page contains checked excerpt", "info.circle", false,
         "Only the recorded excerpt was source checked; the full page is shown for continuous reading."},
        {"source checked excerpt", false, excerpt, evidence, QStringLiteral("source-checked"), QStringLiteral("quote"),
         "Source checked", "checkmark.seal", true, "Showing the checked excerpt, not the full page."},
        {"reviewed", false, {}, evidence, QStringLiteral("reviewed"), QStringLiteral("quote"), "Reviewed",
         "checkmark.seal", true, ""},
        {"candidate", false, {}, evidence, QStringLiteral("candidate"), QStringLiteral("quote"), "Unreviewed link",
         "info.circle", true, ""},
        {"same printed page", false, {}, evidence, QStringLiteral("reviewed"), QStringLiteral("same-printed-page"),
         "Reviewed", "checkmark.seal", false, ""},
        {"no evidence", false, {}, {}, QStringLiteral("reviewed"), {}, "Book page · no synchronized link",
         "checkmark.seal", false, ""},
        {"book page without excerpt", true, {}, evidence, QStringLiteral("unreviewed"), QStringLiteral("quote"),
         "Unreviewed link", "info.circle", true, ""},
    };
    for (const auto& row : rows) {
        Commentary unit = FakeStudyLibrary::makeUnit(1, quenor, 1, 2, row.status);
        unit.isBookPage = row.bookPage;
        unit.sourceExcerpt = row.excerpt;
        unit.evidence = row.evidence;
        unit.method = row.method;
        EXPECT_EQ(LinkStatus::label(unit), QString::fromUtf8(row.label)) << row.name;
        EXPECT_EQ(LinkStatus::symbol(unit), QString::fromUtf8(row.symbol)) << row.name;

        LinkInfoPopup popup(unit, std::nullopt, QStringLiteral("Amiri"));
        const QStringList texts = visibleTexts(popup);
        // The popup's first visible label must be the relationship; the other labels are looked up
        // by text or object name.
        EXPECT_EQ(texts.first(), unit.relationship()) << row.name;
        EXPECT_EQ(texts.contains(QStringLiteral("Matched on")), row.matched) << row.name;
        const auto* shownEvidence = popup.findChild<ArabicLabel*>(QStringLiteral("evidence"));
        EXPECT_EQ(shownEvidence != nullptr, row.matched) << row.name;
        if (shownEvidence) {
            EXPECT_EQ(shownEvidence->text(), row.evidence) << row.name;
        }
        const auto* notice = popup.findChild<QLabel*>(QStringLiteral("excerptNotice"));
        // A popup without a notice counts as an empty string, which is what the rows without an
        // excerpt hold.
        EXPECT_EQ(notice ? notice->text() : QString(), QString::fromUtf8(row.notice)) << row.name;
    }
}

TEST(LinkInfoPopup, ReviewNoteAsWrittenAndTheSourceLinkOnlyForAWebAddress)
{
    Commentary unit = linkedUnit(1, QStringLiteral("reviewed"));
    // The note contains markup and an ampersand. The popup has to show them as typed, so the label
    // must use PlainText; the automatic format of QLabel would take the tags as rich text.
    unit.reviewNote = QStringLiteral("<b>checked</b> & kept");
    const struct {
        const char* url;
        bool linked;
    } rows[] = {{"https://example.org/book", true}, {"http://example.org/", true}, {"mailto:a@example.org", false},
                {"file:///etc/passwd", false}};
    // Only the http and https rows expect a button; an address of another scheme must not become
    // something to click.
    for (const auto& row : rows) {
        LinkInfoPopup popup(unit, QUrl(QString::fromUtf8(row.url)), QStringLiteral("Amiri"));
        EXPECT_EQ(popup.width(), LinkInfoPopup::popupWidth);
        const auto* note = popup.findChild<QLabel*>(QStringLiteral("reviewNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), unit.reviewNote);
        EXPECT_EQ(note->textFormat(), Qt::PlainText);
        EXPECT_EQ(popup.findChild<LinkButton*>(QStringLiteral("openSourceText")) != nullptr, row.linked) << row.url;
    }
    // Without an address there must be no LinkButton at all, so the search is made without an
    // object name.
    LinkInfoPopup none(unit, std::nullopt, QStringLiteral("Amiri"));
    EXPECT_EQ(none.findChild<LinkButton*>(), nullptr);
}

class CommentaryPaneTest : public ReaderFixture {
protected:
    // Built on *store, so it is created after the base set-up and released before the base
    // tear-down. A test that replaces the store has to reset this first.
    std::unique_ptr<ReaderState> state;

    void SetUp() override
    {
        ReaderFixture::SetUp();
        state = std::make_unique<ReaderState>(*store);
    }

    void TearDown() override
    {
        // Releases the state while the store it was built on still exists. Resetting is harmless
        // when a test has already done so.
        state.reset();
        ReaderFixture::TearDown();
    }

    // Opens a passage whose links to it are `units`.
    void openWith(const QList<Commentary>& units, qint64 passageIndex = 2)
    {
        // The links are entered under the passage's id before it is opened, because opening is
        // what loads them. waitFor runs the event loop until the coroutine is done.
        const Passage passage = library->matn[passageIndex];
        library->linked[passage.id] = units;
        QCoro::waitFor(store->open(passage));
        settle();
        // Drops the calls made by opening, so that a test sees just those caused by its own
        // actions.
        library->calls.clear();
    }

    void setShowUnreviewed(bool show)
    {
        // The configuration is read, changed and set as a whole, so the other preferences keep
        // their values.
        ReaderConfiguration configuration = store->preferences()->configuration();
        configuration.showUnreviewedLinks = show;
        store->preferences()->setConfiguration(configuration);
    }

    std::unique_ptr<CommentaryPane> paneOf(const QString& id, int width = 700)
    {
        auto pane = std::make_unique<CommentaryPane>(*store, *state, id);
        // The pane is laid out and counts as visible without a window appearing on the screen, so
        // geometry and visibility can be checked after settle().
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(width, 600);
        pane->show();
        settle();
        return pane;
    }

    // The pinned panes are stored as one string of ids joined by commas, first pane first.
    QString panesStored() const { return defaults.value(PaneList::key).toString(); }
};

TEST_F(CommentaryPaneTest, RowsShowTheVisibleUnitsWithDividersBetweenThem)
{
    // The middle unit is a candidate, so with unreviewed links off the rows must be units 1 and 3,
    // with no gap or extra divider where unit 2 would be.
    openWith({linkedUnit(1, QStringLiteral("source-checked")), linkedUnit(2, QStringLiteral("candidate")),
              linkedUnit(3, QStringLiteral("reviewed"))});
    setShowUnreviewed(false);
    store->setPaginationGaps({{quenor, {QStringLiteral("1:31"), QStringLiteral("1:33")}}});
    auto pane = paneOf(quenor);

    const QList<CommentaryUnitRow*> rows = pane->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->unitID(), 1);
    EXPECT_EQ(rows[1]->unitID(), 3);
    // The general lookup for unit rows must give the same id as the row's own method.
    EXPECT_EQ(UnitRows::unitID(rows[1]), 3);
    // One divider, between the two rows.
    int dividers = 0;
    // A divider is recognised by its frame shape. Two rows need one, so a divider before the first
    // or after the last would raise the count.
    for (const QFrame* frame : pane->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine)
            ++dividers;
    EXPECT_EQ(dividers, 1);
    EXPECT_LT(rows[0]->geometry().bottom(), rows[1]->geometry().top());

    const auto* note = pane->findChild<QLabel*>(QStringLiteral("paginationNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Source pagination jumps from 1:31 to 1:33;")));
    // The note may sit deeper in the widget tree, so its position is mapped to the pane before it
    // is compared with the row's.
    EXPECT_LT(note->mapTo(pane.get(), QPoint()).y(), rows[0]->y());

    const auto* reference = rows[0]->findChild<ReferenceCaption*>(QStringLiteral("reference"));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->text(), QStringLiteral("شرح كوينور 1:31"));
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("linkStatus"))->text(), QStringLiteral("Source checked"));
    EXPECT_EQ(rows[1]->findChild<LinkInfoButton*>()->symbol(), QStringLiteral("checkmark.seal"));

    const EntryContent content = rows[0]->text()->content();
    // The content handed to the text carries what its actions need later: the annotation target
    // with the unit's id, the source, and the text of the passage being commented on.
    EXPECT_EQ(content.target, (AnnotationTarget{QStringLiteral("unit"), 1}));
    EXPECT_EQ(content.matn, library->matn[2].text);
    EXPECT_EQ(content.sourceID, quenor);
    EXPECT_FALSE(content.isMatn);
    EXPECT_EQ(content.size, store->preferences()->configuration().commentarySize);
}

TEST_F(CommentaryPaneTest, AReferenceWithoutAnAddressKeepsToOneLineWhileTheRowHasRoom)
{
    QList<BookSource> sources = store->sources();
    for (BookSource& source : sources)
        if (source.id == quenor) {
            // The title is long but fits at the width of 700 that paneOf uses, so wrapping here
            // would mean that the caption gave way too early.
            source.title = QStringLiteral("حاشية كوينور الكبرى على متن تالفيرا");
            source.url.reset();
        }
    store->setSources(sources);
    openWith({linkedUnit(1, QStringLiteral("source-checked"))});
    auto pane = paneOf(quenor);
    ASSERT_EQ(pane->rows().size(), 1);
    const auto* reference = pane->rows()[0]->findChild<ReferenceCaption*>(QStringLiteral("reference"));
    ASSERT_NE(reference, nullptr);
    // Less than two line spacings means one line. The check after it makes sure that the line was
    // reached without cutting the text.
    EXPECT_LT(reference->height(), 2 * reference->fontMetrics().lineSpacing());
    EXPECT_EQ(reference->shownText(), reference->text());
}

TEST_F(CommentaryPaneTest, TheReferenceLinksToTheSourceOnlyForAWebAddress)
{
    const struct {
        // The last row asks for a source the store does not know. Its title is empty, so the text
        // starts with the space that joins title and reference, and it gets no link, although the
        // address on quenor is a valid one.
        const char* name;
        QString source;
        const char* url;
        QString text;
        bool link;
    } rows[] = {
        {"web address", quenor, "https://example.org/q", QStringLiteral("Sharh & Notes 3:120"), true},
        {"mail address", quenor, "mailto:a@example.org", QStringLiteral("Sharh & Notes 3:120"), false},
        {"no address", quenor, "", QStringLiteral("Sharh & Notes 3:120"), false},
        {"unknown source", brisken, "https://example.org/q", QStringLiteral(" 3:120"), false},
    };
    // The loop replaces the store, and the state was built on the one from the set-up, so it has
    // to go first.
    state.reset();
    for (const auto& row : rows) {
        library->sourceList[1].title = QStringLiteral("Sharh & Notes");
        // An empty string in the table stands for no address, which differs from an empty QUrl.
        // The edited entry is the source for quenor.
        library->sourceList[1].url = *row.url ? std::optional<QUrl>(QUrl(QString::fromUtf8(row.url))) : std::nullopt;
        // A new store is started for each row so that it loads the source list as just edited.
        store = startedStore();
        std::unique_ptr<ReferenceCaption> caption(SourceLabels::reference(*store, row.source, QStringLiteral("3:120")));
        EXPECT_EQ(caption->isLink(), row.link) << row.name;
        EXPECT_EQ(caption->text(), row.text) << row.name;
        if (row.link) {
            EXPECT_EQ(caption->url(), QUrl(QString::fromUtf8(row.url))) << row.name;
        }
    }
}

TEST_F(CommentaryPaneTest, WithoutReferencesARowIsItsTextAlone)
{
    Commentary excerpted = linkedUnit(1, QStringLiteral("source-checked"));
    // Besides its text the unit has an excerpt, and the excerpt is what the row must show.
    excerpted.sourceExcerpt = QStringLiteral("المقتطف المحقق وحده");
    openWith({excerpted});
    ReaderConfiguration configuration = store->preferences()->configuration();
    configuration.showReferences = false;
    store->preferences()->setConfiguration(configuration);
    auto pane = paneOf(quenor);

    ASSERT_EQ(pane->rows().size(), 1);
    const CommentaryUnitRow* row = pane->rows().first();
    EXPECT_EQ(row->header(), nullptr);
    EXPECT_EQ(row->findChild<LinkInfoButton*>(), nullptr);
    // No label may remain visible. The text is read through EntryText, which does not appear among
    // these labels.
    EXPECT_TRUE(visibleTexts(*row).isEmpty());
    EXPECT_EQ(row->text()->content().text, excerpted.sourceExcerpt);
}

TEST_F(CommentaryPaneTest, TheEmptyStateSaysWhyNothingShows)
{
    // All three statuses count as unreviewed, "proposed" as well as "candidate", which gives the 3
    // in the expected message.
    openWith({linkedUnit(1, QStringLiteral("candidate")), linkedUnit(2, QStringLiteral("candidate")),
              linkedUnit(3, QStringLiteral("proposed"))});
    const struct {
        const char* name;
        QString pane;
        bool showUnreviewed;
        // The message depends on why the pane is empty: hidden links are counted, while a pane
        // without links names its source. An unknown source has no title, hence the two spaces
        // after "of".
        QString message;
    } rows[] = {
        {"three hidden", quenor, false, QStringLiteral("3 unreviewed links are hidden. You can show them in Settings.")},
        {"no unit", lumask, false, QStringLiteral("No page of حاشية لوماسك is linked to this passage.")},
        {"unknown source", brisken, true, QStringLiteral("No page of  is linked to this passage.")},
    };
    for (const auto& row : rows) {
        setShowUnreviewed(row.showUnreviewed);
        auto pane = paneOf(row.pane);
        ASSERT_NE(pane->emptyState(), nullptr) << row.name;
        EXPECT_TRUE(pane->rows().isEmpty()) << row.name;
        EXPECT_EQ(pane->findChild<QLabel*>(QStringLiteral("emptyMessage"))->text(), row.message) << row.name;
        // Both ways out are offered in all three cases, so nobody is left in a pane with nothing
        // to press.
        EXPECT_NE(pane->findChild<QPushButton*>(QStringLiteral("searchCommentaries")), nullptr);
        EXPECT_NE(pane->findChild<QPushButton*>(QStringLiteral("browseFromFirstPage")), nullptr);
    }

    // Showing unreviewed links brings the rows in place of the message.
    setShowUnreviewed(false);
    auto pane = paneOf(quenor);
    // There is no settle() after this, so the pane has to replace the message with rows while the
    // preference is being set.
    setShowUnreviewed(true);
    EXPECT_EQ(pane->emptyState(), nullptr);
    EXPECT_EQ(pane->rows().size(), 3);
}

TEST_F(CommentaryPaneTest, SearchTheCommentariesLeavesForTheHomeSearchThenAsksForFocus)
{
    openWith({});
    // Starts with the reader on the path, so that leaving it is a real change and emits
    // pathChanged.
    store->setPath({Route::reader()});
    auto pane = paneOf(quenor);
    QStringList order;
    // Each signal writes its name to a shared list, which records the order across four signals,
    // something separate spies would not show.
    QObject::connect(store.get(), &StudyStore::scopeChanged, [&] { order.append(QStringLiteral("scope")); });
    QObject::connect(store.get(), &StudyStore::queryChanged, [&] { order.append(QStringLiteral("query")); });
    QObject::connect(store.get(), &StudyStore::pathChanged, [&] { order.append(QStringLiteral("path")); });
    QObject::connect(store.get(), &StudyStore::searchFocusRequestChanged, [&] { order.append(QStringLiteral("focus")); });
    const qint64 requests = store->searchFocusRequest();

    QTest::mouseClick(pane->findChild<QPushButton*>(QStringLiteral("searchCommentaries")), Qt::LeftButton);
    settle();

    // Scope and query are set before the path changes, so the home search opens with them in
    // place. The request for focus comes last, when the reader has been left.
    EXPECT_EQ(order, (QStringList{QStringLiteral("scope"), QStringLiteral("query"), QStringLiteral("path"),
                                  QStringLiteral("focus")}));
    EXPECT_EQ(store->scope(), SearchScope::commentaries);
    // The search starts from the text of the open passage.
    EXPECT_EQ(store->query(), library->matn[2].text);
    EXPECT_TRUE(store->path().isEmpty());
    // The request is a counter, so it is compared with its earlier value and not with a fixed
    // number.
    EXPECT_EQ(store->searchFocusRequest(), requests + 1);
}

TEST_F(CommentaryPaneTest, BrowseFromFirstPageActivatesThePaneThenStepsItFromTheStart)
{
    openWith({});
    auto pane = paneOf(lumask);
    // The starting value tells two cases apart: if the signal did not fire it stays "not yet", and
    // if it fired before any library call it becomes the empty list expected below.
    QStringList callsWhenActivated{QStringLiteral("not yet")};
    QObject::connect(store.get(), &StudyStore::activePaneChanged, [&] { callsWhenActivated = library->calls; });

    QTest::mouseClick(pane->findChild<QPushButton*>(QStringLiteral("browseFromFirstPage")), Qt::LeftButton);
    settle();

    EXPECT_EQ(callsWhenActivated, QStringList()) << "active before the step";
    EXPECT_EQ(store->activePane(), lumask);
    ASSERT_FALSE(library->calls.isEmpty());
    // No pane id given: the store steps the active pane, from its source's start.
    EXPECT_TRUE(library->calls.first().startsWith(QStringLiteral("adjacentBookPage(lumask,0,true,")))
        << library->calls.join(u' ').toStdString();
    settle();
    ASSERT_EQ(pane->rows().size(), 1);
    // The fake library answers the first step in lumask with unit 200, which must take the place
    // of the empty state.
    EXPECT_EQ(pane->rows().first()->unitID(), 200);
}

TEST_F(CommentaryPaneTest, StepButtonsStepTheirPaneAndWaitWhileAStepRuns)
{
    // The single unit has the id 100, which is the place the step must start from.
    openWith({linkedUnit(100, QStringLiteral("source-checked"))});
    CommentarySteps steps(*store, quenor);
    EXPECT_EQ(steps.previous()->objectName(), QStringLiteral("previous-page-quenor"));
    EXPECT_EQ(steps.next()->objectName(), QStringLiteral("next-page-quenor"));
    EXPECT_EQ(steps.next()->toolTip(), QStringLiteral("Next commentary page"));
    EXPECT_TRUE(steps.previous()->isEnabled());

    // Holding this call keeps the fake library's answer back until releaseAll(), which makes the
    // time during a step observable.
    library->held.insert(QStringLiteral("adjacentBookPage"));
    steps.next()->click();
    // The arguments name the pane's source, the unit to start from and the forward direction, in
    // that order at the front.
    EXPECT_EQ(library->pending(), QStringList{QStringLiteral("adjacentBookPage(quenor,100,true,3,false)")});
    // Both buttons are disabled, not just the one pressed, so a second step in either direction
    // cannot start before the first one answers.
    EXPECT_FALSE(steps.previous()->isEnabled());
    EXPECT_FALSE(steps.next()->isEnabled());
    library->releaseAll();
    settle();
    EXPECT_TRUE(steps.previous()->isEnabled());
    EXPECT_TRUE(steps.next()->isEnabled());
}

TEST_F(CommentaryPaneTest, TheHeaderEditsThePinnedPanes)
{
    // Short names keep the stored lists in the table readable; they stand for three different ids.
    const QString a = quenor, b = lumask, c = brisken;
    // Unpinning takes out all copies of an id, so a,b,a becomes b. Choosing an id that is already
    // pinned exchanges the two places, and choosing one that is not pinned puts it in this pane's
    // place. In these results no id is left in the list twice.
    const struct {
        const char* name;
        QString stored;
        QString pane;
        QString choice; // empty: Unpin
        QString expected;
    } rows[] = {
        {"unpin a of a,b,a", a + ',' + b + ',' + a, a, {}, b},
        {"a,b: b in a's menu swaps", a + ',' + b, a, b, b + ',' + a},
        {"a,b: c in a's menu replaces a", a + ',' + b, a, c, c + ',' + b},
    };
    for (const auto& row : rows) {
        // The stored list is written before the header is built, and the result is read from the
        // same key afterwards.
        defaults.setValue(PaneList::key, row.stored);
        PaneHeader header(*store, *state, row.pane);
        if (row.choice.isEmpty()) {
            ASSERT_FALSE(header.unpinButton()->isHidden()) << row.name;
            header.unpinButton()->click();
        } else {
            // The menu's actions carry the source id as object name, so the lookup does not depend
            // on titles.
            QAction* item = header.menu()->findChild<QAction*>(row.choice);
            ASSERT_NE(item, nullptr) << row.name;
            item->trigger();
        }
        settle();
        EXPECT_EQ(panesStored(), row.expected) << row.name;
    }
}

TEST_F(CommentaryPaneTest, TheHeaderMenuListsEveryCommentaryAndDisablesItsOwn)
{
    library->sourceList.append({orvatt, QStringLiteral("Notes & Glosses")});
    // The new source is seen only by a store started after it was added. The state is released
    // before that and built again on the new store.
    state.reset();
    store = startedStore();
    state = std::make_unique<ReaderState>(*store);
    defaults.setValue(PaneList::key, quenor);
    PaneHeader header(*store, *state, quenor);

    EXPECT_TRUE(header.unpinButton()->isHidden()) << "one pane: nothing to unpin";
    EXPECT_EQ(header.menuButton()->objectName(), QStringLiteral("pane-quenor"));
    EXPECT_EQ(header.menuButton()->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(header.menuButton()->text(), QStringLiteral("شرح كوينور"));
    QStringList titles, enabled;
    for (const QAction* item : header.menu()->actions()) {
        titles.append(item->text());
        if (item->isEnabled())
            enabled.append(item->objectName());
    }
    // A commentary without a known title is listed by its id, as brisken is. An ampersand is
    // doubled because Qt takes a single one in menu text as the mark of a shortcut key.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("شرح كوينور"), QStringLiteral("حاشية لوماسك"), brisken,
                                   QStringLiteral("Notes && Glosses")}));
    // Just the pane's own commentary is disabled, since choosing it would change nothing.
    EXPECT_EQ(enabled, (QStringList{lumask, brisken, orvatt}));
    EXPECT_EQ(header.toneDot(), nullptr) << "no Talvera commentary has a tone";

    // The header already exists when the list grows to two panes, so it has to follow the stored
    // value for the button to appear.
    defaults.setValue(PaneList::key, quenor + ',' + lumask);
    EXPECT_FALSE(header.unpinButton()->isHidden());
}

TEST_F(CommentaryPaneTest, ALongTitleInANarrowHeaderStaysClearOfTheButtons)
{
    library->sourceList.append({orvatt, QStringLiteral("نكت أورفات على متن تالفيرا في الطهارة والصلاة والزكاة")});
    state.reset();
    store = startedStore();
    state = std::make_unique<ReaderState>(*store);
    defaults.setValue(PaneList::key, orvatt + ',' + quenor);
    PaneHeader header(*store, *state, orvatt);
    QToolButton* title = header.menuButton();
    // The minimum width must not grow with the title, or a narrow pane could not shrink to 240.
    EXPECT_LE(header.minimumSizeHint().width(), 240) << "the title gives way, cut at its end";
    // The narrow width forces the title to be cut, and the wide one leaves room for all of it. The
    // order matters for the check after the loop, which needs the width of 1000.
    for (const int width : {240, 1000}) {
        SCOPED_TRACE(width);
        header.resize(width, header.sizeHint().height());
        header.show();
        settle();
        // The title has to stay to the right of the unpin button and at least 16 pixels inside the
        // header's right edge.
        EXPECT_GE(title->geometry().left(), header.unpinButton()->geometry().right());
        EXPECT_LE(title->geometry().right(), header.width() - 16);
        // text() must stay whole, so whoever reads the button's text still gets the full title.
        EXPECT_EQ(title->text(), library->sourceList.last().title) << "only the drawing is cut";
    }
    EXPECT_EQ(title->width(), title->sizeHint().width()) << "a wide header shows the whole title";
}

TEST_F(CommentaryPaneTest, ThePickerMakesTheChosenCommentaryTheFirstPane)
{
    defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask,brisken"));
    SourcePicker picker(*store, *state);
    EXPECT_EQ(picker.group()->objectName(), QStringLiteral("commentaryPicker"));
    EXPECT_TRUE(picker.group()->exclusive());
    QStringList names;
    for (const QAbstractButton* button : picker.group()->buttons())
        names.append(button->text());
    QStringList shortNames;
    // The buttons must appear in the order of the commentary sources. A source without a short
    // name is labelled with its id.
    for (const QString& id : CommentarySource::current().order())
        shortNames.append(CommentarySource::current().shortNames().value(id, id));
    EXPECT_EQ(names, shortNames);
    EXPECT_TRUE(picker.button(quenor)->isChecked());
    EXPECT_EQ(picker.steps()->paneID(), quenor);

    // With quenor,lumask,brisken stored, choosing brisken puts it in the first place and removes
    // its later copy, which leaves brisken,lumask. quenor drops out and lumask stays second.
    picker.button(brisken)->click();
    settle();
    EXPECT_EQ(panesStored(), QStringLiteral("brisken,lumask"));
    EXPECT_TRUE(picker.button(brisken)->isChecked());
    EXPECT_EQ(picker.steps()->paneID(), brisken) << "the steps follow the first pane";

    // From a,b,c again: b gives b,c.
    defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask,brisken"));
    // The stored list was set back from outside just before, so the picker has to work from the
    // current value and not from the result of its own last choice.
    picker.button(lumask)->click();
    settle();
    EXPECT_EQ(panesStored(), QStringLiteral("lumask,brisken"));
    EXPECT_TRUE(picker.button(lumask)->isChecked());
}

TEST_F(CommentaryPaneTest, TheFocusBarMarksTheFocusedUnitOfTheActivePaneWithoutRebuildingText)
{
    openWith({linkedUnit(1, QStringLiteral("source-checked")), linkedUnit(2, QStringLiteral("source-checked")),
              linkedUnit(3, QStringLiteral("source-checked"))});
    auto pane = paneOf(quenor);
    const QList<CommentaryUnitRow*> rows = pane->rows();
    ASSERT_EQ(rows.size(), 3);
    // The document pointers are remembered because a row could survive and still build its text
    // again, which would lose the selection and cost a new layout.
    QList<const QTextDocument*> documents;
    for (const CommentaryUnitRow* row : rows)
        documents.append(row->text()->textView()->document());
    // The spy is set after the pane has been built, so that first build is not counted.
    QSignalSpy rebuilt(pane.get(), &CommentaryPane::rebuilt);

    EXPECT_EQ(pane->focusBarUnit(), std::nullopt) << "the matn is active";
    store->setActivePane(quenor);
    // The unit is found in steps: a reading unit wins over a focused unit, and without either the
    // first visible unit is taken. The next lines add them one by one, giving 1, 2 and 3. When
    // another pane becomes active the bar goes, although the units are still set.
    EXPECT_EQ(pane->focusBarUnit(), 1) << "the first visible unit, before any reading position";
    store->setFocusedUnits({{quenor, 2}});
    EXPECT_EQ(pane->focusBarUnit(), 2);
    store->setReadingUnits({{quenor, 3}});
    EXPECT_EQ(pane->focusBarUnit(), 3);
    store->setActivePane(lumask);
    EXPECT_EQ(pane->focusBarUnit(), std::nullopt);

    // None of the changes above may rebuild the pane: same rows, same documents.
    EXPECT_EQ(rebuilt.size(), 0);
    EXPECT_EQ(pane->rows(), rows);
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->text()->textView()->document(), documents[i]);

    // A new passage makes the rows anew.
    openWith({linkedUnit(1, QStringLiteral("source-checked"))}, 3);
    // At least one rebuild is asked for, not exactly one, since opening a passage may change the
    // store in several steps.
    EXPECT_GE(rebuilt.size(), 1);
    ASSERT_EQ(pane->rows().size(), 1);
    store->setActivePane(quenor);
    EXPECT_EQ(pane->focusBarUnit(), std::nullopt) << "never with a single unit";
}

TEST_F(CommentaryPaneTest, TheRowsOfARecentPassageComeBackAsTheyWereAndFollowWhatChangedMeanwhile)
{
    const Commentary unit = linkedUnit(1, QStringLiteral("source-checked"));
    openWith({unit}, 2);
    // The pane stands in a real scroll area here because the lookup of row frames further down
    // works on one. setWidget hands the pane over to the area.
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(new CommentaryPane(*store, *state, quenor));
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.resize(700, 600);
    area.show();
    settle();
    auto* pane = static_cast<CommentaryPane*>(area.widget());
    ASSERT_EQ(pane->rows().size(), 1);
    // The guarded pointer becomes null when the row is deleted, which lets the test tell a row
    // that was kept from one that was destroyed.
    const QPointer<CommentaryUnitRow> first = pane->rows().first();

    openWith({linkedUnit(2, QStringLiteral("source-checked"))}, 3);
    ASSERT_EQ(pane->rows().size(), 1);
    EXPECT_NE(pane->rows().first(), first.data());
    ASSERT_FALSE(first.isNull()) << "kept for a return";
    QList<qint64> shown;
    // The row kept for unit 1 still exists but is not on show. If it were listed, the reading
    // position could be taken from a passage that is not open.
    for (const RowFrame& frame : UnitRows::frames(area, UnitRows::find(area)))
        shown.append(frame.unitID);
    EXPECT_EQ(shown, QList<qint64>{2}) << "a kept row has no reading position";

    // While it is away: the highlighter, and a highlight on its unit.
    state->setHighlighting(true);
    const QString text = unit.displayText();
    // The highlight covers the first three characters and names the same target as the row, unit
    // 1, so the row has to pick it up when it returns.
    ASSERT_TRUE(store->annotations()->highlight(TextRange{0, 3}, text.left(3), text,
                                                AnnotationTarget{QStringLiteral("unit"), unit.id}, 3,
                                                TextPlace{quenor, unit.volume, unit.page}));
    openWith({unit}, 2);
    ASSERT_EQ(pane->rows().size(), 1);
    // The row is the same object, yet it must show the present state: the highlighter that was
    // turned on and the mark that was added while it was away.
    EXPECT_EQ(pane->rows().first(), first.data()) << "shown again, not made anew";
    EXPECT_TRUE(first->isVisibleTo(pane));
    EXPECT_TRUE(first->text()->textView()->isHighlighter());
    EXPECT_EQ(first->text()->marks().size(), 1);

    // Only the last few are kept.
    for (const qint64 passage : {3, 1, 0})
        openWith({linkedUnit(10 + passage, QStringLiteral("source-checked"))}, passage);
    // Objects released with deleteLater wait for a DeferredDelete event, so these events are sent
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(CommentaryPaneTest, TextSizesReachTheSameRows)
{
    openWith({linkedUnit(1, QStringLiteral("source-checked")), linkedUnit(2, QStringLiteral("source-checked"))});
    auto pane = paneOf(quenor);
    const QList<CommentaryUnitRow*> rows = pane->rows();
    QSignalSpy rebuilt(pane.get(), &CommentaryPane::rebuilt);

    ReaderConfiguration configuration = store->preferences()->configuration();
    // A change of the matn's size must leave the commentary rows alone; the change of the
    // commentary size after it has to reach them in place.
    configuration.matnSize += 3;
    store->preferences()->setConfiguration(configuration);
    configuration.commentarySize = 30;
    store->preferences()->setConfiguration(configuration);

    // Checked without settle(), so the new size must have arrived while the preference was being
    // set.
    EXPECT_EQ(rebuilt.size(), 0);
    EXPECT_EQ(pane->rows(), rows);
    for (const CommentaryUnitRow* row : rows)
        EXPECT_EQ(row->text()->content().size, 30);
}

TEST_F(CommentaryPaneTest, UnitActionsGoToTheReaderWithTheUnitsValues)
{
    openWith({linkedUnit(1, QStringLiteral("source-checked"))});
    // Turned on before the pane exists, to show that a new row starts with the present setting.
    // Turning it off below shows that an existing row follows.
    state->setHighlighting(true);
    auto pane = paneOf(quenor);
    EntryText* text = pane->rows().first()->text();
    EXPECT_TRUE(text->textView()->isHighlighter());
    state->setHighlighting(false);
    EXPECT_FALSE(text->textView()->isHighlighter());

    // A note on the first word, then a click: the unit's target, place and passage go with them.
    ReadingTextView* view = text->textView();
    // The cursor marks the characters from 0 to 4 in the view's own document; annotate then works
    // on this selection.
    QTextCursor selection(view->document());
    selection.setPosition(0);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    view->setTextCursor(selection);
    view->perform(ReadingCommand::annotate);
    settle();
    // The draft must exist before it is read, so this check ends the test if there is none.
    ASSERT_TRUE(state->noteDraft());
    EXPECT_EQ(state->noteDraft()->target, (AnnotationTarget{QStringLiteral("unit"), 1}));
    // Volume 1 and page 31 come from linkedUnit, where the page is 30 plus the id 1.
    EXPECT_EQ(state->noteDraft()->place, (TextPlace{quenor, 1, 31}));
    EXPECT_EQ(state->noteDraft()->passageID, library->matn[2].id);
    EXPECT_EQ(state->noteDraft()->range, view->selectedRange());

    // The click lands near the right edge of the viewport and must make the pane active, as the
    // matn was before.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 20, 10));
    settle();
    EXPECT_EQ(store->activePane(), quenor);
}

} // namespace

namespace {

// A pane as the side-by-side layout shows it: the header row, a divider, and
// the content in a scroll area on the commentary's paper.
std::unique_ptr<QWidget> paneWithHeader(StudyStore& store, ReaderState& state, const QString& id, QWidget* above)
{
    // The returned pointer owns the whole tree: adding above to the layout makes it a child of the
    // pane, and the scroll area and its content follow in the same way.
    auto pane = std::make_unique<QWidget>();
    pane->setAutoFillBackground(true);
    QPalette palette = pane->palette();
    // The paper colour is painted by this outermost widget, and the viewport and the content below
    // are left unfilled so that it shows through.
    palette.setColor(QPalette::Window, CommentarySource::paper(id, QApplication::palette()));
    pane->setPalette(palette);
    auto* column = new QVBoxLayout(pane.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(above);
    // A divider belongs under a pane header; a picker passed as above gets none.
    if (qobject_cast<PaneHeader*>(above))
        column->addWidget(horizontalDivider());
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(new CommentaryPane(store, state, id));
    // This has to come after setWidget, because QScrollArea turns the fill of its widget on when
    // it takes it.
    area->widget()->setAutoFillBackground(false);
    column->addWidget(area);
    return pane;
}

class CommentaryPaneLooks : public CommentaryPaneTest {
protected:
    // Three linked units of different lengths and statuses, all for quenor, so a pane for lumask
    // is empty. Unit 2 is unreviewed and is looked up as a row later, so the sample relies on
    // unreviewed links being shown.
    void openSample()
    {
        Commentary first = linkedUnit(1, QStringLiteral("source-checked"));
        first.text = QStringLiteral("قال المصنف رحمه الله: الطهارة شرط لصحة الصلاة، أي لا تصح الصلاة إلا بها، "
                                    "وهذا عند الجمهور، وفيه تفصيل يأتي في بابه إن شاء الله تعالى.");
        Commentary second = linkedUnit(2, QStringLiteral("candidate"));
        second.text = QStringLiteral("قوله الطهارة: هي في اللغة النظافة، وفي الشرع رفع الحدث وإزالة النجس.");
        Commentary third = linkedUnit(3, QStringLiteral("reviewed"), {});
        third.text = QStringLiteral("والمراد بالصلاة هنا الصلاة المفروضة والنافلة جميعا.");
        openWith({first, second, third}, 0);
        store->setPaginationGaps({{quenor, {QStringLiteral("1:31"), QStringLiteral("1:33")}}});
        defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask"));
    }
};

TEST_F(CommentaryPaneLooks, APaneWithItsHeaderInBothLanguagesAndAppearances)
{
    openSample();
    const QSize size(720, 640);
    // Per shot: the middle of the focus bar on the second unit's trailing
    // edge, and a point of paper at its leading edge.
    QList<std::pair<QPoint, QPoint>> points;
    // The lambda builds a new pane for each shot, so language and appearance are those of the
    // shot, and it records one pair of points each time.
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("commentary-pane"), [&] {
        store->setActivePane(quenor);
        store->setFocusedUnits({{quenor, 2}});
        auto pane = paneWithHeader(*store, *state, quenor, new PaneHeader(*store, *state, quenor));
        pane->resize(size);
        pane->show();
        settle();
        // Unit 2 is the focused one, so its row carries the bar. The points are mapped to the
        // outer pane because the image shows that widget and not the row.
        const CommentaryUnitRow* row = pane->findChild<CommentaryPane*>()->row(2);
        const QPoint bar = row->focusBarRect().center();
        // The leading edge is on the right in a right-to-left row, so the paper is sampled 8
        // pixels in from there, at the same height as the bar.
        const int leading = row->isRightToLeft() ? row->width() - 8 : 8;
        points.append({row->mapTo(pane.get(), bar), row->mapTo(pane.get(), QPoint(leading, bar.y()))});
        return pane;
    }, size);
    // Two languages times two appearances give four shots. The second check ties the recorded
    // points to them, since both lists are read with one index.
    ASSERT_EQ(shots.size(), 4);
    ASSERT_EQ(points.size(), 4);
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const Screenshot& shot = shots[i];
        const QPalette palette = shot.dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette();
        // The bar must have the highlight colour of the palette that belongs to the shot, not of
        // the one in force when the comparison runs. rgb() reduces both sides to eight bits per
        // channel.
        EXPECT_EQ(pixelAt(shot.image, points[i].first).rgb(), palette.color(QPalette::Highlight).rgb())
            << shot.suffix().toStdString();
        EXPECT_EQ(pixelAt(shot.image, points[i].second).rgb(), Tones::paperA.resolve(shot.dark).rgb())
            << shot.suffix().toStdString();
    }
}

TEST_F(CommentaryPaneLooks, TheEmptyStateAndTheNarrowPicker)
{
    openSample();
    const QSize size(600, 420);
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("commentary-pane-empty"), [&] {
        auto pane = paneWithHeader(*store, *state, lumask, new SourcePicker(*store, *state));
        // The list is changed after the picker is built, so the picker has to follow it and show
        // lumask, the commentary of the pane below it.
        defaults.setValue(PaneList::key, QStringLiteral("lumask,quenor"));
        pane->resize(size);
        pane->show();
        settle();
        return pane;
    }, size);
    ASSERT_EQ(shots.size(), 4);
    // The point sampled lies 10 pixels above the bottom edge in the middle, clear of the message
    // and buttons, so it must show the paper of lumask.
    for (const Screenshot& shot : shots)
        EXPECT_EQ(pixelAt(shot.image, QPoint(size.width() / 2, size.height() - 10)).rgb(),
                  Tones::paperC.resolve(shot.dark).rgb())
            << shot.suffix().toStdString();
}

TEST_F(CommentaryPaneLooks, TheLinkInformation)
{
    Commentary unit = linkedUnit(1, QStringLiteral("source-checked"));
    // A book page with an excerpt, evidence and a review note fills all the optional parts of the
    // popup.
    unit.isBookPage = true;
    unit.sourceExcerpt = QStringLiteral("الطهارة شرط لصحة الصلاة");
    unit.reviewNote = QStringLiteral("Checked against the printed edition.");
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("commentary-pane-link-info"), [&] {
        auto popup = std::make_unique<LinkInfoPopup>(unit, QUrl(QStringLiteral("https://example.org/quenor")),
                                                     QStringLiteral("Amiri"));
        // Turned into a plain widget so that it is drawn like other content and not as a popup
        // window. The height is then worked out for the fixed width, since the labels wrap.
        popup->setWindowFlags(Qt::Widget);
        popup->resize(LinkInfoPopup::popupWidth, popup->heightForWidth(LinkInfoPopup::popupWidth));
        return popup;
    });
    ASSERT_EQ(shots.size(), 4);
    // The image is measured in device pixels, so the expected width is multiplied by its ratio: at
    // a ratio of 2 it is twice popupWidth.
    for (const Screenshot& shot : shots)
        EXPECT_EQ(shot.image.width(), LinkInfoPopup::popupWidth * shot.image.devicePixelRatio());
}

} // namespace
