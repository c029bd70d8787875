#include "chat/views/ChatLabels.h"

#include "chat/views/ChatText.h"

#include <QGuiApplication>
#include <QToolButton>

namespace {

ChatText* selectableText(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    auto* shown = new ChatText(text, parent);
    TextStyles::apply(shown, style, secondary);
    return shown;
}

} // namespace

ChatText* chatTextLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    ChatText* shown = selectableText(text, style, secondary, parent);
    if (text.isRightToLeft())
        shown->setLayoutDirection(Qt::RightToLeft);
    return shown;
}

ChatText* chatInterfaceLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    // A paragraph takes its direction from its first strong letter; the mark
    // of the interface's direction comes first, so an Arabic title at the
    // start leaves an English line in English order.
    const QChar mark = QGuiApplication::layoutDirection() == Qt::RightToLeft ? QChar(0x200F) : QChar(0x200E);
    return selectableText(mark + text, style, secondary, parent);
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
