/*
 * Checks how text put into a field is held to two bounds, characters in all and marks on one
 * character, and how the part an edit added is found. boundedInsertion gets the text before,
 * inserted and after, and both the kept text and the cut flags are compared. boundedInput takes a
 * whole text at the search bounds, and insertedRange is tested by itself.
 */
#include "state/InputBounds.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

const QString fatha = QStringLiteral("\u064E");
const QString shadda = QStringLiteral("\u0651");
// Two letters, each with its fatha and shadda.
const QString vowelled = QStringLiteral("رَّبَّ");

QString marks(int count) { return fatha.repeated(count); }

} // namespace

// What an edit keeps: what of its own text fits, from its start, with the
// text around it as it was; text within the bounds untouched.
TEST(InputBoundsTest, AnInsertionKeepsWhatFitsOfItsStart)
{
    // Four emoji held together by three zero-width joiners: seven code points in eleven UTF-16
    // units, yet one character to the bounds.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    struct Case {
        const char* name;
        QString before;
        QString inserted;
        QString after;
        // Characters first, then marks on one character: {5, 8} allows five characters in before,
        // kept and after together.
        InputBounds bounds;
        QString kept;
        InputCut cut;
    };
    // Room is what the surrounding text leaves: ab and cd take four of five characters, so XYZ is
    // cut to X. A mark counts against the letter it lands on, even one already in the field: with
    // a shadda there and a bound of two, one of three typed fathas fits.
    const QList<Case> cases{
        {"at the bounds", QString(), QStringLiteral("بِسْمِ اللَّهِ"), QString(), {8, 2},
         QStringLiteral("بِسْمِ اللَّهِ"), {}},
        {"vowelled letters at the length", QString(), vowelled, QString(), {2, 2}, vowelled, {}},
        {"vowelled letters past the length lose whole letters", QString(), vowelled + QStringLiteral("كَ"), QString(),
         {2, 8}, vowelled, {.characters = true}},
        {"a pasted text past the length keeps its start", QStringLiteral("abc"), QStringLiteral("defgh"), QString(),
         {5, 8}, QStringLiteral("de"), {.characters = true}},
        {"the text after the insertion stays", QStringLiteral("ab"), QStringLiteral("XYZ"), QStringLiteral("cd"), {5, 8},
         QStringLiteral("X"), {.characters = true}},
        {"a full field takes nothing more", QStringLiteral("abcde"), QStringLiteral("f"), QString(), {5, 8}, QString(),
         {.characters = true}},
        {"a letter under 20,000 marks keeps eight", QString(), QStringLiteral("ظ") + marks(20000) + QStringLiteral("ب"),
         QString(), {10, 8}, QStringLiteral("ظ") + marks(8) + QStringLiteral("ب"), {.marks = true}},
        {"marks typed onto a letter that has its fill", QStringLiteral("ب") + marks(8), fatha, QString(), {10, 8},
         QString(), {.marks = true}},
        {"marks typed onto a letter with room keep what fits", QStringLiteral("ب") + shadda, marks(3), QString(), {10, 2},
         fatha, {.marks = true}},
        {"both bounds at once", QString(), QStringLiteral("ظ") + marks(20) + QStringLiteral("abc"), QString(), {2, 8},
         QStringLiteral("ظ") + marks(8) + QStringLiteral("a"), {.characters = true, .marks = true}},
        {"letters outside the basic plane count once", QString(), QStringLiteral("\U0001D54F\U0001D54F\U0001D54F"),
         QString(), {2, 8}, QStringLiteral("\U0001D54F\U0001D54F"), {.characters = true}},
        {"a carriage return and line feed are one character", QString(), QStringLiteral("a\r\nb"), QString(), {2, 8},
         QStringLiteral("a\r\n"), {.characters = true}},
        {"an emoji family is one character with room for its joins", QString(), family + family, QString(), {1, 8},
         family, {.characters = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedInsertion kept = boundedInsertion(c.before, c.inserted, c.after, c.bounds);
        EXPECT_EQ(kept.text, c.kept);
        EXPECT_EQ(kept.cut, c.cut);
    }
}

TEST(InputBoundsTest, AWholeTextKeepsItsAllowedStartAtTheSearchBounds)
{
    // Eleven characters, the last a blank.
    const QString words = QStringLiteral("الماءُ طهورٌ ");
    // 2,200 characters go in and no letter carries more than one mark, so only the character bound
    // cuts.
    const BoundedInsertion search = boundedInput(words.repeated(200), searchQueryBounds);
    EXPECT_TRUE(search.cut.characters);
    EXPECT_FALSE(search.cut.marks);
    // 1,000 characters: 90 times the eleven, then the ten before the blank.
    const QString start = words.repeated(90) + words.chopped(1);
    EXPECT_EQ(search.text, start);
    // What was kept passes again unchanged, so bounding a text twice gives the same as once.
    EXPECT_EQ(boundedInput(start, searchQueryBounds).text, start);
    EXPECT_FALSE(boundedInput(start, searchQueryBounds).cut.any());
}

// Which part of the new text an edit put in, told from the text before it
// and where the caret stands.
TEST(InputBoundsTest, TheInsertedRangeEndsWhereTheCaretStands)
{
    struct Case {
        const char* name;
        QString previous;
        QString current;
        qsizetype cursor;
        TextRange range;
    };
    // A range is a start and a length in UTF-16 units. When aa grows to aaa with the caret at 2,
    // the added letter is the one at 1; comparing from the front alone would give 2. A deletion
    // leaves an empty range at the caret. The last two letters differ only in their second unit,
    // yet the range starts at 1 so that the pair stays whole.
    const QList<Case> cases{
        {"typed at the end", QStringLiteral("abc"), QStringLiteral("abcd"), 4, {3, 1}},
        {"typed among letters like it", QStringLiteral("aa"), QStringLiteral("aaa"), 2, {1, 1}},
        {"pasted over a selection", QStringLiteral("abcd"), QStringLiteral("abXYZd"), 5, {2, 3}},
        {"deleted", QStringLiteral("abcd"), QStringLiteral("abd"), 2, {2, 0}},
        {"set whole", QStringLiteral("abc"), QStringLiteral("xyz"), 0, {0, 3}},
        {"one half of a pair changed", QStringLiteral("a\U0001D54F"), QStringLiteral("a\U0001D550"), 3, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(insertedRange(c.previous, c.current, c.cursor), c.range);
    }
}
