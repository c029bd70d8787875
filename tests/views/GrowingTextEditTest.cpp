/*
 * Drives a GrowingTextEdit with key events, pastes and text set by code, then reads back what it
 * submitted, how tall it grew, which way its text runs and what it cut. The key and bounds tests
 * walk a table and build a new field for each row, so one row's text, undo history and last cut
 * cannot reach the next. The bounds test also collects the text at each boundedTextChanged, so the
 * states an edit passes through are judged as well as its result.
 */
#include "views/GrowingTextEdit.h"

#include "state/TextClusters.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using Options = GrowingTextEdit::Options;
using Direction = GrowingTextEdit::Direction;

} // namespace

TEST(GrowingTextEdit, ReturnSubmitsAndShiftReturnBreaksTheLineOnlyWhereAsked)
{
    struct Case {
        const char* name;
        bool shiftReturnBreaksLine;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int submitted;
        QString text;
    };
    // The two Shift+Return rows differ only in the option: with it off the key submits and leaves
    // "a" as it was, with it on the text becomes "a\n" and nothing is submitted. The last row
    // shows that the option leaves plain Return submitting.
    const QList<Case> cases{
        {"Return", false, Qt::Key_Return, Qt::NoModifier, 1, QStringLiteral("a")},
        {"Enter on the keypad", false, Qt::Key_Enter, Qt::KeypadModifier, 1, QStringLiteral("a")},
        {"Shift+Return where it does not break", false, Qt::Key_Return, Qt::ShiftModifier, 1, QStringLiteral("a")},
        {"Shift+Return where it breaks", true, Qt::Key_Return, Qt::ShiftModifier, 0, QStringLiteral("a\n")},
        {"Return where Shift+Return breaks", true, Qt::Key_Return, Qt::NoModifier, 1, QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrowingTextEdit edit(Options{.shiftReturnBreaksLine = c.shiftReturnBreaksLine});
        QSignalSpy submitted(&edit, &GrowingTextEdit::submitted);
        edit.setPlainText(QStringLiteral("a"));
        // Setting the text leaves the caret at its start; without this move the line break would
        // come out as "\na" instead of "a\n".
        edit.moveCursor(QTextCursor::End);
        QTest::keyClick(&edit, c.key, c.modifiers);
        EXPECT_EQ(submitted.count(), c.submitted);
        EXPECT_EQ(edit.toPlainText(), c.text);
    }
}

TEST(GrowingTextEdit, GrowsWithWrappedAndBrokenLinesToFourAtAnyWidth)
{
    for (const int width : {120, 240, 480}) {
        SCOPED_TRACE(width);
        GrowingTextEdit edit(Options{});
        // The field goes through showing and layout as usual, but no window appears on the screen.
        edit.setAttribute(Qt::WA_DontShowOnScreen);
        edit.resize(width, 40);
        edit.show();
        // The height of the empty field, the measure for both the growth and the return to one
        // line at the end.
        const int oneLine = edit.height();
        EXPECT_EQ(edit.shownLines(), 1);

        edit.setPlainText(QStringLiteral("one\ntwo"));
        EXPECT_EQ(edit.shownLines(), 2);
        EXPECT_GT(edit.height(), oneLine);

        // Words enough to wrap at the width into more than four lines.
        QString words;
        // Six widths of text cannot fit in fewer than six lines, so the limit of four is passed
        // whatever the font: at 120 the words measure at least 720 pixels.
        while (edit.fontMetrics().horizontalAdvance(words) < 6 * width)
            words += QStringLiteral("الماء word ");
        edit.setPlainText(words);
        EXPECT_EQ(edit.shownLines(), GrowingTextEdit::maximumLines);
        const int tallest = edit.height();
        edit.setPlainText(words + words);
        EXPECT_EQ(edit.height(), tallest) << "past four lines it scrolls";
        // The hint must stop growing too, as a layout that goes by it would otherwise give the
        // field more room than its tallest height.
        EXPECT_LE(edit.sizeHint().height(), tallest);

        // Emptying the field must shrink it again, not leave it at the tallest height it reached.
        edit.clear();
        EXPECT_EQ(edit.shownLines(), 1);
        EXPECT_EQ(edit.height(), oneLine);
    }
}

TEST(GrowingTextEdit, TheWholeTextRunsByItsFirstLetterOrEachParagraphByItsOwn)
{
    GrowingTextEdit whole(Options{.direction = Direction::wholeText});
    // The horizontal mask includes AlignAbsolute, so the comparisons see that flag as well.
    // Without it Qt swaps left and right in a right-to-left widget, and AlignLeft would not mean
    // the left edge.
    const auto alignment = [&] { return whole.document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask; };
    whole.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(alignment(), Qt::AlignRight | Qt::AlignAbsolute) << "empty, by the interface";
    whole.setPlainText(QStringLiteral("water الماء"));
    EXPECT_EQ(alignment(), Qt::AlignLeft | Qt::AlignAbsolute);
    whole.setPlainText(QStringLiteral("الماء water"));
    EXPECT_EQ(alignment(), Qt::AlignRight | Qt::AlignAbsolute);
    // With no letter left to go by, the side comes from the interface again; the direction is
    // changed while the field is empty to show that it follows.
    whole.clear();
    whole.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(alignment(), Qt::AlignLeft | Qt::AlignAbsolute);

    GrowingTextEdit paragraphs(Options{.direction = Direction::eachParagraph});
    paragraphs.setLayoutDirection(Qt::RightToLeft);
    paragraphs.setPlainText(QStringLiteral("water\nالماء"));
    // Automatic direction leaves Qt to settle each paragraph from its own text, so "water" and
    // "الماء" can run opposite ways in one document.
    EXPECT_EQ(paragraphs.document()->defaultTextOption().textDirection(), Qt::LayoutDirectionAuto);
}

// A bounded field keeps what of each edit fits, from the edit's start, and the
// rest of its text as it was, however the edit comes; what it left out is
// told until an edit fits.
TEST(GrowingTextEdit, ABoundedFieldKeepsWhatOfEachEditFitsAndTellsWhatItLeftOut)
{
    const QString fatha = QStringLiteral("\u064E");
    // Two letters with two marks each: two characters but six code units. After "abc" they fill a
    // field of five characters exactly, with nothing cut.
    const QString vowelled = QStringLiteral("رَّبَّ");
    // Sends one key press for each code unit, so every one is an edit of its own. The text is
    // captured by value because the returned function runs long after this call has ended.
    const auto typed = [](const QString& text) {
        return [text](GrowingTextEdit& edit) {
            for (const QChar character : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
                QApplication::sendEvent(&edit, &press);
            }
        };
    };
    // The whole text arrives as a single edit, unlike typing, so the field has to cut inside it.
    const auto pasted = [](const QString& text) {
        return [text](GrowingTextEdit& edit) {
            QGuiApplication::clipboard()->setText(text);
            edit.paste();
        };
    };
    struct Case {
        const char* name;
        QString start;
        int caret;
        std::function<void(GrowingTextEdit&)> edit;
        QString text;
        InputCut cut;
    };
    // Pasting "XYZW" between "a" and "b" shows the rule: two of five characters are in use, so
    // "XYZ" goes in, "W" is dropped and "b" stays, giving "aXYZb".
    const QList<Case> cases{
        {"typed within the bounds", QStringLiteral("ab"), 2, typed(QStringLiteral("c")), QStringLiteral("abc"), {}},
        {"typed into a full field", QStringLiteral("abcde"), 5, typed(QStringLiteral("f")), QStringLiteral("abcde"),
         {.characters = true}},
        {"typed into the middle of a full field", QStringLiteral("abcde"), 2, typed(QStringLiteral("x")),
         QStringLiteral("abcde"), {.characters = true}},
        {"a mark typed onto a letter that has its fill", QStringLiteral("ب") + fatha + fatha, 3, typed(fatha),
         QStringLiteral("ب") + fatha + fatha, {.marks = true}},
        {"pasted past the length", QStringLiteral("ab"), 2, pasted(QStringLiteral("cdefg")), QStringLiteral("abcde"),
         {.characters = true}},
        {"pasted into the middle", QStringLiteral("ab"), 1, pasted(QStringLiteral("XYZW")), QStringLiteral("aXYZb"),
         {.characters = true}},
        {"a letter under 20,000 marks pasted", QString(), 0, pasted(QStringLiteral("ظ") + fatha.repeated(20000)),
         QStringLiteral("ظ") + fatha + fatha, {.marks = true}},
        {"vowelled letters pasted whole", QStringLiteral("abc"), 3, pasted(vowelled), QStringLiteral("abc") + vowelled, {}},
        {"set by code", QString(), 0, [](GrowingTextEdit& edit) { edit.setPlainText(QStringLiteral("abcdefg")); },
         QStringLiteral("abcde"), {.characters = true}},
        {"an edit that fits after a cut", QStringLiteral("abcde"), 5,
         [typed](GrowingTextEdit& edit) {
             // The "f" finds the field full and is cut; Backspace then takes the "e". That edit
             // fits, so the cut is no longer told.
             typed(QStringLiteral("f"))(edit);
             QTest::keyClick(&edit, Qt::Key_Backspace);
         },
         QStringLiteral("abcd"), {}},
        // The cut is one step with the edit it mends: undoing it never brings
        // the cut text back.
        {"undone after a cut", QStringLiteral("abcd"), 4,
         [typed](GrowingTextEdit& edit) {
             typed(QStringLiteral("ef"))(edit);
             QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
         },
         QStringLiteral("abcde"), {.characters = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At most five characters, with at most two marks on a letter.
        GrowingTextEdit edit(Options{.bounds = InputBounds{5, 2}});
        QStringList reported;
        // Connected before the starting text is set, so the reports cover that step too.
        QObject::connect(&edit, &GrowingTextEdit::boundedTextChanged, [&] { reported.append(edit.toPlainText()); });
        edit.setPlainText(c.start);
        QTextCursor caret = edit.textCursor();
        // The position counts code units, not characters: 3 stands after "ب" and its two marks.
        caret.setPosition(c.caret);
        edit.setTextCursor(caret);
        c.edit(edit);
        EXPECT_EQ(edit.toPlainText(), c.text);
        EXPECT_EQ(edit.lastCut(), c.cut);
        // What the field reported was never past the bounds: five characters
        // of at most three code units.
        for (const QString& text : std::as_const(reported)) {
            // Counting characters alone would let a letter under thousands of marks pass as one,
            // so the code units are bounded as well.
            EXPECT_LE(characterCount(text), 5) << text.size();
            EXPECT_LE(text.size(), 15);
        }
        // Stops here when nothing was reported, since taking the last entry of an empty list is
        // not allowed.
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_EQ(reported.last(), c.text);
    }
}
