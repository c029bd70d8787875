/*
 * Builds one table of rows, each joining a command to its title, keys, action and enabling test,
 * and makes one QAction from each row. Row i and action i belong together: both lists are filled
 * in the constructor and read by the same index afterwards. Store signals, focus changes and
 * window events lead to two refreshes, updateEnabled() running the tests and retitle() asking for
 * the titles again. Editing commands go by slot name to the focused widget, reading commands to
 * the nearest reading target.
 */
#include "app/AppCommands.h"

#include "app/MainWindow.h"
#include "app/MenuShortcutStyle.h"
#include "app/SettingsWindow.h"
#include "library/SorvikEdition.h"
#include "reader/ReadingCommand.h"
#include "state/AppAppearance.h"
#include "state/StudyStore.h"
#include "views/AppearanceMenu.h"
#include "views/Mnemonics.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Only the pointer is kept, so the argument must outlive the row, as a string literal does. L runs
// at each call, which lets retitle() pick up a new language.
std::function<QString()> text(const char* english)
{
    return [english] { return L(QString::fromUtf8(english)); };
}

QKeySequence ctrl(Qt::Key key, Qt::KeyboardModifiers more = {})
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier | more, key));
}

// The editing commands reach these, through their own slots.
bool isTextField(const QWidget* widget)
{
    // qobject_cast gives null for a null widget, so having no focus at all counts as no text
    // field.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

// Whatever is none of the three field kinds, null included, counts as read-only, so a command that
// changes text stays off there.
bool isReadOnly(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isReadOnly();
    return true;
}

} // namespace

AppCommands::AppCommands(StudyStore& store, Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_handlers(std::move(handlers))
    , m_appearance(makeAppearanceChoices(store, this))
    , m_menuStyle(new MenuShortcutStyle)
{
    // QWidget::setStyle takes no ownership, so the style is parented here; it has to live as long
    // as the menus that use it.
    m_menuStyle->setParent(this);
    // The rows capture this object and the store, so they must not be used after it is gone.
    m_rows = table();
    for (const Row& row : m_rows) {
        auto* action = new QAction(this);
        action->setShortcuts(row.keys);
        // The function is copied into the connection, so triggering does not depend on the row's
        // place in m_rows. The checked flag that triggered sends is dropped.
        connect(action, &QAction::triggered, this, [perform = row.perform] { perform(); });
        m_actions.append(action);
    }
    // The enabling tests and the changing titles read the store when called and notice nothing by
    // themselves; a test that comes to depend on other store state needs its signal in this list.
    for (const auto changed : {&StudyStore::passageChanged, &StudyStore::pathChanged, &StudyStore::activePaneChanged,
                               &StudyStore::statisticsChanged, &StudyStore::savedIDsChanged})
        connect(&store, changed, this, [this] {
            updateEnabled();
            retitle();
        });
    // The editing commands depend on which widget has the focus, so their tests run again whenever
    // it moves.
    connect(qApp, &QApplication::focusChanged, this, &AppCommands::updateEnabled);
    connect(&store, &StudyStore::languageChanged, this, &AppCommands::retitle);
    // On the application object the filter sees the events of every widget, including dialogs made
    // elsewhere, so eventFilter() must stay cheap.
    qApp->installEventFilter(this);
    // The actions have no text and are all enabled until this first pass, since no signal has
    // arrived yet.
    updateEnabled();
    retitle();
}

AppCommands::~AppCommands() = default;

QList<AppCommands::Row> AppCommands::table()
{
    // Lambdas that capture this reference are bound to the store itself, not to the local name, so
    // they stay valid after the function returns.
    StudyStore& store = m_store;
    // An unset currentWindow handler gives null, the same as having no main window, so each user
    // of this tests the result. The other handlers are called untested and must be set, as calling
    // an empty std::function throws.
    const auto window = [this] { return m_handlers.currentWindow ? m_handlers.currentWindow() : nullptr; };
    const auto textCommand = [this](Command command, const char* title, QKeySequence::StandardKey key,
                                    const char* slot, bool changesText) {
        // keyBindings returns the platform's own keys for the command, which may be several.
        return Row{command, text(title), QKeySequence::keyBindings(key), [this, slot] { editFocused(slot); },
                   [changesText] {
                       // With a read-only field focused, Copy passes changesText as false and
                       // stays enabled, while Cut passes true and is disabled. With no text field
                       // focused both are off.
                       const QWidget* focused = QApplication::focusWidget();
                       return isTextField(focused) && !(changesText && isReadOnly(focused));
                   }};
    };
    // These rows have no enabling test, so their keys always fire and performReading() decides at
    // that moment whether anything happens.
    const auto reading = [this](Command command, const char* title, QKeySequence key, ReadingCommand reading) {
        return Row{command, text(title), {key}, [this, reading] { performReading(reading); }, {}};
    };
    // Returns a test rather than a result: the direction is fixed now, the store is asked at every
    // refresh.
    const auto stepping = [&store](bool forward) {
        return [&store, forward] { return store.isReading() && (forward ? store.canStepForward() : store.canStepBack()); };
    };
    const auto isSaved = [&store] { return store.passage() && store.savedIDs().contains(store.passage()->id); };

    return {
        // File
        {Command::newWindow, text("New Window"), {ctrl(Qt::Key_N)}, [this] { m_handlers.newWindow(); }, {}},
        {Command::settings, text("Settings…"), {ctrl(Qt::Key_Comma)}, [this] { m_handlers.showSettings(); }, {}},
        {Command::closeWindow, text("Close Window"), {ctrl(Qt::Key_W)}, [window] {
             // The settings window is closed like any other when it is in front.
             if (auto* settings = qobject_cast<SettingsWindow*>(QApplication::activeWindow()))
                 settings->close();
             else if (MainWindow* shown = window())
                 shown->close();
         }, {}},
        {Command::quit, text("Quit"), {ctrl(Qt::Key_Q)}, [this] { m_handlers.quit(); }, {}},
        // Edit
        textCommand(Command::undo, "Undo", QKeySequence::Undo, "undo", true),
        textCommand(Command::redo, "Redo", QKeySequence::Redo, "redo", true),
        textCommand(Command::cut, "Cut", QKeySequence::Cut, "cut", true),
        textCommand(Command::copy, "Copy", QKeySequence::Copy, "copy", false),
        textCommand(Command::paste, "Paste", QKeySequence::Paste, "paste", true),
        textCommand(Command::selectAll, "Select All", QKeySequence::SelectAll, "selectAll", false),
        {Command::findPassage, text("Find a Passage"), {ctrl(Qt::Key_K)}, [&store] {
             // The path is emptied before the focus is requested; keep this order.
             store.setPath({});
             store.requestSearchFocus();
         }, {}},
        reading(Command::lookUp, "Look Up", ctrl(Qt::Key_L), ReadingCommand::lookUp),
        reading(Command::highlight, "Highlight Selection", ctrl(Qt::Key_H, Qt::ShiftModifier), ReadingCommand::highlight),
        reading(Command::annotate, "Add Note…", ctrl(Qt::Key_N, Qt::ShiftModifier), ReadingCommand::annotate),
        // View
        {Command::toggleSidebar,
         [window] {
             // Without a window the title falls back to the hiding form, while the row's test
             // disables it.
             const MainWindow* shown = window();
             return L(shown == nullptr || shown->sidebarShown() ? QStringLiteral("Hide Sidebar")
                                                                : QStringLiteral("Show Sidebar"));
         },
         {}, [this, window] {
             if (MainWindow* shown = window())
                 shown->setSidebarShown(!shown->sidebarShown());
             // None of the signals or events followed by this class reports a sidebar change, so
             // the title is refreshed by hand.
             retitle();
         }, [window] { return window() != nullptr; }},
        {Command::fullScreen,
         [window] {
             const MainWindow* shown = window();
             return L(shown != nullptr && shown->isFullScreen() ? QStringLiteral("Exit Full Screen")
                                                                : QStringLiteral("Enter Full Screen"));
         },
         {QKeySequence(Qt::Key_F11)}, [window] {
             // The exclusive or flips the full-screen flag alone: a maximized window becomes
             // maximized and full screen, then maximized again. The title follows through the
             // WindowStateChange event.
             if (MainWindow* shown = window())
                 shown->setWindowState(shown->windowState() ^ Qt::WindowFullScreen);
         }, [window] { return window() != nullptr; }},
        // Go
        {Command::continueReading, text("Continue Reading"), {ctrl(Qt::Key_R)}, [&store] { store.resume(); },
         [&store] { return store.passage().has_value() && !store.isReading(); }},
        // A step asked for while another runs is dropped by the store, so held keys do not pile up.
        {Command::next, text("Next"), {ctrl(Qt::Key_BracketRight)}, [&store] { store.step(true); }, stepping(true)},
        {Command::previous, text("Previous"), {ctrl(Qt::Key_BracketLeft)}, [&store] { store.step(false); },
         stepping(false)},
        {Command::bookmark,
         [isSaved] { return L(isSaved() ? QStringLiteral("Remove Bookmark") : QStringLiteral("Add Bookmark")); },
         {ctrl(Qt::Key_D)}, [&store] {
             // The passage is held as a copy, so the argument stays the same whatever the toggle
             // changes in the store.
             if (const std::optional<Passage> passage = store.passage())
                 store.toggleSaved(*passage);
         }, [&store] { return store.isReading(); }},
        // Help
        {Command::tutorial, [] { return L(QStringLiteral("How %@ Works"), L(SorvikEdition::current().name)); },
         // Where "?" is a shifted key of its own (Arabic), Qt keeps the Shift: the second form.
         {ctrl(Qt::Key_Question), QKeySequence(Qt::Key_F1), ctrl(Qt::Key_Question, Qt::ShiftModifier)},
         [&store] { store.setShowTutorial(true); }, {}},
        {Command::checkForUpdates, text("Check for Updates…"), {}, [this] { m_handlers.checkForUpdates(); }, {}},
    };
}

// Searches by command, so the order of the table is free. Each enumerator has a row; one added
// without a row would give null here, which the callers do not test for.
QAction* AppCommands::action(Command command) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].command == command)
            return m_actions[i];
    return nullptr;
}

void AppCommands::addMenus(MainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    bar->setStyle(m_menuStyle);
    // Makes a menu with an empty title and records its English and its holder; retitle() fills in
    // the visible text. Exactly one of the two parents is expected to be non-null.
    const auto menu = [this](QMenu* parent, QMenuBar* bar, const char* title) {
        QMenu* made = parent != nullptr ? parent->addMenu(QString()) : bar->addMenu(QString());
        made->setStyle(m_menuStyle);
        m_menus.append({made, QString::fromUtf8(title), parent != nullptr ? static_cast<QWidget*>(parent) : bar});
        return made;
    };
    const auto add = [this](QMenu* to, std::initializer_list<std::optional<Command>> commands) {
        for (const std::optional<Command>& command : commands) {
            if (command)
                to->addAction(action(*command));
            else
                to->addSeparator();
        }
    };
    // An empty optional in a command list stands for a separator.
    constexpr std::optional<Command> divider;

    add(menu(nullptr, bar, "File"),
        {Command::newWindow, Command::settings, divider, Command::closeWindow, divider, Command::quit});
    add(menu(nullptr, bar, "Edit"),
        {Command::undo, Command::redo, divider, Command::cut, Command::copy, Command::paste, Command::selectAll,
         divider, Command::findPassage, divider, Command::lookUp, Command::highlight, Command::annotate});
    QMenu* view = menu(nullptr, bar, "View");
    // The submenu's holder is the View menu, not the bar, so its shortcut letter need not differ
    // from those of the top-level menus.
    menu(view, nullptr, "Appearance")->addActions(m_appearance->actions());
    view->addSeparator();
    add(view, {Command::toggleSidebar, Command::fullScreen});
    add(menu(nullptr, bar, "Go"),
        {Command::continueReading, divider, Command::next, Command::previous, divider, Command::bookmark});
    add(menu(nullptr, bar, "Help"), {Command::tutorial, divider, Command::checkForUpdates});

    // Runs once all the menus exist, because the letters are shared out among all the titles of a
    // holder together.
    retitle();
}

void AppCommands::addKeys(QWidget* window)
{
    // Actions added to the widget itself answer their shortcuts although no menu shows them.
    window->addActions(m_actions);
}

bool AppCommands::openQuitPastSheet(MainWindow* window, QPoint place)
{
    QMenuBar* bar = window->menuBar();
    const QPoint onBar = bar->mapFrom(window, place);
    // The place arrives in window coordinates and is looked up in those of the bar.
    QAction* title = bar->rect().contains(onBar) ? bar->actionAt(onBar) : nullptr;
    QAction* quit = action(Command::quit);
    // The menu is recognised by holding the quit action, not by its title, so this works in every
    // language.
    if (title == nullptr || title->menu() == nullptr || !title->menu()->actions().contains(quit))
        return false;
    auto* menu = new QMenu(bar);
    // Each press makes a new menu that deletes itself on closing. The quit action belongs to this
    // object and outlives it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyle(m_menuStyle);
    menu->addAction(quit);
    // Where the menu bar opens its own: under the title, flush with its start.
    const QRect under = bar->actionGeometry(title);
    // QRect's bottom is its last row inside: for a title at y 0 and 24 high it is 23, and adding 1
    // puts the menu at 24, just below.
    QPoint at = bar->mapToGlobal(under.bottomLeft() + QPoint(0, 1));
    // Right to left, the right edges are lined up instead: with a title 60 wide and a menu 200
    // wide, x moves by -140.
    if (bar->isRightToLeft())
        at.rx() += under.width() - menu->sizeHint().width();
    menu->popup(at);
    return true;
}

// The field classes have no common base declaring these slots but share their names, hence the
// call by name. The focus is read afresh, as it may differ from the one last tested.
void AppCommands::editFocused(const char* slot)
{
    QWidget* focused = QApplication::focusWidget();
    if (isTextField(focused))
        QMetaObject::invokeMethod(focused, slot);
}

void AppCommands::performReading(ReadingCommand command)
{
    // Nothing happens where no reading text has the focus.
    if (ReadingCommandTarget* target = ReadingCommandTarget::nearest())
        if (target->canPerform(command))
            target->perform(command);
}

void AppCommands::retitle()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_actions[i]->setText(m_rows[i].title());
    // Each choice carries its AppAppearance value as an int in its data.
    for (QAction* choice : m_appearance->actions())
        choice->setText(AppAppearances::title(AppAppearance(choice->data().toInt())));
    // The pointers turn null when a window's menus are destroyed. Dropping those entries first
    // keeps the loops below from using them and the list from growing with every closed window.
    m_menus.removeIf([](const MenuTitle& title) { return title.menu.isNull() || title.holder.isNull(); });
    QList<QWidget*> holders;
    for (const MenuTitle& title : m_menus)
        if (!holders.contains(title.holder))
            holders.append(title.holder);
    // One round for each distinct holder, gathering its menus and their titles in step.
    for (QWidget* holder : holders) {
        QList<QMenu*> menus;
        QStringList titles;
        for (const MenuTitle& title : m_menus) {
            if (title.holder == holder) {
                menus.append(title.menu);
                titles.append(L(title.english));
            }
        }
        // Titles sharing a holder are marked together so that their letters differ; the loop below
        // relies on one result for each title, in the same order.
        const QStringList marked = withMnemonics(titles);
        for (qsizetype i = 0; i < menus.size(); ++i)
            menus[i]->setTitle(marked[i]);
    }
}

void AppCommands::updateEnabled()
{
    // The emptiness check must come first: a row without a test is enabled, and calling its empty
    // function would throw.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_actions[i]->setEnabled(!m_rows[i].enabled || m_rows[i].enabled());
}

bool AppCommands::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // A dialog in a window of its own (a sheet, an alert, Qt's file
        // dialog) has the keys while it is up, and the window under a modal
        // one takes none: Quit goes with every dialog, whoever made it.
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
            QAction* quit = action(Command::quit);
            // A dialog that is hidden and shown again already has the action.
            if (!dialog->actions().contains(quit))
                dialog->addAction(quit);
        }
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
        // Activation can change which window the window commands act on, and a state change can
        // flip the full-screen title.
        if (qobject_cast<MainWindow*>(watched) != nullptr) {
            updateEnabled();
            retitle();
        }
        break;
    default:
        break;
    }
    // The filter only watches: the base class returns false, so the event still reaches its
    // receiver.
    return QObject::eventFilter(watched, event);
}
