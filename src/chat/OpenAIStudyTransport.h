#pragma once

#include "chat/StudyChatTransport.h"

#include <chrono>

// Posts the request to the OpenAI Responses endpoint. Consent and key are read
// again on every call, so withdrawing either stops the next request of a
// running question. Each call has a network manager of its own; nothing is
// kept between calls. Awaited on the main thread, which the key store needs.
//
// Fails with ChatConnectionError (consent, key, an HTTP status other than 200),
// NetworkError (no whole reply: no connection, a cut, the time-out) or
// CancelledError (stopped before or during the exchange).
class OpenAIStudyTransport : public StudyChatTransport {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{std::chrono::seconds(90)};

    explicit OpenAIStudyTransport(std::chrono::milliseconds timeout = defaultTimeout) : m_timeout(timeout) {}

    QCoro::Task<QByteArray> respond(QByteArray body, ChatStopToken stop) override;

private:
    std::chrono::milliseconds m_timeout;
};
