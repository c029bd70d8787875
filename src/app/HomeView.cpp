#include "app/HomeView.h"

#include "app/DictionarySheet.h"
#include "app/SearchField.h"
#include "library/SorvikEdition.h"
#include "state/ReaderPreferences.h"
#include "settings/StringTable.h"
#include "state/StudyStore.h"
#include "views/AppearanceMenu.h"
#include "views/ArabicLabel.h"
#include "views/ChoiceButton.h"
#include "views/ContentUnavailableView.h"
#include "views/HitCaption.h"
#include "views/HitExcerpt.h"
#include "views/Layouts.h"
#include "views/LimitNotice.h"
#include "views/PassageRow.h"
#include "views/SearchRow.h"
#include "views/SegmentKeys.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int widestList = 720;
constexpr int rowPadding = 16;
// Between a row and the divider under it, beyond the row's own padding.
constexpr int rowGap = 3;
// The time spent making rows per later turn of the event loop, once the first
// screenful is shown: short enough that a keystroke or a scroll between two
// turns is answered at once (a row costs a millisecond or two).
constexpr std::chrono::milliseconds rowsTurn{4};
// The rows below the first screenful wait for its first paint, or this long
// where no paint comes (a window not exposed).
constexpr std::chrono::milliseconds paintWait{100};

QString scopeTitle(SearchScope scope)
{
    switch (scope) {
    case SearchScope::matn:
        return QStringLiteral("Matn");
    case SearchScope::commentaries:
        return QStringLiteral("Commentaries");
    case SearchScope::meaning:
        return QStringLiteral("Meaning");
    }
    return QString();
}

// The widget centred, as wide as it may be and no wider.
QWidget* centred(QWidget* column)
{
    column->setMaximumWidth(widestList);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(column, 1000);
    layout->addStretch(1);
    return holder;
}

// Named apart from the member that hands out the search row's own indicator.
QWidget* loadingPage()
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 8);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QToolButton* barButton(const QString& name, const QString& symbol, const QString& title, const QString& help)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(Symbols::icon(symbol));
    button->setText(title);
    button->setToolTip(help);
    button->setAccessibleName(title);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

HomeView::HomeView(StudyStore& store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_openSettings(std::move(options.openSettings))
    , m_runner(new SearchRunner(store, options.delays, this))
    , m_field(new SearchField(store))
    , m_limit(new LimitNotice(LimitNotice::searchText()))
    , m_busy(new QProgressBar)
    , m_clear(new QToolButton)
    , m_options(new QWidget)
    , m_scopes(new QButtonGroup(this))
    , m_exact(new ChoiceButton)
    , m_content(new QStackedWidget)
    , m_listPage(new QScrollArea)
    , m_rowTimer(new QTimer(this))
{
    m_rowTimer->setSingleShot(true);
    m_rowTimer->setInterval(0);
    connect(m_rowTimer, &QTimer::timeout, this, &HomeView::addRows);

    setObjectName(QStringLiteral("home"));
    setWindowTitle(L(QStringLiteral("Search")));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    m_loadingPage = loadingPage();
    m_loadingPage->setObjectName(QStringLiteral("loading"));
    m_pendingPage = new QWidget;
    m_meaningPage = makeMeaningPanel();
    m_noResultsPage = new QWidget;
    new QVBoxLayout(m_noResultsPage);

    newList();
    m_listPage->setWidgetResizable(true);
    m_listPage->setFrameShape(QFrame::NoFrame);
    m_listPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listPage->setObjectName(QStringLiteral("homeList"));
    for (QWidget* page : {m_loadingPage, m_pendingPage, m_meaningPage, m_noResultsPage,
                          static_cast<QWidget*>(m_listPage)})
        m_content->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(makeSearchArea());
    layout->addWidget(horizontalDivider());
    layout->addWidget(m_content, 1);

    // The list's inputs; each change rebuilds its rows once, after the
    // store's burst of changes has ended.
    const auto results = [this] {
        m_resultsDirty = true;
        scheduleRefresh();
    };
    const auto library = [this] {
        m_libraryDirty = true;
        scheduleRefresh();
    };
    for (const auto changed : {&StudyStore::resultsChanged, &StudyStore::bookHitsChanged,
                               &StudyStore::matchKindChanged, &StudyStore::scopeChanged,
                               &StudyStore::savedIDsChanged})
        connect(&store, changed, this, results);
    for (const auto changed : {&StudyStore::passageChanged, &StudyStore::chaptersChanged,
                               &StudyStore::statisticsChanged})
        connect(&store, changed, this, library);
    connect(store.preferences(), &ReaderPreferences::configurationChanged, this, [results, library] {
        results();
        library();
    });
    for (const auto changed : {&StudyStore::queryChanged, &StudyStore::searchingChanged,
                               &StudyStore::loadingChanged, &StudyStore::meaningIssueChanged})
        connect(&store, changed, this, &HomeView::scheduleRefresh);
    for (const auto changed : {&StudyStore::queryChanged, &StudyStore::searchingChanged, &StudyStore::scopeChanged,
                               &StudyStore::exactSearchChanged})
        connect(&store, changed, this, &HomeView::updateControls);
    connect(&store, &StudyStore::searchFocusRequestChanged, this,
            [this] { m_field->setFocus(Qt::OtherFocusReason); });
    connect(m_field, &SearchField::submitted, this, &HomeView::openFirstResult);

    updateControls();
    refresh();
}

HomeView::HomeView(StudyStore& store, QWidget* parent)
    : HomeView(store, Options{}, parent)
{
}

HomeView::~HomeView()
{
    // A list built while another page showed has no parent yet.
    delete m_pendingList;
}

QWidget* HomeView::makeHeader()
{
    const QString name = L(SorvikEdition::current().name);
    const QString dictionaryHelp = L(QStringLiteral("Look up a word in ") + StringTable::dictionaryTitle.toString());
    m_dictionary = barButton(QStringLiteral("dictionary"), QStringLiteral("character.book.closed"),
                             L(QStringLiteral("Dictionary")), dictionaryHelp);
    const QString how = L(QStringLiteral("How %@ Works"), name);
    m_tour = barButton(QStringLiteral("howItWorks"), QStringLiteral("questionmark.circle"), how, how);
    m_appearance = new AppearanceMenu(m_store);
    m_appearance->setAutoRaise(true);
    connect(m_dictionary, &QToolButton::clicked, this, &HomeView::showDictionary);
    connect(m_tour, &QToolButton::clicked, this, [this] { m_store.setShowTutorial(true); });

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("homeToolbar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 4, 8, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    layout->addWidget(m_dictionary);
    layout->addWidget(m_tour);
    layout->addWidget(m_appearance);
    return bar;
}

QWidget* HomeView::makeSearchArea()
{
    // The search row: the magnifier, the field, then the busy indicator or the clear button.
    auto* row = new SearchRowFrame;
    QHBoxLayout* rowLayout = row->row();
    // On the first line however many lines the field grows to.
    rowLayout->setAlignment(row->magnifier(), Qt::AlignTop);
    m_busy->setObjectName(QStringLiteral("searching"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(40, 8);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill")));
    m_clear->setAutoRaise(true);
    m_clear->setAccessibleName(L(QStringLiteral("Clear search")));
    m_clear->setToolTip(L(QStringLiteral("Clear search")));
    m_clear->setFocusPolicy(Qt::NoFocus);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_store.setQuery(QString());
        m_field->setFocus(Qt::OtherFocusReason);
    });
    row->addField(m_field, Qt::AlignTop);
    // The indicator and the button take turns in one place that keeps its
    // size, so the start and the end of a search move nothing: the results
    // below would be laid out and drawn again for every keystroke.
    auto* trailing = new QGridLayout;
    trailing->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : {static_cast<QWidget*>(m_busy), static_cast<QWidget*>(m_clear)}) {
        QSizePolicy policy = item->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        item->setSizePolicy(policy);
    }
    trailing->addWidget(m_busy, 0, 0, Qt::AlignCenter);
    trailing->addWidget(m_clear, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    rowLayout->addLayout(trailing);

    // The options row: the scopes offered, then the exact-phrase switch.
    m_options->setObjectName(QStringLiteral("searchOptions"));
    auto* options = new QHBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    auto* segments = new QWidget;
    segments->setAccessibleName(L(QStringLiteral("Search in")));
    auto* segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->setSpacing(0);
    m_scopes->setExclusive(false);
    for (const SearchScope scope : SearchScopes::allCases()) {
        auto* button = new ChoiceButton(L(scopeTitle(scope)));
        button->setObjectName(QStringLiteral("scope-") + SearchScopes::rawValue(scope));
        m_scopes->addButton(button, int(scope));
        segmentsLayout->addWidget(button);
    }
    m_scopeKeys = new SegmentKeys(m_scopes);
    connect(m_scopes, &QButtonGroup::idClicked, this, [this](int id) {
        m_store.setScope(SearchScope(id));
        updateControls();
    });
    m_exact->setObjectName(QStringLiteral("exactPhrase"));
    m_exact->setText(L(QStringLiteral("Exact phrase")));
    QFont small = m_exact->font();
    small.setPixelSize(TextStyles::font(TextStyle::callout).pixelSize());
    m_exact->setFont(small);
    connect(m_exact, &QToolButton::toggled, this, [this](bool on) { m_store.setExactSearch(on); });
    options->addWidget(segments);
    options->addStretch(1);
    options->addWidget(m_exact);

    // Under the row, what the field's last edit left out.
    m_limit->setContentsMargins(12, 0, 12, 0);
    connect(m_field, &SearchField::lastCutChanged, this, [this] { m_limit->follow(m_field->lastCut()); });

    auto* area = new QWidget;
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(16, 12, 16, 10);
    areaLayout->setSpacing(10);
    areaLayout->addWidget(row);
    areaLayout->addWidget(m_limit);
    areaLayout->addWidget(m_options);
    return centred(area);
}

QWidget* HomeView::makeMeaningPanel()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("meaningUnavailable"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    m_meaningView = new ContentUnavailableView(QStringLiteral("sparkle.magnifyingglass"),
                                               L(QStringLiteral("Meaning Search Unavailable")), QString());
    layout->addWidget(centred(m_meaningView));
    auto* settings = new QPushButton(L(QStringLiteral("Open Settings")));
    settings->setObjectName(QStringLiteral("openSettings"));
    settings->setAutoDefault(false);
    connect(settings, &QPushButton::clicked, this, [this] {
        if (m_openSettings)
            m_openSettings();
    });
    layout->addWidget(settings, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

QAbstractButton* HomeView::segment(SearchScope scope) const { return m_scopes->button(int(scope)); }

void HomeView::relabelField()
{
    m_field->setPlaceholderText(m_store.scope() == SearchScope::meaning
                                    ? L(QStringLiteral("Describe what you are looking for"))
                                    : L(QStringLiteral("Search the matn, or paste a passage")));
}

void HomeView::updateControls()
{
    relabelField();
    const bool searching = m_store.searching();
    m_busy->setVisible(searching);
    m_clear->setVisible(!searching && !m_store.query().isEmpty());
    m_options->setVisible(!HomeContent::queryIsEmpty(m_store.query()));
    const SearchScope scope = m_store.scope();
    for (QAbstractButton* button : m_scopes->buttons())
        button->setChecked(m_scopes->id(button) == int(scope));
    if (m_scopeKeys != nullptr)
        m_scopeKeys->follow();
    // Hidden in the meaning scope, and still in force for the others.
    m_exact->setVisible(scope != SearchScope::meaning);
    const QSignalBlocker quiet(m_exact);
    m_exact->setChecked(m_store.exactSearch());
}

void HomeView::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &HomeView::refresh, Qt::QueuedConnection);
}

void HomeView::refresh()
{
    using HomeContent::State;
    m_refreshQueued = false;
    m_shownState = HomeContent::state(HomeContent::inputs(m_store));
    switch (m_shownState) {
    case State::loading:
        m_content->setCurrentWidget(m_loadingPage);
        break;
    case State::pending:
        m_content->setCurrentWidget(m_pendingPage);
        break;
    case State::meaningUnavailable:
        // Already an interface text: shown as it is.
        m_meaningView->findChild<QLabel*>(QStringLiteral("unavailableDescription"))
            ->setText(m_store.meaningIssue().value_or(QString()));
        m_content->setCurrentWidget(m_meaningPage);
        break;
    case State::noResults:
        if (m_noResultsQuery != m_store.query() || m_noResultsPage->layout()->isEmpty()) {
            m_noResultsQuery = m_store.query();
            clearLayout(m_noResultsPage->layout());
            auto* layout = static_cast<QVBoxLayout*>(m_noResultsPage->layout());
            layout->addStretch(1);
            layout->addWidget(centred(ContentUnavailableView::noResults(m_noResultsQuery)));
            layout->addStretch(2);
        }
        m_content->setCurrentWidget(m_noResultsPage);
        break;
    case State::results:
        if (m_built != Built::results || m_resultsDirty)
            buildResults();
        showList();
        break;
    case State::library:
        if (m_built != Built::library || m_libraryDirty)
            buildLibrary();
        showList();
        break;
    }
}

void HomeView::newList()
{
    ++m_listGeneration;
    m_rowMakers.clear();
    m_rowTimer->stop();
    m_rowsAwaitPaint = false;
    // Filled before it is shown: rows added to a shown list are shown one by
    // one, and the scroll area lays the whole list out once it is put in.
    delete m_pendingList;
    auto* column = new QWidget;
    m_list = new QVBoxLayout(column);
    // The rows' sides; each row holds no margins of its own, so a long list
    // is as few widgets as it can be.
    m_list->setContentsMargins(rowPadding, 0, rowPadding, 0);
    m_list->setSpacing(rowGap);
    QWidget* holder = centred(column);
    holder->setBackgroundRole(QPalette::Base);
    // Rows added below the fold make the list taller and move nothing above:
    // without these, each batch would draw the whole screenful again.
    holder->setAttribute(Qt::WA_StaticContents);
    column->setAttribute(Qt::WA_StaticContents);
    // Its first paint lets the rows below the first screenful be made.
    holder->installEventFilter(this);
    if (QWidget* old = m_listPage->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_pendingList = holder;
}

void HomeView::showList()
{
    if (m_pendingList) {
        m_listPage->setWidget(m_pendingList);
        m_pendingList = nullptr;
    }
    m_content->setCurrentWidget(m_listPage);
}

void HomeView::addSection(const QString& title, const QString& name)
{
    m_sectionTitle = plainTextLabel(title);
    m_sectionTitle->setObjectName(name);
    QFont font = TextStyles::font(TextStyle::callout);
    font.setWeight(QFont::DemiBold);
    m_sectionTitle->setFont(font);
    TextStyles::apply(m_sectionTitle, TextStyle::callout, true);
    m_sectionTitle->setFont(font);
    m_sectionTitle->setContentsMargins(0, 18, 0, 6);
    m_list->addWidget(m_sectionTitle);
}

QString HomeView::sectionTitle() const { return m_sectionTitle != nullptr ? m_sectionTitle->text() : QString(); }

QList<QWidget*> HomeView::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_list->count(); ++i) {
        QWidget* holder = m_list->itemAt(i)->widget();
        if (holder != nullptr && holder->property("homeRow").toBool())
            found.append(holder);
    }
    return found;
}

void HomeView::buildResults()
{
    newList();
    m_built = Built::results;
    m_resultsDirty = false;
    const QString font = m_store.preferences()->configuration().fontName;
    const SearchScope scope = m_store.scope();
    const QList<Passage> passages = m_store.results();
    const QList<BookHit> hits = m_store.bookHits();
    const HomeContent::SectionTitle title = HomeContent::sectionTitle(scope, m_store.matchKind(), passages.size(), hits.size());
    addSection(title.count ? L(title.english, *title.count) : L(title.english), QStringLiteral("resultsTitle"));

    // Each excerpt is cut as its row is made, against the query the set was
    // found for: cutting all of them would delay the first screenful.
    m_rowMakers.clear();
    if (scope == SearchScope::commentaries) {
        const QString query = m_store.query();
        for (const BookHit& hit : hits) {
            m_rowMakers.append([this, hit, query, font] {
                const QString excerpt = hitExcerpt(hit.unit.text, query);
                auto* row = new ClickableRow([this, hit] { openPage(hit); });
                row->setObjectName(QStringLiteral("hit-%1").arg(hit.id()));
                auto* rowLayout = new QVBoxLayout(row);
                rowLayout->setContentsMargins(0, 4 + 6 - rowGap, 0, 4 + 6 - rowGap);
                rowLayout->setSpacing(6);
                auto* label = new ArabicLabel(excerpt, 19, font);
                label->setLineLimit(3);
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                QWidget* caption = hitCaption(hit);
                caption->setAttribute(Qt::WA_TransparentForMouseEvents);
                rowLayout->addWidget(label);
                rowLayout->addWidget(caption);
                return static_cast<QWidget*>(row);
            });
        }
    } else {
        const QSet<qint64> saved = m_store.savedIDs();
        for (const Passage& passage : passages) {
            m_rowMakers.append([this, passage, font, isSaved = saved.contains(passage.id)] {
                PassageRowContent content;
                content.passage = passage;
                content.font = font;
                content.showChapter = true;
                content.isSaved = isSaved;
                content.lineLimit = 2;
                auto* row = new PassageRow(content);
                row->setObjectName(QStringLiteral("passage-%1").arg(passage.id));
                row->setCursor(Qt::PointingHandCursor);
                connect(row, &PassageRow::clicked, this, [this, passage] {
                    QMetaObject::invokeMethod(this, [this, passage] { open(passage); }, Qt::QueuedConnection);
                });
                return static_cast<QWidget*>(row);
            });
        }
    }
    m_list->addStretch(1);
    makeFirstScreenful();
    if (m_rowMakers.isEmpty()) {
        Q_EMIT rowsBuilt();
    } else if (isVisible()) {
        // The rest once the first screenful has been laid out and painted:
        // made before, they would be laid out first, far below the fold.
        m_rowsAwaitPaint = true;
        QTimer::singleShot(paintWait, this, [this, generation = m_listGeneration] {
            if (generation == m_listGeneration && m_rowsAwaitPaint)
                queueRows();
        });
    } else {
        queueRows();
    }
}

void HomeView::addRows()
{
    QElapsedTimer turn;
    turn.start();
    makeRows([&turn] { return !turn.hasExpired(rowsTurn.count()); });
    if (m_rowMakers.isEmpty())
        Q_EMIT rowsBuilt();
    else
        queueRows();
}

int HomeView::rowWidth() const
{
    // The list is as wide as the area it scrolls in (the content area until
    // it is shown), up to its widest, less the rows' sides.
    const int available = m_listPage->isVisible() ? m_listPage->viewport()->width() : m_content->width();
    const QMargins sides = m_list->contentsMargins();
    return std::min(available, widestList) - sides.left() - sides.right();
}

QWidget* HomeView::makeRow()
{
    QWidget* row = m_rowMakers.takeFirst()();
    row->setProperty("homeRow", true);
    // Before the closing stretch.
    m_list->insertWidget(m_list->count() - 1, row);
    m_list->insertWidget(m_list->count() - 1, horizontalDivider());
    return row;
}

void HomeView::makeFirstScreenful()
{
    // Only the rows the content area shows: each row made and laid out
    // before the first paint delays it, and a row's text is the dearest part
    // of it. Its height at the list's width is the one the list asks for
    // next, and the row keeps it.
    const int width = rowWidth();
    int filled = 0;
    while (filled < m_content->height() && !m_rowMakers.isEmpty()) {
        const QWidget* row = makeRow();
        filled += (row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height()) + 2 * rowGap + 1;
    }
}

void HomeView::makeRows(const std::function<bool()>& more)
{
    // At least one row a turn, however slow the machine.
    QWidget* column = m_list->parentWidget();
    if (!column->isVisible()) {
        do
            makeRow();
        while (!m_rowMakers.isEmpty() && more());
        return;
    }
    // A row added to a shown list is shown on its own a turn later, and each
    // such show lays the whole list out again, rows above included: held
    // back, the list is laid out once for the lot. Each row is shown at the
    // list's width, so its text is never laid out at a width it never has,
    // and below the list's end, where it draws nothing: a widget not placed
    // yet shows at the list's top, and the rows there are drawn again.
    const QRect below(m_list->contentsMargins().left(), column->height(), rowWidth(), 1);
    m_list->setEnabled(false);
    do {
        QWidget* row = makeRow();
        row->setGeometry(below.adjusted(0, 0, 0, row->heightForWidth(below.width()) - 1));
        row->show();
        QWidget* divider = m_list->itemAt(m_list->count() - 2)->widget();
        divider->setGeometry(below.adjusted(0, 0, 0, divider->sizeHint().height() - 1));
        divider->show();
    } while (!m_rowMakers.isEmpty() && more());
    m_list->setEnabled(true);
    // The list grows first and is laid out once, at its new height: laid out
    // in the height it had, its rows would be squeezed, then stretched back
    // by the scroll area, each row laid out and drawn twice over.
    column->updateGeometry();
    QEvent grow(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_listPage, &grow);
    m_list->activate();
}

void HomeView::queueRows()
{
    m_rowsAwaitPaint = false;
    // A timer of its own rather than a queued call: queued calls run in the
    // same pass over the posted events as the paint that asked for them, so
    // input and the next paint would wait for every row. A newer list stops it.
    m_rowTimer->start();
}

bool HomeView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_rowsAwaitPaint && event->type() == QEvent::Paint && watched == m_listPage->widget())
        queueRows();
    return QWidget::eventFilter(watched, event);
}

void HomeView::buildLibrary()
{
    newList();
    m_sectionTitle = nullptr;
    m_built = Built::library;
    m_libraryDirty = false;
    const QString font = m_store.preferences()->configuration().fontName;
    if (const std::optional<Passage> passage = m_store.passage()) {
        addSection(L(QStringLiteral("Continue Reading")), QStringLiteral("continueReadingTitle"));
        PassageRowContent content;
        content.passage = *passage;
        content.font = font;
        content.showChapter = true;
        if (const std::optional<LibraryStatistics> statistics = m_store.statistics())
            content.total = statistics->passages;
        content.lineLimit = 2;
        auto* row = new PassageRow(content);
        row->setObjectName(QStringLiteral("continueReading"));
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &PassageRow::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { m_store.resume(); }, Qt::QueuedConnection);
        });
        row->setProperty("homeRow", true);
        m_list->addWidget(row);
    }
    addSection(L(QStringLiteral("Contents")), QStringLiteral("contentsTitle"));
    for (const Chapter& chapter : m_store.chapters()) {
        auto* row = new ClickableRow([this, chapter] { m_store.appendToPath(Route::chapter(chapter)); });
        row->setProperty("homeRow", true);
        row->setObjectName(QStringLiteral("chapter-%1").arg(chapter.id));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2 + 6 - rowGap, 0, 2 + 6 - rowGap);
        rowLayout->setSpacing(12);
        // The count in the interface language's digits.
        QLabel* count = plainTextLabel(L(QStringLiteral("%lld"), chapter.count));
        count->setObjectName(QStringLiteral("chapterCount"));
        TextStyles::apply(count, TextStyle::caption, true);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* title = new ArabicLabel(chapter.title, 19, font);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        // On the title's first baseline.
        const int drop = QFontMetrics(ArabicLines::font(font, 19)).ascent() - count->fontMetrics().ascent();
        count->setContentsMargins(0, std::max(0, drop), 0, 0);
        rowLayout->addWidget(count, 0, Qt::AlignTop);
        rowLayout->addWidget(title, 1);
        m_list->addWidget(row);
        m_list->addWidget(horizontalDivider());
    }
    m_list->addStretch(1);
    Q_EMIT rowsBuilt();
}

void HomeView::open(const Passage& passage)
{
    m_store.recordSearch();
    // Not waited for: the store shows the reader and loads the units itself.
    m_store.open(passage);
}

void HomeView::openPage(const BookHit& hit)
{
    m_store.recordSearch();
    m_store.appendToPath(Route::page(hit));
}

void HomeView::openFirstResult()
{
    const QList<Passage> passages = m_store.results();
    const QList<BookHit> hits = m_store.bookHits();
    switch (HomeContent::firstResult(m_store.query(), passages.size(), hits.size())) {
    case HomeContent::FirstResult::passage:
        open(passages.first());
        break;
    case HomeContent::FirstResult::page:
        openPage(hits.first());
        break;
    case HomeContent::FirstResult::nothing:
        break;
    }
}

void HomeView::showDictionary()
{
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto* sheet = new DictionarySheet(m_store, window());
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

void HomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_runner->setActive(true);
    m_field->setFocus(Qt::OtherFocusReason);
}

void HomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_runner->setActive(false);
}
