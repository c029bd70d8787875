/*
 * Draws one commentary unit in a scrolling column and lets the reader step to its neighbours or
 * open a linked passage. The constructor shows what the hit already holds. The first show event
 * starts a load, which fetches the passages and both neighbours and then redraws the links and the
 * two actions. A turn makes a neighbour the current unit, redraws from it and starts another load.
 * Loads and turns are coroutines working on the same members: the load number keeps an outdated
 * load from writing, and m_turning admits one turn at a time.
 */
#include "screens/BookPageView.h"

#include "reader/ArrowKeyFilter.h"
#include "reader/ReadingTextView.h"
#include "settings/AppLanguage.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "state/WhileAlive.h"
#include "views/Layouts.h"
#include "views/PassageRow.h"
#include "views/ReferenceCaption.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The limit covers the padding too: with 24 pixels on each side, the text itself is at most 760 -
// 48 = 712 wide.
constexpr int columnWidth = 760;
constexpr int pagePadding = 24;

// Wrapping lets a long translation grow downwards; the page has no horizontal scroll bar to reach
// what would stick out.
QLabel* wrappedTextLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    return label;
}


} // namespace

BookPageView::BookPageView(StudyStore& store, BookHit hit, std::optional<QString> matn, std::function<void()> onOpen,
                           QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_hit(std::move(hit))
    , m_matn(std::move(matn))
    , m_onOpen(std::move(onOpen))
    , m_scroll(new QScrollArea(this))
    , m_referenceHolder(new QVBoxLayout)
    , m_text(new ReadingTextView)
    , m_links(new QWidget)
    , m_previousAction(new QAction(Symbols::icon(QStringLiteral("chevron.up")), L(QStringLiteral("Previous commentary page")), this))
    , m_nextAction(new QAction(Symbols::icon(QStringLiteral("chevron.down")), L(QStringLiteral("Next commentary page")), this))
{
    auto* content = new QWidget;
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    // The column takes nearly all the width (1000 parts of 1002) until it reaches its maximum; the
    // two stretches then share what is left. In a view 1160 wide the column stays at 760 with 200
    // free on each side.
    auto* column = new QWidget(content);
    column->setMaximumWidth(columnWidth);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    centring->addStretch(1);
    centring->addWidget(column, 1000);
    centring->addStretch(1);

    auto* page = new QWidget(column);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    pageLayout->setSpacing(14);
    m_referenceHolder->setContentsMargins(0, 0, 0, 0);
    pageLayout->addLayout(m_referenceHolder);
    pageLayout->addWidget(m_text);

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(page);
    columnLayout->addWidget(m_links);
    columnLayout->addStretch(1);
    // The layout installs itself on m_links. It has to be a QVBoxLayout and to exist before the
    // first showPassages(), which casts m_links->layout() to that type.
    new QVBoxLayout(m_links);
    m_links->layout()->setContentsMargins(0, 0, 0, 0);
    m_links->layout()->setSpacing(0);

    m_scroll->setWidget(content);
    // The content follows the viewport's width, so the text reflows when the window is resized and
    // only vertical scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_previousAction->setObjectName(QStringLiteral("previousPage"));
    m_nextAction->setObjectName(QStringLiteral("nextPage"));
    connect(m_previousAction, &QAction::triggered, this, [this] { turn(false); });
    connect(m_nextAction, &QAction::triggered, this, [this] { turn(true); });
    new ArrowKeyFilter(this, [this](bool forward) { turn(forward); });

    // The caption, the text and the rows' font all depend on the configuration. showPage() is not
    // used here because it would also scroll the reader back to the top.
    connect(m_store.preferences(), &ReaderPreferences::configurationChanged, this, [this] {
        showReference();
        showText();
        showPassages();
    });
    // The caption's link is taken from the source record, so the caption is rebuilt when the
    // sources change.
    connect(&m_store, &StudyStore::sourcesChanged, this, &BookPageView::showReference);

    // Nothing is loaded yet: the passage list is empty, so the "no synchronized link" caption
    // shows, and both actions start disabled because no neighbour is known.
    showPage();
    showPassages();
    updateActions();
}

BookPageView::~BookPageView() = default;

QString BookPageView::subtitle() const { return shown().unit.citation(); }

// Qt sends a show event each time the view is shown again, so m_started limits this to the first
// one.
void BookPageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    startLoad();
}

// A QCoro task starts running when it is called, and dropping the returned Task does not cancel
// it. An earlier load may therefore still be waiting when the next one begins.
void BookPageView::startLoad()
{
    // Started again for every shown unit; the number tells the stale runs.
    load();
}

QCoro::Task<> BookPageView::load()
{
    // The shared pointer is held by the coroutine, so the library outlives the waits below even if
    // the store lets go of it.
    const std::shared_ptr<StudyLibrary> library = m_store.repository();
    if (!library)
        co_return;
    const quint64 number = ++m_loadNumber;
    // A copy, because a turn may replace m_current while this run is suspended and a reference
    // would then point at another page's data.
    const BookHit page = shown();
    // A page closed during a call ends the run with CancelledError, and is gone by then.
    const QPointer<BookPageView> alive(this);
    // The order matters: alive is tested first, so no member is read through a deleted view. If
    // load 1 is still waiting when a turn starts load 2, m_loadNumber is 2 and load 1 finds itself
    // unwanted.
    const auto stillWanted = [this, alive, number, id = page.id()] {
        return alive && number == m_loadNumber && shown().id() == id;
    };
    // Evaluated separately for each neighbour, from the passage open in the store at that moment;
    // with none open, position 1 is used.
    const auto nearPosition = [this] { return m_store.passage() ? m_store.passage()->position : qint64(1); };
    try {
        const QList<Passage> passages = co_await whileAlive(*this, library->savedPassages(page.passageIDs));
        const std::optional<LibraryRepository::BookPageStep> before = co_await whileAlive(
            *this, library->adjacentBookPage(page.unit.sourceID, page.unit.id, false, nearPosition(), false));
        const std::optional<LibraryRepository::BookPageStep> after = co_await whileAlive(
            *this, library->adjacentBookPage(page.unit.sourceID, page.unit.id, true, nearPosition(), false));
        // All three results are in before any is applied, so the passages and neighbours on
        // display come from the same run.
        if (!stillWanted())
            co_return;
        m_passages = passages;
        m_previous = before ? std::optional(before->unit) : std::nullopt;
        m_next = after ? std::optional(after->unit) : std::nullopt;
        showPassages();
        updateActions();
    } catch (...) {
        // An outdated run keeps its error to itself; the reader has already moved on from that
        // page.
        if (stillWanted())
            m_store.setError(StudyStore::describe(std::current_exception()));
    }
}

// Without a known neighbour in the asked direction nothing happens, so an arrow key at either end
// of the work, or before the load has finished, has no effect.
QCoro::Task<> BookPageView::turn(bool forward)
{
    if (m_turning)
        co_return;
    // A copy, since both m_previous and m_next are reset below while the target is still needed.
    const std::optional<Commentary> target = forward ? m_next : m_previous;
    if (!target)
        co_return;
    const std::shared_ptr<StudyLibrary> library = m_store.repository();
    if (!library)
        co_return;
    // Set before the wait and followed by updateActions(), so further clicks and arrow keys are
    // ignored until this turn ends.
    m_turning = true;
    updateActions();
    const QPointer<BookPageView> alive(this);
    try {
        const QList<qint64> ids = co_await whileAlive(*this, library->passageIDs(target->id));
        // Members change only after the ids have arrived, so a failed fetch leaves the old page
        // and its neighbours whole. The old neighbours are dropped here because they belong to the
        // page being left; the actions stay disabled until the new load supplies others.
        m_previous.reset();
        m_next.reset();
        m_passages.clear();
        // The ids go into the hit because load() reads the linked passages from
        // shown().passageIDs. This must precede showPage(), which draws whatever shown() returns.
        m_current = BookHit{*target, ids};
        m_turning = false;
        showPage();
        showPassages();
        updateActions();
        startLoad();
    } catch (...) {
        // The wait may have ended because the view was closed, so no member may be touched before
        // this test.
        if (!alive)
            co_return;
        m_store.setError(StudyStore::describe(std::current_exception()));
        m_turning = false;
        updateActions();
    }
}

// The passage is taken by value: the coroutine keeps its own copy while the rows and m_passages
// may be replaced.
QCoro::Task<> BookPageView::openPassage(Passage passage)
{
    // Not tied to the page: opening the passage may take it away, and the
    // caller's action (closing the sheet) guards itself.
    const std::function<void()> onOpen = m_onOpen;
    co_await m_store.open(std::move(passage));
    if (onOpen)
        onOpen();
}

// Expects m_current to be set already. The scroll bar returns to the top because the text is a
// different one.
void BookPageView::showPage()
{
    setWindowTitle(shown().unit.title);
    Q_EMIT subtitleChanged(subtitle());
    showReference();
    showText();
    m_scroll->verticalScrollBar()->setValue(0);
}

// The old caption is removed before the setting is read, so switching references off makes it
// disappear. A source the store does not know gives a caption without a link.
void BookPageView::showReference()
{
    clearLayout(m_referenceHolder);
    if (!m_store.preferences()->configuration().showReferences)
        return;
    const Commentary& unit = shown().unit;
    const std::optional<BookSource> source = m_store.source(unit.sourceID);
    ReferenceCaption* line = referenceCaption(unit.title, unit.citation(), source ? source->url : std::nullopt);
    line->setObjectName(QStringLiteral("referenceLine"));
    m_referenceHolder->addWidget(line, 0, Qt::AlignLeading);
}

// The matn given at construction stays the same for every page turned to; text and source come
// from the shown unit.
void BookPageView::showText()
{
    const Commentary& unit = shown().unit;
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    ReadingTextInputs inputs;
    inputs.text = unit.text;
    inputs.matn = m_matn;
    inputs.sourceID = unit.sourceID;
    ReadingTextStyle style;
    style.fontName = configuration.fontName;
    style.pixelSize = configuration.commentarySize;
    style.lineSpacing = configuration.lineSpacing;
    m_text->setInputs(inputs, style);
}

// Rebuilds the whole list from m_passages, so it can be called at any time without leaving old
// rows behind.
void BookPageView::showPassages()
{
    clearLayout(m_links->layout());
    auto* layout = static_cast<QVBoxLayout*>(m_links->layout());
    if (m_passages.isEmpty()) {
        QLabel* caption = wrappedTextLabel(L(QStringLiteral("Book page · no synchronized link")), m_links);
        caption->setObjectName(QStringLiteral("noLinkCaption"));
        TextStyles::apply(caption, TextStyle::caption, true);
        layout->addWidget(withMargins(caption, QMargins(pagePadding, pagePadding, pagePadding, pagePadding), m_links));
        return;
    }
    layout->addWidget(horizontalDivider(m_links));
    QLabel* heading = wrappedTextLabel(L(QStringLiteral("Linked Matn Passages")), m_links);
    heading->setObjectName(QStringLiteral("linkedHeading"));
    TextStyles::apply(heading, TextStyle::headline);
    layout->addWidget(withMargins(heading, QMargins(pagePadding, 20, pagePadding, 4), m_links));
    const QString font = m_store.preferences()->configuration().fontName;
    for (const Passage& passage : std::as_const(m_passages)) {
        auto* row = new PassageRow({passage, font, true, std::nullopt, false, false, 2});
        row->setObjectName(QStringLiteral("linkedPassage-%1").arg(passage.id));
        row->setCursor(Qt::PointingHandCursor);
        // Queued: opening the passage changes the path, which may rebuild this page.
        connect(row, &PassageRow::clicked, this, [this, passage] {
            // The passage is captured by value in both lambdas, because the row and the list it
            // came from may be gone when the queued call runs. With this as the context object, Qt
            // drops the call if the view is deleted first.
            QMetaObject::invokeMethod(this, [this, passage] { openPassage(passage); }, Qt::QueuedConnection);
        });
        layout->addWidget(withMargins(row, QMargins(pagePadding, 6, pagePadding, 6), m_links));
        layout->addWidget(withMargins(horizontalDivider(), QMargins(pagePadding, 0, 0, 0), m_links));
    }
}

// Has to follow each change to m_previous, m_next or m_turning, as the actions do not track them
// by themselves.
void BookPageView::updateActions()
{
    m_previousAction->setEnabled(m_previous.has_value() && !m_turning);
    m_nextAction->setEnabled(m_next.has_value() && !m_turning);
}
