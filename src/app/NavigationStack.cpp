/*
 * Keeps the stacked pages in step with the store's list of routes. back() touches no page: it
 * writes a shorter path to the store, and the pages follow when pathChanged calls project(), which
 * does all adding and removing of route pages. m_pages pairs each page with its route in path
 * order, so an old path and a new one can be compared index by index.
 */
#include "app/NavigationStack.h"

#include "state/StudyStore.h"

NavigationStack::NavigationStack(StudyStore& store, const RootFactory& root, RouteFactory route, QWidget* parent)
    : QStackedWidget(parent)
    , m_store(store)
    , m_route(std::move(route))
    , m_root(root())
{
    addWidget(m_root);
    project();
    connect(&store, &StudyStore::pathChanged, this, &NavigationStack::project);
}

QList<QWidget*> NavigationStack::routePages() const
{
    QList<QWidget*> pages;
    for (const auto& [route, page] : m_pages)
        pages.append(page.data());
    return pages;
}

QString NavigationStack::title() const
{
    QWidget* shown = currentWidget();
    return shown != nullptr ? shown->windowTitle() : QString();
}

void NavigationStack::back()
{
    QList<Route> path = m_store.path();
    if (path.isEmpty())
        return;
    path.removeLast();
    m_store.setPath(path);
}

void NavigationStack::project()
{
    const QList<Route> path = m_store.path();
    qsizetype kept = 0;
    // With pages for routes A, B, C and a new path A, D the loop stops at 1: B and C go and D gets
    // a page. A page destroyed elsewhere leaves a null pointer, which also ends the prefix, so it
    // is built again.
    while (kept < m_pages.size() && kept < path.size() && m_pages[kept].first == path[kept] && m_pages[kept].second)
        ++kept;

    // Later, not now: the change may come from a click inside a screen that goes.
    while (m_pages.size() > kept) {
        QPointer<QWidget> page = m_pages.takeLast().second;
        if (page) {
            removeWidget(page);
            page->hide();
            page->deleteLater();
        }
    }
    for (qsizetype i = kept; i < path.size(); ++i) {
        QWidget* page = m_route(path[i]);
        // A screen may rename itself (the reader for each passage).
        connect(page, &QWidget::windowTitleChanged, this, [this] { Q_EMIT titleChanged(title()); });
        addWidget(page);
        m_pages.append({path[i], page});
    }

    setCurrentWidget(m_pages.isEmpty() ? m_root : m_pages.last().second.data());
    Q_EMIT titleChanged(title());
}
