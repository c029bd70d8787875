/*
 * Checks which key presses become steps through the reading and which go on to the widget that has
 * the focus. The first test builds a fresh window for every table row, attaches an ArrowKeyFilter
 * to a view in it, sends one key to a chosen receiver, and then compares the steps recorded by the
 * callback with the presses that a second filter counts on the receiver. A press must end up in
 * exactly one of the two. The second test follows two filters through showing, hiding and deleting
 * their views. In both, a filter listens while its view is shown, so windows are shown before keys
 * are sent.
 */
#include "reader/ArrowKeyFilter.h"
#include "reader/ReadingTextView.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the presses of one key that reach a widget past the application's filters.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(int key) : m_key(key) {}
    int presses = 0;

protected:
    // Application filters run before the filters on a widget, so a press swallowed there is not
    // counted here. Returning false lets the press go on to the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++presses;
        return false;
    }

private:
    int m_key;
};

// With none, no editor is made and the key goes to a plain widget in the window.
enum class Focus { none, lineEdit, readOnlyLineEdit, textEdit, readingText, plainTextEdit, spinBox, editableCombo, combo };
// Where the view and the key's receiver stand: both in the main window, both there under a modal
// dialog, both in that dialog, or the receiver in a separate window.
enum class Place { ourWindow, dialogOverUs, insideModalDialog, otherWindow };

// In step, true means forward and false means back, which is also the argument of the filter's
// callback.
struct KeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Focus focus;
    Place place;
    std::optional<bool> step; // none: the key goes on unchanged
};

QWidget* makeFocus(Focus focus)
{
    switch (focus) {
    case Focus::none:
        return nullptr;
    case Focus::lineEdit:
        return new QLineEdit;
    // A read-only editor has no text to edit, so arrows in it are expected to step.
    case Focus::readOnlyLineEdit: {
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        return edit;
    }
    case Focus::textEdit:
        return new QTextEdit;
    // Nothing here makes this view read-only, so its row relies on the view being so from the
    // start.
    case Focus::readingText:
        return new ReadingTextView;
    case Focus::plainTextEdit:
        return new QPlainTextEdit;
    case Focus::spinBox:
        return new QSpinBox;
    case Focus::editableCombo: {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        return combo;
    }
    case Focus::combo:
        return new QComboBox;
    }
    // All enumerators return above, but an enum class can hold other values, so the function still
    // needs an end that returns.
    return nullptr;
}

} // namespace

TEST(ArrowKeyFilter, StepsOnlyForBareArrowsInItsOwnWindow)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Bare Left and Down go forward, bare Right and Up go back. The keypad flag is not a modifier
    // the user holds, and some platforms set it on ordinary arrow keys, so it must not stop a step
    // as Shift, Control, Alt and Meta do.
    const QList<KeyRow> rows{
        {"left steps forward", Qt::Key_Left, none, Focus::none, Place::ourWindow, true},
        {"down steps forward", Qt::Key_Down, none, Focus::none, Place::ourWindow, true},
        {"right steps back", Qt::Key_Right, none, Focus::none, Place::ourWindow, false},
        {"up steps back", Qt::Key_Up, none, Focus::none, Place::ourWindow, false},
        {"another key", Qt::Key_A, none, Focus::none, Place::ourWindow, std::nullopt},
        {"page down", Qt::Key_PageDown, none, Focus::none, Place::ourWindow, std::nullopt},
        {"shift", Qt::Key_Left, Qt::ShiftModifier, Focus::none, Place::ourWindow, std::nullopt},
        {"control", Qt::Key_Right, Qt::ControlModifier, Focus::none, Place::ourWindow, std::nullopt},
        {"alt", Qt::Key_Down, Qt::AltModifier, Focus::none, Place::ourWindow, std::nullopt},
        {"meta", Qt::Key_Up, Qt::MetaModifier, Focus::none, Place::ourWindow, std::nullopt},
        {"the keypad flag does not stop a step", Qt::Key_Left, Qt::KeypadModifier, Focus::none, Place::ourWindow, true},
        {"editable line edit", Qt::Key_Left, none, Focus::lineEdit, Place::ourWindow, std::nullopt},
        {"read-only line edit", Qt::Key_Left, none, Focus::readOnlyLineEdit, Place::ourWindow, true},
        {"editable text edit", Qt::Key_Up, none, Focus::textEdit, Place::ourWindow, std::nullopt},
        {"read-only reading text", Qt::Key_Up, none, Focus::readingText, Place::ourWindow, false},
        {"plain text edit", Qt::Key_Down, none, Focus::plainTextEdit, Place::ourWindow, std::nullopt},
        {"spin box", Qt::Key_Up, none, Focus::spinBox, Place::ourWindow, std::nullopt},
        {"editable combo box", Qt::Key_Down, none, Focus::editableCombo, Place::ourWindow, std::nullopt},
        {"plain combo box", Qt::Key_Right, none, Focus::combo, Place::ourWindow, false},
        {"a dialog over the window", Qt::Key_Left, none, Focus::none, Place::dialogOverUs, std::nullopt},
        {"the view inside a modal dialog", Qt::Key_Left, none, Focus::none, Place::insideModalDialog, true},
        {"another window", Qt::Key_Left, none, Focus::none, Place::otherWindow, std::nullopt},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget main;
        // The dialog is declared after its parent so that it is destroyed first and leaves the
        // parent's child list. In the other order main would delete an object on the stack.
        QDialog dialog(&main);
        QWidget other;
        // The view and the focused widget share this window; only insideModalDialog puts them in
        // the dialog. The cast gives both branches one pointer type.
        QWidget* window = row.place == Place::insideModalDialog ? static_cast<QWidget*>(&dialog) : &main;
        auto* layout = new QVBoxLayout(window);
        auto* view = new QWidget;
        layout->addWidget(view);
        QWidget* focused = makeFocus(row.focus);
        if (focused)
            layout->addWidget(focused);
        // Takes the key in rows without an editor, so that the view itself is not the receiver.
        auto* plain = new QWidget;
        layout->addWidget(plain);

        QList<bool> steps;
        auto* filter = new ArrowKeyFilter(view, [&](bool forward) { steps.append(forward); });
        if (row.place == Place::insideModalDialog || row.place == Place::dialogOverUs) {
            // Modality has to be set before the dialog is shown, as Qt ignores a change while a
            // window is visible. The main window is shown first so that the dialog opens over it.
            dialog.setWindowModality(Qt::WindowModal);
            main.show();
            dialog.show();
        } else {
            window->show();
        }
        if (row.place == Place::otherWindow)
            other.show();
        // Holds for all rows, also where no step is expected: a missing step must come from the
        // filter's decision about the key and not from a filter that is asleep.
        ASSERT_TRUE(filter->isActive());

        // Under dialogOverUs the receiver stays in the main window, so the key arrives at a window
        // that a modal dialog blocks.
        QWidget* receiver = focused ? focused : plain;
        if (focused)
            focused->setFocus();
        if (row.place == Place::otherWindow)
            receiver = &other;
        KeyCounter counter(row.key);
        receiver->installEventFilter(&counter);
        QTest::keyClick(receiver, row.key, row.modifiers);

        // Either one step in the given direction and no press at the receiver, or no step and one
        // press. For Key_Right without an editor this is the list {false} and a count of 0.
        if (row.step) {
            EXPECT_EQ(steps, QList<bool>{*row.step});
            EXPECT_EQ(counter.presses, 0);
        } else {
            EXPECT_TRUE(steps.isEmpty());
            EXPECT_EQ(counter.presses, 1);
        }
    }
}

TEST(ArrowKeyFilter, ListensOnlyWhileItsViewIsShownAndEachViewHasItsOwn)
{
    QWidget reader;
    auto* readerView = new QWidget(&reader);
    // The dialog is a child of reader but a window of its own, so showing reader does not show it
    // or the view inside.
    QDialog sheet(&reader);
    auto* pageView = new QWidget(&sheet);
    int readerSteps = 0;
    int pageSteps = 0;
    auto* readerFilter = new ArrowKeyFilter(readerView, [&](bool) { ++readerSteps; });
    auto* pageFilter = new ArrowKeyFilter(pageView, [&](bool) { ++pageSteps; });
    // Both views are still hidden at this point, so no filter may listen yet.
    EXPECT_FALSE(readerFilter->isActive());

    reader.show();
    EXPECT_TRUE(readerFilter->isActive());
    EXPECT_FALSE(pageFilter->isActive());
    QTest::keyClick(readerView, Qt::Key_Left);
    EXPECT_EQ(readerSteps, 1);

    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_TRUE(pageFilter->isActive());
    // The reader's view is still shown beneath the sheet, yet its count must stay at 1: the key
    // belongs to another window.
    QTest::keyClick(pageView, Qt::Key_Left);
    EXPECT_EQ(pageSteps, 1);
    EXPECT_EQ(readerSteps, 1);

    sheet.hide();
    EXPECT_FALSE(pageFilter->isActive());
    reader.hide();
    EXPECT_FALSE(readerFilter->isActive());
    // The key is sent to the hidden view itself, which shows that hiding is enough to stop the
    // steps.
    QTest::keyClick(readerView, Qt::Key_Left);
    EXPECT_EQ(readerSteps, 1);

    // Gone with its view: nothing left behind in the application.
    delete readerView;
    // A new window receives the key after the view is deleted, so a filter left on the application
    // would still see the press and could raise the count.
    QWidget elsewhere;
    elsewhere.show();
    QTest::keyClick(&elsewhere, Qt::Key_Left);
    EXPECT_EQ(readerSteps, 1);
}
