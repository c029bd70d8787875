#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// A resize the user is making right now, a divider drag: while it lasts, the
// texts inside the owner that are out of sight skip laying themselves out at
// every step and take an estimated height, so a step costs what is shown.
// They are laid out exactly once the drag pauses or ends, or as soon as one
// is painted.
class LiveResize : public QObject {
    Q_OBJECT
public:
    explicit LiveResize(QWidget& owner);
    ~LiveResize() override;

    // The live resize going on around this widget, if any.
    static LiveResize* around(const QWidget& widget);

    // Another step: the resize is live until it pauses this long or ends.
    void step();
    void end();
    bool isLive() const { return m_live; }
    void setPause(int milliseconds) { m_pause.setInterval(milliseconds); }

Q_SIGNALS:
    // The resize paused or ended: every widget that skipped its layout lays
    // itself out now.
    void settled();

private:
    QWidget& m_owner;
    QTimer m_pause;
    bool m_live = false;
};
