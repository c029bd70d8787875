/*
 * Checks that each citation of an answer names known evidence and quotes words found in it, and
 * throws invalidCitations at the first that does not. A draft refers to quotations by index;
 * resolving replaces each index with the quotation's text and then passes the result through the
 * same validation as an answer that came with its quotes written out. Both routes carry one
 * Prepared, which caches what is derived from each evidence text for the length of that call. The
 * returned answer also lists the evidence it cites.
 */
#include "chat/ChatQuotations.h"
#include "chat/ChatRecords.h"
#include "chat/StudyChatError.h"

#include "library/ArabicText.h"
#include "state/CanonicalText.h"
#include "state/TextClusters.h"

#include <QHash>

#include <algorithm>
#include <QSet>

namespace {

// Counted with characterCount, not as QString's UTF-16 units.
constexpr qsizetype shortestQuote = 3;
// Limits how much of an unknown id is repeated in the error message.
constexpr qsizetype idPrefixLength = 100;

// What one check needs of each cited text, made once however often it is cited.
class Prepared {
public:
    // Cached by id alone, so one Prepared must serve a single evidence map, in which an id stands
    // for one text. The reference points into the hash and may not outlast another insertion into
    // it; the callers here insert only into the other two hashes while holding it.
    const TextClusters& characters(const ChatEvidence& item)
    {
        auto found = m_characters.find(item.id);
        if (found == m_characters.end())
            found = m_characters.insert(item.id, TextClusters(item.text));
        return *found;
    }

    QStringList quotations(const ChatEvidence& item)
    {
        auto found = m_quotations.find(item.id);
        if (found == m_quotations.end())
            found = m_quotations.insert(item.id, ChatQuotations::of(characters(item)));
        return *found;
    }

    // The quote in the text up to runs of whitespace, never splitting a letter
    // from its marks. The quote found as it is, from one character boundary to
    // another, settles it without respelling the text.
    bool contains(const ChatEvidence& item, const QString& quote)
    {
        // The binary search relies on the starts being in ascending order.
        const TextClusters& text = characters(item);
        const QList<qsizetype>& starts = text.starts();
        const auto isBoundary = [&](qsizetype at) { return std::binary_search(starts.cbegin(), starts.cend(), at); };
        // Moves on by one unit and not by the quote's length, so an occurrence that cuts through a
        // character does not hide an overlapping one: "aa" in "baaa" is tried at 1 and at 2.
        for (qsizetype at = item.text.indexOf(quote); at >= 0; at = item.text.indexOf(quote, at + 1)) {
            if (isBoundary(at) && isBoundary(at + quote.size()))
                return true;
        }
        // Reached only when no exact occurrence fits. Both sides have their whitespace collapsed,
        // so a quote with one space matches a text with a line break there. The converted text is
        // kept for later quotes of the same item.
        auto collapsed = m_collapsed.find(item.id);
        if (collapsed == m_collapsed.end())
            collapsed = m_collapsed.insert(item.id, CanonicalText(collapsedWhitespace(item.text)));
        return collapsed->find(collapsedWhitespace(quote)).has_value();
    }

private:
    QHash<QString, TextClusters> m_characters;
    QHash<QString, QStringList> m_quotations;
    QHash<QString, CanonicalText> m_collapsed;
};

// Declared ahead because the public methods below call it before its definition.
ChatAnswer validate(const ChatAnswer& answer, const ChatEvidenceMap& evidence, Prepared& prepared);

// Takes positions from zero and reports them from one: label(0, 2) gives "Paragraph 1, citation
// 3".
QString label(qsizetype block, qsizetype citation)
{
    return QStringLiteral("Paragraph %1, citation %2").arg(block + 1).arg(citation + 1);
}

// The result refers into the evidence map, so it is valid only while that map lives unchanged.
const ChatEvidence& known(const ChatEvidenceMap& evidence, const QString& id, const QString& label)
{
    const auto found = evidence.constFind(id);
    if (found == evidence.cend())
        throw StudyChatError::invalidCitations(label + QStringLiteral(": unknown evidence id '")
                                               + characterSlice(id, 0, idPrefixLength) + QStringLiteral("'."));
    return *found;
}

} // namespace

// Looks up each index in the same list that ChatQuotations derives from the evidence text, so an
// index has meaning only against the text it was chosen from.
ChatAnswer ChatAnswerDraft::resolved(const ChatEvidenceMap& evidence) const
{
    Prepared prepared;
    ChatAnswer answer;
    answer.insufficientEvidence = insufficientEvidence;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        ChatAnswerBlock block{blocks[i].text, {}};
        for (qsizetype j = 0; j < blocks[i].citations.size(); ++j) {
            const Citation& citation = blocks[i].citations[j];
            const ChatEvidence& item = known(evidence, citation.evidenceID, label(i, j));
            const QStringList quotations = prepared.quotations(item);
            // Indices count from zero: with three quotations 0 to 2 are accepted and 3 throws. A
            // text that yields no quotations refuses every index.
            if (citation.quoteIndex < 0 || citation.quoteIndex >= quotations.size())
                throw StudyChatError::invalidCitations(label(i, j) + QStringLiteral(": quotation index ")
                                                       + QString::number(citation.quoteIndex)
                                                       + QStringLiteral(" is not available in ") + item.id
                                                       + QLatin1Char('.'));
            block.citations.append(ChatCitation{item.id, quotations[citation.quoteIndex]});
        }
        answer.blocks.append(block);
    }
    // Not redundant: the limits on paragraphs and citations, the ban on blank text and the
    // shortest quote are checked only there. Passing the same Prepared saves splitting the texts
    // again.
    return validate(answer, evidence, prepared);
}

ChatAnswer ChatAnswer::validated(const ChatEvidenceMap& evidence) const
{
    Prepared prepared;
    return validate(*this, evidence, prepared);
}

namespace {

ChatAnswer validate(const ChatAnswer& unchecked, const ChatEvidenceMap& evidence, Prepared& prepared)
{
    const bool insufficientEvidence = unchecked.insufficientEvidence;
    const QList<ChatAnswerBlock>& blocks = unchecked.blocks;
    // An answer may be empty only if it admits insufficient evidence. It is handed back as it
    // came, before any other check.
    if (blocks.isEmpty() && insufficientEvidence)
        return unchecked;
    if (blocks.isEmpty() || blocks.size() > ChatAnswer::maxBlocks)
        throw StudyChatError::invalidCitations(QStringLiteral("Answer has %1 paragraphs; expected 1\u201312.")
                                               .arg(blocks.size()));
    // Starts with no evidence, so a list carried by the unchecked answer is dropped and rebuilt
    // from the citations.
    ChatAnswer answer{insufficientEvidence, blocks, {}};
    QSet<QString> cited;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ChatAnswerBlock& block = blocks[i];
        // Applies to answers that admit insufficient evidence too: once there is a paragraph, it
        // needs text and at least one citation.
        if (block.text.trimmed().isEmpty() || block.citations.isEmpty() || block.citations.size() > ChatAnswer::maxCitations)
            throw StudyChatError::invalidCitations(
                QStringLiteral("Paragraph %1 is empty or has %2 citations; expected 1\u20138.")
                    .arg(i + 1)
                    .arg(block.citations.size()));
        for (qsizetype j = 0; j < block.citations.size(); ++j) {
            const ChatCitation& citation = block.citations[j];
            const ChatEvidence& item = known(evidence, citation.evidenceID, label(i, j));
            // The length is tested first, so contains never gets an empty quote, which would match
            // anywhere.
            if (characterCount(citation.quote) < shortestQuote || !prepared.contains(item, citation.quote)) {
                // Worked out only for the error message, to tell a quote that differs in spelling
                // from one that is absent. A match here does not rescue the citation.
                const bool normalizedMatch
                    = ArabicText::normalize(item.text).contains(ArabicText::normalize(citation.quote));
                throw StudyChatError::invalidCitations(label(i, j) + QStringLiteral(": quotation does not match ")
                                                       + item.id
                                                       + QStringLiteral(". Match after Arabic search normalization: ")
                                                       + (normalizedMatch ? QStringLiteral("true")
                                                                          : QStringLiteral("false"))
                                                       + QLatin1Char('.'));
            }
            // Evidence is listed once, in order of first citation: citing B, A, B gives B, A.
            if (!cited.contains(item.id)) {
                cited.insert(item.id);
                answer.evidence.append(item);
            }
        }
    }
    return answer;
}

} // namespace
