#include "reader/ReadingTextView.h"

#include "reader/CommentarySource.h"
#include "state/AppAppearance.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

ReadingTextView::ReadingTextView(QWidget* parent) : ReadingTextView(CommentarySource::current(), parent) {}

ReadingTextView::ReadingTextView(const CommentarySource& commentaries, QWidget* parent)
    : QTextEdit(parent), m_commentaries(commentaries)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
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

void ReadingTextView::setInputs(const ReadingTextInputs& inputs, const ReadingTextStyle& style)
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
    rebuildDocument(sameText);
}

void ReadingTextView::rebuildDocument(bool keepSelection)
{
    const QTextCursor before = textCursor();
    const int anchor = keepSelection ? before.anchor() : 0;
    const int position = keepSelection ? before.position() : 0;

    std::unique_ptr<QTextDocument> built = ReadingDocument::build(m_inputs.text, m_inputs.isMatn, m_spans, m_style, palette());
    // The first document belongs to the text control, which deletes it itself.
    QTextDocument* old = document();
    const bool ownOld = old && old->parent() == this;
    built->setParent(this);
    setDocument(built.release());
    if (ownOld)
        delete old;

    const int last = int(m_inputs.text.size());
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(anchor, 0, last));
    cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);

    m_heights.clear();
    m_measure.reset();
    updateGeometry();
    viewport()->update();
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
    const qreal textWidth = std::max(0, width - margins.left() - margins.right());
    // Laying out the shown document at another width would move what is on
    // screen and set off another layout pass: measure a copy, made once per
    // document (copying lays the shown document out again), since a pane
    // being resized asks at every new width.
    if (!m_measure)
        m_measure.reset(document()->clone());
    m_measure->setTextWidth(textWidth);
    const int height = int(std::ceil(m_measure->size().height())) + margins.top() + margins.bottom();
    m_heights.insert(width, height);
    return height;
}

QSize ReadingTextView::sizeHint() const
{
    const int width = QTextEdit::sizeHint().width();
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

void ReadingTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    drawNoteUnderlines(painter);
}

void ReadingTextView::drawNoteUnderlines(QPainter& painter) const
{
    const QColor colour = Tones::note.resolve(palette());
    const qreal below = QFontMetricsF(ReadingDocument::regularFont(m_style.fontName, m_style.pixelSize)).underlinePos();
    const QScrollBar* horizontal = horizontalScrollBar();
    const qreal dx = isRightToLeft() ? horizontal->maximum() - horizontal->value() : horizontal->value();
    const QPointF offset(-dx, -verticalScrollBar()->value());
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();

    for (const ReadingSpan& span : m_spans) {
        if (span.role != ReadingSpan::Role::note)
            continue;
        const int start = int(span.range.start);
        const int end = int(span.range.end());
        for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            const QTextLayout* lines = block.layout();
            const QPointF origin = layout->blockBoundingRect(block).topLeft() + offset;
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const int from = std::max(start - block.position(), line.textStart());
                const int to = std::min(end - block.position(), line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const qreal x1 = line.cursorToX(from);
                const qreal x2 = line.cursorToX(to);
                const qreal baseline = origin.y() + line.y() + line.ascent();
                painter.fillRect(QRectF(origin.x() + std::min(x1, x2), baseline + below, std::abs(x2 - x1), 2.0), colour);
            }
        }
    }
}

QMimeData* ReadingTextView::createMimeDataFromSelection() const
{
    // The document's own text has lost "\r\n" pairs and no-break spaces.
    auto* data = new QMimeData;
    data->setText(wording(selectedRange()));
    return data;
}
