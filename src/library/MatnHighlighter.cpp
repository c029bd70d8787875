/*
 * Locates quoted matn wording in commentary text by comparing words instead of raw characters.
 * Both texts are cut into tokens of folded letters that remember which stretch of the original
 * they cover, so matching ignores vowel signs while the results still point into the unfolded
 * text. ranges() collects verbatim runs and marked quotations, then sorts and merges them.
 * glossLemmas() works on the raw text with patterns alone, and firstOccurrences() looks lemmas up
 * as token runs. The last matn read is cached per thread, so no lock is needed.
 */
#include "library/MatnHighlighter.h"

#include "library/ArabicLetters.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace {

// One word of a text: its folded letters and digits, and the stretch of the
// text it covers, from its first contributing character to its last one.
struct Token {
    QString value;
    qsizetype start = 0;
    qsizetype end = 0;
    // Set once when the word is complete; the match rules below use it to reject runs made of
    // function words.
    bool content = false;
};

// Counts grapheme clusters rather than UTF-16 units, so a letter with combining signs counts once;
// an empty text gives 0.
qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Function words in folded spelling; they never make a quotation on their own.
const QSet<QString>& particles()
{
    static const QSet<QString> words = [] {
        const char* const list[] = {
            "في",  "وفي", "من",  "ومن", "عن",  "وعن", "علي", "وعلي", "الي", "والي", "ان",   "وان",  "بان",  "فان",
            "اذا", "واذا", "او",  "واو", "و",   "ف",   "ب",   "ل",    "ك",   "لا",   "ولا",  "لم",   "ولم",  "لن",
            "ما",  "وما", "بما", "مما", "اما", "واما", "هو",  "وهو",  "هي",  "وهي",  "له",   "وله",  "به",   "وبه",
            "لها", "بها", "ذلك", "وذلك", "هذا", "وهذا", "هذه", "التي", "الذي", "ثم",  "وثم",  "قد",   "وقد",  "كل",
            "وكل", "كان", "وكان", "يكون", "ولو", "لو",  "الا", "والا", "اي",  "يعني", "قوله", "قول",
        };
        QSet<QString> set;
        for (const char* word : list)
            set.insert(QString::fromUtf8(word));
        return set;
    }();
    return words;
}

// The value must already be folded, because the particle list is in folded spelling.
bool isContentWord(const QString& value) { return !particles().contains(value) && characterCount(value) >= 3; }

// True for clusters with presentation forms or a combining hamza. NFKC turns alef followed by
// U+0654 into the single letter U+0623, so both spellings reach fold() as the same character.
// Other clusters are read in place without a copy.
bool needsCompatibilityComposition(QStringView cluster)
{
    bool needed = false;
    ArabicLetters::forEachScalar(cluster, [&needed](char32_t c) {
        if ((c >= 0xFB00 && c <= 0xFFEF) || c == 0x0654 || c == 0x0655)
            needed = true;
    });
    return needed;
}

bool isArabicLetter(QChar c) { return c.unicode() >= 0x0621 && c.unicode() <= 0x064A; }

// Walks the text cluster by cluster and lets every letter or digit extend the open word, while any
// other character closes it. Marks and tatweel are skipped without closing the word. Start and end
// are taken from cluster boundaries, so a token never cuts through a character. Three Arabic
// letters followed by "12" give one token covering 0 to 3.
QList<Token> tokens(const QString& text)
{
    QList<Token> result;
    Token current;
    bool open = false;
    auto flush = [&] {
        if (open && !current.value.isEmpty()) {
            current.content = isContentWord(current.value);
            result.append(current);
        }
        current = Token();
        open = false;
    };

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusterStart = 0;
    for (qsizetype clusterEnd = finder.toNextBoundary(); clusterEnd != -1; clusterEnd = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).sliced(clusterStart, clusterEnd - clusterStart);
        const QString composed = needsCompatibilityComposition(cluster)
            ? cluster.toString().normalized(QString::NormalizationForm_KC)
            : QString();
        // A null string means that no composition was needed, so the original cluster is read.
        const QStringView characters = composed.isNull() ? cluster : QStringView(composed);
        ArabicLetters::forEachScalar(characters, [&](char32_t c) {
            if (c == ArabicLetters::tatweel || ArabicLetters::isMark(c))
                return;
            // A footnote number glued to the end of an Arabic word is no part of it.
            if (ArabicLetters::isDecimalDigit(c) && !current.value.isEmpty() && isArabicLetter(current.value.back()))
                return;
            const char32_t folded = ArabicLetters::fold(c);
            if (!ArabicLetters::isLetterOrDigit(folded)) {
                flush();
                return;
            }
            if (!open) {
                current.start = clusterStart;
                open = true;
            }
            current.end = clusterEnd;
            ArabicLetters::append(current.value, folded);
        });
        clusterStart = clusterEnd;
    }
    // The last word has no separator after it to close it.
    flush();
    return result;
}

// A word's spelling once a glued conjunction and a glued preposition before the
// article are set aside, so that "وبالصلاة" in a quotation meets "الصلاة".
QString comparisonForm(const QString& value)
{
    // Short words and particles stay whole, since cutting a letter from them would leave too
    // little to compare.
    if (particles().contains(value) || characterCount(value) <= 2)
        return value;
    QString form = value;
    // The length test keeps short words intact: "فقال" has four characters and becomes "قال",
    // while "وقت" has three and keeps its first letter.
    if ((form.startsWith(QChar(0x0648)) || form.startsWith(QChar(0x0641))) && characterCount(form) >= 4)
        form = form.mid(1);
    // The preposition goes only if the article follows it, so a word that merely begins with one
    // of these letters is left alone.
    if (form.startsWith(QChar(0x0628)) || form.startsWith(QChar(0x0643)) || form.startsWith(QChar(0x0644))) {
        const QString rest = form.mid(1);
        if (rest.startsWith(QStringLiteral("ال")) && characterCount(rest) >= 4)
            return rest;
    }
    return form;
}

const QString& leadWords()
{
    // The group does not capture, so that group 1 stays the quotation or lemma in the patterns
    // built from it.
    static const QString lead = QStringLiteral("(?:قوله|قول\\s+المصنف)");
    return lead;
}

QRegularExpression pattern(const QString& source)
{
    // With Unicode properties on, \s also matches blanks outside ASCII, such as the no-break
    // space.
    return QRegularExpression(source, QRegularExpression::UseUnicodePropertiesOption);
}

// Group 1 of the expression must be the quoted text, as quotedRanges() reads no other group.
struct QuotationPattern {
    QRegularExpression expression;
    // Empty: every commentary marks quotations this way.
    QStringList onlyFor;
    bool dropsLeadWord = true;
};

const QList<QuotationPattern>& quotationPatterns()
{
    // The bracket patterns exclude their own brackets from the content, so "(a (b) c)" yields only
    // "b". The last pattern runs lazily over line breaks from one marker to the nearest closing
    // marker. The markers themselves also match the first pattern, but a single letter is no
    // content word and ranges() drops it.
    static const QList<QuotationPattern> patterns{
        {pattern(QStringLiteral("\\(([^()]*)\\)")), {}},
        {pattern(QStringLiteral("\\x{00AB}([^\\x{00AB}\\x{00BB}]*)\\x{00BB}")), {}},
        {pattern(QStringLiteral("\\x{201C}([^\\x{201C}\\x{201D}]*)\\x{201D}")), {}},
        {pattern(QStringLiteral("\\[\\s*(") + leadWords() + QStringLiteral("\\s*[:\\x{FF1A}]?[^\\[\\]]*)\\]")),
         {QStringLiteral("tovrin")}},
        {pattern(QStringLiteral("\\{([^{}]*)\\}")), {QStringLiteral("sodvell")}},
        {pattern(QStringLiteral("\\(\\s*ص\\s*\\)([\\s\\S]*?)\\(\\s*ش\\s*\\)")),
         {QStringLiteral("sodvell"), QStringLiteral("pirrun")},
         false},
    };
    return patterns;
}

const QRegularExpression& leadPattern()
{
    static const QRegularExpression lead = pattern(QStringLiteral("^\\s*") + leadWords() + QStringLiteral("\\s*[:\\x{FF1A}]?\\s*"));
    return lead;
}

// The spans a commentator marks as quotations, in pattern order and, within a
// pattern, in text order; a lead word "قوله" at the start of a span is cut off.
QList<TextRange> quotedRanges(const QString& text, const QString& sourceID)
{
    QList<TextRange> spans;
    for (const QuotationPattern& quotation : quotationPatterns()) {
        if (!quotation.onlyFor.isEmpty() && !quotation.onlyFor.contains(sourceID))
            continue;
        if (!quotation.expression.isValid())
            continue;
        auto matches = quotation.expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            qsizetype start = match.capturedStart(1);
            const qsizetype end = match.capturedEnd(1);
            // The lead pattern is matched against the captured part alone, so its length can be
            // added to start directly. For "قوله: " that is four letters, a colon and a blank, and
            // start moves by 6.
            if (quotation.dropsLeadWord && leadPattern().isValid()) {
                const QRegularExpressionMatch lead = leadPattern().match(match.capturedView(1));
                if (lead.hasMatch() && lead.capturedStart() == 0)
                    start += lead.capturedLength();
            }
            spans.append(TextRange::between(start, end));
        }
    }
    return spans;
}

QHash<QString, QList<qsizetype>> positionsByValue(const QList<Token>& tokens)
{
    // The indices in each list ascend, which firstOccurrences() relies on to find the earliest
    // place first.
    QHash<QString, QList<qsizetype>> positions;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        positions[tokens[i].value].append(i);
    return positions;
}

// Punctuation and blanks between the two words are included; whatever stands before the first or
// after the last is not.
TextRange covering(const Token& first, const Token& last) { return TextRange::between(first.start, last.end); }

// How many tokens from `from` on repeat the words from `at` on.
qsizetype commonRun(const QList<Token>& text, qsizetype from, const QList<Token>& words, qsizetype at)
{
    qsizetype run = 0;
    while (from + run < text.size() && at + run < words.size() && text[from + run].value == words[at + run].value)
        ++run;
    return run;
}

void sortByStart(QList<TextRange>& ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
}

// Regular-expression captures end where the pattern says, which may be inside a
// cluster (a vowel sign after a blank); such a range is narrowed to whole characters.
TextRange wholeCharacters(QTextBoundaryFinder& finder, TextRange range)
{
    // Start moves forward and end moves back, so the range can only shrink. If a blank at 5
    // carries a vowel sign at 6, a capture starting at 6 is moved to 7. When nothing is left, the
    // result has length 0 and the caller drops it.
    qsizetype start = range.start;
    qsizetype end = range.end();
    finder.setPosition(start);
    if (!finder.isAtBoundary())
        start = finder.toNextBoundary();
    finder.setPosition(end);
    if (!finder.isAtBoundary())
        end = finder.toPreviousBoundary();
    if (start < 0 || end < start)
        return TextRange{range.start, 0};
    return TextRange::between(start, end);
}

} // namespace

namespace MatnHighlighter {

QList<TextRange> ranges(const QString& text, const QString& matn, const QString& sourceID)
{
    // Every unit of a passage is matched against the same matn: its words are
    // read once, not once per unit.
    struct MatnWords {
        QString matn;
        QList<Token> words;
        QHash<QString, QList<qsizetype>> positions;
    };
    // Holds one matn per thread. The references taken below point into it and stay valid until the
    // next call on this thread replaces it.
    thread_local std::optional<MatnWords> last;
    if (!last || last->matn != matn) {
        QList<Token> read = tokens(matn);
        QHash<QString, QList<qsizetype>> positions = positionsByValue(read);
        last = MatnWords{matn, std::move(read), std::move(positions)};
    }
    const QList<Token>& words = last->words;
    const QHash<QString, QList<qsizetype>>& positions = last->positions;
    const QList<Token> textTokens = tokens(text);
    if (words.isEmpty() || textTokens.isEmpty())
        return {};

    QList<TextRange> found;

    // Runs repeated verbatim: at least two words, two of them content words.
    for (qsizetype i = 0; i < textTokens.size(); ++i) {
        const auto at = positions.constFind(textTokens[i].value);
        if (at == positions.cend())
            continue;
        qsizetype longest = 0;
        // A word may stand at several places in the matn; the place that carries the run furthest
        // wins.
        for (qsizetype p : *at)
            longest = std::max(longest, commonRun(textTokens, i, words, p));
        if (longest < 2)
            continue;
        const auto content = std::count_if(textTokens.cbegin() + i, textTokens.cbegin() + i + longest,
                                           [](const Token& token) { return token.content; });
        // The scan goes on from the next word, not from the end of the run. If the matn has A B C
        // in one place and B C D in another, a text with A B C D gives two overlapping ranges,
        // which the merge joins into one.
        if (content >= 2)
            found.append(covering(textTokens[i], textTokens[i + longest - 1]));
    }

    // Marked quotations whose words stand in the passage.
    QStringList wordForms;
    for (const TextRange& span : quotedRanges(text, sourceID)) {
        // Narrows the span to the words lying wholly inside it. Tokens are in text order, so the
        // first one that ends beyond the span closes the stretch.
        const auto first = std::find_if(textTokens.cbegin(), textTokens.cend(),
                                        [&span](const Token& token) { return token.start >= span.start; });
        const auto last = std::find_if(first, textTokens.cend(), [&span](const Token& token) { return token.end > span.end(); });
        const qsizetype count = last - first;
        // One content word is enough here, where an unmarked run needs two. The count is tested
        // first because an empty stretch has no first word to read.
        if (count == 0 || std::none_of(first, last, [](const Token& token) { return token.content; }))
            continue;

        bool quoted = false;
        // The exact spelling is tried first, and only where the first word occurs.
        for (qsizetype p : positions.value(first->value)) {
            if (p + count <= words.size()
                && std::equal(first, last, words.cbegin() + p, [](const Token& a, const Token& b) { return a.value == b.value; })) {
                quoted = true;
                break;
            }
        }
        if (!quoted) {
            // Built at most once per call, and only if some quotation fails the exact test. The
            // matn has words at this point, so an empty list can only mean not yet built.
            if (wordForms.isEmpty()) {
                for (const Token& word : words)
                    wordForms.append(comparisonForm(word.value));
            }
            QStringList innerForms;
            for (auto token = first; token != last; ++token)
                innerForms.append(comparisonForm(token->value));
            // Slides the quotation over the whole matn, since reduced forms have no position
            // table. A quotation longer than the matn never enters the loop.
            for (qsizetype j = 0; !quoted && j + count <= words.size(); ++j)
                quoted = std::equal(innerForms.cbegin(), innerForms.cend(), wordForms.cbegin() + j);
        }
        if (quoted)
            found.append(covering(*first, *(last - 1)));
    }

    // The merge below compares each range only with the last merged one, which is enough only when
    // starts ascend.
    std::stable_sort(found.begin(), found.end(), [](const TextRange& a, const TextRange& b) {
        return a.start != b.start ? a.start < b.start : a.end() < b.end();
    });
    QList<TextRange> merged;
    for (const TextRange& range : found) {
        // Ranges 3 to 10 and 8 to 15 become 3 to 15; a following 9 to 12 lies inside and changes
        // nothing.
        if (!merged.isEmpty() && range.start <= merged.last().end()) {
            if (range.end() > merged.last().end())
                merged.last() = TextRange::between(merged.last().start, range.end());
        } else {
            merged.append(range);
        }
    }
    return merged;
}

QList<TextRange> glossLemmas(const QString& text)
{
    // The lead word is matched outside group 1, so the lemma begins after it and after an optional
    // colon.
    static const QRegularExpression round = pattern(
        QStringLiteral("\\(\\s*") + leadWords() + QStringLiteral("\\s*[:\\x{FF1A}]?\\s*([^()]*)\\)"));
    static const QRegularExpression square = pattern(
        QStringLiteral("\\[\\s*") + leadWords() + QStringLiteral("\\s*[:\\x{FF1A}]?\\s*([^\\[\\]]*)\\]"));

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QList<TextRange> lemmas;
    for (const QRegularExpression* expression : {&round, &square}) {
        if (!expression->isValid())
            continue;
        auto matches = expression->globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const TextRange lemma = wholeCharacters(finder, TextRange::between(match.capturedStart(1), match.capturedEnd(1)));
            // Brackets that hold nothing but the lead word leave an empty lemma.
            if (!lemma.isEmpty())
                lemmas.append(lemma);
        }
    }
    // All round brackets were collected before the square ones, so text order has to be restored.
    sortByStart(lemmas);
    return lemmas;
}

QList<TextRange> firstOccurrences(const QStringList& lemmas, const QString& text)
{
    const QList<Token> textTokens = tokens(text);
    if (textTokens.isEmpty())
        return {};
    const QHash<QString, QList<qsizetype>> positions = positionsByValue(textTokens);

    QList<TextRange> found;
    for (const QString& lemma : lemmas) {
        QList<Token> values = tokens(lemma);
        // "and so on" and "end of quotation" close a lemma without being part of it.
        while (!values.isEmpty()
               && (values.last().value == QStringLiteral("الخ") || values.last().value == QStringLiteral("اه")))
            values.removeLast();
        // Also true for an empty list, so a lemma with no words left is skipped before its first
        // word is read.
        if (std::none_of(values.cbegin(), values.cend(), [](const Token& token) { return token.content; }))
            continue;
        for (qsizetype p : positions.value(values.first().value)) {
            // The whole lemma must be found, not just its beginning. The same lemma given twice
            // yields the same range twice.
            if (commonRun(values, 0, textTokens, p) == values.size()) {
                found.append(covering(textTokens[p], textTokens[p + values.size() - 1]));
                break;
            }
        }
    }
    sortByStart(found);
    return found;
}

} // namespace MatnHighlighter
