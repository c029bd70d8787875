#include "views/WindowPlacement.h"

#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace {

QMargins drawnFrame(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

// The window manager's frame around a top-level window: the real one once the
// shown window has been framed, else the frame Qt's style would draw, as the
// best guess before the window manager says.
QMargins frameMargins(const QWidget& window)
{
    const QMargins real = drawnFrame(window);
    if (window.isVisible() && !real.isNull())
        return real;
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return {border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) + border, border, border};
}

// Keeps a window's placement until the window manager's real frame is known.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget& window, std::function<QRect(const QMargins&)> place)
        : QObject(&window)
        , m_window(window)
        , m_place(std::move(place))
    {
        setObjectName(QStringLiteral("framePlacement"));
        apply(frameMargins(window));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == &m_window && m_window.isVisible()
            && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
            const QMargins real = drawnFrame(m_window);
            if (real != m_assumed)
                apply(real);
            // Framed: from here on where the window goes is the user's choice.
            if (!real.isNull())
                deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply(const QMargins& frame)
    {
        m_assumed = frame;
        const QRect wanted = m_place(frame);
        m_window.resize(wanted.size().shrunkBy(frame).expandedTo(m_window.minimumSize()));
        // A window's position is its frame's.
        m_window.move(wanted.topLeft());
    }

    QWidget& m_window;
    std::function<QRect(const QMargins&)> m_place;
    QMargins m_assumed;
};

} // namespace

QRect centredOver(const QRect& anchor, const QSize& size, const QRect& available)
{
    QRect placed(QPoint(), size);
    placed.moveCenter(anchor.center());
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed;
}

void placeWindow(QWidget& window, std::function<QRect(const QMargins& frame)> place)
{
    // A new placement replaces the one still waiting for the frame.
    delete window.findChild<QObject*>(QStringLiteral("framePlacement"), Qt::FindDirectChildrenOnly);
    new FramePlacement(window, std::move(place));
}
