#pragma once

#include <QMainWindow>
#include <QPointer>

#include <optional>

class ContentView;
class QAction;
class QToolBar;
class StudyStore;

// One main window over the one store; several may be open, all showing the
// same path, sheet and alert. It is named after the screen on top.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{640, 480};
    static constexpr QSize defaultWindowSize{1180, 800};

    explicit MainWindow(StudyStore& store, QWidget* parent = nullptr);

    // The size a new window opens at on a screen of this size: the default,
    // made smaller to fit with the window manager's frame around it, never
    // below the minimum.
    static QSize openingSize(const QSize& available, const QMargins& frame = {});
    // Where a new window of that size opens: centred, or, beside another
    // window, a step down and along from it so as not to hide it exactly;
    // back at the screen's corner where the step would leave the screen.
    static QRect openingPlace(const QRect& available, const QSize& size, const std::optional<QRect>& beside);
    // Both: the frame a new window opens in, with the window manager's frame
    // of these margins around it.
    static QRect openingFrame(const QRect& available, const QMargins& frame, const std::optional<QRect>& beside);

    // Places the window, frame included, inside its screen's available area:
    // centred, or a step from the frame of the window beside it.
    void placeBeside(const std::optional<QRect>& beside);

    ContentView* content() const { return m_content; }
    QAction* backAction() const { return m_back; }

    bool sidebarShown() const;
    void setSidebarShown(bool shown);

private:
    void relabel();
    void showScreenToolBar();

    StudyStore& m_store;
    ContentView* m_content;
    QAction* m_back;
    QPointer<QToolBar> m_screenToolBar;
};
