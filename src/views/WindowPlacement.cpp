#include "views/WindowPlacement.h"

#include "views/X11Windows.h"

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
        if (watched != &m_window || !m_window.isVisible())
            return QObject::eventFilter(watched, event);
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && !m_asked) {
            // Shown but not yet mapped: a window manager that tells its frame
            // ahead is asked, and the window is mapped where it belongs. One
            // that keeps the position it is given never says more afterwards.
            m_asked = true;
            if (const std::optional<QMargins> frame = X11Windows::frameExtents(m_window.winId(), frameWait)) {
                applyExactly(*frame);
                deleteLater();
                return QObject::eventFilter(watched, event);
            }
        }
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
            // No frame yet is no news: the guess stands until a real one comes.
            const QMargins real = drawnFrame(m_window);
            if (!real.isNull()) {
                if (real != m_assumed)
                    apply(real);
                // Framed: from here on where the window goes is the user's choice.
                deleteLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // How long a window manager that answers frame requests is given to.
    static constexpr std::chrono::milliseconds frameWait{1000};

    void apply(const QMargins& frame)
    {
        m_assumed = frame;
        const QRect wanted = m_place(frame);
        m_window.resize(wanted.size().shrunkBy(frame).expandedTo(m_window.minimumSize()));
        // A window's position is its frame's.
        m_window.move(wanted.topLeft());
    }

    // With the frame known, the window itself is placed inside it: where the
    // frame then goes depends on no guess of the window manager's or Qt's.
    void applyExactly(const QMargins& frame)
    {
        m_assumed = frame;
        const QRect wanted = m_place(frame);
        const QSize inside = wanted.size().shrunkBy(frame).expandedTo(m_window.minimumSize());
        m_window.setGeometry(QRect(wanted.topLeft() + QPoint(frame.left(), frame.top()), inside));
    }

    QWidget& m_window;
    std::function<QRect(const QMargins&)> m_place;
    QMargins m_assumed;
    bool m_asked = false;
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
