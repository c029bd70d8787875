#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// Turns the arrow keys into steps while its view is shown: left and down step
// forward, right and up step back, and the key is consumed. Keys for another
// window, for a dialog open over the view's window, with Shift, Control, Alt or
// Meta held, or for an editable text field go on unchanged. Each view has its
// own filter; a book page inside a modal sheet steps as well as a reader does.
class ArrowKeyFilter : public QObject {
    Q_OBJECT

public:
    // Lives as long as the view (its parent); active from its first show.
    ArrowKeyFilter(QWidget* view, std::function<void(bool forward)> step);
    ~ArrowKeyFilter() override;

    // True while it listens to the application's keys.
    bool isActive() const { return m_active; }

    // Whether a key press for receiver steps, and which way.
    enum class Decision { pass, forward, back };
    Decision decide(QObject* receiver, const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setActive(bool active);

    QPointer<QWidget> m_view;
    std::function<void(bool)> m_step;
    bool m_active = false;
};
