#pragma once

#include "views/GrowingTextEdit.h"

// The field a chat question is typed in: Shift+Return starts a new line, and
// each paragraph runs the way its own script reads.
class ChatComposer : public GrowingTextEdit {
    Q_OBJECT
public:
    explicit ChatComposer(QWidget* parent = nullptr)
        : GrowingTextEdit({.shiftReturnBreaksLine = true, .direction = Direction::eachParagraph}, parent)
    {
    }
};
