#include "library/ArabicText.h"

#include "library/ArabicLetters.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& footnotePattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?<=[\\x{0621}-\\x{064A}])[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

namespace ArabicText {

QString normalize(const QString& text)
{
    const QString composed = text.normalized(QString::NormalizationForm_KC);

    QString folded;
    folded.reserve(composed.size());
    ArabicLetters::forEachScalar(composed, [&folded](char32_t c) {
        if (ArabicLetters::isMark(c) || c == ArabicLetters::tatweel)
            return;
        if (ArabicLetters::isLetterOrDigit(c))
            ArabicLetters::append(folded, ArabicLetters::fold(c));
        else
            folded.append(QLatin1Char(' '));
    });

    const QRegularExpression& footnotes = footnotePattern();
    if (footnotes.isValid())
        folded.remove(footnotes);

    return folded.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

std::optional<QString> phraseQuery(const QString& text)
{
    const QString normalized = normalize(text);
    if (normalized.isEmpty())
        return std::nullopt;
    return QLatin1Char('"') + normalized + QLatin1Char('"');
}

} // namespace ArabicText
