#pragma once

#include <QString>
#include <QWidget>

class QToolButton;
class StudyStore;

// The previous and next page buttons of one pane: each steps that pane through
// its source's book pages. Disabled only while a step runs; at a pane's first
// or last page the step itself decides what happens.
class CommentarySteps : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    CommentarySteps(StudyStore& store, QString paneID, QWidget* parent = nullptr);

    const QString& paneID() const { return m_paneID; }
    // "previous-page-<id>" and "next-page-<id>".
    QToolButton* previous() const { return m_previous; }
    QToolButton* next() const { return m_next; }

private:
    QToolButton* makeButton(const QString& symbol, const QString& title, const QString& name, bool forward);
    void step(bool forward);
    void steppingChanged();

    StudyStore& m_store;
    QString m_paneID;
    QToolButton* m_previous;
    QToolButton* m_next;
};
