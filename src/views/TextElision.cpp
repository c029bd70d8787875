#include "views/TextElision.h"

#include <QFontMetrics>

namespace TextElision {

namespace {

const QChar ellipsis(0x2026);
const QChar leftToRightMark(0x200E);
const QChar rightToLeftMark(0x200F);

} // namespace

QString atEnd(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The marks make the ellipsis belong to the text's run, also when nothing
    // else of it is left: without them, an Arabic title in a left-to-right
    // line ends "…" at its right, which reads as a title cut at its start.
    const QChar mark = text.isRightToLeft() ? rightToLeftMark : leftToRightMark;
    QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    if (!cut.endsWith(ellipsis))
        cut = QString(ellipsis);
    return mark + cut + mark;
}

QString caption(const QString& title, const QString& citation, const QFontMetrics& metrics, int width)
{
    const QString tail = QLatin1Char(' ') + citation;
    const QString whole = title + tail;
    if (title.isEmpty() || metrics.horizontalAdvance(whole) <= width)
        return whole;
    return atEnd(title, metrics, width - metrics.horizontalAdvance(tail)) + tail;
}

} // namespace TextElision
