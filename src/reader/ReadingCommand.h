#pragma once

class QWidget;

// The reading commands of the Edit menu; they act on the selection of the
// text that has the focus.
enum class ReadingCommand { lookUp, highlight, annotate };

// A widget that answers the reading commands. The menu asks the nearest one
// above the focused widget, so menus and texts can be built in either order.
class ReadingCommandTarget {
public:
    virtual ~ReadingCommandTarget() = default;

    virtual bool canPerform(ReadingCommand command) const = 0;
    virtual void perform(ReadingCommand command) = 0;

    // The focused widget or its nearest ancestor that is a target, not looking
    // past its window: a sheet's commands never reach the window under it.
    // Null when there is none or nothing has the focus.
    static ReadingCommandTarget* nearest(QWidget* focused);
    // From the application's focused widget.
    static ReadingCommandTarget* nearest();
};
