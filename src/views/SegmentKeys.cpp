/*
 * Moves the choice among a button group's segments with the arrow keys and keeps one segment
 * reachable by Tab. The object filters the key presses of the group's buttons: an arrow clicks the
 * neighbour, then follow() moves the tab stop, and last the focus moves.
 */
#include "views/SegmentKeys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>

#include <algorithm>

SegmentKeys::SegmentKeys(QButtonGroup* group)
    : QObject(group)
    , m_group(group)
{
    // Covers the buttons in the group at this moment, so the group must be filled before this
    // object is made.
    for (QAbstractButton* button : group->buttons())
        button->installEventFilter(this);
    follow();
}

void SegmentKeys::follow()
{
    const QList<QAbstractButton*> buttons = m_group->buttons();
    const auto chosen = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isChecked(); });
    for (QAbstractButton* button : buttons) {
        // With nothing checked, the first button is the stop, so the picker can still be reached
        // by Tab.
        const bool stop = chosen != buttons.end() ? button == *chosen : button == buttons.constFirst();
        button->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
    }
}

bool SegmentKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress
        || (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        // Right gives 1 in a left-to-right layout and -1 in a right-to-left one; Left gives the
        // opposite.
        step = (key->key() == Qt::Key_Right) == (button->layoutDirection() == Qt::LeftToRight) ? 1 : -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -1;
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // The segments in the order they stand, skipping those not offered.
    QList<QAbstractButton*> shown;
    for (QAbstractButton* each : m_group->buttons())
        if (each->isVisibleTo(button->parentWidget()) && each->isEnabled())
            shown.append(each);
    // The choice does not wrap: with three segments shown, Right on the last gives 3, which is out
    // of range and changes nothing.
    const qsizetype at = shown.indexOf(button) + step;
    if (at >= 0 && at < shown.size()) {
        QAbstractButton* next = shown[at];
        next->click();
        follow();
        next->setFocus(Qt::TabFocusReason);
    }
    // Taken even at the ends, so the button's own arrow handling does not move the focus as well.
    return true;
}
