#include "reader/EntryText.h"

#include "reader/MarginNotesLayout.h"
#include "reader/NoteCard.h"
#include "reader/ReadingTextView.h"
#include "state/AnnotationStore.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"

#include <QVBoxLayout>

EntryText::EntryText(StudyStore& store, const EntryContent& content, QWidget* parent)
    : QWidget(parent), m_store(store), m_content(content)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_view = new ReadingTextView(this);
    m_view->setAnnotatable(true);
    connect(m_view, &ReadingTextView::noteAnchorsChanged, this, &EntryText::anchorsReported);

    // Placed by hand, not by a mirrored layout: the margin stays on the left.
    m_margin = new QWidget(this);
    m_margin->setObjectName(QStringLiteral("noteMargin"));
    m_margin->setLayoutDirection(Qt::LeftToRight);
    m_marginLayout = new MarginNotesLayout(m_margin);

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("noteList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(spacing);

    connect(store.annotations(), &AnnotationStore::allChanged, this, &EntryText::refreshMarks);
    connect(store.preferences(), &ReaderPreferences::configurationChanged, this, &EntryText::applyInputs);
    m_marks = store.annotations()->marks(m_content.target, m_content.text);
    applyInputs();
    rebuildCards();
}

EntryText::~EntryText() = default;

void EntryText::setContent(const EntryContent& content)
{
    if (content == m_content)
        return;
    m_content = content;
    m_anchors.clear();
    m_marks = m_store.annotations()->marks(m_content.target, m_content.text);
    applyInputs();
    rebuildCards();
}

void EntryText::setHighlighter(bool highlighter) { m_view->setHighlighter(highlighter); }

void EntryText::setActionHandler(QObject* context, ReadingActionSink::Handler handler)
{
    m_onAction = ReadingActionSink(context, handler);
    m_view->setActionHandler(context, std::move(handler));
}

void EntryText::refreshMarks()
{
    QList<AnnotationMark> marks = m_store.annotations()->marks(m_content.target, m_content.text);
    if (marks == m_marks)
        return;
    m_marks = std::move(marks);
    applyInputs();
    rebuildCards();
}

void EntryText::applyInputs()
{
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    const ReadingTextInputs inputs{m_content.text, m_content.matn,    m_content.sourceID,
                                   m_content.isMatn, m_content.glossed, m_marks};
    // Once the entry has its width, the text is laid out at the width it
    // gets beside the margin or under it, and at no other.
    const int textWidth = testAttribute(Qt::WA_Resized) || isVisible() ? textWidthAt(width()) : 0;
    m_view->setInputs(inputs, ReadingTextStyle{configuration.fontName, m_content.size, configuration.lineSpacing},
                      textWidth);
    updateGeometry();
    placeChildren();
}

void EntryText::rebuildCards()
{
    QList<AnnotationMark> notes;
    for (const AnnotationMark& mark : m_marks) {
        if (mark.isNote)
            notes.append(mark);
    }
    if (notes == m_notes && (m_marginLayout->count() > 0 || notes.isEmpty()))
        return;
    m_notes = notes;
    for (QLayout* layout : {static_cast<QLayout*>(m_marginLayout), static_cast<QLayout*>(m_listLayout)}) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    const QString fontName = m_store.preferences()->configuration().fontName;
    for (const AnnotationMark& note : std::as_const(m_notes)) {
        for (const bool inMargin : {true, false}) {
            auto* card = new NoteCard(note, !inMargin, fontName, inMargin ? m_margin : m_list);
            // Queued like the text's actions: the handler may rebuild this entry.
            connect(card, &NoteCard::clicked, this, [this, id = note.id] {
                // The note box gives the focus back to where it was when it
                // opened: to this text, not to the scroll area the click on a
                // card, which takes no focus, has given it to.
                m_view->setFocus(Qt::OtherFocusReason);
                m_onAction.send(ReadingActions::EditNote{id});
            });
            // Shown now, not in a later turn as a layout shows a new child: a
            // layout counts a card not yet shown as nothing, and the margin
            // and the entry would be sized without it.
            card->show();
            (inMargin ? static_cast<QLayout*>(m_marginLayout) : static_cast<QLayout*>(m_listLayout))->addWidget(card);
        }
    }
    anchorsReported(m_anchors);
    updateGeometry();
    placeChildren();
}

void EntryText::anchorsReported(const QHash<QUuid, qreal>& anchors)
{
    QList<qreal> offsets;
    for (const AnnotationMark& note : std::as_const(m_notes))
        offsets.append(anchors.value(note.id, 0));
    const bool changed = anchors != m_anchors || offsets != m_marginLayout->anchors();
    m_anchors = anchors;
    if (!changed)
        return;
    m_marginLayout->setAnchors(offsets);
    updateGeometry();
    placeChildren();
}

bool EntryText::showsMargin(int width) const
{
    // By the marks, which the notes follow: the text's width is decided
    // before the cards are made again.
    return width >= minimumWidthForMargin &&
           std::any_of(m_marks.cbegin(), m_marks.cend(), [](const AnnotationMark& mark) { return mark.isNote; });
}

int EntryText::textWidthAt(int width) const { return showsMargin(width) ? width - marginWidth - marginGap : width; }

bool EntryText::isMarginShown() const { return showsMargin(width()); }

int EntryText::heightForWidth(int width) const
{
    if (showsMargin(width))
        return std::max(m_view->heightForWidth(textWidthAt(width)), m_marginLayout->heightForWidth(marginWidth));
    int height = m_view->heightForWidth(width);
    if (!m_notes.isEmpty())
        height += spacing + m_listLayout->heightForWidth(width);
    return height;
}

QSize EntryText::sizeHint() const
{
    // Once placed, its own width and the height at it, as the text's hint.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : m_view->sizeHint().width();
    return {width, heightForWidth(width)};
}

void EntryText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void EntryText::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placeOnShow)
        placeChildren();
}

void EntryText::placeChildren()
{
    // A new entry has a made-up width until its row lays it out: laying the
    // text out at that width would be thrown away. The first resize, or at
    // the latest the show, places everything at the real width.
    m_placeOnShow = !isVisible() && !testAttribute(Qt::WA_Resized);
    if (m_placeOnShow)
        return;
    const int width = this->width();
    const bool margin = showsMargin(width);
    m_margin->setVisible(margin);
    m_list->setVisible(!margin && !m_notes.isEmpty());
    if (margin) {
        const int textWidth = textWidthAt(width);
        m_margin->setGeometry(0, 0, marginWidth, m_marginLayout->heightForWidth(marginWidth));
        m_view->setGeometry(marginWidth + marginGap, 0, textWidth, m_view->heightForWidth(textWidth));
    } else {
        const int textHeight = m_view->heightForWidth(width);
        m_view->setGeometry(0, 0, width, textHeight);
        if (!m_notes.isEmpty())
            m_list->setGeometry(0, textHeight + spacing, width, m_listLayout->heightForWidth(width));
    }
}
