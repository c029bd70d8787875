#pragma once

#include "chat/StudyChatClient.h"
#include "views/GrowingTextEdit.h"

// The field a chat question is typed in: Shift+Return starts a new line, each
// paragraph runs the way its own script reads, and it takes no more than the
// longest question.
class ChatComposer : public GrowingTextEdit {
    Q_OBJECT
public:
    explicit ChatComposer(QWidget* parent = nullptr)
        : GrowingTextEdit({.shiftReturnBreaksLine = true,
                           .direction = Direction::eachParagraph,
                           .bounds = StudyChatClient::questionBounds},
                          parent)
    {
    }
};
