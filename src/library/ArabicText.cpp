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

// A Hangul vowel or final consonant jamo, which composes with the leading
// consonant or syllable before it.
bool isHangulFollower(char32_t c) { return c >= 0x1160 && c <= 0x11FF; }
bool isHangulLeader(char32_t c) { return (c >= 0x1100 && c <= 0x115F) || (c >= 0xAC00 && c <= 0xD7A3); }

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
    // Dropping a mark between Hangul jamo brings together what composition
    // joins; without composing again, normalising twice would not agree.
    bool dropped = false;
    bool recompose = false;
    char32_t lastKept = 0;
    const QChar* in = composed.constData();
    const QChar* const end = in + composed.size();
    while (in < end) {
        char32_t c = in->unicode();
        const QChar* const start = in++;
        if (QChar::isHighSurrogate(c) && in < end && in->isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), (in++)->unicode());
        const ArabicLetters::Kind kind = ArabicLetters::kindOf(c);
        if (c == ArabicLetters::tatweel || kind == ArabicLetters::Kind::mark) {
            dropped = true;
            continue;
        }
        if (kind == ArabicLetters::Kind::other) {
            pendingBlank = out != begin;
            dropped = false;
            continue;
        }
        recompose = recompose || (dropped && !pendingBlank && isHangulFollower(c) && isHangulLeader(lastKept));
        dropped = false;
        lastKept = c;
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
    if (recompose)
        folded = folded.normalized(QString::NormalizationForm_KC);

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
