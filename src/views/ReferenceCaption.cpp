#include "views/ReferenceCaption.h"

#include "views/ExternalLinks.h"
#include "views/Layouts.h"
#include "views/TextElision.h"
#include "views/TextStyles.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextOption>
#include <QToolTip>

namespace {
// Room for the focus frame of a link around its text.
constexpr int captionPadding = 2;
} // namespace

ReferenceCaption::ReferenceCaption(const QString& title, const QString& citation, const std::optional<QUrl>& url,
                                   QWidget* parent)
    : QWidget(parent), m_title(title), m_citation(citation), m_url(url)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text());
    TextStyles::apply(this, TextStyle::caption, !isLink());
    measure();
    if (isLink()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleDescription(m_url->toDisplayString());
    }
}

ReferenceCaption* referenceCaption(const QString& title, const QString& citation, const std::optional<QUrl>& url,
                                   QWidget* parent)
{
    // The library keeps any address with a scheme; only a web page is offered as a link.
    const bool web = url && ExternalLinks::isWebAddress(*url);
    return new ReferenceCaption(title, citation, web ? url : std::nullopt, parent);
}

QString ReferenceCaption::shownText() const
{
    const int width = textRect().width();
    if (!m_shown || m_shown->first != width)
        m_shown.emplace(width, TextElision::caption(m_title, m_citation, fontMetrics(), width));
    return m_shown->second;
}

QRect ReferenceCaption::textRect() const { return rect().adjusted(captionPadding, captionPadding, -captionPadding, -captionPadding); }

QSize ReferenceCaption::sizeFor(const QString& text) const
{
    return {fontMetrics().horizontalAdvance(text) + 2 * captionPadding, fontMetrics().height() + 2 * captionPadding};
}

void ReferenceCaption::measure()
{
    m_shown.reset();
    m_hint = sizeFor(text());
    // The citation whole, and of the title no more than its ellipsis.
    const QString least = m_title.isEmpty() ? text() : QStringLiteral("… ") + m_citation;
    m_minimum = sizeFor(least).boundedTo(m_hint);
}

QSize ReferenceCaption::sizeHint() const { return m_hint; }

QSize ReferenceCaption::minimumSizeHint() const { return m_minimum; }

void ReferenceCaption::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measure();
        updateGeometry();
    }
}

bool ReferenceCaption::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The address of a link; the whole caption where its title is cut.
        QStringList lines;
        if (shownText() != text())
            lines.append(text());
        if (m_url)
            lines.append(m_url->toDisplayString());
        if (lines.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(lines.join(u'\n')), this);
        return true;
    }
    return QWidget::event(event);
}

void ReferenceCaption::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const QString shown = shownText();
    painter.setPen(palette().color(isLink() ? QPalette::Link : QPalette::WindowText));
    // The line runs in its own script's direction, so the citation of an Arabic
    // title stands at its left in either interface; it keeps to the
    // interface's leading side of the caption.
    QTextOption option(leadingEdge(layoutDirection()) | Qt::AlignVCenter);
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(textRect()), shown, option);
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
}

void ReferenceCaption::mousePressEvent(QMouseEvent* event)
{
    if (!isLink() || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    event->accept();
}

void ReferenceCaption::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isLink() || event->button() != Qt::LeftButton || !std::exchange(m_pressed, false))
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (rect().contains(event->position().toPoint()))
        ExternalLinks::open(*m_url, this);
}

void ReferenceCaption::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (isLink() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        ExternalLinks::open(*m_url, this);
        return;
    }
    QWidget::keyPressEvent(event);
}
