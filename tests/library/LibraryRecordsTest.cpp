/*
 * Checks the record types on their own, with values built by hand and no database. Most of the
 * work is in the label that tells how a commentary unit relates to its passage, where several
 * conditions can hold at once and their order decides. The rest covers the choice of display text,
 * citations, equality with hashing, and the strict reading of a chapter from JSON.
 */
#include "library/LibraryRecords.h"

#include <gtest/gtest.h>

namespace {

// Fields not set here keep their defaults, so each case differs just in what it names.
Commentary linked(const QString& status, const QString& method)
{
    Commentary unit;
    unit.evidence = QStringLiteral("قوله");
    unit.status = status;
    unit.method = method;
    return unit;
}

} // namespace

// Several rows meet more than one condition. A unit with status "reviewed" and method
// "same-printed-page" is labelled by its status; the method counts once the status is "candidate".
// The last row shows that case matters: "Reviewed" is not "reviewed" and falls through to the
// quote match.
TEST(Commentary, RelationshipFollowsTheFirstTestThatHolds)
{
    struct Case {
        Commentary unit;
        const char* label;
    };
    // On a book page an excerpt decides the label before the status is looked at; without one, the
    // status decides as usual.
    Commentary bookPageWithExcerpt = linked(QStringLiteral("candidate"), QString());
    bookPageWithExcerpt.isBookPage = true;
    bookPageWithExcerpt.sourceExcerpt = QStringLiteral("مقتطف");
    Commentary bookPageWithoutExcerpt = linked(QStringLiteral("reviewed"), QString());
    bookPageWithoutExcerpt.isBookPage = true;

    const std::vector<Case> cases{
        {Commentary{}, "Book page · no synchronized link"},
        {bookPageWithExcerpt, "Page contains checked excerpt"},
        {bookPageWithoutExcerpt, "Reviewed link"},
        {linked(QStringLiteral("reviewed"), QStringLiteral("same-printed-page")), "Reviewed link"},
        {linked(QStringLiteral("source-checked"), QStringLiteral("same-printed-page")), "Source checked · editorial"},
        {linked(QStringLiteral("candidate"), QStringLiteral("lemma-continuation-candidate")), "Continuation candidate · unreviewed"},
        {linked(QStringLiteral("candidate"), QStringLiteral("lemma-sequence-candidate")), "Lemma sequence candidate · unreviewed"},
        {linked(QStringLiteral("candidate"), QStringLiteral("short-lemma-candidate")), "Short lemma candidate · unreviewed"},
        {linked(QStringLiteral("candidate"), QStringLiteral("contextual-quote-candidate")), "Wording in reading context · unreviewed"},
        {linked(QStringLiteral("candidate"), QStringLiteral("same-printed-page")), "Same printed page · unreviewed"},
        {linked(QStringLiteral("Reviewed"), QStringLiteral("other")), "Quote match · unreviewed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.unit.relationship(), QString::fromUtf8(c.label)) << c.label;
}

TEST(Commentary, DisplayTextAndCitation)
{
    Commentary unit;
    unit.text = QStringLiteral("النص كاملا");
    unit.sourceExcerpt = QStringLiteral("مقتطف");
    unit.volume = 1;
    unit.page = 7;
    EXPECT_EQ(unit.displayText(), QStringLiteral("مقتطف"));
    // The excerpt is still set, but a book page shows its whole text.
    unit.isBookPage = true;
    EXPECT_EQ(unit.displayText(), QStringLiteral("النص كاملا"));
    EXPECT_EQ(unit.citation(), QStringLiteral("1:7"));

    Passage passage;
    passage.volume = 3;
    passage.page = 125;
    EXPECT_EQ(passage.citation(), QStringLiteral("3:125"));
}

TEST(LibraryRecords, EqualityCoversEveryField)
{
    Passage a;
    a.id = 1;
    Passage b = a;
    EXPECT_EQ(a, b);
    // The ids stay equal, so the difference must come from this one field, in the comparison and
    // in the hash.
    b.citationSourceID = QStringLiteral("quenor");
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));

    Commentary withParent;
    // A parent id of 0 is a value and differs from having no parent.
    withParent.parentID = 0;
    EXPECT_NE(withParent, Commentary{});
}

TEST(Chapter, JsonNeedsAllThreeKeys)
{
    const Chapter chapter{4, QStringLiteral("كتاب الصلاة"), 12};
    EXPECT_EQ(Chapter::fromJson(chapter.toJson()), chapter);
    QJsonObject missing = chapter.toJson();
    missing.remove(QStringLiteral("count"));
    EXPECT_FALSE(Chapter::fromJson(missing).has_value());
    // A string is not converted, a fraction is not rounded, and 1e300 does not fit a 64-bit
    // integer: each makes the whole chapter unreadable.
    for (const QJsonValue& badID : {QJsonValue(QStringLiteral("4")), QJsonValue(4.5), QJsonValue(1e300)}) {
        QJsonObject wrongType = chapter.toJson();
        wrongType.insert(QStringLiteral("id"), badID);
        EXPECT_FALSE(Chapter::fromJson(wrongType).has_value()) << badID.toVariant().toString().toStdString();
    }
}
