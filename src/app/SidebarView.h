#pragma once

#include "app/SidebarModel.h"

#include <QAbstractListModel>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QMenu;
class StudyStore;

// The sidebar's sections flattened into one list: a header entry before each
// titled section, then its rows.
class SidebarListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1, SymbolRole, LineLimitRole, HeaderRole };

    using QAbstractListModel::QAbstractListModel;

    void setSections(const QList<SidebarSection>& sections);
    // The row behind a list entry; none for a header.
    const SidebarRow* row(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry {
        QString header; // set for a header entry
        SidebarRow row;
    };
    QList<Entry> m_entries;
};

// The sidebar column: the way back to the search and the open passage, and
// the recent searches, reading sessions, bookmarks and latest notes, listed
// from the store and acted on through it. After a row's own action (not a
// context-menu action) it calls `chosen`.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(StudyStore& store, std::function<void()> chosen, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    SidebarListModel* model() const { return m_model; }
    // Lists the store's records again, with session dates told relative to now.
    void rebuild();

private:
    void scheduleRebuild();
    void activate(const QModelIndex& index);
    QMenu* contextMenu(const SidebarRow& row);
    void remove(const Annotation& annotation);

    StudyStore& m_store;
    std::function<void()> m_chosen;
    QLabel* m_title;
    QListView* m_list;
    SidebarListModel* m_model;
    bool m_rebuildQueued = false;
};
