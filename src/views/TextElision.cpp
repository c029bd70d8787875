#include "views/TextElision.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace TextElision {

namespace {

const QChar ellipsis(0x2026);
const QChar leftToRightMark(0x200E);
const QChar rightToLeftMark(0x200F);

// The letters (whole grapheme clusters) of a shown text, leaving out the
// ellipsis, spaces and the invisible marks that shaping and bidi add.
int lettersIn(const QString& shown)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
    int letters = 0;
    for (qsizetype start = 0, end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        const QChar first = shown.at(start);
        if (first != ellipsis && !first.isSpace() && first.category() != QChar::Other_Format)
            ++letters;
    }
    return letters;
}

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

QString atEndLegibly(const QString& text, const QFontMetrics& metrics, int width)
{
    const QString shown = atEnd(text, metrics, width);
    if (shown == text)
        return shown;
    if (lettersIn(shown) < fewestLetters || metrics.horizontalAdvance(shown) > width)
        return {};
    return shown;
}

int legibleWidth(const QString& text, const QFontMetrics& metrics)
{
    const int whole = metrics.horizontalAdvance(text);
    if (lettersIn(text) <= fewestLetters)
        return whole;
    // The cut is shaped and measured as the elision measures it, which may
    // ask a little more than the letters' own advance.
    int width = metrics.horizontalAdvance(text.left(fewestLetters) + ellipsis);
    while (width < whole && atEndLegibly(text, metrics, width).isEmpty())
        ++width;
    return width;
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
