#pragma once

#include "views/TextStyles.h"

#include <QLabel>
#include <QString>

class QToolButton;

// Text of the chat that came from the user, the library or the model: plain
// (markup shows as written), selectable, opening no links, wrapped, and laid
// out right to left when it reads that way, whatever the interface language.
QLabel* chatTextLabel(const QString& text, TextStyle style, bool secondary = false, QWidget* parent = nullptr);

// A borderless button in the given style, its text never taken as markup.
QToolButton* borderlessButton(const QString& text, TextStyle style, QWidget* parent = nullptr);
