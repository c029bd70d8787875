#pragma once

#include <QWidget>

class CommentarySteps;
class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class ReaderState;
class StudyStore;

// What stands above the single pane of the narrow layout: a segmented choice
// of every commentary (choosing one makes it the first pane, the pane shown),
// the first pane's page steps with a hint, and a divider. It lies on the
// text background, since it stays pinned above the pane as the column scrolls.
class SourcePicker : public QWidget {
    Q_OBJECT
public:
    SourcePicker(StudyStore& store, ReaderState& state, QWidget* parent = nullptr);

    // "commentaryPicker": one checkable button per commentary in edition
    // order, each named after its id, checked on the first pane.
    QButtonGroup* group() const { return m_group; }
    QAbstractButton* button(const QString& id) const;
    CommentarySteps* steps() const { return m_steps; }

private:
    void panesChanged();

    StudyStore& m_store;
    ReaderState& m_state;
    QButtonGroup* m_group;
    QHBoxLayout* m_stepsRow;
    CommentarySteps* m_steps = nullptr;
};
