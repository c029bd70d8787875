/*
 * Counts and cuts text by grapheme cluster, and searches it with combining marks ignored. length()
 * and prefix() both rest on clusterStarts(), which walks the whole text on each call.
 */
#include "chat/ChatText.h"

#include <QTextBoundaryFinder>

namespace ChatText {

QList<qsizetype> clusterStarts(const QString& text)
{
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The boundary at the end of the text is not a start, so it ends the loop. An e with a
    // separate combining accent followed by x gives 0 and 2.
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary())
        starts.append(at);
    return starts;
}

qsizetype length(const QString& text) { return clusterStarts(text).size(); }

QString prefix(const QString& text, qsizetype characters)
{
    const QList<qsizetype> starts = clusterStarts(text);
    return characters < starts.size() ? text.left(starts[characters]) : text;
}

QString collapsedWhitespace(const QString& text) { return text.simplified(); }

std::optional<qsizetype> findIgnoringMarks(const QString& text, const QString& needle)
{
    // Decomposed, marks dropped, each kept code unit remembering where it came from.
    QString plain;
    QList<qsizetype> origin;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Decomposing one unit at a time ties each kept unit to its index: beh, fatha, teh becomes
        // beh, teh with origins 0 and 2.
        const QString decomposed = QString(text.at(i)).normalized(QString::NormalizationForm_D);
        for (QChar c : decomposed) {
            if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
                || c.category() == QChar::Mark_Enclosing)
                continue;
            plain.append(c);
            origin.append(i);
        }
    }
    QString plainNeedle;
    for (QChar c : needle.normalized(QString::NormalizationForm_D)) {
        if (!c.isMark())
            plainNeedle.append(c);
    }
    // An empty needle would match at index 0, so one made only of marks finds nothing.
    if (plainNeedle.isEmpty())
        return std::nullopt;
    const qsizetype at = plain.indexOf(plainNeedle);
    if (at < 0)
        return std::nullopt;
    return origin[at];
}

} // namespace ChatText
