#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MainWindow;
class MenuShortcutStyle;
class QAction;
class QActionGroup;
class QMenu;
class QWidget;
class StudyStore;
enum class ReadingCommand;

// The menu commands: one table of actions (title, keys, what they do, when
// they are enabled) shared by the menu bars of every main window. Titles are
// looked up again when the language changes; enabled states and changing
// titles follow the store's signals and the active window, never the opening
// of a menu, so a disabled command's keys do nothing. Each key sequence has
// this one owner in a main window; the text fields answer the standard
// editing keys themselves. Quit's keys reach past every dialog: each one shown
// in a window of its own is given the Quit action.
class AppCommands : public QObject {
    Q_OBJECT
public:
    enum class Command {
        newWindow, settings, closeWindow, quit,
        undo, redo, cut, copy, paste, selectAll, findPassage, lookUp, highlight, annotate,
        toggleSidebar, fullScreen,
        continueReading, next, previous, bookmark,
        tutorial, checkForUpdates,
    };

    // What the commands ask of the application beyond the store.
    struct Handlers {
        std::function<void()> newWindow;
        std::function<void()> showSettings;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
        // The main window the window commands act on: the active one, else the last used.
        std::function<MainWindow*()> currentWindow;
    };

    AppCommands(StudyStore& store, Handlers handlers, QObject* parent = nullptr);
    ~AppCommands() override;

    QAction* action(Command command) const;
    // The appearance choices of the View menu.
    QActionGroup* appearanceChoices() const { return m_appearance; }

    // Gives a main window the menu bar: File, Edit, View, Go, Help.
    void addMenus(MainWindow* window);
    // The commands' keys for a window without the menu bar (the settings window).
    void addKeys(QWidget* window);
    // A window a sheet blocks takes no mouse input, its menu bar's included,
    // yet Quit may not wait for the sheet: for a press at this place in such
    // a window on the title of the menu that holds Quit, opens that menu
    // under it with Quit alone. False for a press anywhere else.
    bool openQuitPastSheet(MainWindow* window, QPoint place);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        Command command;
        std::function<QString()> title;
        QList<QKeySequence> keys;
        std::function<void()> perform;
        // None: always enabled.
        std::function<bool()> enabled;
    };

    QList<Row> table();
    void editFocused(const char* slot);
    void performReading(ReadingCommand command);
    void retitle();
    void updateEnabled();

    StudyStore& m_store;
    Handlers m_handlers;
    QList<Row> m_rows;
    QList<QAction*> m_actions;
    QActionGroup* m_appearance;
    MenuShortcutStyle* m_menuStyle;
    // Each window's menus with the English of their titles and the menu bar
    // or menu they stand in, among whose menus their shortcut letters differ.
    struct MenuTitle {
        QPointer<QMenu> menu;
        QString english;
        QPointer<QWidget> holder;
    };
    QList<MenuTitle> m_menus;
};
