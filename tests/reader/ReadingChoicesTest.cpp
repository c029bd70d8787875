/*
 * Checks which menu entries a text selection gets, given the marks on the text and whether the
 * text takes annotations. Each table row passes one selection to choices() and compares the whole
 * ordered list of titles and actions. A selection that is empty, blank or runs past the end gets
 * no entries. Looking up uses the trimmed words, while highlighting and adding a note keep the
 * selected range as it was.
 */
#include "reader/ReadingChoices.h"

#include <gtest/gtest.h>

namespace {

using namespace ReadingActions;

const QString text = QStringLiteral("الصلاة واجبة على كل مسلم");
const QUuid highlightA = QUuid::createUuid();
const QUuid noteA = QUuid::createUuid();
const QUuid noteB = QUuid::createUuid();

AnnotationMark markOf(const QUuid& id, bool isNote, TextRange range) { return {id, isNote, range, {}, {}}; }

// Six distinct titles, so that a title paired with the wrong action fails the comparison.
const ReadingMenuTitles titles{QStringLiteral("look"), QStringLiteral("hl"), QStringLiteral("unhl"),
                               QStringLiteral("add"),  QStringLiteral("edit"), QStringLiteral("copy")};

} // namespace

TEST(ReadingChoices, FollowTheSelectionTheMarksAndWhetherTheTextTakesThem)
{
    // "واجبة" is 7..11. The highlight and the first note share one code unit
    // with it at either end; the marks beside it only touch its ends.
    const TextRange word{7, 5};
    // noteA stands before noteB in the list although it starts later, at 11 against 7, so a choice
    // by text position would give noteB.
    const QList<AnnotationMark> touchingOne{markOf(highlightA, false, {4, 4}), markOf(noteA, true, {11, 3}),
                                            markOf(noteB, true, {7, 1})};
    const QList<AnnotationMark> justBeside{markOf(highlightA, false, {0, 7}), markOf(noteA, true, {12, 4})};
    struct Case {
        const char* name;
        TextRange selection;
        QList<AnnotationMark> marks;
        bool annotatable;
        QList<MenuChoice> expected;
    };
    // The text is 24 units long, so {20, 10} would end at 30 and gets nothing instead of being
    // cut. {6, 7} takes in the blanks at 6 and 12: the words lose them, the range does not. For
    // {13, 3}, noteA covers 11..13 and shares unit 13, while the highlight ends at 7, so
    // highlighting is still offered.
    const QList<Case> cases{
        {"empty", {7, 0}, {}, true, {}},
        {"past the end", {20, 10}, {}, true, {}},
        {"blanks", {6, 1}, {}, true, {}},
        {"not annotatable", {6, 7}, {}, false, {{"look", LookUp{"واجبة"}}}},
        {"plain",
         {6, 7},
         {},
         true,
         {{"look", LookUp{"واجبة"}}, {"hl", Highlight{{6, 7}, "واجبة"}}, {"add", AddNote{{6, 7}, "واجبة"}}}},
        {"touching ends are not overlaps",
         word,
         justBeside,
         true,
         {{"look", LookUp{"واجبة"}}, {"hl", Highlight{word, "واجبة"}}, {"add", AddNote{word, "واجبة"}}}},
        {"one unit over a highlight and notes: the first note wins",
         word,
         touchingOne,
         true,
         {{"look", LookUp{"واجبة"}}, {"unhl", Remove{highlightA}}, {"edit", EditNote{noteA}}}},
        {"a note alone",
         {13, 3},
         touchingOne,
         true,
         {{"look", LookUp{"على"}}, {"hl", Highlight{{13, 3}, "على"}}, {"edit", EditNote{noteA}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choices(c.selection, text, c.marks, c.annotatable, titles), c.expected);
    }
}

TEST(ReadingChoices, TheLookUpTakesTheWordsWithoutThePunctuationAroundThem)
{
    // "«" 5, "الصلاةُ" 6..12, "،" 13, "واجبة" 15..19, "»" 20, "؟" 21.
    const QString quoted = QStringLiteral("قال: «الصلاةُ، واجبة»؟");
    struct Case {
        const char* name;
        TextRange selection;
        bool annotatable;
        QList<MenuChoice> expected;
    };
    // {5, 10} ends on the blank at 14, which the highlighted words drop while keeping the
    // guillemet and comma. The vowel sign at 12 counts as part of the word, so looking up keeps
    // it.
    const QList<Case> cases{
        {"a word and its comma", {6, 8}, false, {{"look", LookUp{"الصلاةُ"}}}},
        {"guillemets, comma and blank around the word",
         {5, 10},
         true,
         {{"look", LookUp{"الصلاةُ"}}, {"hl", Highlight{{5, 10}, "«الصلاةُ،"}}, {"add", AddNote{{5, 10}, "«الصلاةُ،"}}}},
        {"punctuation between the words stays", {5, 17}, false, {{"look", LookUp{"الصلاةُ، واجبة"}}}},
        {"punctuation alone is not looked up", {20, 2}, true, {{"hl", Highlight{{20, 2}, "»؟"}}, {"add", AddNote{{20, 2}, "»؟"}}}},
        {"and offers nothing in a plain text", {20, 2}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choices(c.selection, quoted, {}, c.annotatable, titles), c.expected);
    }
}
