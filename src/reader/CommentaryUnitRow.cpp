#include "reader/CommentaryUnitRow.h"

#include "reader/EntryText.h"
#include "reader/ReadingPosition.h"

#include <QPainter>
#include <QVBoxLayout>

CommentaryUnitRow::CommentaryUnitRow(const Commentary& unit, QWidget* header, EntryText* text, QWidget* parent)
    : QWidget(parent), m_unitID(unit.id), m_header(header), m_text(text)
{
    setObjectName(QStringLiteral("unit-%1").arg(unit.id));
    UnitRows::mark(this, unit.id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    if (header) {
        // The header takes the row's width, however narrow the pane: a box
        // layout measures an item at no less than its minimum width, and a
        // header asking for more than the pane has would have the text under
        // it measured at a width it is not shown at, its last lines cut off.
        QSizePolicy policy = header->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        header->setSizePolicy(policy);
        layout->addWidget(header);
    }
    layout->addWidget(text);
}

void CommentaryUnitRow::setFocusBar(bool shown)
{
    if (shown == m_focusBar)
        return;
    m_focusBar = shown;
    update(focusBarRect());
}

QRect CommentaryUnitRow::focusBarRect() const
{
    const int x = isRightToLeft() ? 0 : width() - focusBarWidth;
    return {x, focusBarInset, focusBarWidth, std::max(0, height() - 2 * focusBarInset)};
}

void CommentaryUnitRow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_focusBar)
        return;
    QPainter(this).fillRect(focusBarRect(), palette().color(QPalette::Highlight));
}
