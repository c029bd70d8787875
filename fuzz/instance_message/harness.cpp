// What a later launch, or anyone else who can reach the single-instance
// socket, writes to the running process. The bytes arrive in pieces of any
// size; whatever they are, the reader asks for no more than finishes the
// message and one byte, comes forward only for exactly the message, and drops
// the peer as soon as the bytes cannot begin it.
#include "app/InstanceMessage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets how much each arrival holds at most.
    const qsizetype piece = data[0] % 8 + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray received;
    qsizetype at = 0;
    InstanceMessage::Reading reading = InstanceMessage::Reading::incomplete;
    while (at < stream.size() && reading == InstanceMessage::Reading::incomplete) {
        const qsizetype wanted = InstanceMessage::wanted(received);
        if (wanted < 1 || received.size() + wanted > InstanceMessage::activation.size() + 1)
            std::abort();
        const qsizetype taken = std::min({wanted, piece, stream.size() - at});
        received += stream.mid(at, taken);
        at += taken;
        reading = InstanceMessage::read(received);
    }
    const bool exact = received == InstanceMessage::activation;
    if ((reading == InstanceMessage::Reading::activation) != exact)
        std::abort();
    if ((reading == InstanceMessage::Reading::refused) == InstanceMessage::activation.startsWith(received))
        std::abort();
    // The message alone is always taken for it, however it arrives.
    if (stream == InstanceMessage::activation && reading != InstanceMessage::Reading::activation)
        std::abort();
    return 0;
}
