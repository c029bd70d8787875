#include "state/CanonicalText.h"
#include "state/TextClusters.h"

#include <gtest/gtest.h>

namespace {

const QString fatha = QStringLiteral("\u064E");
const QString hamzaAbove = QStringLiteral("\u0654");

} // namespace

// A character is what a reader sees: a letter with its marks, a carriage return
// with its line feed, a letter outside the basic plane.
TEST(TextClustersTest, CountsAndCutsCharactersNotCodeUnits)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype count;
        QString firstTwo;
    };
    const QList<Case> cases{
        {"vowelled word", QStringLiteral("بَيْتٌ"), 3, QStringLiteral("بَيْ")},
        {"carriage return and line feed", QStringLiteral("a\r\nb"), 3, QStringLiteral("a\r\n")},
        {"outside the basic plane", QStringLiteral("\U0001D54Fab"), 3, QStringLiteral("\U0001D54Fa")},
        {"decomposed accent", QStringLiteral("e\u0301x"), 2, QStringLiteral("e\u0301x")},
        {"empty", QString(), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(characterCount(c.text), c.count);
        EXPECT_EQ(characterSlice(c.text, 0, 2), c.firstTwo);
    }
}

TEST(TextClustersTest, LimitAndBlankChecksAgreeWithCountingAndTrimming)
{
    const QString voweled = QStringLiteral("بِ");
    struct Case {
        const char* name;
        QString text;
    };
    const QList<Case> cases{
        {"3 voweled characters in 6 units", voweled.repeated(3)},
        {"4 voweled characters", voweled.repeated(4)},
        {"5 plain characters", QStringLiteral("abcde")},
        {"blanks and line breaks", QStringLiteral(" \r\n\t\u00A0")},
        {"a blank carrying a mark", QStringLiteral(" \u064E\n")},
        {"a letter among blanks", QStringLiteral("  \n x ")},
        {"empty", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype limit : {0, 3, 4}) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(exceedsCharacters(c.text, limit), characterCount(c.text) > limit);
        }
        EXPECT_EQ(isBlankText(c.text), trimmedCharacters(c.text).isEmpty());
    }
}

// Echoed text is cut to whole characters within both bounds, and "…" says so.
TEST(TextClustersTest, BoundedTextKeepsWholeCharactersWithinBothBounds)
{
    const QString vowelled = QStringLiteral("بَيْتٌ");
    const QString piled = QStringLiteral("ب") + fatha.repeated(20000) + QStringLiteral("ت");
    struct Case {
        const char* name;
        QString text;
        qsizetype characters;
        qsizetype units;
        QString bounded;
    };
    const QList<Case> cases{
        {"short", QStringLiteral("قال"), 5, 20, QStringLiteral("قال")},
        {"exactly the bound", QStringLiteral("قال"), 3, 3, QStringLiteral("قال")},
        {"too many characters", QStringLiteral("قال الشيخ"), 3, 100, QStringLiteral("قال…")},
        {"marks kept with their letter", vowelled, 2, 100, QStringLiteral("بَيْ…")},
        {"too many units for the next letter", vowelled, 3, 5, QStringLiteral("بَيْ…")},
        {"carriage return and line feed kept together", QStringLiteral("a\r\nb"), 5, 2, QStringLiteral("a…")},
        {"outside the basic plane", QStringLiteral("\U0001D54F\U0001D54F"), 5, 3, QStringLiteral("\U0001D54F…")},
        {"a letter under thousands of marks", piled, 80, 320, QStringLiteral("…")},
        {"marks after what is kept", QStringLiteral("ت") + piled, 80, 320, QStringLiteral("ت…")},
        {"empty", QString(), 0, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boundedText(c.text, c.characters, c.units), c.bounded);
    }
}

TEST(TextClustersTest, MapsOffsetsAndClampsRanges)
{
    const TextClusters clusters(QStringLiteral("بَيْتٌ"));
    EXPECT_EQ(clusters.indexAt(1), 0); // the mark belongs to its letter
    EXPECT_EQ(clusters.indexAt(2), 1);
    EXPECT_EQ(clusters.indexAt(6), 3);
    EXPECT_EQ(clusters.range(1, 1), (TextRange{2, 2}));
    EXPECT_EQ(clusters.range(2, 10), (TextRange{4, 2}));
    EXPECT_EQ(clusters.range(-3, 1), (TextRange{0, 2}));
    EXPECT_EQ(clusters.mid(5), QString());
}

// Whitespace is judged by a character's first code point, so a blank that
// carries a stray mark, a no-break space and "\r\n" all count.
TEST(TextClustersTest, TrimsAndCollapsesWhitespaceCharacters)
{
    const QString text = QStringLiteral(" \r\n") + QStringLiteral(" ") + fatha + QStringLiteral("قال \u00A0\t قوله\n");
    EXPECT_EQ(trimmedCharacters(text), QStringLiteral("قال \u00A0\t قوله"));
    EXPECT_EQ(collapsedWhitespace(text), QStringLiteral("قال قوله"));
    EXPECT_EQ(collapsedWhitespace(QStringLiteral(" \r\n ")), QString());
    EXPECT_EQ(trimmedCharacters(QStringLiteral("\u00A0")), QString());
}

// The loose finds: diacritics, and in one of them letter case, ignored on
// both sides, nothing else folded, and the match widened to whole characters
// of the original.
TEST(TextClustersTest, FindsIgnoringMarksWithOrWithoutCaseAndMapsBack)
{
    struct Case {
        const char* name;
        QString text;
        QString needle;
        std::optional<TextRange> expected;
        // Found only when letter case is ignored too.
        bool byCase = false;
    };
    const QList<Case> cases{
        {"marks in the text", QStringLiteral("قال كِتَابٌ"), QStringLiteral("كتاب"), TextRange{4, 7}},
        {"marks in the needle", QStringLiteral("كتاب"), QStringLiteral("كِتَاب"), TextRange{0, 4}},
        {"letter with its mark", QStringLiteral("بَت"), QStringLiteral("ب"), TextRange{0, 2}},
        {"composed hamza is alef and a mark", QStringLiteral("قال أحمد"), QStringLiteral("احمد"), TextRange{4, 4}},
        {"decomposed hamza too", QStringLiteral("ا") + hamzaAbove + QStringLiteral("حمد"), QStringLiteral("احمد"),
         TextRange{0, 5}},
        {"alef wasla is a letter", QStringLiteral("ٱلحمد"), QStringLiteral("الحمد"), std::nullopt},
        {"alef maksura is a letter", QStringLiteral("على"), QStringLiteral("علي"), std::nullopt},
        {"tatweel is kept", QStringLiteral("كـتاب"), QStringLiteral("كتاب"), std::nullopt},
        {"letter case", QStringLiteral("Hello World"), QStringLiteral("wORLD"), TextRange{6, 5}, true},
        {"same case", QStringLiteral("Hello World"), QStringLiteral("World"), TextRange{6, 5}},
        {"accented Latin", QStringLiteral("Caf\u00E9 noir"), QStringLiteral("cafe"), TextRange{0, 4}, true},
        {"accented Latin in its case", QStringLiteral("Caf\u00E9 noir"), QStringLiteral("Cafe"), TextRange{0, 4}},
        {"lone mark before the match stays out", fatha + QStringLiteral("بت"), QStringLiteral("بت"), TextRange{1, 2}},
        {"needle of marks only", QStringLiteral("بَ"), fatha, std::nullopt},
        {"not inside a character", QStringLiteral("e\u0301"), QStringLiteral("e\u0301x"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanonicalText(c.text).findIgnoringCaseAndMarks(c.needle), c.expected);
        EXPECT_EQ(CanonicalText(c.text).findIgnoringMarks(c.needle), c.byCase ? std::nullopt : c.expected);
    }
}

TEST(TextClustersTest, LooseFindStartsWhereAsked)
{
    const CanonicalText text(QStringLiteral("بَاب بَاب"));
    EXPECT_EQ(text.findIgnoringCaseAndMarks(QStringLiteral("باب"), 1), (TextRange{5, 4}));
    EXPECT_EQ(text.findIgnoringCaseAndMarks(QStringLiteral("باب"), 6), std::nullopt);
    // The exact find on the same prepared text still tells marks apart.
    EXPECT_EQ(text.find(QStringLiteral("باب")), std::nullopt);
    EXPECT_EQ(text.find(QStringLiteral("بَاب"), 1), (TextRange{5, 4}));
}
