// The embeddings endpoint's reply, which meaning search reads. Whatever the
// bytes, it is read as embeddings and a message or as no reply; what is read
// holds no more numbers than the body had room for, and a message is one the
// body carries.
#include "library/EmbeddingsReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<EmbeddingsReply> reply = EmbeddingsReply::read(body);
    if (!reply)
        return 0;
    std::size_t numbers = 0;
    for (const std::vector<float>& embedding : reply->embeddings)
        numbers += embedding.size();
    // Every number takes at least one byte of the body and a separator.
    if (numbers > size / 2 + 1)
        std::abort();
    if (reply->errorMessage && qsizetype(reply->errorMessage->size()) > body.size())
        std::abort();
    return 0;
}
