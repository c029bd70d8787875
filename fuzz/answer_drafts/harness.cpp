// The model's final output and the evidence texts it cites. Whatever the
// bytes, a draft is read or refused, resolving it gives a verified answer or
// the citation error, and every quotation is a trimmed piece of its text.
#include "chat/ChatQuotations.h"
#include "chat/ChatRecords.h"
#include "chat/StudyChatError.h"
#include "state/TextClusters.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkQuotations(const QString& text)
{
    qsizetype from = 0;
    for (const QString& quotation : ChatQuotations::of(text)) {
        const qsizetype at = text.indexOf(quotation, from);
        // Trimmed by whole characters: a prepended sign (U+0600..U+0605) joins
        // the space after it into one character that is not white space.
        const TextClusters characters(quotation);
        if (at < 0 || characters.isEmpty() || characters.isWhitespace(0)
            || characters.isWhitespace(characters.size() - 1))
            std::abort();
        from = at + quotation.size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    checkQuotations(text);

    const ChatEvidenceMap evidence{
        {QStringLiteral("matn-1"),
         ChatEvidence{.id = QStringLiteral("matn-1"), .text = QStringLiteral("قَالَ: ").repeated(40) + QStringLiteral("\r\nوالماءُ، طهورٌ.")}},
        {QStringLiteral("unit-2-page-0"), ChatEvidence{.id = QStringLiteral("unit-2-page-0"), .text = text}},
    };
    const std::optional<ChatAnswerDraft> draft = ChatAnswerDraft::fromJson(bytes);
    if (!draft)
        return 0;
    try {
        const ChatAnswer answer = draft->resolved(evidence);
        for (const ChatAnswerBlock& block : answer.blocks) {
            for (const ChatCitation& citation : block.citations) {
                if (!evidence.value(citation.evidenceID).text.contains(citation.quote))
                    std::abort();
            }
        }
    } catch (const StudyChatError& error) {
        if (error.kind() != StudyChatError::Kind::invalidCitations)
            std::abort();
    }
    return 0;
}
