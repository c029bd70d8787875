#pragma once

class QWidget;

// Text sizes of these screens.
// TODO(settings-screens): give way to the shared text styles of the views once they land.
namespace ScreenText {

enum class Style { title, headline, body, caption, sectionHeader };

void setStyle(QWidget* widget, Style style);
// Drawn in the palette's secondary text colour, following appearance changes.
void setSecondary(QWidget* widget);

} // namespace ScreenText
