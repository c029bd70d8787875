#include "chat/views/ChatLabels.h"

#include <QGuiApplication>
#include <QToolButton>

namespace {

QLabel* selectableLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    TextStyles::apply(label, style, secondary);
    return label;
}

} // namespace

QLabel* chatTextLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    QLabel* label = selectableLabel(text, style, secondary, parent);
    if (text.isRightToLeft())
        label->setLayoutDirection(Qt::RightToLeft);
    return label;
}

QLabel* chatInterfaceLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    // A label takes its direction from its first strong letter; the mark of
    // the interface's direction comes first, so an Arabic title at the start
    // leaves an English line in English order.
    const QChar mark = QGuiApplication::layoutDirection() == Qt::RightToLeft ? QChar(0x200F) : QChar(0x200E);
    return selectableLabel(mark + text, style, secondary, parent);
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
