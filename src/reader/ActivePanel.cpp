#include "reader/ActivePanel.h"

#include "state/StudyStore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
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

ActivePanel::ActivePanel(QWidget* pane, StudyStore& store, QString paneID)
    : QObject(pane), m_pane(pane), m_store(store), m_paneID(std::move(paneID)), m_bar(new ActiveBar(pane))
{
    installAccessibleFactory();
    m_pane->setProperty(selectedProperty, false);
    m_pane->installEventFilter(this);
    // Presses on the pane's children never reach the pane itself.
    qApp->installEventFilter(this);
    connect(&store, &StudyStore::activePaneChanged, this, &ActivePanel::update);
    placeBar();
    update();
}

ActivePanel::~ActivePanel()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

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
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(m_pane, changed);
    QAccessible::updateAccessibility(&event);
}

void ActivePanel::placeBar() { m_bar->setGeometry(0, 0, m_pane->width(), barHeight); }

bool ActivePanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && (widget == m_pane || m_pane->isAncestorOf(widget)))
            m_store.setActivePane(m_paneID);
        break;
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
