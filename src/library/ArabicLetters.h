#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// The character classes and letter folding shared by the normaliser and the
// quotation highlighter, so that both agree on what makes up a word.
namespace ArabicLetters {

// `mark` is what a word may hold without being split and is dropped from it:
// combining marks, and the invisible format characters (zero-width joiners,
// direction marks, soft hyphen, byte-order mark) that text copied from a web
// page or a PDF carries inside words (the zero-width space excepted).
enum class Kind { mark, letterOrDigit, other };

// One category lookup per scalar: the normaliser runs over every passage and
// every scored commentary.
inline Kind kindOf(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return Kind::mark;
    case QChar::Other_Format:
        // The zero-width space marks a word break where it stands.
        return c == 0x200B ? Kind::other : Kind::mark;
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return Kind::letterOrDigit;
    default:
        return Kind::other;
    }
}

inline bool isMark(char32_t c) { return kindOf(c) == Kind::mark; }

inline bool isLetterOrDigit(char32_t c) { return kindOf(c) == Kind::letterOrDigit; }

inline bool isDecimalDigit(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; }

constexpr char32_t tatweel = 0x0640;

// Alef with madda, with hamza above or below, and alef wasla read as bare alef;
// alef maksura as yeh. No other letter is folded.
inline char32_t fold(char32_t c)
{
    switch (c) {
    case 0x0622:
    case 0x0623:
    case 0x0625:
    case 0x0671:
        return 0x0627;
    case 0x0649:
        return 0x064A;
    default:
        return c;
    }
}

inline void append(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

// Calls visit(scalar) for each Unicode scalar of the text, in order; a lone
// surrogate is passed on as it is.
template <typename Visit>
void forEachScalar(QStringView text, Visit&& visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        visit(c);
    }
}

} // namespace ArabicLetters
