#pragma once

#include "state/StudyRecords.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

class StudyStore;

// The main window's stack of screens, a projection of the store's path: the
// root screen, then one screen per route, the last one shown. When the path
// changes, the screens of the longest prefix that stayed equal are kept with
// whatever they hold (a loaded list, a scroll position); the rest go and the
// new routes get new screens from the factory. Every window shows the one path.
class NavigationStack : public QStackedWidget {
    Q_OBJECT
public:
    using RootFactory = std::function<QWidget*()>;
    using RouteFactory = std::function<QWidget*(const Route&)>;

    NavigationStack(StudyStore& store, const RootFactory& root, RouteFactory route, QWidget* parent = nullptr);

    // The screens of the path's routes, in path order (the root not included).
    QList<QWidget*> routePages() const;
    QWidget* rootPage() const { return m_root; }
    // The shown screen's title, which names the window.
    QString title() const;

    // Drops the last route; nothing at the root.
    void back();

Q_SIGNALS:
    void titleChanged(const QString& title);

private:
    void project();

    StudyStore& m_store;
    RouteFactory m_route;
    QWidget* m_root;
    QList<std::pair<Route, QPointer<QWidget>>> m_pages;
};
