#include "library/ArabicText.h"

#include "library/ArabicLetters.h"

#include <QChar>
#include <QRegularExpression>

namespace {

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
        if (c == ArabicLetters::tatweel)
            continue;
        const ArabicLetters::Kind kind = ArabicLetters::kindOf(c);
        if (kind == ArabicLetters::Kind::mark)
            continue;
        if (kind == ArabicLetters::Kind::other) {
            pendingBlank = out != begin;
            continue;
        }
        if (pendingBlank) {
            *out++ = QLatin1Char(' ');
            pendingBlank = false;
        }
        const char32_t plain = ArabicLetters::fold(c);
        if (plain != c) {
            *out++ = QChar(char16_t(plain));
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
