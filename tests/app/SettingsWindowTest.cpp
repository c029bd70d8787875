/*
 * Drives the settings window alone and through the app, checking its tabs, its rebuild on a
 * language change, closing by Escape, its looks, and the app's end while one of its pop-ups is
 * open. Tests that make the window themselves give it a store that must outlive it; the others
 * call open first, since showSettings needs the fixture's app.
 */
#include "CommandsFixture.h"

#include "app/SettingsWindow.h"
#include "screens/SettingsForm.h"
#include "screens/SourcesView.h"
#include "support/widgets/Screenshots.h"

#include <QLineEdit>
#include "state/ReaderPreferences.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>

namespace {

using SettingsWindowTest = CommandsFixture;

TEST_F(SettingsWindowTest, HoldsBothTabsScrollingAndRebuiltInArabic)
{
    std::unique_ptr<StudyStore> study = makeStore();
    // Made with new and not deleted here: closing it has to delete it, which alive shows by
    // turning null.
    auto* settings = new SettingsWindow(*study, noKey());
    const QPointer<SettingsWindow> alive = settings;
    settings->show();
    waitFor([&] { return !study->loading(); });
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(settings->size(), SettingsWindow::windowSize);
    EXPECT_EQ(settings->tabText(0), QStringLiteral("Reading"));
    EXPECT_EQ(settings->tabText(1), QStringLiteral("Library"));
    EXPECT_NE(qobject_cast<QScrollArea*>(settings->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<QScrollArea*>(settings->widget(1)), nullptr);
    // Kept as a tracking pointer because the language change replaces the form: this one must be
    // gone while form() gives a new one.
    const QPointer<SettingsForm> form = settings->form();
    ASSERT_TRUE(form);
    ASSERT_NE(settings->sources(), nullptr);

    study->setLanguage(AppLanguage::arabic);
    settle();
    EXPECT_EQ(settings->tabText(0), QStringLiteral("القراءة"));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("الإعدادات"));
    EXPECT_TRUE(form.isNull());
    EXPECT_NE(settings->form(), nullptr);

    settings->close();
    settle();
    // Deletions put off with deleteLater are carried out here at the latest, so the check below
    // does not depend on when an event loop would get to them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Escape closes the window as it closes a dialog, wherever the focus is in it.
TEST_F(SettingsWindowTest, EscapeClosesIt)
{
    open();
    // Functions rather than widgets, because each round gets a new window and the widget must be
    // found in that one.
    const std::pair<const char*, std::function<QWidget*(SettingsWindow*)>> places[] = {
        {"the key field", [](SettingsWindow* settings) -> QWidget* { return settings->form()->keyField(); }},
        {"a slider", [](SettingsWindow* settings) -> QWidget* { return settings->form()->findChild<QSlider*>(); }},
        {"the tabs", [](SettingsWindow* settings) -> QWidget* { return settings->tabBar(); }},
    };
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        const QPointer<SettingsWindow> settings = app->showSettings();
        activate(settings);
        QWidget* focused = place(settings);
        ASSERT_NE(focused, nullptr);
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(!settings || !settings->isVisible());
        EXPECT_EQ(SettingsWindow::find(store()), nullptr);
    }
}

TEST_F(SettingsWindowTest, Screenshots)
{
    std::unique_ptr<StudyStore> study = startedStore();
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("settings-window"), [&] {
        return std::make_unique<SettingsWindow>(*study, noKey());
    }, SettingsWindow::windowSize);
    ASSERT_EQ(shots.size(), 4);
    for (const Screenshot& shot : shots) {
        EXPECT_EQ(shot.image.size(), SettingsWindow::windowSize) << shot.suffix().toStdString();
        // Four pixels in from the left edge and up from the bottom, for example (4, 596) in an
        // image 600 high, taken as the window's background. A palette built from that colour must
        // be dark exactly when the shot is a dark one.
        const QColor corner = pixelAt(shot.image, {4, shot.image.height() - 4});
        EXPECT_EQ(AppAppearances::isDark(QPalette(corner)), shot.dark) << shot.suffix().toStdString();
    }
}

} // namespace

namespace {

// Deleting a settings window deletes its alert, sheets and pop-ups, which are
// top-level widgets too: the application must not touch them afterwards,
// whichever are open, and in whichever order its windows were made.
TEST_F(SettingsWindowTest, TheApplicationEndsWithEveryPopUpOfSettingsOpen)
{
    const QList<std::pair<const char*, std::function<void(SettingsWindow&)>>> popUps{
        {"fontAlert", [this](SettingsWindow&) { store().preferences()->setFontError(QStringLiteral("broken font")); }},
        {"languageList",
         [](SettingsWindow& settings) {
             auto* language = settings.form()->findChild<QComboBox*>();
             ASSERT_NE(language, nullptr);
             language->showPopup();
         }},
        {"fontSheet",
         [](SettingsWindow& settings) {
             for (auto* button : settings.form()->findChildren<QPushButton*>())
                 if (button->text() == QStringLiteral("Amiri"))
                     button->click();
         }},
    };
    for (const auto& [name, openIt] : popUps) {
        SCOPED_TRACE(name);
        open();
        SettingsWindow* settings = app->showSettings();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
        openIt(*settings);
        settle();
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Walks up the parents of each top-level widget, so a pop-up whose parent lies deep in
            // the form counts too. The window itself does not, as the walk starts above it.
            for (QWidget* above = widget->parentWidget(); above != nullptr; above = above->parentWidget())
                shown += above == settings && widget->isVisible();
        }
        // One exactly: none would mean the pop-up never opened, and the app would then end without
        // the case being tested.
        EXPECT_EQ(shown, 1);
        // Ended by a signal: the event loop stops with every window as it was.
        app.reset();
        settle();
    }
}

} // namespace
