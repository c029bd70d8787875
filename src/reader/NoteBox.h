#pragma once

#include "reader/NoteDraft.h"

#include <QFrame>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>

class AnnotationStore;
class Defaults;
class QLabel;
class QTextEdit;
class QPushButton;

// Where the note box stands in an area W × H: x from the left edge and y from
// the bottom edge, moved by a drag in progress (y grows upwards, the drag's y
// downwards), kept 8 px inside the area while the area is large enough and 8 px
// from its left and bottom edges when it is not.
QRectF noteBoxRect(qreal width, qreal height, qreal x, qreal y, QPointF drag, QSizeF size);

// The floating panel in which a note is written or edited, over the whole of
// the reader. It opens beside the words it is about, when they are on screen
// (anchor, in the area's coordinates), as a popover does: below them, or above
// them where there is no room below, inside the area. Its header drags it. A
// box without words in sight opens at the place kept across launches in
// "noteBoxX" and "noteBoxY", which dragging such a box moves. It closes itself
// when done and says so. Escape closes it from anywhere in the area, and the
// focus goes back to where it was before the box opened.
class NoteBox : public QFrame {
    Q_OBJECT
public:
    static inline const QSizeF defaultSize{340, 270};

    NoteBox(const NoteDraft& draft, AnnotationStore& annotations, Defaults& defaults, const QString& fontName,
            QWidget* area, const std::optional<QRect>& anchor = std::nullopt);

    // Opens a box for the draft over the area in place of the one it holds,
    // whose unsaved text is dropped.
    static NoteBox* open(const NoteDraft& draft, AnnotationStore& annotations, Defaults& defaults,
                         const QString& fontName, QWidget* area, const std::optional<QRect>& anchor = std::nullopt);

    const NoteDraft& draft() const { return m_draft; }
    const std::optional<QRect>& anchor() const { return m_anchor; }
    QTextEdit* editor() const { return m_editor; }
    QPushButton* saveButton() const { return m_save; }
    // Null for a new note.
    QPushButton* deleteButton() const { return m_delete; }
    QWidget* header() const { return m_header; }
    // The store's message when it could not keep the change; hidden otherwise.
    QLabel* errorLine() const { return m_error; }

    void save();
    void deleteNote();
    void close();

Q_SIGNALS:
    // The box is done (saved, deleted or closed) and about to go.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    void textChanged();
    void followTextDirection();
    void dragMoved(QPointF translation);
    void dragEnded(QPointF translation);
    void showFailure(bool stored);
    void followPalette();

    NoteDraft m_draft;
    AnnotationStore& m_annotations;
    Defaults& m_defaults;
    QSizeF m_size = defaultSize;
    QPointF m_drag;
    std::optional<QRect> m_anchor;
    // Where drags have moved an anchored box from its place by the words.
    QPointF m_moved;
    QWidget* m_header = nullptr;
    QLabel* m_handle = nullptr;
    QTextEdit* m_editor = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_error = nullptr;
    bool m_closed = false;
    // Where the focus was in the area when the box opened; it goes back there.
    QPointer<QWidget> m_origin;
};
