#include "library/SearchWords.h"

#include <QTextBoundaryFinder>

namespace {

// Below U+0900 every letter and digit that normalisation keeps is a cluster of
// its own (its marks are gone), so the common Arabic and Latin case needs no
// boundary finder.
bool oneCodeUnitPerCharacter(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x0900)
            return false;
    }
    return true;
}

} // namespace

namespace SearchWords {

QStringList split(const QString& normalized) { return normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

qsizetype characterCount(QStringView text)
{
    if (oneCodeUnitPerCharacter(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QStringList characters(QStringView text)
{
    QStringList result;
    if (oneCodeUnitPerCharacter(text)) {
        result.reserve(text.size());
        for (QChar c : text)
            result.append(QString(c));
        return result;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    qsizetype end;
    while ((end = finder.toNextBoundary()) > 0) {
        result.append(text.mid(start, end - start).toString());
        start = end;
    }
    return result;
}

double neededShare(qsizetype distinctWords) { return distinctWords < 3 ? 1.0 : 0.66; }

bool matchesAsPrefix(QStringView lastWord) { return characterCount(lastWord) >= 2; }

} // namespace SearchWords
