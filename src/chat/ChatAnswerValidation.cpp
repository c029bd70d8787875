#include "chat/ChatRecords.h"
#include "chat/StudyChatError.h"

#include "library/ArabicText.h"
#include "state/CanonicalText.h"
#include "state/TextClusters.h"

#include <QSet>

namespace {

constexpr qsizetype shortestQuote = 3;
constexpr qsizetype idPrefixLength = 100;

QString label(qsizetype block, qsizetype citation)
{
    return QStringLiteral("Paragraph %1, citation %2").arg(block + 1).arg(citation + 1);
}

const ChatEvidence& known(const ChatEvidenceMap& evidence, const QString& id, const QString& label)
{
    const auto found = evidence.constFind(id);
    if (found == evidence.cend())
        throw StudyChatError::invalidCitations(label + QStringLiteral(": unknown evidence id '")
                                               + characterSlice(id, 0, idPrefixLength) + QStringLiteral("'."));
    return *found;
}

} // namespace

ChatAnswer ChatAnswerDraft::resolved(const ChatEvidenceMap& evidence) const
{
    ChatAnswer answer;
    answer.insufficientEvidence = insufficientEvidence;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        ChatAnswerBlock block{blocks[i].text, {}};
        for (qsizetype j = 0; j < blocks[i].citations.size(); ++j) {
            const Citation& citation = blocks[i].citations[j];
            const ChatEvidence& item = known(evidence, citation.evidenceID, label(i, j));
            const QStringList quotations = item.quotations();
            if (citation.quoteIndex < 0 || citation.quoteIndex >= quotations.size())
                throw StudyChatError::invalidCitations(label(i, j) + QStringLiteral(": quotation index ")
                                                       + QString::number(citation.quoteIndex)
                                                       + QStringLiteral(" is not available in ") + item.id
                                                       + QLatin1Char('.'));
            block.citations.append(ChatCitation{item.id, quotations[citation.quoteIndex]});
        }
        answer.blocks.append(block);
    }
    return answer.validated(evidence);
}

ChatAnswer ChatAnswer::validated(const ChatEvidenceMap& evidence) const
{
    if (blocks.isEmpty() && insufficientEvidence)
        return *this;
    if (blocks.isEmpty() || blocks.size() > maxBlocks)
        throw StudyChatError::invalidCitations(QStringLiteral("Answer has %1 paragraphs; expected 1\u201312.")
                                               .arg(blocks.size()));
    ChatAnswer answer{insufficientEvidence, blocks, {}};
    QSet<QString> cited;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ChatAnswerBlock& block = blocks[i];
        if (block.text.trimmed().isEmpty() || block.citations.isEmpty() || block.citations.size() > maxCitations)
            throw StudyChatError::invalidCitations(
                QStringLiteral("Paragraph %1 is empty or has %2 citations; expected 1\u20138.")
                    .arg(i + 1)
                    .arg(block.citations.size()));
        for (qsizetype j = 0; j < block.citations.size(); ++j) {
            const ChatCitation& citation = block.citations[j];
            const ChatEvidence& item = known(evidence, citation.evidenceID, label(i, j));
            if (characterCount(citation.quote) < shortestQuote
                || !CanonicalText::contains(collapsedWhitespace(item.text), collapsedWhitespace(citation.quote))) {
                const bool normalizedMatch
                    = ArabicText::normalize(item.text).contains(ArabicText::normalize(citation.quote));
                throw StudyChatError::invalidCitations(label(i, j) + QStringLiteral(": quotation does not match ")
                                                       + item.id
                                                       + QStringLiteral(". Match after Arabic search normalization: ")
                                                       + (normalizedMatch ? QStringLiteral("true")
                                                                          : QStringLiteral("false"))
                                                       + QLatin1Char('.'));
            }
            if (!cited.contains(item.id)) {
                cited.insert(item.id);
                answer.evidence.append(item);
            }
        }
    }
    return answer;
}
