#include "views/GrowingTextEdit.h"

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
        edit.setAttribute(Qt::WA_DontShowOnScreen);
        edit.resize(width, 40);
        edit.show();
        const int oneLine = edit.height();
        EXPECT_EQ(edit.shownLines(), 1);

        edit.setPlainText(QStringLiteral("one\ntwo"));
        EXPECT_EQ(edit.shownLines(), 2);
        EXPECT_GT(edit.height(), oneLine);

        // Words enough to wrap at the width into more than four lines.
        QString words;
        while (edit.fontMetrics().horizontalAdvance(words) < 6 * width)
            words += QStringLiteral("الماء word ");
        edit.setPlainText(words);
        EXPECT_EQ(edit.shownLines(), GrowingTextEdit::maximumLines);
        const int tallest = edit.height();
        edit.setPlainText(words + words);
        EXPECT_EQ(edit.height(), tallest) << "past four lines it scrolls";
        EXPECT_LE(edit.sizeHint().height(), tallest);

        edit.clear();
        EXPECT_EQ(edit.shownLines(), 1);
        EXPECT_EQ(edit.height(), oneLine);
    }
}

TEST(GrowingTextEdit, TheWholeTextRunsByItsFirstLetterOrEachParagraphByItsOwn)
{
    GrowingTextEdit whole(Options{.direction = Direction::wholeText});
    const auto alignment = [&] { return whole.document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask; };
    whole.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(alignment(), Qt::AlignRight | Qt::AlignAbsolute) << "empty, by the interface";
    whole.setPlainText(QStringLiteral("water الماء"));
    EXPECT_EQ(alignment(), Qt::AlignLeft | Qt::AlignAbsolute);
    whole.setPlainText(QStringLiteral("الماء water"));
    EXPECT_EQ(alignment(), Qt::AlignRight | Qt::AlignAbsolute);
    whole.clear();
    whole.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(alignment(), Qt::AlignLeft | Qt::AlignAbsolute);

    GrowingTextEdit paragraphs(Options{.direction = Direction::eachParagraph});
    paragraphs.setLayoutDirection(Qt::RightToLeft);
    paragraphs.setPlainText(QStringLiteral("water\nالماء"));
    EXPECT_EQ(paragraphs.document()->defaultTextOption().textDirection(), Qt::LayoutDirectionAuto);
}
