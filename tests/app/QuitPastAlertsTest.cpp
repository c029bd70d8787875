/*
 * Starts the program once for each pairing of a dialog with a way to quit, 32 starts in all, and
 * checks that quitting closes the windows and writes a setting still waiting to be saved. A start
 * goes through openOnHeldSettings, the dialog's own show function, topDialog to find what came up,
 * then the quit run inside the program's loop. The settings in held are shared by the store and
 * the test, so they have to outlive the app.
 */
#include "CommandsFixture.h"

#include "app/ContentView.h"
#include "app/HomeView.h"
#include "app/NavigationStack.h"
#include "app/SettingsWindow.h"
#include "app/WelcomeSheet.h"
#include "chat/ChatEvidence.h"
#include "chat/views/ChatEvidenceView.h"
#include "chat/views/StudyChatPanel.h"
#include "reader/ReaderState.h"
#include "reader/ReaderView.h"
#include "state/ReaderPreferences.h"
#include "support/ProgramLoop.h"
#include "views/ExternalLinks.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

#include <chrono>

namespace {

// Every alert, sheet and dialog the program shows, each put up where the
// program puts it; then Ctrl+Q pressed where the keyboard is (the focused
// widget of that dialog) or File › Quit chosen in the main window's menu bar.
// Either ends the program, and what the settings held back is in the file.
class QuitPastAlertsTest : public CommandsFixture {
protected:
    const QString heldKey = QStringLiteral("heldBackByTheTest");
    // Settings of their own for each start, which hold a value back far
    // longer than any test runs: only the way out writes it.
    std::unique_ptr<Defaults> held;
    // Numbers the settings files, held-1.json for the first start and held-2.json for the next, so
    // no start reads what an earlier one wrote. The test uses the current number again to read the
    // file back.
    int starts = 0;

    // Makes new settings, a store on them and an app, then waits until the library is loaded and
    // the main window is active, as key presses and activeWindow depend on that. The store keeps
    // using the settings it is given, so held must not be replaced while an app lives.
    void openOnHeldSettings(std::optional<AppLanguage> language)
    {
        held = std::make_unique<Defaults>(dir.filePath(QStringLiteral("held-%1.json").arg(++starts)),
                                          std::chrono::hours(1));
        auto study = std::make_unique<StudyStore>(*held, services());
        study->setLanguage(language);
        SorvikApp::Services services;
        services.releaseFeed = {QString()};
        services.keyStore = noKey();
        app = std::make_unique<SorvikApp>(std::move(study), services);
        window = app->newWindow();
        waitFor([&] { return !store().loading(); });
        activate(window);
        settle();
    }

    // Waits for the passage to open and the screen change to settle before looking at the stack.
    // Gives null if the current screen is not the reader, which callers assert.
    ReaderView* openReader()
    {
        QCoro::waitFor(store().open(library->matn[0]));
        settle();
        return qobject_cast<ReaderView*>(window->content()->stack()->currentWidget());
    }

    SettingsWindow* openSettings()
    {
        SettingsWindow* settings = app->showSettings();
        activate(settings);
        return settings;
    }

    // Compares the whole text, so the caller must know the language on screen. Gives the first
    // match, or null.
    static QPushButton* button(QWidget* within, const QString& text)
    {
        for (auto* button : within->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    static QList<QDialog*> dialogWindowsOver(const QWidget* window)
    {
        QList<QDialog*> shown;
        // Searches children at every depth, then leaves out hidden dialogs and those embedded in
        // another widget.
        for (QDialog* dialog : window->findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->isWindow())
                shown.append(dialog);
        return shown;
    }

    // The active window once it is a dialog with no dialog of its own over it.
    static QDialog* topDialog()
    {
        QDialog* found = nullptr;
        // Polled because a dialog can become active some time after the call that asked for it.
        // With an alert over a sheet, the sheet has a visible dialog over it and is passed over
        // until the alert is active.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            found = qobject_cast<QDialog*>(QApplication::activeWindow());
            return found != nullptr && found->isVisible() && dialogWindowsOver(found).isEmpty();
        }, 10000));
        return found;
    }

    // File › Quit by mouse: the menu bar's own File while nothing blocks the
    // main window, else the one opened past the sheet, as a press on the
    // title there does.
    void fileQuit()
    {
        QMenuBar* bar = window->menuBar();
        // Centre of the first menu's title in the menu bar's own coordinates. A click on the bar
        // takes it as it is, while openQuitPastSheet gets it mapped to the window.
        const QPoint title = bar->actionGeometry(bar->actions().constFirst()).center();
        if (dialogWindowsOver(window).isEmpty())
            QTest::mouseClick(bar, Qt::LeftButton, {}, title);
        else
            ASSERT_TRUE(app->commands().openQuitPastSheet(window, bar->mapTo(window, title)));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action(Command::quit)).center());
    }

    void TearDown() override
    {
        // The opener is program-wide and would still refuse links in the next test.
        ExternalLinks::setOpenerForTesting({});
        // The store first: it writes to the settings on its way out.
        CommandsFixture::TearDown();
        held.reset();
    }
};

TEST_F(QuitPastAlertsTest, CtrlQAndFileQuitEndTheProgramPastEveryDialog)
{
    // One dialog to test: the name goes into failure messages, and the language is set before the
    // app is made. No language counts as a first start, which brings up the welcome sheet by
    // itself, hence the empty function in that entry.
    struct Dialog {
        const char* name;
        std::optional<AppLanguage> language;
        // Puts it up.
        std::function<void()> show;
    };
    // Makes every link fail to open, which is what brings up the alert.
    const auto noLink = [] { ExternalLinks::setOpenerForTesting([](const QUrl&) { return false; }); };
    const QString error = QStringLiteral("The library could not be opened.");
    const Dialog dialogs[] = {
        {"the welcome sheet", std::nullopt, [] {}},
        // As a damaged settings file brings it up at the start.
        {"the Library alert", AppLanguage::english, [&] { store().setError(error); }},
        // As a library that fails at the first start brings it up.
        {"the Library alert over the welcome sheet", std::nullopt, [&] {
             // The sheet has to be visible first, or the alert would not come up over it.
             waitFor([&] { return window->content()->welcomeSheet() && window->content()->welcomeSheet()->isVisible(); });
             store().setError(error);
         }},
        {"the tour", AppLanguage::english, [&] { store().setShowTutorial(true); }},
        {"the dictionary", AppLanguage::arabic, [&] {
             auto* home = qobject_cast<HomeView*>(window->content()->stack()->currentWidget());
             ASSERT_TRUE(home);
             home->dictionaryButton()->click();
         }},
        {"the word study sheet", AppLanguage::english, [&] {
             ReaderView* reader = openReader();
             ASSERT_TRUE(reader);
             reader->state().setSelectedWord(WordSelection{QStringLiteral("الماء")});
         }},
        {"the chat's settings sheet", AppLanguage::english, [&] {
             ReaderView* reader = openReader();
             ASSERT_TRUE(reader);
             auto* panel = qobject_cast<StudyChatPanel*>(reader->chatPanel());
             ASSERT_TRUE(panel);
             panel->settingsButton()->click();
         }},
        {"the chat's evidence sheet", AppLanguage::english, [&] {
             ReaderView* reader = openReader();
             ASSERT_TRUE(reader);
             ChatEvidence evidence;
             evidence.id = QStringLiteral("matn:1");
             evidence.sourceID = QStringLiteral("matn");
             evidence.title = QStringLiteral("Matn");
             evidence.text = library->matn[0].text;
             // Made as the panel makes it for a tapped citation.
             auto* sheet = new ChatEvidenceView(store(), evidence, QString(), reader->chatPanel());
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->open();
         }},
        {"Link Not Opened over the main window", AppLanguage::english, [&] {
             noLink();
             ExternalLinks::open(ExternalLinks::supportMail(), window);
         }},
        {"Link Not Opened over a sheet", AppLanguage::english, [&] {
             noLink();
             store().setShowTutorial(true);
             waitFor([&] { return window->content()->welcomeSheet() && window->content()->welcomeSheet()->isVisible(); });
             ExternalLinks::open(ExternalLinks::supportMail(), window->content()->welcomeSheet());
         }},
        {"the privacy policy over settings", AppLanguage::english, [&] {
             QPushButton* privacy = button(openSettings(), QStringLiteral("Privacy Policy"));
             ASSERT_TRUE(privacy);
             privacy->click();
         }},
        {"the font chooser over settings", AppLanguage::english, [&] {
             QPushButton* font = button(openSettings(), QStringLiteral("Amiri"));
             ASSERT_TRUE(font);
             font->click();
         }},
        {"the font file dialog over settings", AppLanguage::english, [&] {
             QPushButton* import = button(openSettings(), QStringLiteral("Import Font File…"));
             ASSERT_TRUE(import);
             import->click();
         }},
        {"the Font alert over settings", AppLanguage::english, [&] {
             openSettings();
             store().preferences()->setFontError(QStringLiteral("The font could not be read."));
         }},
        {"Link Not Opened over settings", AppLanguage::english, [&] {
             noLink();
             ExternalLinks::open(ExternalLinks::supportMail(), openSettings());
         }},
        {"Software Update", AppLanguage::english, [&] { action(Command::checkForUpdates)->trigger(); }},
    };
    struct Way {
        const char* name;
        std::function<void()> quit;
    };
    const Way ways[] = {
        {"Ctrl+Q", [] {
             QWidget* focused = QApplication::focusWidget();
             ASSERT_TRUE(focused);
             // Fails here if the focus stayed in the main window, where the key press would not
             // test quitting from a dialog.
             ASSERT_TRUE(qobject_cast<QDialog*>(focused->window())) << focused->metaObject()->className();
             QTest::keyClick(focused, Qt::Key_Q, Qt::ControlModifier);
         }},
        {"File › Quit", [this] { fileQuit(); }},
    };
    for (const Dialog& dialog : dialogs) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(dialog.name) + ", " + way.name);
            openOnHeldSettings(dialog.language);
            dialog.show();
            settle();
            // Quitting may delete the dialog and the main window, so both are held by pointers
            // that then turn null; the checks below accept either deleted or hidden.
            const QPointer<QDialog> shown = topDialog();
            ASSERT_TRUE(shown);
            // Set once the dialog is up, just before quitting. With a delay of one hour, it can
            // reach the file in time only if quitting writes it.
            held->setValueSoon(heldKey, 7);

            const QPointer<MainWindow> main = window;
            EXPECT_EQ(runProgramLoop(way.quit), 0);
            EXPECT_TRUE(!main || !main->isVisible());
            EXPECT_TRUE(!shown || !shown->isVisible());
            EXPECT_EQ(SettingsWindow::find(store()), nullptr);
            // Read through a second Defaults while app and held still exist, so the value was
            // written by quitting and not by their destruction.
            EXPECT_EQ(Defaults(dir.filePath(QStringLiteral("held-%1.json").arg(starts))).value(heldKey).toLongLong(), 7);
            app.reset();
            held.reset();
            settle();
        }
    }
}

} // namespace
