#include "library/QueryBound.h"

#include <gtest/gtest.h>

namespace {

using QueryBound::bounded;
using QueryBound::maximumLength;

TEST(QueryBound, CutsLongTextsBetweenWordsWithinTheBound)
{
    const QString word = QStringLiteral("الطهارة ");
    const QString words = word.repeated(maximumLength); // far beyond the bound
    const QString cut = bounded(words);
    EXPECT_LE(cut.size(), maximumLength);
    EXPECT_GT(cut.size(), maximumLength - word.size());
    EXPECT_TRUE(words.startsWith(cut));
    EXPECT_TRUE(cut.endsWith(QStringLiteral("الطهارة"))) << "a word cut in two";

    const QString shortText = QStringLiteral("قال الشيخ");
    EXPECT_EQ(bounded(shortText), shortText);
    const QString exactlyAtTheBound(maximumLength, QLatin1Char('a'));
    EXPECT_EQ(bounded(exactlyAtTheBound), exactlyAtTheBound);

    // One endless word is cut at the bound, never inside a surrogate pair.
    const QString oneWord = QStringLiteral("\U00010330").repeated(maximumLength);
    const QString oneWordCut = bounded(oneWord);
    EXPECT_EQ(oneWordCut.size(), maximumLength);
    EXPECT_TRUE(oneWordCut.back().isLowSurrogate());
    const QString offByOne = QLatin1Char('a') + oneWord;
    EXPECT_EQ(bounded(offByOne).size(), maximumLength - 1);
}

} // namespace
