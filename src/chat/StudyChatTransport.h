#pragma once

#include "chat/ChatStop.h"

#include <QByteArray>
#include <QCoroTask>

// The chat's one way out of the machine: a Responses request body in, the
// response body out. The answer engine knows nothing of HTTP.
class StudyChatTransport {
public:
    virtual ~StudyChatTransport() = default;

    // Ends with CancelledError once stop is set (also while the request is in
    // flight), or with the transport's own error.
    virtual QCoro::Task<QByteArray> respond(QByteArray body, ChatStopToken stop) = 0;
};
