#pragma once

#include "reader/ReadingDocument.h"
#include "reader/ReadingSpans.h"

#include <QHash>
#include <QTextEdit>

#include <memory>

class CommentarySource;

// One Arabic text of the library, read-only and selectable, right to left,
// coloured by its spans. It takes exactly the height its text needs at the
// width it is given and never scrolls itself: the screen around it scrolls.
// Copy gives the original wording, cut from the text by range. The reading
// actions, menus and note anchors build on this class.
class ReadingTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit ReadingTextView(QWidget* parent = nullptr);
    // Colours for this edition's commentaries; the build's own by default.
    explicit ReadingTextView(const CommentarySource& commentaries, QWidget* parent = nullptr);
    ~ReadingTextView() override;

    // Shows the text as set by the style. Equal inputs keep the document and
    // the selection; a change of style alone sets the kept spans again without
    // running the highlighter.
    void setInputs(const ReadingTextInputs& inputs, const ReadingTextStyle& style);

    const ReadingTextInputs& inputs() const { return m_inputs; }
    const ReadingTextStyle& style() const { return m_style; }
    const QList<ReadingSpan>& spans() const { return m_spans; }

    // The selection as a range of the text, in UTF-16 code units.
    TextRange selectedRange() const;
    // The original wording of a range of the text, clipped to it.
    QString wording(const TextRange& range) const;

    bool hasHeightForWidth() const override { return true; }
    // The height the text takes at this width, rounded up to a whole pixel.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData*) const override { return false; }

    // Builds the document anew from the kept spans, with the selection kept
    // (the positions are the same when the text is) or cleared.
    void rebuildDocument(bool keepSelection = true);

private:
    void drawNoteUnderlines(QPainter& painter) const;

    const CommentarySource& m_commentaries;
    ReadingTextInputs m_inputs;
    ReadingTextStyle m_style;
    QList<ReadingSpan> m_spans;
    bool m_hasInputs = false;
    // Heights measured for this document, by width.
    mutable QHash<int, int> m_heights;
    // The copy of the document measured at other widths.
    mutable std::unique_ptr<QTextDocument> m_measure;
};
