#pragma once

#include <QWidget>

#include <functional>

// The rounded fill behind a search row, a faint tint of the text colour so it
// shows on a light and a dark background alike.
class SearchRowFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A result row that acts as one button: a click anywhere in it, or Return or
// Space while it has the focus. The action runs in a queued call on the row's
// parent, because it may replace the rows, this one included.
class ClickableRow : public QWidget {
    Q_OBJECT
public:
    explicit ClickableRow(std::function<void()> action, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void trigger();

    std::function<void()> m_action;
};
