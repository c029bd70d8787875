/*
 * Checks which units each reader pane shows and how stepping moves through passages or book pages.
 * The matn pane steps to the neighbouring passage; a commentary pane steps to the next page of its
 * book and opens another passage when that page belongs to one. Lookups of the fake library are
 * held and released in chosen orders, so that the user can move on while a step or an opening
 * still waits. The rule throughout is that a late result must not disturb the passage now open,
 * while a failure is still reported.
 */
#include "support/FakeLibraryStore.h"

#include "library/LibraryError.h"
#include "library/SorvikEdition.h"
#include "state/ReaderPreferences.h"

#include <QSignalSpy>

namespace {

using PanesTest = FakeLibraryStore;

const QString matnPane = QStringLiteral("matn");
const QString quenorPane = QStringLiteral("quenor");
const QString lumaskPane = QStringLiteral("lumask");

// The order is kept, so comparing ids also checks the order in which a pane shows its units.
QList<qint64> idsOf(const QList<Commentary>& units)
{
    QList<qint64> ids;
    for (const Commentary& u : units)
        ids.append(u.id);
    return ids;
}

// The whole configuration is read, changed in one field and set again, so the other preferences
// keep their values.
void showUnreviewedLinks(StudyStore& store, bool show)
{
    ReaderConfiguration configuration = store.preferences()->configuration();
    configuration.showUnreviewedLinks = show;
    store.preferences()->setConfiguration(configuration);
}

} // namespace

TEST_F(PanesTest, APaneShowsItsCheckedUnitsOrTheStepsPageAndKnowsWhereItIs)
{
    auto store = startedStore();
    QCoro::waitFor(store->open(library->matn[0])); // units 100 (checked) and 101 (candidate)

    showUnreviewedLinks(*store, false);
    // Unit 101 is only a candidate, so it is left out while unreviewed links are off.
    EXPECT_EQ(idsOf(store->visibleCommentaries(quenorPane)), QList<qint64>{100});
    EXPECT_TRUE(store->visibleCommentaries(matnPane).isEmpty());
    showUnreviewedLinks(*store, true);
    EXPECT_EQ(idsOf(store->visibleCommentaries(quenorPane)), (QList<qint64>{100, 101}));

    // With nothing set, the focus falls to the first unit shown, 100. A pane without units has
    // none. A focused unit comes before that default, and the unit being read comes before both.
    EXPECT_EQ(store->focusedUnit(quenorPane), 100);
    EXPECT_EQ(store->focusedUnit(lumaskPane), std::nullopt);
    store->setFocusedUnits({{quenorPane, 101}});
    EXPECT_EQ(store->focusedUnit(quenorPane), 101);
    store->setReadingUnits({{quenorPane, 100}});
    EXPECT_EQ(store->focusedUnit(quenorPane), 100) << "where the reader is wins";

    // A browsed page takes the place of the passage's own units: 103 stands alone, and 100 and 101
    // are not shown beside it.
    store->setBrowsedPages({{quenorPane, library->allUnits[3]}});
    EXPECT_EQ(idsOf(store->visibleCommentaries(quenorPane)), QList<qint64>{103});

    EXPECT_EQ(store->source(quenorPane), library->sourceList[1]);
    EXPECT_EQ(store->source(QStringLiteral("nowhere")), std::nullopt);
}

// A view rebuilt on passageChanged must not show the new passage with the old one's units.
TEST_F(PanesTest, OpeningAnnouncesThePassageOnlyOnceTheOldPanesAreCleared)
{
    auto store = startedStore();
    QCoro::waitFor(store->open(library->matn[0]));
    store->setFocusedUnits({{quenorPane, 101}});
    store->setReadingUnits({{quenorPane, 100}});
    store->setBrowsedPages({{quenorPane, library->allUnits[3]}});
    store->setPaginationGaps({{quenorPane, {QStringLiteral("1:35"), QStringLiteral("2:1")}}});
    ASSERT_FALSE(store->commentaries().isEmpty());

    // With the unit lookup held, the new passage's units cannot arrive early, so the zero in the
    // text below means that the old ones were cleared.
    library->held = {QStringLiteral("commentaries")};
    QStringList seen;
    // The slot runs inside the signal and so records the store exactly as a view would find it.
    // Comparing the whole list also shows that the signal came once.
    QObject::connect(store.get(), &StudyStore::passageChanged, store.get(), [&] {
        seen.append(QStringLiteral("passage %1: %2 units, %3 focused, %4 reading, %5 pages, %6 gaps")
                        .arg(store->passage()->id)
                        .arg(store->commentaries().size())
                        .arg(store->focusedUnits().size())
                        .arg(store->readingUnits().size())
                        .arg(store->browsedPages().size())
                        .arg(store->paginationGaps().size()));
    });
    QCoro::Task<> opening = store->open(library->matn[2]);
    EXPECT_EQ(seen, QStringList{QStringLiteral("passage 3: 0 units, 0 focused, 0 reading, 0 pages, 0 gaps")});
    library->releaseAll();
    QCoro::waitFor(opening);
}

TEST_F(PanesTest, StepButtonsFollowThePaneAndThePosition)
{
    // Before the start both buttons are off. Once started, and still with no passage open, the
    // store offers a step forward but none back.
    StudyStore unstarted(defaults, services());
    EXPECT_FALSE(unstarted.canStepForward());
    EXPECT_FALSE(unstarted.canStepBack());

    auto store = startedStore();
    EXPECT_TRUE(store->canStepForward());
    EXPECT_FALSE(store->canStepBack());
    struct Case {
        qsizetype passage;
        QString pane;
        bool forward;
        bool back;
    };
    // In the matn pane the buttons stop at the first and last passages. A commentary pane offers
    // both even there, because its steps follow the pages of the book.
    const QList<Case> cases{{0, matnPane, true, false}, {3, matnPane, false, true}, {1, matnPane, true, true},
                            {0, quenorPane, true, true}, {3, quenorPane, true, true}};
    for (const Case& c : cases) {
        QCoro::waitFor(store->open(library->matn[c.passage]));
        store->setActivePane(c.pane);
        EXPECT_EQ(store->canStepForward(), c.forward) << c.passage << " " << c.pane.toStdString();
        EXPECT_EQ(store->canStepBack(), c.back) << c.passage << " " << c.pane.toStdString();
    }
}

TEST_F(PanesTest, MatnStepsOpenTheNeighbourAndStopAtTheEnds)
{
    auto store = startedStore();
    QCoro::waitFor(store->open(library->matn[2]));
    QCoro::waitFor(store->step(true));
    EXPECT_EQ(store->passage()->id, 4);
    // A step asks for the neighbour of 3 and then for the units of 4, with no other lookup between
    // or after.
    EXPECT_EQ(library->calls.mid(library->calls.size() - 2),
              (QStringList{QStringLiteral("adjacentPassage(3,true)"), QStringLiteral("commentaries(4)")}));

    // Passage 4 is the last, so this step finds no neighbour and stays. The pane named still
    // becomes the active one, and the step must end properly or later steps would be ignored.
    store->setActivePane(quenorPane);
    QCoro::waitFor(store->step(true, matnPane));
    EXPECT_EQ(store->passage()->id, 4);
    EXPECT_EQ(store->activePane(), matnPane);
    EXPECT_FALSE(store->stepping());

    QCoro::waitFor(store->step(false));
    EXPECT_EQ(store->passage()->id, 3);
    // The step replaced the passage within the reader already on show; no second reader was added
    // to the path.
    EXPECT_EQ(store->path(), QList<Route>{Route::reader()});
}

TEST_F(PanesTest, ASecondStepWhileOneRunsIsIgnored)
{
    auto store = startedStore();
    QCoro::waitFor(store->open(library->matn[2]));
    library->held.insert(QStringLiteral("adjacentPassage"));
    // The task runs as far as the held lookup, so the step is still under way when the second one
    // is asked for.
    QCoro::Task<> first = store->step(true);
    EXPECT_TRUE(store->stepping());

    QSignalSpy activePane(store.get(), &StudyStore::activePaneChanged);
    QCoro::Task<> second = store->step(false, quenorPane);
    // The second step is over at once, without waiting for the first, and has no effect at all: no
    // lookup is added, and the active pane does not change to the one it names.
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(activePane.count(), 0);
    EXPECT_EQ(library->pending(), QStringList{QStringLiteral("adjacentPassage(3,true)")});

    library->releaseAll();
    QCoro::waitFor(first);
    EXPECT_EQ(store->passage()->id, 4);
    EXPECT_FALSE(store->stepping());
}

TEST_F(PanesTest, CommentaryStepsPutTheBookPageInThePaneAndMarkSkippedPages)
{
    auto store = startedStore();
    // With unreviewed links off the pane first shows 100 alone. Page 101 must still appear when
    // stepped to, because a book page is shown whatever its status as a link.
    showUnreviewedLinks(*store, false);
    QCoro::waitFor(store->open(library->matn[0])); // quenorPane shows unit 100 at 1:30
    using Gap = std::optional<StudyStore::PaginationGap>;
    struct Step {
        bool forward;
        qint64 page;
        qint64 passage; // open afterwards
        Gap gap;
    };
    // 100 (1:30) -> 101 (1:31) -> 102 (1:35, passage 2) -> 103 (2:1) -> 102 -> 101 (1:31, passage 1)
    const QList<Step> steps{
        {true, 101, 1, std::nullopt},
        {true, 102, 2, StudyStore::PaginationGap{QStringLiteral("1:31"), QStringLiteral("1:35")}},
        {true, 103, 2, std::nullopt},
        {false, 102, 2, std::nullopt},
        {false, 101, 1, StudyStore::PaginationGap{QStringLiteral("1:35"), QStringLiteral("1:31")}},
    };
    // The steps run on from one another, each starting at the page the one before left in the
    // pane, so their order cannot be changed.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        store->setActivePane(lumaskPane); // the pane named wins over the active one
        QCoro::waitFor(store->step(s.forward, quenorPane));
        EXPECT_EQ(store->activePane(), quenorPane);
        EXPECT_EQ(store->passage()->id, s.passage);
        EXPECT_EQ(store->commentaries(), library->linked.value(s.passage));
        // Opening a passage clears the panes. When a step crosses into another passage, the page,
        // its focus, the reading place and the gap must all be there after that opening.
        ASSERT_EQ(idsOf(store->visibleCommentaries(quenorPane)), QList<qint64>{s.page});
        EXPECT_TRUE(store->visibleCommentaries(quenorPane).first().isBookPage);
        EXPECT_EQ(store->focusedUnits().value(quenorPane), s.page);
        EXPECT_EQ(store->readingUnits().value(quenorPane), s.page);
        const auto gap = store->paginationGaps().constFind(quenorPane);
        // A pane without a gap has no entry in the map. Both sides are turned into optionals, so a
        // missing entry matches nullopt.
        EXPECT_EQ(gap == store->paginationGaps().cend() ? Gap() : Gap(*gap), s.gap);
        EXPECT_FALSE(store->stepping());
    }
    EXPECT_EQ(library->calls.count(QStringLiteral("adjacentBookPage(quenor,100,true,1,true)")), 1);

    // An empty pane starts from its source's first or last unit.
    QCoro::waitFor(store->step(true, lumaskPane));
    // Opened again so that the step back also starts from a pane with no page in it. Forward
    // begins at id 0 and back at the highest 64-bit number, so the search meets the first unit or
    // the last.
    QCoro::waitFor(store->open(library->matn[0]));
    QCoro::waitFor(store->step(false, lumaskPane));
    EXPECT_TRUE(library->calls.contains(QStringLiteral("adjacentBookPage(lumask,0,true,1,true)")));
    EXPECT_TRUE(library->calls.contains(QStringLiteral("adjacentBookPage(lumask,9223372036854775807,false,1,true)")));
}

TEST_F(PanesTest, AStepIsDroppedWhenTheUserMovedOnAndAFailureIsShown)
{
    auto store = startedStore();
    QCoro::waitFor(store->open(library->matn[0]));
    library->held.insert(QStringLiteral("adjacentBookPage"));
    QCoro::Task<> stepping = store->step(true, quenorPane);
    // Only the page lookup is held, so this opening finishes while the step waits. When the page
    // then arrives, the step sees another passage open and drops its result.
    QCoro::waitFor(store->open(library->matn[2]));
    library->releaseAll();
    QCoro::waitFor(stepping);
    EXPECT_EQ(store->passage()->id, 3);
    EXPECT_TRUE(store->browsedPages().isEmpty());
    EXPECT_FALSE(store->stepping());

    // The page's linked passage arrives after the user opened another one: the
    // step neither takes the reader away nor records the page.
    library->held = {QStringLiteral("passage")};
    // Links page 101 to passage 4, which gives the step a second wait after the page itself has
    // been found. The openings here are given whole passages and so do not need the held lookup.
    library->unitPassages.insert(101, {4});
    QCoro::waitFor(store->open(library->matn[0]));
    stepping = store->step(true, quenorPane); // 100 -> 101, linked to passage 4
    ASSERT_EQ(library->pending(), QStringList{QStringLiteral("passage(4)")});
    QCoro::waitFor(store->open(library->matn[1]));
    library->releaseAll();
    QCoro::waitFor(stepping);
    EXPECT_EQ(store->passage()->id, 2);
    EXPECT_TRUE(store->browsedPages().isEmpty());
    EXPECT_FALSE(store->stepping());

    library->held.clear();
    // After a failure the error is shown, the open passage stays, and stepping is false again so
    // that the buttons work.
    library->failures.insert(QStringLiteral("adjacentPassage"),
                             std::make_exception_ptr(LibraryError::database(QStringLiteral("disk I/O error"))));
    QCoro::waitFor(store->step(true, matnPane));
    EXPECT_EQ(store->error(), QStringLiteral("The library could not be read: disk I/O error"));
    EXPECT_EQ(store->passage()->id, 2);
    EXPECT_FALSE(store->stepping());
}

TEST_F(PanesTest, UnitsArriveOnlyForThePassageStillOpen)
{
    auto store = startedStore();
    library->held.insert(QStringLiteral("commentaries"));
    QCoro::Task<> first = store->open(library->matn[0]);
    QCoro::Task<> second = store->open(library->matn[1]);
    // The answers come in the opposite order to the openings: the units of passage 2 first, then
    // those of passage 1, which is no longer open.
    library->release(QStringLiteral("commentaries(2)"));
    QCoro::waitFor(second);
    EXPECT_EQ(store->commentaries(), library->linked.value(2));

    // Attached once the units of passage 2 are in, so any signal counted would come from the late
    // ones.
    QSignalSpy units(store.get(), &StudyStore::commentariesChanged);
    library->release(QStringLiteral("commentaries(1)"));
    QCoro::waitFor(first);
    EXPECT_EQ(units.count(), 0);
    EXPECT_EQ(store->commentaries(), library->linked.value(2));

    // A failure is reported even after the user moved on.
    library->failures.insert(QStringLiteral("commentaries"),
                             std::make_exception_ptr(LibraryError::database(QStringLiteral("disk I/O error"))));
    first = store->open(library->matn[2]);
    second = store->open(library->matn[3]);
    // The lookup for passage 3 fails while the one for 4 is still held, so the empty list below is
    // that of passage 4, still waiting for its units.
    library->release(QStringLiteral("commentaries(3)"));
    QCoro::waitFor(first);
    EXPECT_EQ(store->error(), QStringLiteral("The library could not be read: disk I/O error"));
    EXPECT_TRUE(store->commentaries().isEmpty());
    // The held lookup for passage 4 must be let go, or waiting for the second opening would never
    // end.
    library->releaseAll();
    QCoro::waitFor(second);
}

TEST_F(PanesTest, GlossUnitsGiveTheLemmasTheyQuote)
{
    const SorvikEdition ostrane = SorvikEdition::ostrane(); // melcot glosses varnek, tovrin glosses sodvell
    // The phrase in the unit's own text must not turn up among the lemmas: where there is a source
    // excerpt, the lemmas are taken from that instead.
    Commentary excerpted = FakeStudyLibrary::makeUnit(300, QStringLiteral("melcot"), 1, 4, QStringLiteral("reviewed"),
                                                      QStringLiteral("(قوله: لا يظهر هنا)"));
    excerpted.sourceExcerpt = QStringLiteral("(قوله: الماء المطلق) أي الباقي على خلقته و(قوله: طهور) أي مطهر");
    // Unit 301 quotes in the same form but belongs to varnek, which is no gloss, so it gives
    // nothing. Unit 302 is from a gloss but has no brackets, so tovrin gets no entry at all. Unit
    // 303 has no excerpt, so its own text is used, in the square-bracket form.
    library->linked.insert(1, {excerpted,
                               FakeStudyLibrary::makeUnit(301, QStringLiteral("varnek"), 1, 4, QStringLiteral("reviewed"),
                                                          QStringLiteral("(قوله: شرح لا حاشية)")),
                               FakeStudyLibrary::makeUnit(302, QStringLiteral("tovrin"), 1, 4, QStringLiteral("reviewed"),
                                                          QStringLiteral("كلام بلا أقواس")),
                               FakeStudyLibrary::makeUnit(303, QStringLiteral("melcot"), 1, 5, QStringLiteral("reviewed"),
                                                          QStringLiteral("[قول المصنف شرط لصحة]"))});
    StudyStore::Services glossed = services();
    // Set before the store is built, since this map tells it which sources are glosses.
    glossed.glossBases = ostrane.glossBases;
    StudyStore store(defaults, glossed);
    QCoro::waitFor(store.start());
    QCoro::waitFor(store.open(library->matn[0]));
    // The lemmas are grouped by source in the order of the units: two from the excerpt of 300,
    // then one from 303.
    EXPECT_EQ(store.glossLemmas(), (StudyStore::GlossLemmas{{QStringLiteral("melcot"),
                                                             {QStringLiteral("الماء المطلق"), QStringLiteral("طهور"),
                                                              QStringLiteral("شرط لصحة")}}}));

    // The shipped edition has no glosses.
    auto talvera = startedStore();
    QCoro::waitFor(talvera->open(library->matn[0]));
    // The same four units are open, quotations included, so the empty result comes from the
    // edition's gloss bases and not from a lack of text.
    EXPECT_EQ(talvera->commentaries().size(), 4);
    EXPECT_TRUE(talvera->glossLemmas().isEmpty());
}
