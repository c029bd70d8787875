/*
 * Checks how a quote stored with a note is found again in a text that may have changed since.
 * TextAnchor::locate() takes the quote, its stored range and the current text, and returns a range
 * in that text or nothing. Ranges are a start and a length in QString code units, and spellings
 * that are canonically equivalent count as equal. The last tests cover the search helper for such
 * spellings and the place stamped on a new Annotation.
 */
#include "state/Annotation.h"
#include "state/CanonicalText.h"
#include "state/TextAnchor.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// "أ" spelled as one code point and as alef followed by hamza above.
const QString composedAlefHamza = QStringLiteral("\u0623");
// Two code units against one for the composed form, so the same letter gives ranges of different
// lengths.
const QString decomposedAlefHamza = QStringLiteral("\u0627\u0654");
// Beh with shadda and fatha, the marks typed in either order.
const QString shaddaFatha = QStringLiteral("\u0628\u0651\u064E");
// Normalisation puts both orders into the same sequence. Each spelling is three code units long,
// so here the range length does not depend on the order.
const QString fathaShadda = QStringLiteral("\u0628\u064E\u0651");

QString dashes(int count) { return QString(count, QLatin1Char('-')); }

// near is the range stored with the note and may be stale or damaged; an empty expected means that
// the quote must not be found.
struct LocateCase {
    const char* name;
    QString quote;
    TextRange near;
    QString text;
    std::optional<TextRange> expected;
};

// GoogleTest finds this overload through the type's namespace and prints the case name on failure
// instead of the raw bytes of the struct.
void PrintTo(const LocateCase& c, std::ostream* out) { *out << c.name; }

class LocateTest : public ::testing::TestWithParam<LocateCase> {};

// A stored range that still covers the quote wins, even with an earlier copy in the text, and is
// returned unchanged, including blanks at its ends. An empty quote has nothing to search for, so
// its range is returned only if it is not empty and lies within the text.
TEST_P(LocateTest, FindsTheQuoteNearItsStoredPlace)
{
    const LocateCase& c = GetParam();
    EXPECT_EQ(TextAnchor::locate(c.quote, c.near, c.text), c.expected);
}

// Otherwise the copy whose start is nearest to the stored start wins, and a tie goes to the
// earlier one. With start 10 and copies at 4 and 16 both distances are 6, so 4 is returned; with
// the second copy at 15 the distance is 5 and it wins. Copies do not overlap: in "aaaa" the search
// sees 0 and 2, not 1, and from start 1 the tie gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateTest,
    ::testing::Values(
        LocateCase{"storedRangeStillCoversQuoteEvenWithEarlierCopy", QStringLiteral("ab"), {5, 2},
                   QStringLiteral("ab---ab"), TextRange{5, 2}},
        LocateCase{"storedRangeDiffersOnlyByBlanksAtItsEnds", QStringLiteral("ab"), {2, 5},
                   QStringLiteral("xx ab\n x"), TextRange{2, 5}},
        LocateCase{"emptyQuoteKeepsAValidStoredRange", QString(), {1, 2}, QStringLiteral("abcd"), TextRange{1, 2}},
        LocateCase{"emptyQuoteWithEmptyRange", QString(), {1, 0}, QStringLiteral("abcd"), std::nullopt},
        LocateCase{"emptyQuoteWithNegativeLocation", QString(), {-1, 2}, QStringLiteral("abcd"), std::nullopt},
        LocateCase{"emptyQuoteWithRangePastTheEnd", QString(), {3, 2}, QStringLiteral("abcd"), std::nullopt},
        LocateCase{"quoteThatDoesNotOccur", QStringLiteral("zz"), {0, 2}, QStringLiteral("abcd"), std::nullopt},
        LocateCase{"emptyText", QStringLiteral("ab"), {0, 2}, QString(), std::nullopt},
        LocateCase{"rangePastTheEndOfAShortenedText", QStringLiteral("cd"), {8, 2}, QStringLiteral("abcd"),
                   TextRange{2, 2}},
        LocateCase{"overlappingOccurrencesAreNotSeenEqualDistanceEarlierWins", QStringLiteral("aa"), {1, 0},
                   QStringLiteral("aaaa"), TextRange{0, 2}},
        LocateCase{"equallyNearKeepsTheEarlier", QStringLiteral("ab"), {10, 2},
                   dashes(4) + QStringLiteral("ab") + dashes(10) + QStringLiteral("ab"), TextRange{4, 2}},
        LocateCase{"strictlyNearerWins", QStringLiteral("ab"), {10, 2},
                   dashes(4) + QStringLiteral("ab") + dashes(9) + QStringLiteral("ab"), TextRange{15, 2}},
        LocateCase{"distanceFromALocationOutsideTheText", QStringLiteral("ab"), {100, 2},
                   QStringLiteral("ab-ab-ab"), TextRange{6, 2}},
        // A damaged stored start at the 64-bit limits must not overflow the distance.
        LocateCase{"storedStartAtTheLowestInteger", QStringLiteral("ab"), {std::numeric_limits<qsizetype>::min(), 2},
                   QStringLiteral("-ab-ab"), TextRange{1, 2}},
        LocateCase{"storedStartAtTheHighestInteger", QStringLiteral("ab"), {std::numeric_limits<qsizetype>::max(), 2},
                   QStringLiteral("-ab-ab"), TextRange{4, 2}},
        // Canonically equivalent spellings match, with the length of the text's own spelling.
        LocateCase{"decomposedQuoteInComposedText", QStringLiteral("س") + decomposedAlefHamza + QStringLiteral("ل"),
                   {0, 0}, QStringLiteral("قال ") + QStringLiteral("س") + composedAlefHamza + QStringLiteral("ل"),
                   TextRange{4, 3}},
        LocateCase{"composedQuoteInDecomposedText", QStringLiteral("س") + composedAlefHamza + QStringLiteral("ل"),
                   {0, 0}, QStringLiteral("قال ") + QStringLiteral("س") + decomposedAlefHamza + QStringLiteral("ل"),
                   TextRange{4, 4}},
        LocateCase{"marksInTheOtherOrder", shaddaFatha, {0, 0}, QStringLiteral("و") + fathaShadda, TextRange{1, 3}},
        LocateCase{"storedRangeComparedCanonically", composedAlefHamza, {1, 2},
                   QStringLiteral("و") + decomposedAlefHamza, TextRange{1, 2}},
        // A match never takes a letter without its marks.
        LocateCase{"bareLetterSkipsTheVowelledOne", QStringLiteral("ب"), {0, 0},
                   QStringLiteral("بَ ب"), TextRange{3, 1}},
        LocateCase{"alefIsNotFoundInsideAlefWithHamza", QStringLiteral("ا"), {0, 0}, decomposedAlefHamza,
                   std::nullopt},
        LocateCase{"wordWithoutItsLastVowel", QStringLiteral("الله"), {0, 0}, QStringLiteral("قال اللهُ"),
                   std::nullopt}));

// The text before the quote grows or shrinks between the note and its reading.
TEST(TextAnchorTest, FollowsTheQuoteWhenTheTextBeforeItChanges)
{
    // Runs once with bare letters and once with vowel marks, where the quote is longer in code
    // units.
    for (const QString& quote : {QStringLiteral("الطهارة شرط"), QStringLiteral("الطَّهَارَةُ شَرْطٌ")}) {
        // The opening word, colon and blank take five code units, which is why the stored start is
        // 5. The second copy of the quote is there as a wrong candidate.
        const QString before = QStringLiteral("قال: ") + quote + QStringLiteral(" لصحة الصلاة، و") + quote;
        const TextRange stored{5, quote.size()};
        ASSERT_EQ(before.mid(stored.start, stored.length), quote);

        // The longer opening moves the first copy from 5 to 22. It is still nearer to 5 than the
        // second copy, which lies further on.
        const QString grown = QStringLiteral("قال المصنف رحمه الله: ") + quote + QStringLiteral(" لصحة الصلاة، و") + quote;
        EXPECT_EQ(TextAnchor::locate(quote, stored, grown), (TextRange{grown.indexOf(quote), quote.size()}));

        // Without the opening the quote starts at 0, five units from its stored place. For the
        // bare quote the second copy starts at 26, which is 21 away.
        const QString shrunk = quote + QStringLiteral(" لصحة الصلاة، و") + quote;
        EXPECT_EQ(TextAnchor::locate(quote, stored, shrunk), (TextRange{0, quote.size()}));
    }
}

TEST(TextAnchorTest, VowelledTextIsFoundAgainInAnotherSpellingOfTheMarks)
{
    // Quote and text end in the same letter with its two marks in opposite order, so a plain
    // comparison of code units would not match. The word before it in the text takes four units
    // with its blank, hence the start of 4.
    const QString quote = QStringLiteral("الحَجّ") + fathaShadda;
    const QString text = QStringLiteral("باب الحَجّ") + shaddaFatha + QStringLiteral(" وغيره");
    EXPECT_EQ(TextAnchor::locate(quote, {0, quote.size()}, text), (TextRange{4, quote.size()}));
}

// This differs from QString::contains(), which reports an empty string as found in any text.
TEST(CanonicalTextTest, ContainsNeverFindsAnEmptyNeedle)
{
    EXPECT_FALSE(CanonicalText::contains(QStringLiteral("abc"), QString()));
    EXPECT_TRUE(CanonicalText::contains(QStringLiteral("س") + composedAlefHamza + QStringLiteral("ل"),
                                        decomposedAlefHamza));
}

TEST(AnnotationTest, NewRecordHasNoPlaceUntilStamped)
{
    // The constructor takes the target, range and quote and gives the record its own uuid, but it
    // knows no source, volume or page. Until stamp() is called these read as empty, 0 and 0.
    Annotation record(QStringLiteral("note"), AnnotationTarget{QStringLiteral("unit"), 7}, 3, TextRange{2, 4},
                      QStringLiteral("quote"), QStringLiteral("text"));
    EXPECT_FALSE(record.uuid.isNull());
    EXPECT_EQ(record.targetKind, QStringLiteral("unit"));
    EXPECT_EQ(record.range(), (TextRange{2, 4}));
    EXPECT_TRUE(record.sourceID.isEmpty());
    EXPECT_EQ(record.volume, 0);
    EXPECT_EQ(record.page, 0);

    // stamp() writes into the record it is given, so source, volume and page are filled in
    // together.
    TextPlace{QStringLiteral("quenor"), 1, 30}.stamp(record);
    EXPECT_EQ(record.sourceID, QStringLiteral("quenor"));
    EXPECT_EQ(record.volume, 1);
    EXPECT_EQ(record.page, 30);
}

} // namespace
