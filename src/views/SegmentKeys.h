#pragma once

#include <QObject>

class QButtonGroup;

// The keyboard of a segmented picker, whose segments are the buttons of one
// group: the picker is one stop of the tab chain, at its chosen segment, and
// the arrow keys choose the segment beside it (Left and Right trade places in
// a right-to-left layout), clicking it as the mouse would and taking the focus
// along. Owned by the group.
class SegmentKeys : public QObject {
    Q_OBJECT
public:
    explicit SegmentKeys(QButtonGroup* group);

    // Puts the tab stop on the chosen segment, after the choice changed in
    // any way.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* m_group;
};
