/*
 * Shows one passage as a column of heading, note, text and reference, and swaps the parts when the
 * passage or the configuration changes. setPassage() stores the passage and fills the note, then
 * follow() brings the text and heading up to date from the stored passage and the current
 * preferences. Text widgets replaced by another passage's stay hidden in m_kept for reuse, while
 * an outdated heading or reference is taken out at once and deleted later. Nothing is built from a
 * passage until the first one is set.
 */
#include "reader/MatnBlock.h"

#include "reader/EntryText.h"
#include "reader/ReadingTextView.h"
#include "reader/ReaderState.h"
#include "reader/SourceLabels.h"
#include "reader/ReadingActionDispatcher.h"
#include "reader/Tone.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "views/ArabicLabel.h"
#include "views/Layouts.h"
#include "views/ReferenceCaption.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString matnPane = QStringLiteral("matn");
constexpr int noteIconSize = 16;
constexpr double minimumHeadingSize = 18;
constexpr double maximumHeadingSize = 1000;
} // namespace

double matnHeadingSize(double matnSize)
{
    // A damaged size (not finite, or absurdly large) must not reach the
    // font's integer pixel size.
    if (!std::isfinite(matnSize))
        return minimumHeadingSize;
    // A matn of 40 gives a heading of 24; one of 20 would give 12 and is raised to 18.
    return std::clamp(0.6 * matnSize, minimumHeadingSize, maximumHeadingSize);
}

MatnBlock::MatnBlock(StudyStore& store, ReaderState& state, const ReadingActionDispatcher& dispatcher,
                     QWidget* parent)
    : Paper(QStringLiteral("matn"), parent), m_store(store), m_state(state), m_dispatcher(dispatcher)
{
    setObjectName(QStringLiteral("matnBlock"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("matnContent"));
    m_centred = new CentredColumn(m_content, this);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_centred);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(padding);
    m_column->setSpacing(spacing);

    m_note = new QWidget(m_content);
    m_note->setObjectName(QStringLiteral("editorialNote"));
    auto* noteRow = new QHBoxLayout(m_note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    m_noteIcon = new QLabel(m_note);
    m_noteText = plainTextLabel(QString(), m_note);
    m_noteText->setWordWrap(true);
    TextStyles::apply(m_noteText, TextStyle::callout, true);
    // The note is library text: it stands by its own script beside its symbol.
    alignByOwnDirection(m_noteText);
    noteRow->addWidget(m_noteIcon, 0, Qt::AlignTop);
    noteRow->addWidget(m_noteText, 1);
    m_noteIcon->setPixmap(Symbols::icon(QStringLiteral("text.badge.exclamationmark")).pixmap(noteIconSize));

    m_matn = makeMatnText();
    m_matn->setObjectName(QStringLiteral("matn"));

    m_column->addWidget(m_note);
    m_column->addWidget(m_matn);

    connect(&state, &ReaderState::highlightingChanged, this,
            [this] { m_matn->setHighlighter(m_state.highlighting()); });
    connect(store.preferences(), &ReaderPreferences::configurationChanged, this, [this] {
        // Kept texts were laid out in the old font and size.
        dropKept();
        follow();
    });
    connect(&store, &StudyStore::sourcesChanged, this, &MatnBlock::rebuildReference);
}

void MatnBlock::setPassage(const Passage& passage)
{
    if (m_passage == passage)
        return;
    m_passage = passage;
    m_noteText->setText(passage.editorialNote);
    m_note->setVisible(!passage.editorialNote.isEmpty());
    // Comes before follow(), which then finds the reference already matching the setting and does
    // not build it a second time.
    rebuildReference();
    follow();
    // The block takes the new passage's height before anything is painted,
    // not the old one with the new text in its middle.
    if (isVisible())
        layOutUpwardNow(m_matn);
}

int MatnBlock::firstLinesHeight(int lines) const
{
    const ReadingTextView* view = m_matn->textView();
    const QTextDocument* document = view->document();
    // Its lines exist once it has been laid out to its size.
    document->documentLayout()->documentSize();
    int bottom = 0;
    int seen = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid() && seen < lines; block = block.next()) {
        const QTextLayout* layout = block.layout();
        // Line rectangles are relative to their block, so the block's top within the document is
        // added to each. A wrapped paragraph counts once for every line it is laid out in.
        const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < layout->lineCount() && seen < lines; ++i, ++seen)
            bottom = int(std::ceil(origin.y() + layout->lineAt(i).rect().bottom()));
    }
    if (seen < lines)
        return height();
    return std::min(height(), view->viewport()->mapTo(this, QPoint(0, bottom)).y());
}

void MatnBlock::setMaximumContentWidth(int width) { m_centred->setMaximumContentWidth(width); }

// Preference changes can arrive before any passage is set, hence the early return, on which
// rebuildHeading() also relies because it reads the passage unchecked.
void MatnBlock::follow()
{
    if (!m_passage)
        return;
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    EntryContent matn;
    matn.text = m_passage->text;
    matn.size = configuration.matnSize;
    matn.target = AnnotationTarget{QStringLiteral("passage"), m_passage->id};
    matn.isMatn = true;
    showMatn(matn);
    rebuildHeading();
    // Made again only when references are switched on or off.
    if (configuration.showReferences != !m_reference.isNull())
        rebuildReference();
    updateGeometry();
}

EntryText* MatnBlock::makeMatnText()
{
    auto* text = new EntryText(m_store, EntryContent{}, m_content);
    // The passage is looked up when an action arrives, not captured here, because the same widget
    // can be given another passage's content later.
    text->setActionHandler(this, [this](const ReadingAction& action) {
        if (!m_passage)
            return;
        const Passage& p = *m_passage;
        m_dispatcher.handle(action, matnPane, p.text, AnnotationTarget{QStringLiteral("passage"), p.id}, p,
                            TextPlace{matnPane, p.volume, p.page});
    });
    text->setHighlighter(m_state.highlighting());
    return text;
}

void MatnBlock::showMatn(const EntryContent& content)
{
    const EntryContent& shown = m_matn->content();
    // The widget on show is refilled in place when the passage is the same, as after a change of
    // preferences, or when it has no text yet, as for the first passage. Otherwise a different
    // widget takes its place.
    if (shown.target == content.target || shown.text.isEmpty()) {
        m_matn->setContent(content);
        return;
    }
    // An entry may be null if its widget was destroyed elsewhere, so the pointer is tested before
    // its content is read.
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const QPointer<EntryText>& text) {
        return text && text->content().target == content.target;
    });
    EntryText* next = nullptr;
    if (kept != m_kept.end()) {
        next = *kept;
        m_kept.erase(kept);
        // Highlighting changes are passed to the shown text alone, so a kept one has to catch up
        // on its return.
        next->setHighlighter(m_state.highlighting());
    } else {
        next = makeMatnText();
        // Laid out at the width it takes over, and only at that.
        if (m_matn->testAttribute(Qt::WA_Resized))
            next->resize(m_matn->width(), 0);
    }
    // A kept text is given its content again too, since the passage may have changed under the
    // same id.
    next->setContent(content);
    EntryText* previous = m_matn;
    // replaceWidget() hands over the old layout item, which is deleted here; the old text widget
    // itself lives on as a child of m_content.
    delete m_column->replaceWidget(previous, next);
    previous->hide();
    // The name moves to the new text, so that a lookup of "matn" does not find a hidden one.
    previous->setObjectName(QString());
    next->setObjectName(QStringLiteral("matn"));
    next->show();
    m_matn = next;
    m_kept.prepend(previous);
    // With two kept texts, showing passages A, B, C and D in turn leaves C and B here and drops A,
    // the one replaced longest ago.
    while (m_kept.size() > keptTexts)
        if (EntryText* dropped = m_kept.takeLast())
            dropped->deleteLater();
}

void MatnBlock::dropKept()
{
    for (const QPointer<EntryText>& text : std::as_const(m_kept))
        if (text)
            text->deleteLater();
    m_kept.clear();
}

void MatnBlock::rebuildHeading()
{
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    const double size = matnHeadingSize(configuration.matnSize);
    // Nothing is rebuilt while title, size and font name all still match. The size is compared
    // rounded, because a font's pixel size is a whole number: 25.2 is compared as 25.
    if (m_heading && m_heading->text() == m_passage->chapterTitle && m_heading->font().pixelSize() == qRound(size) &&
        m_headingFont == configuration.fontName)
        return;
    auto* heading = new ArabicLabel(m_passage->chapterTitle, size, configuration.fontName, m_content);
    heading->setObjectName(QStringLiteral("chapterHeading"));
    heading->setAccessibleDescription(QStringLiteral("header"));
    // Secondary text, drawn in the reading font.
    const QFont font = heading->font();
    TextStyles::apply(heading, TextStyle::headline, true);
    heading->setFont(font);
    if (m_heading) {
        // The layout hands back the old heading's item for us to free.
        delete m_column->replaceWidget(m_heading, heading);
        m_heading->hide();
        m_heading->deleteLater();
    } else {
        // The first heading goes above the note and the text, which the constructor has already
        // added; later ones take over its place.
        m_column->insertWidget(0, heading);
    }
    m_heading = heading;
    m_headingFont = configuration.fontName;
    heading->show();
}

void MatnBlock::rebuildReference()
{
    if (!m_passage)
        return;
    const bool shown = m_store.preferences()->configuration().showReferences;
    if (m_reference) {
        // Deletion waits for the event loop, so the old reference leaves the layout and is hidden
        // now, and the pointer is cleared for follow() to see that there is none.
        m_column->removeWidget(m_reference);
        m_reference->hide();
        m_reference->deleteLater();
        m_reference = nullptr;
    }
    if (!shown)
        return;
    QWidget* reference = SourceLabels::reference(m_store, m_passage->citationSourceID, m_passage->citation(), m_content);
    reference->setObjectName(QStringLiteral("matnReference"));
    m_reference = reference;
    // At the interface's leading side, as the rest of the block's own lines.
    m_column->addWidget(reference, 0, Qt::AlignLeading);
    // Shown now, not in a later turn of the loop: the block's height counts it at once.
    reference->show();
}
