#pragma once

#include <QModelIndex>

#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QPainter;
class QStyleOption;
class QWidget;

// Whether the key opens the row that has the keyboard's focus: Return or
// Enter; on a row that is a widget of its own, Space too, as on a button.
bool isRowOpeningKey(const QKeyEvent& event);
bool isRowButtonKey(const QKeyEvent& event);

// Return or Enter on the list's current row opens it, as a click does. Qt's
// own answer to them, the activated signal, also comes with clicks on some
// desktops and would open a clicked row twice.
void openRowsOnReturn(QAbstractItemView* view, std::function<void(const QModelIndex&)> open);

// The style's frame around a row that has the focus from the keyboard, so the
// user sees which row Return opens: a row widget, or a list's row as its
// delegate is handed it.
void paintFocusFrame(QPainter& painter, const QWidget& row);
void paintFocusFrame(QPainter& painter, const QStyleOption& row, const QWidget* list);
