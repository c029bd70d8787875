/*
 * Fills a widget with the background colour of its text, and keeps a single content widget centred
 * under a width limit. The colour is looked up at each paint, so no cached copy can go stale. The
 * column passes height questions to its content at the limited width, and places it again on a
 * resize, a new limit or a layout request.
 */
#include "reader/Paper.h"

#include "reader/CommentarySource.h"
#include "reader/Tone.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

Paper::Paper(QString sourceID, QWidget* parent) : QWidget(parent), m_sourceID(std::move(sourceID)) {}

QColor Paper::colour() const
{
    if (m_sourceID == QLatin1String("matn"))
        return Tones::matnPaper.resolve(palette());
    return CommentarySource::paper(m_sourceID, palette());
}

void Paper::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), colour()); }

CentredColumn::CentredColumn(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    content->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CentredColumn::setMaximumContentWidth(int width)
{
    m_maximum = width;
    place();
    updateGeometry();
}

int CentredColumn::contentWidth(int width) const { return std::min(width, m_maximum); }

int CentredColumn::heightForWidth(int width) const
{
    const int inner = contentWidth(width);
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height();
}

QSize CentredColumn::sizeHint() const
{
    const int width = contentWidth(m_content->sizeHint().width());
    return {width, heightForWidth(width)};
}

// Zero lets a parent layout shrink the column below what its content would ask for.
QSize CentredColumn::minimumSizeHint() const { return {0, 0}; }

void CentredColumn::place()
{
    const int inner = contentWidth(width());
    // In a width of 1000 with a limit of 700, the content starts at 150.
    m_content->setGeometry((width() - inner) / 2, 0, inner, height());
}

void CentredColumn::resizeEvent(QResizeEvent*) { place(); }

bool CentredColumn::event(QEvent* event)
{
    // The content asks for another height (a new text, a new size).
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}
