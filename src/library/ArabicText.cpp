#include "library/ArabicText.h"

#include <QChar>
#include <QRegularExpression>

namespace {

enum class Kind { mark, token, separator };

// One category lookup per scalar: this runs over every passage and every
// scored commentary.
Kind kindOf(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return Kind::mark;
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return Kind::token;
    default:
        return Kind::separator;
    }
}

bool isFootnoteDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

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

    // Every scalar gives at most as many code units as it had, so the result
    // fits the composed text's size. Runs of separators become one blank as
    // they are met; leading and trailing ones are dropped.
    QString folded(composed.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    QChar* const begin = out;
    bool pendingBlank = false;
    bool hasDigits = false;
    const QChar* in = composed.constData();
    const QChar* const end = in + composed.size();
    while (in < end) {
        char32_t c = in->unicode();
        const QChar* const start = in++;
        if (QChar::isHighSurrogate(c) && in < end && in->isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), (in++)->unicode());
        if (c == 0x0640)
            continue;
        const Kind kind = kindOf(c);
        if (kind == Kind::mark)
            continue;
        if (kind == Kind::separator) {
            pendingBlank = out != begin;
            continue;
        }
        if (pendingBlank) {
            *out++ = QLatin1Char(' ');
            pendingBlank = false;
        }
        if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671) {
            *out++ = QChar(0x0627);
        } else if (c == 0x0649) {
            *out++ = QChar(0x064A);
        } else {
            hasDigits = hasDigits || isFootnoteDigit(c);
            for (const QChar* unit = start; unit < in; ++unit)
                *out++ = *unit;
        }
    }
    folded.truncate(out - begin);

    // Removing a footnote number never leaves two blanks together: the digits
    // follow a letter directly. Without any digit there is nothing to remove.
    const QRegularExpression& footnotes = footnotePattern();
    if (hasDigits && footnotes.isValid())
        folded.remove(footnotes);
    return folded;
}

std::optional<QString> phraseQuery(const QString& text)
{
    const QString normalized = normalize(text);
    if (normalized.isEmpty())
        return std::nullopt;
    return QLatin1Char('"') + normalized + QLatin1Char('"');
}

} // namespace ArabicText
