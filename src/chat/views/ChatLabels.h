#pragma once

#include "views/TextStyles.h"

#include <QString>

class ChatText;
class QToolButton;
class QWidget;

// Text of the chat that came from the user, the library or the model: plain
// (markup shows as written), selectable, opening no links, wrapped (inside a
// word too wide for its line too), and laid out right to left when it reads
// that way, whatever the interface language.
ChatText* chatTextLabel(const QString& text, TextStyle style, bool secondary = false, QWidget* parent = nullptr);

// The same for text composed in the interface language around library words (a
// turn's reading position): it keeps the interface's direction, as the panel's
// own context line does, so its parts read in the order they were joined.
ChatText* chatInterfaceLabel(const QString& text, TextStyle style, bool secondary = false, QWidget* parent = nullptr);

// A borderless button in the given style, its text never taken as markup.
QToolButton* borderlessButton(const QString& text, TextStyle style, QWidget* parent = nullptr);
