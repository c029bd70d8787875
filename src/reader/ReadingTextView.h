#pragma once

#include "reader/ReadingAction.h"
#include "reader/ReadingActionSink.h"
#include "reader/ReadingChoices.h"
#include "reader/ReadingCommand.h"
#include "reader/ReadingDocument.h"
#include "reader/ReadingSpans.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <QUuid>

#include <memory>
#include <optional>

class CommentarySource;
class LiveResize;

// One Arabic text of the library, read-only and selectable, right to left,
// coloured by its spans. It takes exactly the height its text needs at the
// width it is given and never scrolls itself: the screen around it scrolls.
// Copy gives the original wording, cut from the text by range.
//
// With an action handler, clicks, its action menu and the reading commands
// become ReadingActions. Each reaches the handler in a later turn of the event
// loop, in order: what the handler does (store a highlight, rebuild or delete
// this view) never runs inside the view's own event handler.
class ReadingTextView : public QTextEdit, public ReadingCommandTarget {
    Q_OBJECT

public:
    using ActionHandler = ReadingActionSink::Handler;

    explicit ReadingTextView(QWidget* parent = nullptr);
    // Colours for this edition's commentaries; the build's own by default.
    explicit ReadingTextView(const CommentarySource& commentaries, QWidget* parent = nullptr);
    ~ReadingTextView() override;

    // Shows the text as set by the style. Equal inputs keep the document and
    // the selection; a change of style alone sets the kept spans again without
    // running the highlighter. A width above 0 is the width the view is about
    // to be given: the new text is laid out at it alone.
    void setInputs(const ReadingTextInputs& inputs, const ReadingTextStyle& style, int width = 0);

    const ReadingTextInputs& inputs() const { return m_inputs; }
    const ReadingTextStyle& style() const { return m_style; }
    const QList<ReadingSpan>& spans() const { return m_spans; }

    // The selection as a range of the text, in UTF-16 code units.
    TextRange selectedRange() const;
    // The original wording of a range of the text, clipped to it.
    QString wording(const TextRange& range) const;

    // Highlights and notes may be made in this text.
    void setAnnotatable(bool annotatable) { m_annotatable = annotatable; }
    bool isAnnotatable() const { return m_annotatable; }
    // Clicks highlight at once (only while annotatable and handled).
    void setHighlighter(bool highlighter) { m_highlighter = highlighter; }
    bool isHighlighter() const { return m_highlighter; }
    // Actions go to the handler while the context lives; an empty handler
    // leaves the view with Qt's own menu and no actions.
    void setActionHandler(QObject* context, ActionHandler handler);
    bool hasActionHandler() const { return bool(m_onAction); }

    // The action menu now open, if any.
    QMenu* openMenu() const { return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr; }

    bool canPerform(ReadingCommand command) const override;
    void perform(ReadingCommand command) override;

    bool hasHeightForWidth() const override { return true; }
    // The height the text takes at this width, rounded up to a whole pixel.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Where each note's first character lies, from the top of the view, by
    // note id; sent after a layout that moved one, in a later turn of the loop.
    void noteAnchorsChanged(const QHash<QUuid, qreal>& anchors);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData*) const override { return false; }

    // Builds the document anew from the kept spans, with the selection kept
    // (the positions are the same when the text is) or cleared, laid out for
    // a view of this width (above 0) or of the width last laid out.
    void rebuildDocument(bool keepSelection = true, int width = 0);

private:
    void drawNoteUnderlines(QPainter& painter) const;
    // Where the note underlines lie in the document, at the width laid out.
    const QList<QRectF>& noteUnderlines() const;
    // Lays the text out at this width unless it already is.
    void wrapAt(int textWidth);
    int textWidthFor(int width) const;
    void wrapAtViewport();
    // Where the view stands against the viewport of the area it scrolls in.
    enum class Sight { above, inSight, below };
    Sight sightInScrollArea() const;
    // During a live resize, the height of a view out of sight, without laying
    // its text out; it is laid out once the resize settles.
    int deferredHeight(int textWidth, Sight sight, LiveResize& live) const;
    void settleLayout();

    bool highlighterMode() const { return m_highlighter && m_annotatable && m_onAction; }
    void send(const ReadingAction& action) const { m_onAction.send(action); }
    int countClick(const QMouseEvent* event, bool doubleClick);
    // The insertion position nearest to a point of the viewport.
    qsizetype indexAt(const QPoint& point) const;
    void select(const TextRange& range);
    QList<MenuChoice> currentChoices(const ReadingMenuTitles& titles = {}) const;
    // The action menu for the selection, none when there is nothing to offer.
    QMenu* actionMenu();
    void popUp(QMenu* menu, const QPoint& globalPosition);
    void highlightAfterClick(const QPoint& point);
    void reportAnchors();

    const CommentarySource& m_commentaries;
    ReadingTextInputs m_inputs;
    ReadingTextStyle m_style;
    QList<ReadingSpan> m_spans;
    bool m_hasInputs = false;
    bool m_annotatable = false;
    bool m_highlighter = false;
    ReadingActionSink m_onAction;
    QPointer<QMenu> m_menu;
    TextRange m_selectionBeforeClick;
    // The application's own click counting: press, double-click and release
    // events with its interval and distance.
    int m_clicks = 0;
    quint64 m_lastPressTime = 0;
    QPoint m_lastPressPosition;
    bool m_pressed = false;
    QHash<QUuid, qreal> m_reported;
    // Heights measured for this document, by width.
    mutable QHash<int, int> m_heights;
    // The last text width laid out, the document's height at it, and a line
    // for each paragraph.
    struct Measured {
        int textWidth = 0;
        qreal height = 0;
        qreal spare = 0;
    };
    mutable std::optional<Measured> m_lastMeasured;
    // The height is an estimate until the live resize settles.
    mutable bool m_deferred = false;
    mutable bool m_wrapCheckPending = false;
    mutable std::optional<QList<QRectF>> m_underlines;
    mutable int m_underlinesWidth = 0;
};
