#include "library/ArabicText.h"

#include <QChar>
#include <QRegularExpression>

namespace {

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isTokenCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return isMark(c);
    }
}

const QRegularExpression& footnotePattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?<=[\\x{0621}-\\x{064A}])[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

void append(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

} // namespace

namespace ArabicText {

QString normalize(const QString& text)
{
    const QString composed = text.normalized(QString::NormalizationForm_KC);

    QString folded;
    folded.reserve(composed.size());
    const qsizetype size = composed.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = composed.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && composed.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), composed.at(++i).unicode());
        if (isMark(c) || c == 0x0640)
            continue;
        if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            folded.append(QChar(0x0627));
        else if (c == 0x0649)
            folded.append(QChar(0x064A));
        else if (isTokenCharacter(c))
            append(folded, c);
        else
            folded.append(QLatin1Char(' '));
    }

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
