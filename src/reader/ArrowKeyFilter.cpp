#include "reader/ArrowKeyFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

bool isEditableText(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

} // namespace

ArrowKeyFilter::ArrowKeyFilter(QWidget* view, std::function<void(bool forward)> step)
    : QObject(view), m_view(view), m_step(std::move(step))
{
    view->installEventFilter(this);
    setActive(view->isVisible());
}

ArrowKeyFilter::~ArrowKeyFilter() { setActive(false); }

void ArrowKeyFilter::setActive(bool active)
{
    if (active == m_active || !qApp)
        return;
    m_active = active;
    if (active)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

ArrowKeyFilter::Decision ArrowKeyFilter::decide(QObject* receiver, const QKeyEvent& event) const
{
    if (!m_view)
        return Decision::pass;
    QWidget* const ours = m_view->window();
    // Key events reach the window object before the widget; answer once, for
    // the widget, and never for another window's.
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (!widget || widget->window() != ours)
        return Decision::pass;
    // A dialog over our window gets its keys. A view inside a modal dialog is
    // in that dialog's window and still steps.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != ours)
        return Decision::pass;
    if (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Decision::pass;
    if (isEditableText(ours->focusWidget()))
        return Decision::pass;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        return Decision::forward;
    case Qt::Key_Right:
    case Qt::Key_Up:
        return Decision::back;
    default:
        return Decision::pass;
    }
}

bool ArrowKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show)
            setActive(true);
        else if (event->type() == QEvent::Hide)
            setActive(false);
    }
    // The view's own key events also pass here, as an object filter: only the
    // application filter, while active, decides.
    if (!m_active || event->type() != QEvent::KeyPress)
        return false;
    const Decision decision = decide(watched, *static_cast<QKeyEvent*>(event));
    if (decision == Decision::pass)
        return false;
    if (m_step)
        m_step(decision == Decision::forward);
    return true;
}
