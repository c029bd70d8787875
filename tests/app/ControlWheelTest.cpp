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
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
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
    QWidget* target = window->childAt(inWindow);
    ASSERT_NE(target, nullptr);
    const QPointF local = target->mapFrom(window, QPointF(inWindow));
    QWheelEvent wheel(local, QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

// What a control shows and what the program keeps of it.
struct Reading {
    int value;
    QString stored;

    bool operator==(const Reading&) const = default;
    friend void PrintTo(const Reading& reading, std::ostream* out)
    {
        *out << reading.value << " (" << reading.stored.toStdString() << ")";
    }
};

QString storedSettings(const StudyStore& store)
{
    const ReaderConfiguration configuration = store.preferences()->configuration();
    return QStringLiteral("%1|%2|%3|%4")
        .arg(store.language() ? AppLanguages::rawValue(*store.language()) : QString())
        .arg(configuration.matnSize)
        .arg(configuration.commentarySize)
        .arg(configuration.lineSpacing);
}

int valueOf(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    return qobject_cast<const QAbstractSlider*>(control)->value();
}

class ControlWheelTest : public CommandsFixture {
protected:
    struct Control {
        QString name;
        QWidget* widget;
        // The page around it, when there is one that scrolls.
        QScrollArea* page;
    };

    Reading read(const Control& control) const { return {valueOf(control.widget), storedSettings(store())}; }

    // Every combo box and slider of the settings form.
    QList<Control> settingsControls()
    {
        SettingsWindow* settings = app->showSettings(SettingsWindow::Tab::reading);
        settle();
        auto* page = qobject_cast<QScrollArea*>(settings->widget(0));
        QList<Control> found;
        for (QComboBox* combo : settings->form()->findChildren<QComboBox*>())
            found.append({QStringLiteral("settings combo ") + combo->currentText(), combo, page});
        for (QSlider* slider : settings->form()->findChildren<QSlider*>())
            found.append({QStringLiteral("settings slider ") + slider->accessibleName(), slider, page});
        return found;
    }

    QList<Control> readerControls()
    {
        awaitTask(store().open(library->matn[0]));
        settle();
        auto* reader = qobject_cast<ReaderView*>(window->content()->stack()->currentWidget());
        EXPECT_NE(reader, nullptr);
        if (reader == nullptr)
            return {};
        ReaderToolBar* bar = reader->readerToolBar();
        QTest::mouseClick(bar->textButton(), Qt::LeftButton);
        settle();
        QList<Control> found;
        for (QSlider* slider : bar->textControls()->findChildren<QSlider*>())
            found.append({QStringLiteral("reader slider ") + slider->accessibleName(), slider, nullptr});
        return found;
    }

    QList<Control> wordStudyControls(WordStudyView& sheet)
    {
        sheet.show();
        settle();
        sheet.tabButton(WordStudyTab::all)->click();
        settle();
        return {{QStringLiteral("work picker"), sheet.workPicker(), nullptr}};
    }

    void expectWheelChangesNothing(const QList<Control>& controls)
    {
        for (const Control& control : controls) {
            SCOPED_TRACE(control.name.toStdString());
            ASSERT_TRUE(control.widget->isVisible());
            if (control.page != nullptr)
                control.page->ensureWidgetVisible(control.widget);
            settle();
            const Reading before = read(control);
            const int scrolled = control.page != nullptr ? control.page->verticalScrollBar()->value() : 0;
            turnWheelOver(control.widget);
            settle();
            EXPECT_EQ(read(control), before);
            EXPECT_FALSE(control.widget->hasFocus());
            if (control.page != nullptr && scrolled < control.page->verticalScrollBar()->maximum()) {
                EXPECT_GT(control.page->verticalScrollBar()->value(), scrolled) << "the page scrolls";
            }
        }
    }
};

} // namespace

TEST_F(ControlWheelTest, TheWheelOverAnUnfocusedControlScrollsThePageAndChangesNothing)
{
    open();
    const QList<Control> settings = settingsControls();
    ASSERT_EQ(settings.size(), 4); // the language, then the three text sliders
    expectWheelChangesNothing(settings);

    const QList<Control> reader = readerControls();
    ASSERT_EQ(reader.size(), 3);
    expectWheelChangesNothing(reader);

    WordStudyView sheet(store(), QString(), std::nullopt, window);
    expectWheelChangesNothing(wordStudyControls(sheet));
}

// The controls stay usable: one that has the focus answers the wheel as before.
TEST_F(ControlWheelTest, AFocusedControlStillAnswersTheWheel)
{
    open();
    const QList<Control> settings = settingsControls();
    ASSERT_FALSE(settings.isEmpty());
    const Control& slider = settings.last();
    QTest::mouseClick(slider.widget, Qt::LeftButton, {}, slider.widget->rect().center());
    settle();
    ASSERT_TRUE(slider.widget->hasFocus());
    const Reading before = read(slider);
    turnWheelOver(slider.widget);
    settle();
    EXPECT_NE(read(slider).value, before.value);
    EXPECT_NE(read(slider).stored, before.stored);
}
