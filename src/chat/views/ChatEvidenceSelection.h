#pragma once

#include "chat/ChatEvidence.h"

#include <QString>
#include <QUuid>

// A citation the reader tapped under an answer: the evidence it names and its
// exact quoted wording. Every tap makes a fresh one, so tapping the same
// citation again opens the sheet anew.
struct ChatEvidenceSelection {
    QUuid id;
    ChatEvidence evidence;
    QString quote;

    static ChatEvidenceSelection make(const ChatEvidence& evidence, const QString& quote)
    {
        return {QUuid::createUuid(), evidence, quote};
    }
};
