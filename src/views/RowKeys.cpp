/*
 * Decides which key presses open a row, applies that to item views through an event filter, and
 * draws the style's focus frame around a focused row. The filter and isRowButtonKey() both rest on
 * isRowOpeningKey(), so lists and row widgets agree on Return and Enter.
 */
#include "views/RowKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

class ReturnOpensRow : public QObject {
public:
    ReturnOpensRow(QAbstractItemView* view, std::function<void(const QModelIndex&)> open)
        : QObject(view)
        , m_view(view)
        , m_open(std::move(open))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // With no valid current index the press goes on to the view's own handling.
        if (watched == m_view && event->type() == QEvent::KeyPress
            && isRowOpeningKey(*static_cast<QKeyEvent*>(event)) && m_view->currentIndex().isValid()) {
            m_open(m_view->currentIndex());
            // The press ends here, so the view does not emit its activated signal for it as well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* m_view;
    std::function<void(const QModelIndex&)> m_open;
};

} // namespace

bool isRowOpeningKey(const QKeyEvent& event)
{
    // The keypad's Enter carries KeypadModifier, so that bit is dropped first. Shift+Return still
    // has a bit left and is refused.
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && held == Qt::NoModifier;
}

bool isRowButtonKey(const QKeyEvent& event)
{
    return isRowOpeningKey(event) || (event.key() == Qt::Key_Space && event.modifiers() == Qt::NoModifier);
}

void openRowsOnReturn(QAbstractItemView* view, std::function<void(const QModelIndex&)> open)
{
    // The view is the filter's parent and deletes it, so m_view stays valid for as long as the
    // filter gets events.
    view->installEventFilter(new ReturnOpensRow(view, std::move(open)));
}

void paintFocusFrame(QPainter& painter, const QWidget& row)
{
    QStyleOption option;
    // Records the widget's focus as State_HasFocus, which the other overload tests before it
    // draws.
    option.initFrom(&row);
    paintFocusFrame(painter, option, &row);
}

void paintFocusFrame(QPainter& painter, const QStyleOption& row, const QWidget* list)
{
    if (!(row.state & QStyle::State_HasFocus))
        return;
    QStyleOptionFocusRect frame;
    frame.state = row.state;
    frame.direction = row.direction;
    frame.rect = row.rect;
    frame.palette = row.palette;
    frame.fontMetrics = row.fontMetrics;
    frame.backgroundColor = row.palette.color(QPalette::Base);
    QStyle* style = list != nullptr ? list->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, list);
}
