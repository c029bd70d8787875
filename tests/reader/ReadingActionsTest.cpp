/*
 * Drives a ReadingTextView with synthetic clicks, context-menu events and selections, and compares
 * the actions that reach its handler with the expected list. Reading holds a shown view and a
 * recording handler; its helpers turn text offsets into viewport points, send the input and read
 * or trigger the menu. Delivery is deferred, so a test acts first and then calls take(), which
 * runs the event loop and empties the record for the next step. Ranges count code units of the
 * shared text unless a test brings its own.
 */
#include "reader/ReadingTextView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

using namespace ReadingActions;

// "الصلاة" 0..5, "واجبة" 7..11, "على" 13..15, a run of three spaces 16..18,
// "كل" 19..20, "مسلم" 22..25.
const QString text = QStringLiteral("الصلاة واجبة على   كل مسلم");
const TextRange salat{0, 6};
const TextRange wajiba{7, 5};
const TextRange ala{13, 3};
const TextRange muslim{22, 4};

// Each call makes a new id, so a test that expects Remove or EditNote has to keep the mark it
// passed in. The quote is cut at the end of the text but the range is not: {20, 40} gets the six
// code units 20..25 as its quote and still claims to end at 60.
AnnotationMark markOf(bool isNote, TextRange range)
{
    return AnnotationMark{QUuid::createUuid(), isNote, range, text.mid(range.start, range.length), QString()};
}

// A view with a handler that records what reaches it.
struct Reading {
    // Members are destroyed in reverse order, so the view goes before the list and the context its
    // handler uses. The handler captures this, which is sound because the QObject member keeps a
    // Reading from being copied or moved.
    QObject context;
    QList<ReadingAction> actions;
    // Held by pointer so that a handler can delete the view in the middle of a test.
    std::unique_ptr<ReadingTextView> view = std::make_unique<ReadingTextView>();

    explicit Reading(QList<AnnotationMark> marks = {}, bool annotatable = true, QSize size = {420, 200},
                     const QString& shown = text)
    {
        view->setInputs(ReadingTextInputs{shown, std::nullopt, std::nullopt, false, {}, std::move(marks)},
                        ReadingTextStyle{QStringLiteral("Amiri"), 30, 10});
        view->setAnnotatable(annotatable);
        view->setActionHandler(&context, [this](const ReadingAction& action) { actions.append(action); });
        view->setFixedSize(size);
        view->show();
        // Show and layout events have to run before caret positions are asked for, since those
        // depend on the laid-out lines.
        QApplication::processEvents();
    }

    // Actions arrive in a later turn of the loop.
    QList<ReadingAction> take()
    {
        QApplication::processEvents();
        // Hands over the record and leaves it empty, so consecutive calls never report an action
        // twice.
        return std::exchange(actions, {});
    }
    // What arrived beside the activations.
    QList<ReadingAction> takeActed()
    {
        // For tests that compare different kinds of click and care only about the action on the
        // word, not about the activations around it.
        QList<ReadingAction> acted = take();
        acted.removeAll(ReadingAction(Activated{}));
        return acted;
    }

    // The caret's place before a code unit, in the viewport.
    QPoint caret(qsizetype index) const
    {
        QTextCursor cursor(view->document());
        cursor.setPosition(int(index));
        // cursorRect() answers in viewport coordinates, the same ones the mouse events sent to the
        // viewport use.
        return view->cursorRect(cursor).center();
    }
    // Well inside a word: at a caret between two of its letters.
    QPoint inside(TextRange word) const { return caret(word.start + word.length / 2); }

    void rightClick(QPoint point)
    {
        // Only the context-menu event is sent, without a button press, and sendEvent() returns
        // after it was handled, so the menu can be examined right away.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
    }

    // Sets the selection through the cursor and not by mouse, so it sends no Activated. The anchor
    // stays at the start and the caret ends after the last code unit: {7, 5} puts them at 7 and
    // 12.
    void select(TextRange range)
    {
        QTextCursor cursor(view->document());
        cursor.setPosition(int(range.start));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }

    // Separators read as "|", and a view without an open menu gives an empty list.
    QStringList menuTitles() const
    {
        QStringList titles;
        if (QMenu* menu = view->openMenu())
            for (QAction* action : menu->actions())
                titles.append(action->isSeparator() ? QStringLiteral("|") : action->text());
        return titles;
    }

    // Needs an open menu. It returns as soon as an entry is triggered, so the failure at the end
    // is reached only when no title matches.
    void choose(const QString& title)
    {
        for (QAction* action : view->openMenu()->actions())
            if (action->text() == title)
                return action->trigger();
        ADD_FAILURE() << "no menu entry " << title.toStdString();
    }
};

const QList<ReadingAction> activated{Activated{}};

} // namespace

TEST(ReadingActions, RightClickSelectsTheWordAndOffersWhatTheTextTakes)
{
    {
        Reading reading;
        // The middle of {7, 5} is 7 + 5 / 2 = 9, a caret between two letters, so the word has to
        // be found around it.
        reading.rightClick(reading.inside(wajiba));
        EXPECT_EQ(reading.view->selectedRange(), wajiba);
        EXPECT_EQ(reading.menuTitles(), QStringList({"Look Up", "Highlight", "Add Note…", "|", "Copy"}));
        reading.choose(QStringLiteral("Highlight"));
        EXPECT_EQ(reading.take(), QList<ReadingAction>({Activated{}, Highlight{wajiba, "واجبة"}}));
    }
    {
        // A text that takes no annotations drops both the highlight and the note entry and keeps
        // the rest.
        Reading plain({}, false);
        plain.rightClick(plain.inside(ala));
        EXPECT_EQ(plain.menuTitles(), QStringList({"Look Up", "|", "Copy"}));
        plain.choose(QStringLiteral("Look Up"));
        EXPECT_EQ(plain.take(), QList<ReadingAction>({Activated{}, LookUp{"على"}}));
    }
    {
        // A right-click inside a selection keeps it; blanks offer no menu at all.
        Reading reading({markOf(false, {10, 4}), markOf(true, {0, 2})});
        // The selection covers 0..11. It shares 10 and 11 with the highlight over 10..13 and holds
        // the whole note over 0..1, so the menu offers to remove the one and edit the other
        // although the click at 9 lies in neither.
        reading.select({0, 12});
        reading.rightClick(reading.inside(wajiba));
        EXPECT_EQ(reading.view->selectedRange(), TextRange({0, 12}));
        EXPECT_EQ(reading.menuTitles(),
                  QStringList({"Look Up", "Remove Highlight", "Edit Note…", "|", "Copy"}));
        // Closed first, so that the missing menu after the next click is the blanks' doing.
        reading.view->openMenu()->close();
        reading.rightClick(reading.caret(17));
        EXPECT_EQ(reading.view->openMenu(), nullptr);
        // One activation for each right-click, even for the one on blanks that opened no menu.
        EXPECT_EQ(reading.take(), QList<ReadingAction>({Activated{}, Activated{}}));
    }
}

TEST(ReadingActions, WithoutAHandlerTheMenuIsQtsOwn)
{
    ReadingTextView view;
    view.setInputs(ReadingTextInputs{text, std::nullopt, std::nullopt, false, {}, {}}, {});
    view.setFixedSize(420, 200);
    view.show();
    // No handler was set, so this event has to end in the standard menu, which has entries but not
    // the look-up.
    QContextMenuEvent event(QContextMenuEvent::Mouse, {20, 20}, view.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(view.viewport(), &event);
    ASSERT_NE(view.openMenu(), nullptr);
    EXPECT_FALSE(view.openMenu()->actions().isEmpty());
    for (QAction* action : view.openMenu()->actions())
        EXPECT_NE(action->text(), QStringLiteral("Look Up"));
}

TEST(ReadingActions, DoubleClickKeepsAnEarlierSelectionItFallsInElseTakesTheWord)
{
    Reading reading;
    const TextRange twoWords{7, 9};
    reading.select(twoWords);
    // A real double-click arrives as a click and then a double-click event, so the selection made
    // before the first click must still count at the second. The point is at 14, inside the
    // selected 7..15.
    QTest::mouseClick(reading.view->viewport(), Qt::LeftButton, {}, reading.inside(ala));
    QTest::mouseDClick(reading.view->viewport(), Qt::LeftButton, {}, reading.inside(ala));
    EXPECT_EQ(reading.view->selectedRange(), twoWords);
    EXPECT_EQ(reading.menuTitles(), QStringList({"Look Up", "Highlight", "Add Note…", "|", "Copy"}));
    // A double-click's menu opens ten pixels below the clicked point, here the middle of the
    // caret.
    const QPoint below = reading.view->viewport()->mapToGlobal(reading.inside(ala) + QPoint(0, 10));
    EXPECT_EQ(reading.view->openMenu()->pos(), below);
    reading.choose(QStringLiteral("Look Up"));
    // The click and the double-click each activate, and the look-up carries both selected words,
    // not just the clicked one.
    EXPECT_EQ(reading.take(), QList<ReadingAction>({Activated{}, Activated{}, LookUp{"واجبة على"}}));

    // This point is at 24, outside the earlier selection 7..15, so the word under it is taken
    // instead.
    QTest::mouseClick(reading.view->viewport(), Qt::LeftButton, {}, reading.inside(muslim));
    QTest::mouseDClick(reading.view->viewport(), Qt::LeftButton, {}, reading.inside(muslim));
    EXPECT_EQ(reading.view->selectedRange(), muslim);
    reading.choose(QStringLiteral("Add Note…"));
    EXPECT_EQ(reading.take(), QList<ReadingAction>({Activated{}, Activated{}, AddNote{muslim, "مسلم"}}));
}

// A word's menu reads in the interface's direction, whatever the text's, and
// hangs from its point toward the interface's trailing side: to the right in
// English, to the left in Arabic; from just below a double-click, from the
// pointer of a right-click; whichever language the view was shown in, at any
// width.
TEST(ReadingActions, AWordsMenuHangsTowardTheInterfacesTrailingSide)
{
    // The direction belongs to the whole application, so it is remembered here and put back at the
    // end for the tests that follow.
    const Qt::LayoutDirection interface = QGuiApplication::layoutDirection();
    Reading reading;
    // Right-to-left comes first and last, so one and the same view sees the direction change both
    // ways.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}) {
        QGuiApplication::setLayoutDirection(direction);
        for (const int width : {420, 700}) {
            reading.view->setFixedSize(width, 200);
            QApplication::processEvents();
            // Asked for anew at each width, since the caret moves when the lines are laid out
            // again.
            const QPoint at = reading.inside(ala);
            for (const bool doubleClick : {true, false}) {
                SCOPED_TRACE(testing::Message() << (direction == Qt::RightToLeft ? "rtl " : "ltr ") << width
                                                << (doubleClick ? " double-click" : " right-click"));
                QPoint point = reading.view->viewport()->mapToGlobal(at);
                if (doubleClick) {
                    QTest::mouseDClick(reading.view->viewport(), Qt::LeftButton, {}, at);
                    point += QPoint(0, 10);
                } else {
                    // Sending an event does not move the pointer, and the menu of a right-click
                    // hangs from the pointer, so it is put there first.
                    QCursor::setPos(point);
                    reading.rightClick(at);
                }
                QMenu* menu = reading.view->openMenu();
                ASSERT_NE(menu, nullptr);
                // The menu's geometry is compared only after its pending events have run.
                QApplication::processEvents();
                EXPECT_EQ(menu->layoutDirection(), direction);
                EXPECT_EQ(menu->y(), point.y());
                if (direction == Qt::RightToLeft) {
                    // QRect::right() is left + width - 1, so a menu 50 wide at x = 100 has right()
                    // 149 and its edge at 150.
                    EXPECT_EQ(menu->geometry().right() + 1, point.x()) << "its right edge at the point";
                } else {
                    EXPECT_EQ(menu->x(), point.x()) << "its left edge at the point";
                }
                menu->close();
                // Emptied on every pass, so the record does not grow through the loops.
                reading.take();
            }
        }
    }
    QGuiApplication::setLayoutDirection(interface);
}

// Every way a click takes a word (a double-click, a right-click, a click of
// the highlighter) takes it without the punctuation beside it, and with the
// marks on its own letters.
TEST(ReadingActions, AClickedWordLeavesOutThePunctuationBesideIt)
{
    // "«" 5, "الصلاةُ" 6..12, "،" 13, "وريحُه" 15..20, "؛" 21, "طيبة" 23..26, "»" 27.
    const QString quoted = QStringLiteral("قال: «الصلاةُ، وريحُه؛ طيبة»");
    struct Case {
        const char* name;
        qsizetype caret;
        TextRange word;
    };
    // Marks on letters count as the word's own: {6, 7} ends with the damma at 12, and {15, 6} runs
    // over the one at 19 to the last letter at 20. Caret 13 stands right before the comma and
    // still takes the word ending at 12.
    const QList<Case> cases{
        {"inside a word before a comma", 9, {6, 7}},
        {"between the word and its comma", 13, {6, 7}},
        {"at the start of a word after a guillemet", 6, {6, 7}},
        {"a pronoun after a damma, before a semicolon", 18, {15, 6}},
        {"before a closing guillemet", 25, {23, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString word = quoted.mid(c.word.start, c.word.length);
        {
            // Each way of clicking gets a new view, so no selection or menu of the one before can
            // supply the result.
            Reading reading({}, true, {420, 200}, quoted);
            QTest::mouseDClick(reading.view->viewport(), Qt::LeftButton, {}, reading.caret(c.caret));
            EXPECT_EQ(reading.view->selectedRange(), c.word);
            reading.choose(QStringLiteral("Add Note…"));
            EXPECT_EQ(reading.takeActed(), QList<ReadingAction>({AddNote{c.word, word}}));
        }
        {
            // Not annotatable this time: which word is taken must not depend on whether the text
            // accepts marks.
            Reading reading({}, false, {420, 200}, quoted);
            reading.rightClick(reading.caret(c.caret));
            EXPECT_EQ(reading.view->selectedRange(), c.word);
            reading.choose(QStringLiteral("Look Up"));
            EXPECT_EQ(reading.takeActed(), QList<ReadingAction>({LookUp{word}}));
        }
        {
            Reading reading({}, true, {420, 200}, quoted);
            reading.view->setHighlighter(true);
            // With the highlighter on, the click itself yields the highlight, with no menu
            // between.
            QTest::mouseClick(reading.view->viewport(), Qt::LeftButton, {}, reading.caret(c.caret));
            EXPECT_EQ(reading.takeActed(), QList<ReadingAction>({Highlight{c.word, word}}));
        }
    }
}

TEST(ReadingActions, TheHighlighterActsOnReleaseAndLeavesNoSelection)
{
    const AnnotationMark marked = markOf(false, salat);
    const AnnotationMark noted = markOf(true, ala);
    // Points are given as functions because they can be computed only from a view already laid
    // out. An empty release means the button goes up where it went down.
    struct Case {
        const char* name;
        std::function<QPoint(const Reading&)> press;
        std::function<QPoint(const Reading&)> release;
        QList<ReadingAction> expected;
    };
    // In the drag from 19 to 22 the range {19, 3} keeps the space at 21, while the text sent with
    // it is trimmed to the word alone. A click on an existing highlight removes it; a note in the
    // same spot does not count as one and gets a highlight of its own.
    const QList<Case> cases{
        {"a word", [](const Reading& r) { return r.inside(wajiba); }, {}, {Activated{}, Highlight{wajiba, "واجبة"}}},
        {"a highlight", [](const Reading& r) { return r.inside(salat); }, {}, {Activated{}, Remove{marked.id}}},
        {"a note is no highlight", [](const Reading& r) { return r.inside(ala); }, {}, {Activated{}, Highlight{ala, "على"}}},
        {"blanks", [](const Reading& r) { return r.caret(17); }, {}, {Activated{}}},
        {"a drag with trailing spaces",
         [](const Reading& r) { return r.caret(19); },
         [](const Reading& r) { return r.caret(22); },
         {Activated{}, Highlight{{19, 3}, "كل"}}},
        {"after the last line: the last word",
         [](const Reading& r) { return QPoint(r.view->viewport()->width() / 2, r.view->viewport()->height() - 5); },
         {},
         {Activated{}, Highlight{muslim, "مسلم"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same two marks go into every view, so the ids in the expected actions stay valid.
        Reading reading({marked, noted});
        reading.view->setHighlighter(true);
        QWidget* viewport = reading.view->viewport();
        const QPoint from = c.press(reading);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        const QPoint to = c.release ? c.release(reading) : from;
        // A move is sent only for a drag; without one, press and release make a plain click.
        if (to != from)
            QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        EXPECT_EQ(reading.take(), c.expected);
        EXPECT_TRUE(reading.view->selectedRange().isEmpty());
    }
}

TEST(ReadingActions, EveryClickSendsActivatedFirstAndOnce)
{
    Reading reading;
    QWidget* viewport = reading.view->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, reading.inside(wajiba));
    EXPECT_EQ(reading.take(), activated);
    // Press, context-menu event and release together form one right-click, so they may activate
    // only once although the context-menu event also activates when it comes alone.
    QTest::mousePress(viewport, Qt::RightButton, {}, reading.inside(wajiba));
    reading.rightClick(reading.inside(wajiba));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, reading.inside(wajiba));
    EXPECT_EQ(reading.take(), activated);
    reading.view->setHighlighter(true);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, reading.inside(ala));
    EXPECT_EQ(reading.take(), QList<ReadingAction>({Activated{}, Highlight{ala, "على"}}));

    Reading unannotated({}, false);
    // Switching the highlighter on has no effect here, and the click is left with its activation.
    unannotated.view->setHighlighter(true);
    QTest::mouseClick(unannotated.view->viewport(), Qt::LeftButton, {}, unannotated.inside(ala));
    EXPECT_EQ(unannotated.take(), activated) << "no highlighter in a text that takes no marks";
}

TEST(ReadingActions, ReadingCommandsTakeTheFittingChoice)
{
    const AnnotationMark marked = markOf(false, salat);
    const AnnotationMark noted = markOf(true, wajiba);
    Reading reading({marked, noted});
    const std::array all{ReadingCommand::lookUp, ReadingCommand::highlight, ReadingCommand::annotate};

    for (const ReadingCommand command : all)
        EXPECT_FALSE(reading.view->canPerform(command)) << "nothing selected";

    // Covers 4..8, the end of the highlighted word and the start of the noted one. Touching a mark
    // is enough: highlight turns into removing it, and annotate into editing the note.
    reading.select({4, 5});
    for (const ReadingCommand command : all) {
        EXPECT_TRUE(reading.view->canPerform(command));
        reading.view->perform(command);
    }
    EXPECT_EQ(reading.take(), QList<ReadingAction>({LookUp{"اة وا"}, Remove{marked.id}, EditNote{noted.id}}));

    // No mark lies on this word, so the same two commands now create a highlight and a note.
    reading.select(ala);
    reading.view->perform(ReadingCommand::highlight);
    reading.view->perform(ReadingCommand::annotate);
    EXPECT_EQ(reading.take(), QList<ReadingAction>({Highlight{ala, "على"}, AddNote{ala, "على"}}));

    // The run of blanks at 16..18 is a selection, so the commands are enabled, but there is no
    // word in it to act on.
    reading.select({16, 3});
    for (const ReadingCommand command : all) {
        EXPECT_TRUE(reading.view->canPerform(command)) << "enabled for spaces";
        reading.view->perform(command);
    }
    EXPECT_TRUE(reading.take().isEmpty()) << "and then does nothing";

    Reading plain({}, false);
    plain.select(ala);
    EXPECT_TRUE(plain.view->canPerform(ReadingCommand::lookUp));
    EXPECT_FALSE(plain.view->canPerform(ReadingCommand::highlight));
    EXPECT_FALSE(plain.view->canPerform(ReadingCommand::annotate));
}

TEST(ReadingActions, CommandsReachTheTextOnlyWhileItHasTheFocus)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* view = new ReadingTextView(&window);
    layout->addWidget(field);
    layout->addWidget(view);
    window.show();
    window.activateWindow();
    // Widgets get the keyboard focus only in an active window, so the checks below mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(view->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(view->acceptDrops());

    field->setFocus();
    EXPECT_EQ(ReadingCommandTarget::nearest(), nullptr);
    view->setFocus();
    // The cast gives both pointers the base type, so that they can be compared.
    EXPECT_EQ(ReadingCommandTarget::nearest(), static_cast<ReadingCommandTarget*>(view));
}

TEST(ReadingActions, AHandlerMayDeleteOrRebuildTheViewItCameFrom)
{
    {
        Reading reading;
        reading.view->setHighlighter(true);
        reading.view->setActionHandler(&reading.context, [&reading](const ReadingAction& action) {
            // Activated arrives first and must leave the view alone; deleting it then would come
            // before the highlight under test.
            if (std::holds_alternative<Highlight>(action))
                reading.view.reset();
        });
        QTest::mouseClick(reading.view->viewport(), Qt::LeftButton, {}, reading.inside(wajiba));
        QApplication::processEvents();
        EXPECT_EQ(reading.view, nullptr);
    }
    {
        Reading reading;
        const AnnotationMark made = markOf(false, wajiba);
        // The mark is captured by value, while the view is reached through the Reading at the time
        // of the call. The new inputs replace the view's text and marks from within its own
        // action.
        reading.view->setActionHandler(&reading.context, [&reading, made](const ReadingAction& action) {
            if (std::holds_alternative<Highlight>(action))
                reading.view->setInputs(ReadingTextInputs{text, std::nullopt, std::nullopt, false, {}, {made}},
                                        reading.view->style());
        });
        reading.rightClick(reading.inside(wajiba));
        reading.choose(QStringLiteral("Highlight"));
        QApplication::processEvents();
        // The mark can be there only if the handler ran and the rebuilt inputs were kept.
        EXPECT_EQ(reading.view->inputs().marks, QList<AnnotationMark>{made});
    }
}

TEST(ReadingActions, NoteAnchorsAreReportedOncePerChangeAndNeverPastTheEnd)
{
    const AnnotationMark first = markOf(true, salat);
    const AnnotationMark last = markOf(true, muslim);
    const AnnotationMark beyond = markOf(true, {20, 40});
    ReadingTextView view;
    // Connected before the first inputs are set, so that the very first report is counted too.
    QSignalSpy reports(&view, &ReadingTextView::noteAnchorsChanged);
    view.setInputs(ReadingTextInputs{text, std::nullopt, std::nullopt, false, {}, {first, markOf(false, ala), last, beyond}},
                   ReadingTextStyle{QStringLiteral("Amiri"), 30, 10});
    view.setFixedSize(600, 200);
    view.show();
    QApplication::processEvents();
    // Setting the inputs, sizing and showing the view together lead to a single report.
    ASSERT_EQ(reports.size(), 1);
    const auto wide = reports.at(0).at(0).value<QHash<QUuid, qreal>>();
    // Four marks went in. The highlight is no note, and the note over 20..59 runs past the text's
    // 26 code units, so two anchors remain.
    EXPECT_EQ(wide.keys().size(), 2);
    EXPECT_FALSE(wide.contains(beyond.id));
    EXPECT_EQ(wide.value(first.id), wide.value(last.id)) << "one line";

    // The height changes and the same inputs are set again, but at an unchanged width the lines
    // stay where they were, so nothing new is reported.
    view.setFixedSize(600, 240);
    view.setInputs(view.inputs(), view.style());
    QApplication::processEvents();
    EXPECT_EQ(reports.size(), 1) << "an identical layout";

    // At this width the text wraps, so the last word's anchor changes while the first word stays
    // on the first line.
    view.setFixedSize(120, 400);
    QApplication::processEvents();
    ASSERT_EQ(reports.size(), 2);
    const auto narrow = reports.at(1).at(0).value<QHash<QUuid, qreal>>();
    EXPECT_EQ(narrow.value(first.id), wide.value(first.id));
    EXPECT_GT(narrow.value(last.id), narrow.value(first.id)) << "the last word moved to a later line";
}
