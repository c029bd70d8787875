/*
 * Provides the rounded frame around a search field and a focusable row that runs a callback. The
 * frame paints its own fill and makes the field's base transparent so that the fill shows through.
 * In the row, mouse and keyboard both end in trigger(), which queues the callback instead of
 * calling it.
 */
#include "views/SearchRow.h"

#include "views/RowKeys.h"
#include "views/Symbols.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SearchRowFrame::SearchRowFrame(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(12, 10, 12, 10);
    m_row->setSpacing(8);
    m_magnifier = new QLabel;
    m_magnifier->setObjectName(QStringLiteral("magnifier"));
    // Needs the label to exist already, as it writes the pixmap into it.
    showMagnifier();
    m_row->addWidget(m_magnifier);
}

void SearchRowFrame::addField(QWidget* field, Qt::Alignment alignment)
{
    // Only the base role becomes the field's own: its text and prompt keep
    // following the appearance, where a style sheet would hold them at the
    // palette the field was first polished with.
    QPalette clear = field->palette();
    clear.setBrush(QPalette::Base, Qt::transparent);
    field->setPalette(clear);
    // A scroll area shows its contents in a separate viewport widget, whose own background would
    // cover the row's fill.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(field))
        area->viewport()->setAutoFillBackground(false);
    m_row->addWidget(field, 1, alignment);
}

void SearchRowFrame::showMagnifier()
{
    // Drawn from the icon theme of the appearance in force.
    m_magnifier->setPixmap(Symbols::icon(QStringLiteral("magnifyingglass")).pixmap(16, 16, QIcon::Disabled));
}

void SearchRowFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The label holds a finished pixmap, which does not follow the palette by itself, so it has to
    // be rendered again.
    if (event->type() == QEvent::PaletteChange)
        showMagnifier();
}

void SearchRowFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Text);
    // At 8 % opacity, black text colour over a white background gives a light grey of about 235.
    fill.setAlphaF(0.08f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, fill);
}

ClickableRow::ClickableRow(std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_action(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ClickableRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it.
    // Checking the position lets the user cancel a click by dragging off the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        trigger();
}

void ClickableRow::keyPressEvent(QKeyEvent* event)
{
    if (isRowButtonKey(*event))
        trigger();
    else
        QWidget::keyPressEvent(event);
}

void ClickableRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFocusFrame(painter, *this);
}

void ClickableRow::trigger()
{
    // The queued call holds its own copy of the action and belongs to the parent, so it still runs
    // if this row is deleted first. If the parent goes first, the call is dropped. A row without a
    // parent queues on itself.
    QObject* target = parentWidget() != nullptr ? static_cast<QObject*>(parentWidget()) : this;
    QMetaObject::invokeMethod(target, m_action, Qt::QueuedConnection);
}
