#pragma once

#include "library/LibraryRecords.h"

#include <QAbstractListModel>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QListView;
class QTimer;
class StudyStore;

// A chapter's passages as passage rows; the marks of the open passage and of
// the bookmarks are read from the store whenever a row is drawn.
class ChapterPassagesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChapterPassagesModel(StudyStore& store, QObject* parent = nullptr);

    void setPassages(const QList<Passage>& passages);
    const QList<Passage>& passages() const { return m_passages; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void marksChanged();

    StudyStore& m_store;
    QList<Passage> m_passages;
};

// The screen of one chapter: its passages in reading order, each opening the
// reader when clicked. It loads them the first time it is shown and keeps
// them while it stays in the stack; when the open passage is in the chapter,
// that passage's row is brought to the middle.
class ChapterView : public QWidget {
    Q_OBJECT
public:
    ChapterView(StudyStore& store, Chapter chapter, QWidget* parent = nullptr);

    const Chapter& chapter() const { return m_chapter; }
    QListView* list() const { return m_list; }
    ChapterPassagesModel* model() const { return m_model; }
    // Whether the pause before the open passage is brought to the middle is
    // still running: until it ends, the list may yet scroll by itself.
    bool centringPending() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void centreOpenPassage();

    StudyStore& m_store;
    Chapter m_chapter;
    QListView* m_list;
    ChapterPassagesModel* m_model;
    QTimer* m_centring;
    bool m_loading = false;
};
