#include "reader/ReadingTextView.h"

#include "library/WordBounds.h"
#include "reader/CommentarySource.h"
#include "reader/LiveResize.h"
#include "state/AppAppearance.h"
#include "views/PopupPlacement.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <utility>

ReadingTextView::ReadingTextView(QWidget* parent) : ReadingTextView(CommentarySource::current(), parent) {}

ReadingTextView::ReadingTextView(const CommentarySource& commentaries, QWidget* parent)
    : QTextEdit(parent), m_commentaries(commentaries)
{
    setReadOnly(true);
    // Selected with the mouse; the keys still select all and copy. Keyboard
    // selection would give a text that cannot be typed in a blinking caret.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wrapped at the width the view sets itself (see wrapAt), so a resize to a
    // width already laid out by heightForWidth lays nothing out again.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(std::max(1, viewport()->width()));
    // The pane's paper shows through.
    viewport()->setAutoFillBackground(false);
    // Arabic text keeps its direction in an English interface too.
    setLayoutDirection(Qt::RightToLeft);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuildDocument();
}

ReadingTextView::~ReadingTextView() = default;

void ReadingTextView::setInputs(const ReadingTextInputs& inputs, const ReadingTextStyle& style, int width)
{
    const bool sameInputs = m_hasInputs && inputs == m_inputs;
    if (sameInputs && style == m_style)
        return;
    if (!sameInputs)
        m_spans = ReadingSpanCache::shared().spans(inputs, m_commentaries);
    const bool sameText = m_inputs.text == inputs.text;
    m_inputs = inputs;
    m_style = style;
    m_hasInputs = true;
    rebuildDocument(sameText, width);
}

void ReadingTextView::rebuildDocument(bool keepSelection, int width)
{
    const QTextCursor before = textCursor();
    const int anchor = keepSelection ? before.anchor() : 0;
    const int position = keepSelection ? before.position() : 0;

    std::unique_ptr<QTextDocument> built = ReadingDocument::build(m_inputs.text, m_inputs.isMatn, m_spans, m_style, palette());
    // The first document belongs to the text control, which deletes it itself.
    QTextDocument* old = document();
    const bool ownOld = old && old->parent() == this;
    // Setting a document lays it out at the wrap width: make that the width
    // it will be shown at first, while the old text, emptied, costs nothing
    // to lay out again.
    if (const int textWidth = width > 0 ? textWidthFor(width) : 0; textWidth > 0 && textWidth != lineWrapColumnOrWidth()) {
        if (ownOld)
            old->clear();
        setLineWrapColumnOrWidth(textWidth);
    }
    // No layout until the text control gives the document its width: a
    // document without a page size is laid out as one unwrapped line when its
    // layout is made, and the cursor is measured on that line.
    built->setPageSize(QSizeF(0, 0));
    built->setParent(this);
    // Qt drops a paragraph's shaped glyphs once it is laid out and shapes it
    // again for every paint; Arabic shaping costs as much as the layout, so a
    // repaint (a resize, a scroll, a selection) keeps them instead.
    for (QTextBlock block = built->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    setDocument(built.release());
    if (ownOld)
        delete old;

    // A new document's cursor stands at its start already; placing a cursor
    // measures the line it is on, so only a kept selection is placed.
    const int last = int(m_inputs.text.size());
    if (anchor > 0 || position > 0) {
        QTextCursor cursor(document());
        cursor.setPosition(std::clamp(anchor, 0, last));
        cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }

    m_heights.clear();
    m_lastMeasured.reset();
    m_deferred = false;
    m_underlines.reset();
    updateGeometry();
    viewport()->update();
    reportAnchors();
}

TextRange ReadingTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype last = m_inputs.text.size();
    return TextRange::between(std::clamp<qsizetype>(cursor.selectionStart(), 0, last),
                              std::clamp<qsizetype>(cursor.selectionEnd(), 0, last));
}

QString ReadingTextView::wording(const TextRange& range) const
{
    const qsizetype last = m_inputs.text.size();
    const qsizetype start = std::clamp<qsizetype>(range.start, 0, last);
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, last);
    return m_inputs.text.mid(start, end - start);
}

int ReadingTextView::heightForWidth(int width) const
{
    if (const auto found = m_heights.constFind(width); found != m_heights.cend())
        return *found;
    const QMargins margins = contentsMargins() + viewportMargins();
    const int textWidth = textWidthFor(width);
    if (m_lastMeasured) {
        if (LiveResize* live = LiveResize::around(*this)) {
            if (const Sight sight = sightInScrollArea(); sight != Sight::inSight)
                return deferredHeight(textWidth, sight, *live);
        }
    }
    // A layout asks for the height at the width it is about to give the view,
    // so the shown document itself is laid out at that width: the resize that
    // follows finds it done, and each width is shaped once rather than in a
    // copy and again on screen. A width asked for and then not given is put
    // back before the text is painted or hit.
    auto* self = const_cast<ReadingTextView*>(this);
    self->wrapAt(textWidth);
    if (isVisible() && textWidth != viewport()->width() && !m_wrapCheckPending) {
        m_wrapCheckPending = true;
        QMetaObject::invokeMethod(self, [self] {
            self->m_wrapCheckPending = false;
            self->wrapAtViewport();
        }, Qt::QueuedConnection);
    }
    const qreal documentHeight = document()->size().height();
    const int height = int(std::ceil(documentHeight)) + margins.top() + margins.bottom();
    m_heights.insert(width, height);
    qreal tallestLine = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            tallestLine = std::max(tallestLine, block.layout()->lineAt(i).height());
    m_lastMeasured = Measured{textWidth, documentHeight, tallestLine * document()->blockCount()};
    return height;
}

int ReadingTextView::deferredHeight(int textWidth, Sight sight, LiveResize& live) const
{
    if (!m_deferred) {
        m_deferred = true;
        connect(&live, &LiveResize::settled, this, &ReadingTextView::settleLayout, Qt::SingleShotConnection);
    }
    // Above the viewport the text keeps its height, so what is in view stays
    // where it is while the drag lasts.
    if (sight == Sight::above)
        return height();
    // Below it, a wrapped text keeps about its area, its height going as its
    // width the other way, with a line more for each paragraph's last line:
    // rather too tall than cut, should it come into view before it settles.
    const QMargins margins = contentsMargins() + viewportMargins();
    const qreal height = m_lastMeasured->height * m_lastMeasured->textWidth / std::max(1, textWidth) +
                         m_lastMeasured->spare;
    return int(std::ceil(height)) + margins.top() + margins.bottom();
}

namespace {
bool isScrollViewport(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}
}

ReadingTextView::Sight ReadingTextView::sightInScrollArea() const
{
    for (const QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (isScrollViewport(widget)) {
            const QRect shown(mapTo(widget, QPoint(0, 0)), size());
            if (shown.bottom() < 0)
                return Sight::above;
            return shown.top() >= widget->height() ? Sight::below : Sight::inSight;
        }
    }
    return Sight::inSight;
}

void ReadingTextView::settleLayout()
{
    if (!std::exchange(m_deferred, false))
        return;
    wrapAtViewport();
    reportAnchors();
    // The widgets between this text and its scrolling area measure it again.
    for (QWidget* widget = this; widget && !isScrollViewport(widget); widget = widget->parentWidget())
        widget->updateGeometry();
}

QSize ReadingTextView::sizeHint() const
{
    // Once placed, the width the view has and the height at it: a layout
    // asks for the hint each time it is set up again, as after every
    // rebuild, and then for the height at the hint's width, which would lay
    // the text out at a width it is not shown at.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : QTextEdit::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize ReadingTextView::minimumSizeHint() const { return {0, 0}; }

void ReadingTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    // Colours are fixed in the document's formats when it is built.
    if (event->type() == QEvent::PaletteChange)
        rebuildDocument();
}

void ReadingTextView::wrapAt(int textWidth)
{
    if (lineWrapColumnOrWidth() != textWidth || document()->textWidth() != textWidth)
        setLineWrapColumnOrWidth(textWidth);
}

int ReadingTextView::textWidthFor(int width) const
{
    const QMargins margins = contentsMargins() + viewportMargins();
    return std::max(1, width - margins.left() - margins.right());
}

void ReadingTextView::wrapAtViewport() { wrapAt(std::max(1, viewport()->width())); }

void ReadingTextView::paintEvent(QPaintEvent* event)
{
    // Seen while its height is still an estimate: laid out now, measured again
    // in the layout pass that follows.
    settleLayout();
    wrapAtViewport();
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    drawNoteUnderlines(painter);
}

void ReadingTextView::drawNoteUnderlines(QPainter& painter) const
{
    const QColor colour = Tones::note.resolve(palette());
    const QScrollBar* horizontal = horizontalScrollBar();
    const qreal dx = isRightToLeft() ? horizontal->maximum() - horizontal->value() : horizontal->value();
    const QPointF offset(-dx, -verticalScrollBar()->value());
    for (const QRectF& underline : noteUnderlines())
        painter.fillRect(underline.translated(offset), colour);
}

const QList<QRectF>& ReadingTextView::noteUnderlines() const
{
    // Measured once per layout: finding where a character stands on its line
    // shapes the line again.
    const int width = lineWrapColumnOrWidth();
    if (m_underlines && m_underlinesWidth == width)
        return *m_underlines;
    m_underlinesWidth = width;
    m_underlines.emplace();
    const qreal below = QFontMetricsF(ReadingDocument::regularFont(m_style.fontName, m_style.pixelSize)).underlinePos();
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (const ReadingSpan& span : m_spans) {
        if (span.role != ReadingSpan::Role::note)
            continue;
        const int start = int(span.range.start);
        const int end = int(span.range.end());
        for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            const QTextLayout* lines = block.layout();
            const QPointF origin = layout->blockBoundingRect(block).topLeft();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const int from = std::max(start - block.position(), line.textStart());
                const int to = std::min(end - block.position(), line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const qreal x1 = line.cursorToX(from);
                const qreal x2 = line.cursorToX(to);
                const qreal baseline = origin.y() + line.y() + line.ascent();
                m_underlines->append(QRectF(origin.x() + std::min(x1, x2), baseline + below, std::abs(x2 - x1), 2.0));
            }
        }
    }
    return *m_underlines;
}

QMimeData* ReadingTextView::createMimeDataFromSelection() const
{
    // The document's own text has lost "\r\n" pairs and no-break spaces.
    auto* data = new QMimeData;
    data->setText(wording(selectedRange()));
    return data;
}

void ReadingTextView::setActionHandler(QObject* context, ActionHandler handler)
{
    m_onAction = ReadingActionSink(context, std::move(handler));
}

int ReadingTextView::countClick(const QMouseEvent* event, bool doubleClick)
{
    const QPoint position = event->position().toPoint();
    const bool close = m_clicks > 0 && event->timestamp() - m_lastPressTime <= quint64(QApplication::doubleClickInterval()) &&
                       (position - m_lastPressPosition).manhattanLength() <= QApplication::startDragDistance();
    m_clicks = close ? m_clicks + 1 : 1;
    if (doubleClick)
        m_clicks = std::max(m_clicks, 2);
    m_lastPressTime = event->timestamp();
    m_lastPressPosition = position;
    return m_clicks;
}

qsizetype ReadingTextView::indexAt(const QPoint& point) const
{
    return std::clamp<qsizetype>(cursorForPosition(point).position(), 0, m_inputs.text.size());
}

void ReadingTextView::select(const TextRange& range)
{
    QTextCursor cursor(document());
    cursor.setPosition(int(range.start));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QList<MenuChoice> ReadingTextView::currentChoices(const ReadingMenuTitles& titles) const
{
    return choices(selectedRange(), m_inputs.text, m_inputs.marks, m_annotatable, titles);
}

QMenu* ReadingTextView::actionMenu()
{
    const ReadingMenuTitles titles = ReadingMenuTitles::current();
    const QList<MenuChoice> offered = currentChoices(titles);
    if (offered.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuChoice& choice : offered) {
        QAction* item = menu->addAction(choice.title);
        connect(item, &QAction::triggered, this, [this, action = choice.action] { send(action); });
    }
    menu->addSeparator();
    QAction* copyItem = menu->addAction(titles.copy);
    connect(copyItem, &QAction::triggered, this, &QTextEdit::copy);
    return menu;
}

void ReadingTextView::popUp(QMenu* menu, const QPoint& globalPosition)
{
    if (m_menu)
        m_menu->close();
    m_menu = menu;
    popUpInsideWindow(menu, this, globalPosition);
}

void ReadingTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    send(ReadingActions::Activated{});
    if (countClick(event, false) == 1)
        m_selectionBeforeClick = selectedRange();
    m_pressed = true;
    QTextEdit::mousePressEvent(event);
}

void ReadingTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    send(ReadingActions::Activated{});
    countClick(event, true);
    const QPoint point = event->position().toPoint();
    if (!highlighterMode() && m_onAction) {
        m_pressed = false;
        const qsizetype index = indexAt(point);
        const TextRange before = m_selectionBeforeClick;
        // Not Qt's word: it keeps an Arabic comma or a guillemet beside the
        // word, which a note would then quote and the dictionary look for.
        const bool inBefore = !before.isEmpty() && index >= before.start && index < before.end();
        select(inBefore ? before : WordBounds::wordAt(m_inputs.text, index));
        if (QMenu* menu = actionMenu())
            popUp(menu, viewport()->mapToGlobal(point + QPoint(0, 10)));
        return;
    }
    m_pressed = true;
    QTextEdit::mouseDoubleClickEvent(event);
}

void ReadingTextView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false) || !highlighterMode())
        return;
    if (m_clicks == 1)
        highlightAfterClick(event->position().toPoint());
    const TextRange selection = selectedRange();
    select(TextRange{selection.start, 0});
}

void ReadingTextView::highlightAfterClick(const QPoint& point)
{
    TextRange selection = selectedRange();
    if (selection.isEmpty()) {
        const qsizetype index = indexAt(point);
        for (const AnnotationMark& mark : m_inputs.marks) {
            if (!mark.isNote && index >= mark.range.start && index < mark.range.end()) {
                send(ReadingActions::Remove{mark.id});
                return;
            }
        }
        selection = WordBounds::wordAt(m_inputs.text, index);
        select(selection);
    }
    const QString trimmed = wording(selection).trimmed();
    if (!trimmed.isEmpty())
        send(ReadingActions::Highlight{selection, trimmed});
}

void ReadingTextView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_onAction) {
        QMenu* menu = createStandardContextMenu(event->pos());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        popUp(menu, event->globalPos());
        return;
    }
    QPoint point;
    QPoint global;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        point = cursorRect().bottomLeft();
        global = viewport()->mapToGlobal(point);
    } else {
        send(ReadingActions::Activated{});
        point = viewport()->mapFromGlobal(event->globalPos());
        global = event->globalPos();
        const qsizetype index = indexAt(point);
        const TextRange selection = selectedRange();
        if (selection.isEmpty() || index < selection.start || index >= selection.end())
            select(WordBounds::wordAt(m_inputs.text, index));
    }
    // Nothing to offer: no menu at all.
    if (QMenu* menu = actionMenu())
        popUp(menu, global);
}

bool ReadingTextView::canPerform(ReadingCommand command) const
{
    if (selectedRange().isEmpty())
        return false;
    return command == ReadingCommand::lookUp ? bool(m_onAction) : m_annotatable;
}

void ReadingTextView::perform(ReadingCommand command)
{
    if (!m_onAction)
        return;
    for (const MenuChoice& choice : currentChoices()) {
        const ReadingAction& action = choice.action;
        const bool fits = command == ReadingCommand::lookUp ? std::holds_alternative<ReadingActions::LookUp>(action)
                          : command == ReadingCommand::highlight
                              ? std::holds_alternative<ReadingActions::Highlight>(action) ||
                                    std::holds_alternative<ReadingActions::Remove>(action)
                              : std::holds_alternative<ReadingActions::AddNote>(action) ||
                                    std::holds_alternative<ReadingActions::EditNote>(action);
        if (fits) {
            send(action);
            return;
        }
    }
}

void ReadingTextView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Out of sight during a live resize: laid out once it settles.
    if (m_deferred)
        return;
    wrapAtViewport();
    reportAnchors();
}

void ReadingTextView::showEvent(QShowEvent* event)
{
    // Not the text control's: it would bring the cursor into view, measuring
    // the first line, in a view that never scrolls itself.
    QAbstractScrollArea::showEvent(event);
    wrapAtViewport();
    reportAnchors();
}

void ReadingTextView::reportAnchors()
{
    // A hidden view has not been laid out at the width it will be shown at.
    if (!isVisible() || viewport()->width() <= 0)
        return;
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const qsizetype size = m_inputs.text.size();
    QHash<QUuid, qreal> anchors;
    for (const AnnotationMark& mark : m_inputs.marks) {
        if (!mark.isNote || mark.range.start < 0 || mark.range.end() > size)
            continue;
        const int position = int(mark.range.start);
        const QTextBlock block = document()->findBlock(position);
        if (!block.isValid())
            continue;
        const QRectF blockRect = layout->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const qreal top = blockRect.top() + (line.isValid() ? line.y() : 0);
        anchors.insert(mark.id, top + viewport()->y() - verticalScrollBar()->value());
    }
    if (anchors == m_reported)
        return;
    m_reported = anchors;
    QMetaObject::invokeMethod(this, [this, anchors] { Q_EMIT noteAnchorsChanged(anchors); }, Qt::QueuedConnection);
}
