/*
 * Finds the target by climbing the parent chain and testing each widget with a dynamic_cast.
 */
#include "reader/ReadingCommand.h"

#include <QApplication>
#include <QWidget>

ReadingCommandTarget* ReadingCommandTarget::nearest(QWidget* focused)
{
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        if (auto* target = dynamic_cast<ReadingCommandTarget*>(widget))
            return target;
        // Tested after the cast, so a window that is itself a target still answers.
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

ReadingCommandTarget* ReadingCommandTarget::nearest() { return nearest(QApplication::focusWidget()); }
