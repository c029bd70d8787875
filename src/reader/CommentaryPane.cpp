/*
 * Shows the commentary units of one source for the current passage as a column of rows, or an
 * empty state with two ways onward. Store and preference signals lead to refresh(), which gathers
 * what the page depends on into a Model and does nothing when neither that nor the text size has
 * changed. A changed model makes rebuild() put the current page aside and either bring back a kept
 * page with the same model and size or build a new one. Focus bars and highlighting bypass the
 * model and are applied straight to the rows on show, so rebuild() has to bring them up to date on
 * a page it brings back.
 */
#include "reader/CommentaryPane.h"

#include "reader/CommentarySource.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/LinkInfoButton.h"
#include "reader/LinkStatus.h"
#include "reader/ReaderState.h"
#include "reader/SourceLabels.h"
#include "settings/AppLanguage.h"
#include "state/ReaderPreferences.h"
#include "state/SearchScope.h"
#include "state/StudyStore.h"
#include "views/ElidedButton.h"
#include "views/ElidedLabel.h"
#include "views/Layouts.h"
#include "views/ReferenceCaption.h"
#include "views/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int sidePadding = 24;
constexpr int notePadding = 16;
constexpr int emptySpacing = 10;

QLabel* wrapped(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    TextStyles::apply(label, style, true);
    return label;
}

} // namespace

CommentaryPane::CommentaryPane(StudyStore& store, ReaderState& state, QString paneID, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_paneID(std::move(paneID)), m_dispatcher(store, state),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("commentary-") + m_paneID);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Stays last in the layout: rebuild() inserts the page at index 0, above this stretch, which
    // holds a short page at the top.
    m_layout->addStretch(1);

    for (auto signal : {&StudyStore::passageChanged, &StudyStore::commentariesChanged, &StudyStore::browsedPagesChanged,
                        &StudyStore::paginationGapsChanged, &StudyStore::glossLemmasChanged, &StudyStore::sourcesChanged})
        connect(&store, signal, this, &CommentaryPane::refresh);
    connect(store.preferences(), &ReaderPreferences::configurationChanged, this, [this] {
        // Kept rows were laid out in the old font and spacing.
        dropKept();
        // Runs after dropKept(), because a rebuild searches the kept pages. A change of commentary
        // size alone does not rebuild: refresh() resizes the rows in place.
        refresh();
    });
    for (auto signal : {&StudyStore::activePaneChanged, &StudyStore::focusedUnitsChanged, &StudyStore::readingUnitsChanged})
        connect(&store, signal, this, &CommentaryPane::updateFocusBar);
    connect(&state, &ReaderState::highlightingChanged, this, &CommentaryPane::applyHighlighter);
    refresh();
}

CommentaryPane::~CommentaryPane() = default;

// Covers the page on show, not the kept ones. Rows are held by guarded pointers, so one deleted
// elsewhere is skipped here and callers get no null.
QList<CommentaryUnitRow*> CommentaryPane::rows() const
{
    QList<CommentaryUnitRow*> rows;
    for (const QPointer<CommentaryUnitRow>& row : m_page.rows)
        if (row)
            rows.append(row);
    return rows;
}

CommentaryUnitRow* CommentaryPane::row(qint64 unitID) const
{
    for (CommentaryUnitRow* row : rows())
        if (row->unitID() == unitID)
            return row;
    return nullptr;
}

std::optional<qint64> CommentaryPane::focusBarUnit() const
{
    for (CommentaryUnitRow* row : rows())
        if (row->showsFocusBar())
            return row->unitID();
    return std::nullopt;
}

// The model decides whether the page is rebuilt, so whatever a page displays has to be in it, or a
// change would leave the old page standing. The text size is held apart since it needs no new
// rows. Without a passage the other fields keep their defaults, so further store changes compare
// equal and leave the blank page alone.
CommentaryPane::Model CommentaryPane::currentModel() const
{
    Model model;
    model.passage = m_store.passage();
    if (!model.passage)
        return model;
    // Counts this source's units before visibility is applied. The empty state needs the
    // difference: with nothing visible, a count of 3 reports 3 hidden links, while 0 says that no
    // page is linked.
    for (const Commentary& unit : m_store.commentaries())
        if (unit.sourceID == m_paneID)
            ++model.allCount;
    model.visible = m_store.visibleCommentaries(m_paneID);
    model.sourceTitle = SourceLabels::title(m_store, m_paneID);
    const StudyStore::PaneGaps gaps = m_store.paginationGaps();
    if (const auto gap = gaps.constFind(m_paneID); gap != gaps.cend())
        model.gap = *gap;
    if (const std::optional<QString> gloss = CommentarySource::current().gloss(m_paneID))
        model.glossed = m_store.glossLemmas().value(*gloss);
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    model.showReferences = configuration.showReferences;
    model.fontName = configuration.fontName;
    // Rows take their link from the source's entry, so a change in the sources must make the
    // models differ.
    model.sources = m_store.sources();
    return model;
}

// Safe to call on any signal, as an unchanged model and size end it early. m_built forces the
// first build, when an empty model would equal the default one and no page would exist yet.
void CommentaryPane::refresh()
{
    Model model = currentModel();
    const double size = m_store.preferences()->configuration().commentarySize;
    if (m_built && model == m_model) {
        // A new commentary size lays the same texts out again.
        if (size != m_size) {
            m_size = size;
            applySize();
        }
        return;
    }
    m_model = std::move(model);
    m_size = size;
    m_built = true;
    rebuild();
}

void CommentaryPane::rebuild()
{
    // Comes first: it empties m_page, which is then filled from the kept pages or by makePage().
    setAside();
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                   [this](const Page& page) { return page.model == m_model && page.size == m_size; });
    if (kept != m_kept.end()) {
        // Copied out before the erase, which invalidates the iterator. Erasing it keeps a page
        // from being both on show and in the list, where it could be deleted while in use.
        m_page = *kept;
        m_kept.erase(kept);
        // Highlighting changes reach the rows on show alone, so a page brought back may still
        // carry an older highlighter.
        applyHighlighter();
    } else {
        m_page = makePage();
    }
    m_layout->insertWidget(0, m_page.widget);
    // setAside() hid a kept page explicitly, and a layout does not show such a widget again by
    // itself.
    m_page.widget->show();
    if (isVisible())
        layOutNow();
    // The focused unit or the active pane may have changed while a kept page was away, and new
    // rows have not had their bar set yet.
    updateFocusBar();
    Q_EMIT rebuilt();
}

void CommentaryPane::layOutNow()
{
    // A layout would show the new rows in a later turn of the loop: hidden
    // when the column is laid out, they count for nothing, and painted before
    // the next pass they lie squeezed into the old height with their texts
    // cut off at the bottom. The page, shown already, shows its rows with it.
    layOutUpwardNow(m_page.widget);
}

// Takes the current page off the layout. A page without rows is deleted; one with rows goes to the
// front of the list, so the pages dropped beyond keptPages are those put aside longest ago.
// Deletion waits for the event loop, since a rebuild can start from a signal of a widget on that
// very page.
void CommentaryPane::setAside()
{
    QWidget* widget = m_page.widget;
    if (!widget)
        return;
    m_layout->removeWidget(widget);
    widget->hide();
    if (m_page.rows.isEmpty()) {
        widget->deleteLater();
    } else {
        m_kept.prepend(m_page);
        while (m_kept.size() > keptPages)
            if (QWidget* dropped = m_kept.takeLast().widget)
                dropped->deleteLater();
    }
    m_page = Page{};
}

void CommentaryPane::dropKept()
{
    for (const Page& page : std::as_const(m_kept))
        if (page.widget)
            page.widget->deleteLater();
    m_kept.clear();
}

// Gives one of three pages: a bare widget without a passage, the empty state when no unit is
// visible, or the rows, with the pagination note above them if there is a gap. Until the pane has
// been given a size its width() is a Qt default, so the page is then left unsized.
CommentaryPane::Page CommentaryPane::makePage()
{
    Page page;
    page.model = m_model;
    page.size = m_size;
    page.widget = new QWidget(this);
    auto* layout = new QVBoxLayout(page.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Laid out at the pane's width from the start, as the rows will be.
    if (testAttribute(Qt::WA_Resized))
        page.widget->resize(width(), 0);
    if (!m_model.passage)
        return page;
    if (m_model.visible.isEmpty()) {
        page.empty = makeEmptyState(page.widget);
        layout->addWidget(page.empty);
        return page;
    }
    if (m_model.gap) {
        QLabel* note = wrapped(L(QStringLiteral("Source pagination jumps from %@ to %@; no intervening page is "
                                                "separately labelled in this digital witness."),
                                 m_model.gap->first, m_model.gap->second),
                               TextStyle::caption, nullptr);
        note->setObjectName(QStringLiteral("paginationNote"));
        layout->addWidget(withMargins(note, QMargins(notePadding, notePadding, notePadding, notePadding), page.widget));
    }
    for (const Commentary& unit : std::as_const(m_model.visible)) {
        CommentaryUnitRow* row = makeRow(unit, page.widget);
        page.rows.append(row);
        layout->addWidget(row);
        // Dividers go between rows: three units give two. The last unit is recognised by its id,
        // which relies on ids being distinct within the page.
        if (unit.id != m_model.visible.last().id)
            layout->addWidget(withMargins(horizontalDivider(), QMargins(sidePadding, 0, sidePadding, 0), page.widget));
    }
    return page;
}

QWidget* CommentaryPane::makeEmptyState(QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(sidePadding, sidePadding, sidePadding, sidePadding);
    layout->setSpacing(emptySpacing);
    const QString message =
        m_model.allCount > 0
            ? L(QStringLiteral("%lld unreviewed links are hidden. You can show them in Settings."), m_model.allCount)
            : L(QStringLiteral("No page of %@ is linked to this passage."), m_model.sourceTitle);
    QLabel* label = wrapped(message, TextStyle::callout, empty);
    label->setObjectName(QStringLiteral("emptyMessage"));
    layout->addWidget(label);

    auto* search = new ElidedButton(L(QStringLiteral("Search the Commentaries")), empty);
    search->setObjectName(QStringLiteral("searchCommentaries"));
    search->setAutoDefault(false);
    TextStyles::apply(search, TextStyle::callout);
    // Queued, and on the store alone: leaving for the home screen takes this pane away.
    connect(search, &QPushButton::clicked, this, [store = &m_store] {
        QMetaObject::invokeMethod(
            store,
            [store] {
                // Read when the queued call runs, not at the click, so the passage may be gone by
                // then.
                const std::optional<Passage> passage = store->passage();
                if (!passage)
                    return;
                store->setScope(SearchScope::commentaries);
                store->setQuery(passage->text);
                store->setPath({});
                // The request is a counter: raising it gives a new value at each click, even if
                // the search field was asked for before.
                store->setSearchFocusRequest(store->searchFocusRequest() + 1);
            },
            Qt::QueuedConnection);
    });
    layout->addWidget(search, 0, Qt::AlignLeading);

    auto* browse = new ElidedButton(L(QStringLiteral("Browse from first page")), empty);
    browse->setObjectName(QStringLiteral("browseFromFirstPage"));
    browse->setAutoDefault(false);
    TextStyles::apply(browse, TextStyle::callout);
    // Captures the store and a copy of the pane id but not the pane itself, which may be deleted
    // before the queued call runs. With the store as context, the call is dropped if the store
    // goes first.
    connect(browse, &QPushButton::clicked, this, [store = &m_store, pane = m_paneID] {
        QMetaObject::invokeMethod(
            store,
            [store, pane] {
                store->setActivePane(pane);
                // With this pane active and showing nothing, the step starts at its source's first page.
                [[maybe_unused]] QCoro::Task<> step = store->step(true);
            },
            Qt::QueuedConnection);
    });
    layout->addWidget(browse, 0, Qt::AlignLeading);
    return empty;
}

// Needs m_model.passage to be set, as it is dereferenced below; makePage() returns before this
// call when there is none. With references turned off, the row gets a null header.
CommentaryUnitRow* CommentaryPane::makeRow(const Commentary& unit, QWidget* parent)
{
    QWidget* header = nullptr;
    if (m_model.showReferences) {
        header = new QWidget;
        header->setObjectName(QStringLiteral("unitHeader"));
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QWidget* reference = SourceLabels::reference(m_store, unit.sourceID, unit.citation(), header);
        reference->setObjectName(QStringLiteral("reference"));
        row->addWidget(reference, 0, Qt::AlignVCenter);
        auto* status = new ElidedLabel(L(LinkStatus::label(unit)), header);
        status->setObjectName(QStringLiteral("linkStatus"));
        // It takes the flexible space itself, its text at the trailing side.
        status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TextStyles::apply(status, TextStyle::caption2, true);
        // The reference never gives up its volume:page; the status gives way
        // to the information symbol.
        row->addWidget(status, 1, Qt::AlignVCenter);
        // A source the store does not know leaves the button without a URL.
        const std::optional<BookSource> source = m_store.source(unit.sourceID);
        auto* info = new LinkInfoButton(unit, source ? source->url : std::nullopt, m_model.fontName, header);
        info->setObjectName(QStringLiteral("linkInfo"));
        row->addWidget(info, 0, Qt::AlignVCenter);
    }

    const QString shown = unit.displayText();
    const AnnotationTarget target{QStringLiteral("unit"), unit.id};
    EntryContent content{shown, m_size, target, m_model.passage->text, unit.sourceID, false, m_model.glossed};
    // Starts empty so that the width can be set before the text: a pane 600 wide gives 600 - 2 *
    // 24 = 552, and one narrower than 48 gives 0, not a negative width.
    auto* text = new EntryText(m_store, EntryContent{});
    // Given the width it will have before its text, which is then laid out
    // at that width first.
    if (testAttribute(Qt::WA_Resized))
        text->resize(std::max(0, width() - 2 * sidePadding), 0);
    text->setContent(content);
    text->setHighlighter(m_state.highlighting());
    const TextPlace place{unit.sourceID, unit.volume, unit.page};
    // The shown text, target, place and passage are captured by value, so an action refers to what
    // this row displays even if the store has moved on to another passage.
    text->setActionHandler(this, [this, shown, target, place, passage = *m_model.passage](const ReadingAction& action) {
        m_dispatcher.handle(action, m_paneID, shown, target, passage, place);
    });
    return new CommentaryUnitRow(unit, header, text, parent);
}

// Changes just the size in each row's present content and sets it again, so the row widgets
// survive.
void CommentaryPane::applySize()
{
    for (CommentaryUnitRow* row : rows()) {
        EntryContent content = row->text()->content();
        content.size = m_size;
        row->text()->setContent(content);
    }
}

// The bar appears when this pane is active and shows at least two units, since a single one needs
// no telling apart. Otherwise focused stays empty, and an empty optional equals no id, so the same
// loop clears every bar. With units 7 and 9 on show and 9 focused, row 9 gains the bar and row 7
// loses it.
void CommentaryPane::updateFocusBar()
{
    std::optional<qint64> focused;
    if (m_store.activePane() == m_paneID && m_model.visible.size() >= 2)
        focused = m_store.focusedUnit(m_paneID);
    for (CommentaryUnitRow* row : rows())
        row->setFocusBar(focused == row->unitID());
}

// Kept pages are not reached from here; rebuild() calls this again when it brings one back.
void CommentaryPane::applyHighlighter()
{
    for (CommentaryUnitRow* row : rows())
        row->text()->setHighlighter(m_state.highlighting());
}
