#include "chat/views/ChatLabels.h"

#include <QToolButton>

QLabel* chatTextLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    if (text.isRightToLeft())
        label->setLayoutDirection(Qt::RightToLeft);
    TextStyles::apply(label, style, secondary);
    return label;
}

QToolButton* borderlessButton(const QString& text, TextStyle style, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(TextStyles::font(style));
    return button;
}
