#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QScrollArea;
class QWidget;
class StudyStore;

// Keeps a pane's reading unit (its entry of the store's readingUnits) on the
// unit at the reading line while the pane scrolls, resizes or gains and loses
// rows. Works out the position at most once per turn of the event loop and
// writes the entry only when the unit changes, so scrolling within one unit
// notifies nobody.
class ReadingPositionTracker : public QObject {
    Q_OBJECT
public:
    // Lives as long as the scroll area, its parent.
    ReadingPositionTracker(QScrollArea* area, QString pane, StudyStore& store);

    const QString& pane() const { return m_pane; }
    // Works out the position now, for a pass that was scheduled.
    void track();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void watchContent();

    QScrollArea* m_area;
    QString m_pane;
    StudyStore& m_store;
    QPointer<QWidget> m_content;
    QList<QPointer<QWidget>> m_rows;
    bool m_rowsKnown = false;
    bool m_scheduled = false;
};
