/*
 * Table tests for two helpers: one puts "&" before a letter of each title that no earlier title
 * has claimed, the other tells whether the marked letter is written joined to a neighbour. In
 * both, "&&" stands for a drawn ampersand and marks nothing.
 */
#include "views/Mnemonics.h"

#include <gtest/gtest.h>

namespace {

TEST(MnemonicsTest, EachTitleGetsALetterNoEarlierTitleHasTaken)
{
    struct Case {
        const char* name;
        QStringList titles;
        QStringList marked;
    };
    // Order matters: "Find" claims F, so "Full Screen" goes on to the S that begins its next word,
    // before trying the "u".
    const Case cases[] = {
        {"the English menu bar", {"File", "Edit", "View", "Go", "Help"}, {"&File", "&Edit", "&View", "&Go", "&Help"}},
        // The second "م" is taken: the next free letter of the word; the alef is never marked.
        {"the Arabic menu bar",
         {"ملف", "تحرير", "عرض", "انتقال", "مساعدة"},
         {"&ملف", "&تحرير", "&عرض", "ا&نتقال", "م&ساعدة"}},
        {"no hamza either", {"أمر", "إذن"}, {"أ&مر", "إ&ذن"}},
        {"a later word's first letter before the word's other letters",
         {"Find", "Full Screen"},
         {"&Find", "Full &Screen"}},
        {"case makes no second letter", {"Go", "go on"}, {"&Go", "go &on"}},
        {"an ampersand of the title is drawn", {"Notes & Highlights", "& more"}, {"&Notes && Highlights", "&& &more"}},
        {"no free letter, no mark", {"ab", "ba", "1 2"}, {"&ab", "&ba", "1 2"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withMnemonics(c.titles), c.marked) << c.name;
}

TEST(MnemonicsTest, ALetterThatJoinsItsNeighboursIsToldApart)
{
    struct Case {
        const char* marked;
        bool joined;
    };
    // Ampersands are read in pairs from the left: "&&&ملف" is a drawn one and then a mark, while
    // "&&ملف" has no mark at all.
    const Case cases[] = {
        {"&File", false},   {"ا&نتقال", true},      {"&ملف", true},
        {"عرض", false},     {"&&&ملف", true},       {"&&ملف", false},
        {"Notes && &عرض", true}, {"&", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marksAJoinedLetter(QString::fromUtf8(c.marked)), c.joined) << c.marked;
}

} // namespace
