#pragma once

#include "library/LibraryRecords.h"
#include "reader/ReadingActionDispatcher.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

class CommentaryUnitRow;
class QVBoxLayout;
class ReaderState;
class StudyStore;

// The content of one commentary pane for the open passage: a note where the
// source's pagination jumps, then one row per unit the pane shows (each marked
// with its unit id for the reading position and the scrolling to a unit),
// dividers between them; or, when it shows none, why, with two ways on. The
// rows are made anew when what they show changes (passage, units, stepped
// page, references, size), except that the rows of the last few passages are
// kept, hidden and laid out, and shown again when one of them comes back; the
// focus bar follows the active pane and the focused unit without rebuilding
// them. It draws no background: the pane behind it carries the commentary's
// paper.
class CommentaryPane : public QWidget {
    Q_OBJECT
public:
    // How many pages of rows, besides the shown one, are kept for a return.
    static constexpr qsizetype keptPages = 2;

    CommentaryPane(StudyStore& store, ReaderState& state, QString paneID, QWidget* parent = nullptr);
    ~CommentaryPane() override;

    const QString& paneID() const { return m_paneID; }
    // The unit rows in order; empty while the empty state shows.
    QList<CommentaryUnitRow*> rows() const;
    CommentaryUnitRow* row(qint64 unitID) const;
    // The unit whose row shows the focus bar, if any.
    std::optional<qint64> focusBarUnit() const;
    // "emptyState", shown when the pane has no unit to show.
    QWidget* emptyState() const { return m_page.empty; }

Q_SIGNALS:
    // The rows or the empty state were made anew, or kept rows shown again.
    void rebuilt();

private:
    // The model the content is built from; equal models build the same content.
    struct Model {
        std::optional<Passage> passage;
        QList<Commentary> visible;
        // Units of this pane among all loaded for the passage, shown or not.
        qsizetype allCount = 0;
        QString sourceTitle;
        // The page labels either side of a jump in the source's pagination.
        std::optional<std::pair<QString, QString>> gap;
        QStringList glossed;
        bool showReferences = true;
        QString fontName;
        // Each source's title and address, for the reference captions.
        QList<BookSource> sources;

        bool operator==(const Model&) const = default;
    };

    // What the pane shows for one model: its rows or its empty state.
    struct Page {
        Model model;
        double size = 0;
        QPointer<QWidget> widget;
        QList<QPointer<CommentaryUnitRow>> rows;
        QPointer<QWidget> empty;
    };

    Model currentModel() const;
    void refresh();
    void rebuild();
    void layOutNow();
    // Puts the shown page aside: kept while it has rows, else dropped.
    void setAside();
    void dropKept();
    Page makePage();
    QWidget* makeEmptyState(QWidget* parent);
    CommentaryUnitRow* makeRow(const Commentary& unit, QWidget* parent);
    void applySize();
    void updateFocusBar();
    void applyHighlighter();

    StudyStore& m_store;
    ReaderState& m_state;
    QString m_paneID;
    ReadingActionDispatcher m_dispatcher;
    QVBoxLayout* m_layout;
    Model m_model;
    bool m_built = false;
    double m_size = 0;
    Page m_page;
    // The most recently shown first.
    QList<Page> m_kept;
};
