#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

// A search row: the magnifier, then what the caller adds to row(), on a
// rounded fill, a faint tint of the text colour so it shows on a light and a
// dark background alike.
class SearchRowFrame : public QWidget {
    Q_OBJECT
public:
    explicit SearchRowFrame(QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    QLabel* magnifier() const { return m_magnifier; }

    // Adds the text field to the row, stretched, with the row's fill showing
    // through it.
    void addField(QWidget* field, Qt::Alignment alignment = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showMagnifier();

    QHBoxLayout* m_row;
    QLabel* m_magnifier;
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
    void paintEvent(QPaintEvent* event) override;

private:
    void trigger();

    std::function<void()> m_action;
};
