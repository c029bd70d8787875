/*
 * Turns the mouse wheel over controls on three surfaces in turn (the settings form, the reader's
 * text controls and the word study sheet) and checks what moved. Each surface has a helper that
 * brings it up and returns its controls, and expectWheel() takes that list through every starting
 * state that suits the control. A round puts the control in its state, takes a Reading, sends one
 * notch and compares a second Reading with the first. Focus, open lists and scroll position are
 * shared between rounds, so each round resets them.
 */
#include "CommandsFixture.h"

#include "app/ContentView.h"
#include "app/NavigationStack.h"
#include "app/SettingsWindow.h"
#include "reader/ReaderToolBar.h"
#include "reader/ReaderView.h"
#include "screens/WordStudyView.h"
#include "state/ReaderPreferences.h"
#include "views/TextControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Turns the wheel one notch down over the middle of the control as the window
// system does: to the innermost widget under the pointer, as a spontaneous
// event, which Qt hands on to the parents while they ignore it.
void turnWheelOver(QWidget* control)
{
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, control->rect().center());
    // The target may be a child of the control, such as the line edit inside a spin box; the wheel
    // then reaches the control only by being passed up.
    QWidget* target = window->childAt(inWindow);
    ASSERT_NE(target, nullptr);
    const QPointF local = target->mapFrom(window, QPointF(inWindow));
    // The angle is in eighths of a degree: 120 is 15 degrees, one notch of a common wheel, and the
    // minus sign turns it down. The pixel delta stays null, as with a plain mouse.
    QWheelEvent wheel(local, QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt gives a wheel event without this mark to its receiver alone, so the page around a control
    // would never get the chance to scroll.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Sent through notify() directly, because sendEvent() would clear the spontaneous mark again.
    qApp->notify(target, &wheel);
}

// What a control shows and what the program keeps of it.
struct Reading {
    int value;
    QString stored;

    bool operator==(const Reading&) const = default;
    // GoogleTest finds this by argument lookup and prints both halves when a comparison of
    // readings fails.
    friend void PrintTo(const Reading& reading, std::ostream* out)
    {
        *out << reading.value << " (" << reading.stored.toStdString() << ")";
    }
};

// Joins the language and the three text settings into one string, so one comparison notices a
// change in whichever of them a control writes. With no language chosen, sizes 20 and 18 and
// spacing 2 it gives "|20|18|2".
QString storedSettings(const StudyStore& store)
{
    const ReaderConfiguration configuration = store.preferences()->configuration();
    return QStringLiteral("%1|%2|%3|%4")
        .arg(store.language() ? AppLanguages::rawValue(*store.language()) : QString())
        .arg(configuration.matnSize)
        .arg(configuration.commentarySize)
        .arg(configuration.lineSpacing);
}

// A combo box counts by the index of its current entry. Whatever is neither a combo box nor a spin
// box must be a slider, as the last cast is used without a check.
int valueOf(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    if (const auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    return qobject_cast<const QAbstractSlider*>(control)->value();
}

// What the user did with the control before turning the wheel over it.
enum class Before {
    // prepare() leaves the control alone; that it has no focus rests on the clearFocus() that ends
    // each round.
    nothing,
    // Clicked it, its list opened, Escape closed it with nothing chosen: the
    // combo box keeps the focus.
    listOpenedAndClosed,
    // The list is still open when the wheel turns, and expectWheel() closes it afterwards.
    listOpen,
    // Clicked a slider or a spin box: it has the keyboard focus.
    focused,
};

const char* nameOf(Before before)
{
    switch (before) {
    case Before::nothing:
        return "never focused";
    case Before::listOpenedAndClosed:
        return "focused after its list was opened and closed";
    case Before::listOpen:
        return "list open";
    case Before::focused:
        return "focused";
    }
    return "";
}

class ControlWheelTest : public CommandsFixture {
protected:
    struct Control {
        QString name;
        // Becomes null when the widget is destroyed, which is how expectWheel() notices that a
        // page was rebuilt under it.
        QPointer<QWidget> widget;
        // The page around it, when there is one that scrolls.
        QScrollArea* page;
    };

    Reading read(const Control& control) const { return {valueOf(control.widget), storedSettings(store())}; }

    // Every combo box, slider and spin box of the settings form.
    QList<Control> settingsControls()
    {
        SettingsWindow* settings = app->showSettings(SettingsWindow::Tab::reading);
        settle();
        // Null if the first tab is not a scroll area; expectWheel() then leaves out its checks of
        // the page.
        auto* page = qobject_cast<QScrollArea*>(settings->widget(0));
        QList<Control> found;
        for (QComboBox* combo : settings->form()->findChildren<QComboBox*>())
            found.append({QStringLiteral("settings combo ") + combo->currentText(), combo, page});
        for (QSlider* slider : settings->form()->findChildren<QSlider*>())
            found.append({QStringLiteral("settings slider ") + slider->accessibleName(), slider, page});
        for (QSpinBox* spin : settings->form()->findChildren<QSpinBox*>())
            found.append({QStringLiteral("settings spin box ") + spin->accessibleName(), spin, page});
        return found;
    }

    QList<Control> readerControls()
    {
        awaitTask(store().open(library->matn[0]));
        settle();
        auto* reader = qobject_cast<ReaderView*>(window->content()->stack()->currentWidget());
        // A fatal assertion needs a function that returns void, so this one records the failure
        // and returns an empty list, which the test's check of the count then stops at.
        EXPECT_NE(reader, nullptr);
        if (reader == nullptr)
            return {};
        ReaderToolBar* bar = reader->readerToolBar();
        // The text controls are opened by a click on their button first, as expectWheel() requires
        // every control to be visible.
        QTest::mouseClick(bar->textButton(), Qt::LeftButton);
        settle();
        QList<Control> found;
        for (QSlider* slider : bar->textControls()->findChildren<QSlider*>())
            found.append({QStringLiteral("reader slider ") + slider->accessibleName(), slider, nullptr});
        return found;
    }

    // The caller owns the sheet and must keep it alive while the returned list is in use, since
    // the picker belongs to it.
    QList<Control> wordStudyControls(WordStudyView& sheet)
    {
        sheet.show();
        settle();
        sheet.tabButton(WordStudyTab::all)->click();
        settle();
        return {{QStringLiteral("work picker"), sheet.workPicker(), nullptr}};
    }

    void prepare(const Control& control, Before before)
    {
        QWidget* widget = control.widget;
        switch (before) {
        case Before::nothing:
            break;
        case Before::listOpenedAndClosed:
        case Before::listOpen:
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
            settle();
            ASSERT_TRUE(qobject_cast<QComboBox*>(widget)->view()->isVisible()) << "the list opens";
            if (before == Before::listOpenedAndClosed) {
                // An open popup takes the keyboard, so Escape goes to it and not to the combo box.
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                settle();
                ASSERT_FALSE(qobject_cast<QComboBox*>(widget)->view()->isVisible());
                // Focus must remain here, or this state would be no different from one never
                // focused.
                ASSERT_TRUE(widget->hasFocus());
            }
            break;
        case Before::focused:
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
            settle();
            ASSERT_TRUE(widget->hasFocus());
            break;
        }
    }

    // The wheel changes a value only over a focused slider or spin box; over a
    // combo box with its list open it belongs to the list; otherwise it moves
    // the page.
    void expectWheel(const QList<Control>& controls)
    {
        for (const Control& control : controls) {
            const bool combo = qobject_cast<QComboBox*>(control.widget) != nullptr;
            // A combo box is never tried as merely focused, and a slider or spin box has no list
            // to open.
            const QList<Before> befores = combo
                ? QList<Before>{Before::nothing, Before::listOpenedAndClosed, Before::listOpen}
                : QList<Before>{Before::nothing, Before::focused};
            for (const Before before : befores) {
                SCOPED_TRACE(control.name.toStdString() + ", " + nameOf(before));
                ASSERT_TRUE(control.widget);
                ASSERT_TRUE(control.widget->isVisible());
                if (control.page != nullptr) {
                    // Starting from the top, the page scrolls only as far as the control needs,
                    // whatever the round before left behind.
                    control.page->verticalScrollBar()->setValue(0);
                    control.page->ensureWidgetVisible(control.widget);
                }
                settle();
                prepare(control, before);
                // Read after prepare(), because the click itself may move a slider; only what the
                // wheel does is to count.
                const Reading readingBefore = read(control);
                const int scrolled = control.page != nullptr ? control.page->verticalScrollBar()->value() : 0;
                turnWheelOver(control.widget);
                settle();
                ASSERT_TRUE(control.widget) << "the page was built again: the wheel changed the language";
                // The control needs room to move in the wheel's direction: one already at that end
                // would keep its value and fail here.
                if (before == Before::focused) {
                    EXPECT_NE(read(control).value, readingBefore.value);
                    EXPECT_NE(read(control).stored, readingBefore.stored) << "and kept";
                } else
                    EXPECT_EQ(read(control), readingBefore);
                const bool pageMoves = before == Before::nothing || before == Before::listOpenedAndClosed;
                // A page at its end cannot scroll further down, so nothing is asked of it. If the
                // whole form fits, the maximum is 0, scrolled is 0 and the check is skipped.
                if (control.page != nullptr && scrolled < control.page->verticalScrollBar()->maximum()) {
                    if (pageMoves)
                        EXPECT_GT(control.page->verticalScrollBar()->value(), scrolled) << "the page scrolls";
                    else
                        EXPECT_EQ(control.page->verticalScrollBar()->value(), scrolled) << "the page stays";
                }
                // A list left open would catch the clicks and the wheel of the next round.
                if (before == Before::listOpen)
                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                control.widget->clearFocus();
                settle();
            }
        }
    }
};

} // namespace

TEST_F(ControlWheelTest, TheWheelChangesOnlyAFocusedSliderAndElseScrollsThePage)
{
    open();
    const QList<Control> settings = settingsControls();
    // The exact count also keeps the test from passing over an empty list, for which expectWheel()
    // would check nothing.
    ASSERT_EQ(settings.size(), 4); // the language, then the three text sliders
    expectWheel(settings);

    const QList<Control> reader = readerControls();
    ASSERT_EQ(reader.size(), 3);
    expectWheel(reader);

    WordStudyView sheet(store(), QString(), std::nullopt, window);
    expectWheel(wordStudyControls(sheet));
}
