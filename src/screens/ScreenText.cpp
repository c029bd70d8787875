/*
 * Gives widgets a fixed text size and weight by style, and a secondary text colour by palette
 * role.
 */
#include "screens/ScreenText.h"

#include <QFont>
#include <QWidget>

namespace ScreenText {

void setStyle(QWidget* widget, Style style)
{
    // Starts from the widget's present font, so the family and other traits stay. Body and caption
    // set the size alone: a widget that was bold before stays bold.
    QFont font = widget->font();
    switch (style) {
    case Style::title:
        font.setPixelSize(22);
        font.setBold(true);
        break;
    case Style::headline:
        font.setPixelSize(13);
        font.setBold(true);
        break;
    case Style::body:
        font.setPixelSize(13);
        break;
    case Style::caption:
        font.setPixelSize(11);
        break;
    case Style::sectionHeader:
        font.setPixelSize(13);
        font.setBold(true);
        break;
    }
    widget->setFont(font);
}

void setSecondary(QWidget* widget) { widget->setForegroundRole(QPalette::PlaceholderText); }

} // namespace ScreenText
