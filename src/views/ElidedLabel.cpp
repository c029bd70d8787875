#include "views/ElidedLabel.h"

#include "views/Layouts.h"
#include "views/TextElision.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_full) + margins.left() + margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    QString shown = TextElision::atEnd(m_full, fontMetrics(), room);
    // Where nothing of the text is left but the ellipsis, or not even that
    // fits, the row's symbol stands for the text alone.
    // (Qt joins the ellipsis to an Arabic letter with an invisible joiner, and
    // the direction marks are invisible too.)
    QString kept = shown;
    kept.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    if (kept == QStringLiteral("…") || fontMetrics().horizontalAdvance(shown) > room)
        shown.clear();
    setToolTip(shown == m_full ? QString() : plainToolTip(m_full));
    if (shown != text())
        setText(shown);
}
