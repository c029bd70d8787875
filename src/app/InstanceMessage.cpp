/*
 * Compares the bytes so far with the one accepted message; an empty buffer counts as its beginning
 * and reads incomplete.
 */
#include "app/InstanceMessage.h"

namespace InstanceMessage {

Reading read(const QByteArray& received)
{
    if (received == activation)
        return Reading::activation;
    return activation.startsWith(received) ? Reading::incomplete : Reading::refused;
}

qsizetype wanted(const QByteArray& received) { return std::max<qsizetype>(activation.size() - received.size(), 0) + 1; }

} // namespace InstanceMessage
