/*
 * Keeps a pane's look in step with the store's active pane: a thin bar on top and a selected state
 * for assistive technology. A mouse press goes from one application-wide filter to the store. The
 * store's activePaneChanged signal then runs update() on each panel, which shows or hides its bar
 * and announces a flip. The dynamic property on the pane links the parts: its presence makes the
 * accessible factory answer for the pane, and its value is the selected state reported.
 */
#include "reader/ActivePanel.h"

#include "state/StudyStore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int barHeight = 2;
// Set on panes that can be the active one; true while it is.
constexpr char selectedProperty[] = "sorvikActivePane";

class ActiveBar : public QWidget {
public:
    explicit ActiveBar(QWidget* parent) : QWidget(parent)
    {
        // The bar lies over the pane's content, so presses on it must fall through to the widget
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), palette().color(QPalette::Highlight));
    }
};

// A pane as assistive technology sees it, selected while active.
class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(QWidget* pane) : QAccessibleWidget(pane, QAccessible::Pane) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = widget()->property(selectedProperty).toBool();
        return state;
    }
};

QAccessibleInterface* paneAccessible(const QString&, QObject* object)
{
    // An unset property reads as invalid, so for other widgets the factory returns null and Qt
    // goes on to its other factories.
    if (object && object->isWidgetType() && object->property(selectedProperty).isValid())
        return new PaneAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(paneAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// Presses on a pane's children never reach the pane itself. One filter on the
// application serves every pane: it walks up from the widget pressed to the
// nearest pane, so its cost does not grow with the number of panes.
class ActivePanel::Presses : public QObject {
public:
    static void add(ActivePanel* panel)
    {
        // Tested before the insert, so the filter goes in with the first pane; remove() tests
        // after its removal and takes it out with the last.
        if (panels().isEmpty())
            qApp->installEventFilter(&shared());
        panels().insert(panel->m_pane, panel);
    }

    static void remove(ActivePanel* panel)
    {
        panels().remove(panel->m_pane);
        if (panels().isEmpty() && qApp)
            qApp->removeEventFilter(&shared());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (!watched->isWidgetType())
            return false;
        // Starts at the pressed widget itself and stops at the first pane, so of two nested panes
        // the inner one wins. The walk also crosses window borders: a press in a dialog parented
        // inside a pane counts.
        for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
            if (ActivePanel* panel = panels().value(widget)) {
                panel->m_store.setActivePane(panel->m_paneID);
                break;
            }
        }
        return false;
    }

private:
    static Presses& shared()
    {
        static Presses presses;
        return presses;
    }

    static QHash<const QWidget*, ActivePanel*>& panels()
    {
        static QHash<const QWidget*, ActivePanel*> byPane;
        return byPane;
    }
};

ActivePanel::ActivePanel(QWidget* pane, StudyStore& store, QString paneID)
    : QObject(pane), m_pane(pane), m_store(store), m_paneID(std::move(paneID)), m_bar(new ActiveBar(pane))
{
    installAccessibleFactory();
    // Must precede update(), which compares against this value: a pane that is active from the
    // start then counts as a change.
    m_pane->setProperty(selectedProperty, false);
    m_pane->installEventFilter(this);
    Presses::add(this);
    connect(&store, &StudyStore::activePaneChanged, this, &ActivePanel::update);
    placeBar();
    update();
}

// The pane may be in its own destructor here, so its pointer serves just as a hash key.
ActivePanel::~ActivePanel() { Presses::remove(this); }

bool ActivePanel::isActive() const { return m_store.activePane() == m_paneID; }

void ActivePanel::update()
{
    const bool active = isActive();
    m_bar->setVisible(active);
    if (active)
        m_bar->raise();
    if (m_pane->property(selectedProperty).toBool() == active)
        return;
    m_pane->setProperty(selectedProperty, active);
    // The event names which flags changed, not their new values; those come from
    // PaneAccessible::state(), so the property is set first.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(m_pane, changed);
    QAccessible::updateAccessibility(&event);
}

void ActivePanel::placeBar() { m_bar->setGeometry(0, 0, m_pane->width(), barHeight); }

bool ActivePanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // The bar is in no layout, so it has to follow the pane's width by hand.
    case QEvent::Resize:
        if (watched == m_pane)
            placeBar();
        break;
    case QEvent::ChildAdded:
        // A child added later would cover the bar.
        if (watched == m_pane && m_bar->isVisible())
            m_bar->raise();
        break;
    default:
        break;
    }
    return false;
}
