#pragma once

#include "library/LibraryRecords.h"

#include <QWidget>

class EntryText;
class LinkInfoButton;

// One unit of a commentary pane: the printed reference, the link status and
// the link information while references are shown, then the unit's
// annotated text. A bar along the trailing edge marks the focused unit; it is
// painted, so moving it lays out and rebuilds nothing.
class CommentaryUnitRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int focusBarWidth = 3;
    static constexpr int focusBarInset = 16;

    // `header`: the header row, or none while references are hidden; the row takes it.
    CommentaryUnitRow(const Commentary& unit, QWidget* header, EntryText* text, QWidget* parent = nullptr);

    qint64 unitID() const { return m_unitID; }
    EntryText* text() const { return m_text; }
    QWidget* header() const { return m_header; }

    bool showsFocusBar() const { return m_focusBar; }
    void setFocusBar(bool shown);
    // Where the bar is drawn, in the row's coordinates.
    QRect focusBarRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_unitID;
    QWidget* m_header;
    EntryText* m_text;
    bool m_focusBar = false;
};
