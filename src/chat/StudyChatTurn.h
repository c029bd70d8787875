#pragma once

#include "chat/ChatRecords.h"

#include <QString>
#include <QUuid>

#include <optional>

// One question of the study chat and its outcome. A turn waits (no answer, no
// error), is answered, or has failed (an error text; "Stopped" for a stopped
// question). Identified by its id; it has no equality of its own.
struct StudyChatTurn {
    QUuid id;
    QString question;     // the draft as sent, trimmed at both ends
    QString contextLabel; // where the reader was when it was sent
    std::optional<ChatAnswer> answer; // the verified answer, once it has arrived
    std::optional<QString> error;
};
