/*
 * Checks how the sidebar's records become sections and rows, and how a date is told relative to a
 * given moment. The helpers build records with a few fields set, sidebarSections turns them into
 * titled lists, and the tests read the rows by position. Time is passed in as now, while the
 * language is a program-wide setting, so a test that changes it must put it back.
 */
#include "app/RelativeDate.h"
#include "app/SidebarModel.h"
#include "state/TextClusters.h"

#include <gtest/gtest.h>

namespace {

// Fixed at noon so that results do not depend on the clock. 23 hours earlier is already the day
// before, which lets the date test tell counting hours from comparing calendar days.
const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));

Passage passage(qint64 id, const QString& text)
{
    Passage made;
    made.id = id;
    made.position = id;
    made.text = text;
    return made;
}

ReadingSession session(qint64 passageCount, const QDateTime& updated)
{
    ReadingSession made;
    made.id = QUuid::createUuid();
    made.updated = updated;
    made.chapterTitle = QStringLiteral("كتاب الطهارة");
    made.passageCount = passageCount;
    return made;
}

// The number tells records apart: annotation(2, false) is a highlight with "quote 2" and no text,
// annotation(1, true) a note with both "quote 1" and "note 1".
Annotation annotation(int number, bool note)
{
    Annotation made(note ? QString(Annotation::noteKind) : QString(Annotation::highlightKind),
                    AnnotationTarget{QStringLiteral("passage"), 1}, number, TextRange{0, 3},
                    QStringLiteral("quote %1").arg(number), note ? QStringLiteral("note %1").arg(number) : QString());
    return made;
}

QStringList titles(const QList<SidebarSection>& sections)
{
    QStringList all;
    for (const SidebarSection& section : sections)
        all.append(section.title);
    return all;
}

// Holds a language for the length of a scope and then sets English, not the language before, since
// the other tests compare English texts. Guards therefore must not be nested.
class LanguageGuard {
public:
    explicit LanguageGuard(AppLanguage language) { AppLanguages::setCurrent(language); }
    ~LanguageGuard() { AppLanguages::setCurrent(AppLanguage::english); }
};

} // namespace

TEST(SidebarSections, WithNothingToListOnlySearchIsOffered)
{
    const QList<SidebarSection> sections = sidebarSections(std::nullopt, {}, {}, {}, {}, now);
    ASSERT_EQ(sections.size(), 1);
    // Search sits in an untitled section that is there even without records, so in the tests below
    // the first section of records is at index 1.
    EXPECT_EQ(sections[0].title, QString());
    ASSERT_EQ(sections[0].rows.size(), 1);
    EXPECT_EQ(sections[0].rows[0].kind, SidebarRow::Kind::search);
    EXPECT_EQ(sections[0].rows[0].title, QStringLiteral("Search"));
}

TEST(SidebarSections, ListsEverySectionInOrderWithItsRecords)
{
    const QList<RecentSearch> searches{{QStringLiteral("الماء"), QStringLiteral("matn"), now}};
    const QList<ReadingSession> sessions{session(1, now.addDays(-1))};
    const QList<Passage> saved{passage(7, QStringLiteral("نص محفوظ"))};
    const QList<Annotation> notes{annotation(1, true), annotation(2, false)};

    const QList<SidebarSection> sections =
        sidebarSections(passage(3, QStringLiteral("مفتوح")), searches, sessions, saved, notes, now);
    EXPECT_EQ(titles(sections), (QStringList{QString(), QStringLiteral("Recent Searches"),
                                             QStringLiteral("Recent Sessions"), QStringLiteral("Bookmarks"),
                                             QStringLiteral("Notes & Highlights")}));
    EXPECT_EQ(sections[0].rows[1].kind, SidebarRow::Kind::continueReading);
    // Scope first, then the query, so the same words searched in two scopes get different keys.
    EXPECT_EQ(sections[1].rows[0].key, QStringLiteral("matn|الماء"));
    EXPECT_EQ(sections[2].rows[0].title, QStringLiteral("كتاب الطهارة"));
    EXPECT_EQ(sections[2].rows[0].detail, QStringLiteral("yesterday"));
    EXPECT_EQ(sections[3].rows[0].title, QStringLiteral("نص محفوظ"));
    EXPECT_EQ(std::get<Passage>(sections[3].rows[0].record).id, 7);
    // A note shows its text, a highlight the words it marks.
    EXPECT_EQ(sections[4].rows[0].title, QStringLiteral("note 1"));
    EXPECT_EQ(sections[4].rows[0].symbol, QStringLiteral("note.text"));
    EXPECT_EQ(sections[4].rows[1].title, QStringLiteral("quote 2"));
    EXPECT_EQ(sections[4].rows[1].symbol, QStringLiteral("highlighter"));
    EXPECT_EQ(sections[4].rows[1].lineLimit, 2);
}

TEST(SidebarSections, TheSearchSymbolFollowsTheScope)
{
    // Names match exactly: Meaning with a capital gets the plain glass, as do matn and an empty
    // scope.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("meaning"), QStringLiteral("sparkle.magnifyingglass")},
        {QStringLiteral("commentaries"), QStringLiteral("text.magnifyingglass")},
        {QStringLiteral("matn"), QStringLiteral("magnifyingglass")},
        {QStringLiteral("Meaning"), QStringLiteral("magnifyingglass")},
        {QString(), QStringLiteral("magnifyingglass")},
    };
    for (const auto& [scope, symbol] : cases) {
        const QList<SidebarSection> sections =
            sidebarSections(std::nullopt, {{QStringLiteral("q"), scope, now}}, {}, {}, {}, now);
        EXPECT_EQ(sections[1].rows[0].symbol, symbol) << scope.toStdString();
    }
}

TEST(SidebarSections, OnlyTheThirtyMostRecentNotesAreListed)
{
    QList<Annotation> notes;
    for (int i = 1; i <= 31; ++i)
        notes.append(annotation(i, true));
    const QList<SidebarSection> sections = sidebarSections(std::nullopt, {}, {}, {}, notes, now);
    ASSERT_EQ(sections.size(), 2);
    ASSERT_EQ(sections[1].rows.size(), 30);
    // Of notes 1 to 31 given in that order, 30 is last and 31 is missing: the list is cut at its
    // end and not sorted, so the newest have to come first in what is passed.
    EXPECT_EQ(sections[1].rows.last().title, QStringLiteral("note 30"));
}

// Every repaint lays a row's text out: a long note, bookmark, query or title is
// cut before, to whole characters, so its cost does not grow with it.
TEST(SidebarSections, LongTextsAreCutBeforeTheyAreLaidOut)
{
    const QString word = QStringLiteral("ويستحبّ ");
    // The word is 8 UTF-16 units with its space, repeated 131072 times to give 1048576 units. It
    // has a combining mark, so it counts fewer characters than units, and a cut by units would
    // miss the length checked below.
    const QString book = word.repeated(1024 * 1024 / word.size());
    Annotation note = annotation(1, true);
    note.text = book;
    Annotation highlight = annotation(2, false);
    highlight.quote = book;
    ReadingSession reading = session(2, now);
    reading.chapterTitle = book;
    const QList<SidebarSection> sections = sidebarSections(passage(1, book), {{book, QStringLiteral("matn"), now}},
                                                           {reading}, {passage(2, book)}, {note, highlight}, now);
    ASSERT_EQ(sections.size(), 5);
    qsizetype cut = 0;
    for (const SidebarSection& section : sections.sliced(1)) {
        for (const SidebarRow& row : section.rows) {
            ++cut;
            // Without the ellipsis at its end, the title holds exactly the row's lines times the
            // characters of a line, so a two-line row keeps twice as many as a one-line row.
            EXPECT_EQ(characterCount(row.title.chopped(1)), row.lineLimit * sidebarLineCharacters);
            EXPECT_TRUE(book.startsWith(row.title.chopped(1)));
            EXPECT_TRUE(row.title.endsWith(QChar(0x2026)));
        }
    }
    // One search, one session, one bookmark and two annotations; the count keeps the loop from
    // passing with rows missing.
    EXPECT_EQ(cut, 5);
    // The row still acts on the whole record.
    EXPECT_EQ(std::get<Annotation>(sections[4].rows[0].record).text, book);
}

TEST(SidebarSections, ASessionCountsItsPassagesOnlyWhenThereAreSeveral)
{
    EXPECT_EQ(sessionDetail(session(1, now.addSecs(-3 * 3600)), now), QStringLiteral("3 hours ago"));
    EXPECT_EQ(sessionDetail(session(2, now.addSecs(-3 * 3600)), now), QStringLiteral("3 hours ago · 2 passages"));

    LanguageGuard arabic(AppLanguage::arabic);
    // Built with the program's own functions, so this checks how date and count are joined, not
    // the Arabic wording.
    const QString arabicDate = relativeDate(now.addDays(-1), now, AppLanguage::arabic);
    EXPECT_EQ(sessionDetail(session(1, now.addDays(-1)), now), arabicDate);
    EXPECT_EQ(sessionDetail(session(2, now.addDays(-1)), now), L(QStringLiteral("%@ · %lld passages"), arabicDate, 2));
}

TEST(RelativeDate, TellsTheLargestUnitThatDiffers)
{
    // Units are whole ones, rounded down: 330 seconds are 5 minutes, 47 hours are one day and so
    // yesterday, 20 days are 2 weeks. Months follow the calendar, so the 28 days back to the same
    // day of the month before are last month and not 4 weeks.
    const QList<std::pair<QDateTime, QString>> cases{
        {now, QStringLiteral("now")},
        {now.addSecs(-45), QStringLiteral("45 seconds ago")},
        {now.addSecs(-5 * 60 - 30), QStringLiteral("5 minutes ago")},
        {now.addSecs(-23 * 3600), QStringLiteral("23 hours ago")},
        {now.addDays(-1), QStringLiteral("yesterday")},
        {now.addDays(-2).addSecs(3600), QStringLiteral("yesterday")},
        {now.addDays(-6), QStringLiteral("6 days ago")},
        {now.addDays(-7), QStringLiteral("last week")},
        {now.addDays(-20), QStringLiteral("2 weeks ago")},
        {now.addMonths(-1), QStringLiteral("last month")},
        {now.addMonths(-5), QStringLiteral("5 months ago")},
        {now.addYears(-1).addDays(-40), QStringLiteral("last year")},
        {now.addYears(-3), QStringLiteral("3 years ago")},
        {now.addDays(1), QStringLiteral("tomorrow")},
    };
    for (const auto& [date, expected] : cases)
        EXPECT_EQ(relativeDate(date, now, AppLanguage::english), expected) << date.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(relativeDate(now.addDays(-1), now, AppLanguage::arabic), QStringLiteral("أمس"));
}
