/*
 * Runs the look-up dialog: a search row and tabs above a results area, with a book page laid over
 * them when a hit is opened. Typing, a change of tab or a choice of work goes to restartLookup(),
 * which cancels the running lookup, redraws and starts a short pause; when the pause ends,
 * lookup() queries the library and stores the rows. render() rebuilds the results area from the
 * stored state, and WordStudyResults::display() decides which body it shows. Every lookup carries
 * its own cancel flag, which it must check after each wait before it touches the view. The stack's
 * first page is the lookup itself, and renderHeader() follows whatever lies above it.
 */
#include "screens/WordStudyView.h"

#include "library/ArabicText.h"
#include "reader/ReadingTextView.h"
#include "screens/BookPageView.h"
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "state/ReaderPreferences.h"
#include "settings/StringTable.h"
#include "state/StudyStore.h"
#include "state/WhileAlive.h"
#include "views/ArabicLabel.h"
#include "views/BoundedInputValidator.h"
#include "views/ChoiceButton.h"
#include "views/ContentUnavailableView.h"
#include "views/HitCaption.h"
#include "views/HitExcerpt.h"
#include "views/Layouts.h"
#include "views/LimitNotice.h"
#include "views/SearchRow.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

using WordStudyResults::Display;

namespace {

// Each restart begins the pause again: letters typed 100 ms apart cause one lookup, 200 ms after
// the last of them.
constexpr auto lookupDelay = std::chrono::milliseconds(200);
constexpr int rowPadding = 16;

// A divider that starts 16 pixels in from the leading edge.
QWidget* indentedDivider()
{
    return withMargins(horizontalDivider(), QMargins(rowPadding, 0, 0, 0));
}

// Only the top margin varies: padded(view, 40) leaves 40 pixels above the content and 16 at the
// sides and below. The empty views use 40 to sit lower than the rows would.
QWidget* padded(QWidget* content, int top)
{
    return withMargins(content, QMargins(rowPadding, top, rowPadding, rowPadding));
}

QWidget* note(const QString& text)
{
    QLabel* label = plainTextLabel(text);
    TextStyles::apply(label, TextStyle::caption, true);
    label->setObjectName(QStringLiteral("limitNote"));
    return padded(label, rowPadding);
}

// Shared by dictionary entries and commentary units, so both follow the reader's font, commentary
// size and line spacing. Dictionary entries pass no matn and no source. The style is copied from
// the configuration here, so a later change of preferences reaches the text only through a new
// render().
ReadingTextView* readingText(const QString& text, const std::optional<QString>& matn,
                             const std::optional<QString>& sourceID, const ReaderConfiguration& configuration)
{
    auto* view = new ReadingTextView;
    ReadingTextInputs inputs;
    inputs.text = text;
    inputs.matn = matn;
    inputs.sourceID = sourceID;
    ReadingTextStyle style;
    style.fontName = configuration.fontName;
    style.pixelSize = configuration.commentarySize;
    style.lineSpacing = configuration.lineSpacing;
    view->setInputs(inputs, style);
    return view;
}

// A lighter red for dark palettes and a deeper one for light ones. The choice is made when the
// line is drawn, so a change of palette needs a redraw, which changeEvent() asks for.
QColor errorColour(const QPalette& palette)
{
    return AppAppearances::isDark(palette) ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc6, 0x28, 0x28);
}


} // namespace

WordStudyView::WordStudyView(StudyStore& store, QString word, std::optional<Passage> passage, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_word(std::move(word))
    , m_passage(std::move(passage))
    , m_stack(new QStackedWidget)
    , m_back(new QPushButton(L(QStringLiteral("Back"))))
    , m_title(plainTextLabel(QString()))
    , m_subtitle(plainTextLabel(QString()))
    , m_previousPage(new QToolButton)
    , m_nextPage(new QToolButton)
    , m_done(new QPushButton(L(QStringLiteral("Done"))))
    , m_field(new QLineEdit)
    , m_limit(new LimitNotice(LimitNotice::searchText()))
    , m_busy(new QProgressBar)
    , m_workPicker(new QComboBox)
    , m_resultsArea(new QScrollArea)
    , m_results(new QWidget)
{
    setWindowTitle(L(QStringLiteral("Look Up")));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(520, 480);
    resize(620, 660);

    // The header: Back while a page is open, the title, the page's own turns, Done.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(12);
    m_back->setObjectName(QStringLiteral("back"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Return in the word
    // field would press Back or Done. Both are switched off for that reason.
    m_back->setAutoDefault(false);
    m_back->setFlat(true);
    // The style's back arrow points the other way in a right-to-left layout.
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(false);
    m_done->setAutoDefault(false);
    TextStyles::apply(m_title, TextStyle::headline);
    TextStyles::apply(m_subtitle, TextStyle::caption, true);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addWidget(m_back);
    header->addLayout(titles, 1);
    header->addWidget(m_previousPage);
    header->addWidget(m_nextPage);
    header->addWidget(m_done);
    for (QToolButton* button : {m_previousPage, m_nextPage})
        button->setAutoRaise(true);
    connect(m_back, &QPushButton::clicked, this, &WordStudyView::back);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    // The search row.
    auto* searchRow = new SearchRowFrame;
    QHBoxLayout* searchLayout = searchRow->row();
    m_field->setObjectName(QStringLiteral("wordField"));
    m_field->setPlaceholderText(L(QStringLiteral("Word, root, or phrase")));
    m_field->setFrame(false);
    m_field->setFont(TextStyles::font(TextStyle::title3));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // A range from 0 to 0 makes Qt draw a moving bar with no percentage, as the length of a lookup
    // is not known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(40, 8);
    m_busy->setVisible(false);
    auto* bounds = new BoundedInputValidator(searchQueryBounds, m_field);
    m_field->setValidator(bounds);
    searchRow->addField(m_field);
    searchLayout->addWidget(m_busy);
    m_limit->setContentsMargins(12, 0, 12, 0);
    connect(bounds, &BoundedInputValidator::lastCutChanged, this, [this, bounds] { m_limit->follow(bounds->lastCut()); });

    // The picker row.
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(0);
    auto* tabs = new QButtonGroup(this);
    tabs->setExclusive(true);
    const QList<std::pair<WordStudyTab, QString>> offered{
        {WordStudyTab::dictionary, QStringLiteral("Dictionary")},
        {WordStudyTab::passage, QStringLiteral("This Passage")},
        {WordStudyTab::all, QStringLiteral("All Commentaries")},
    };
    for (const auto& [tab, title] : offered) {
        // Without an open passage there are no commentaries to narrow down, so the tab is not
        // offered and its place in m_tabButtons is not filled. Code that asks for a tab's button
        // has to allow for a null one.
        if (tab == WordStudyTab::passage && !m_passage)
            continue;
        auto* button = new ChoiceButton(L(title));
        button->setChecked(tab == m_tab);
        button->setObjectName(QStringLiteral("tab-") + WordStudyResults::tabName(tab));
        // The enum value serves as the button's id, and the idClicked handler below casts it back
        // to a WordStudyTab.
        tabs->addButton(button, int(tab));
        pickerRow->addWidget(button);
        m_tabButtons[int(tab)] = button;
    }
    connect(tabs, &QButtonGroup::idClicked, this, [this](int id) { setTab(WordStudyTab(id)); });
    pickerRow->addStretch(1);
    m_workPicker->setObjectName(QStringLiteral("workPicker"));
    m_workPicker->setAccessibleName(L(QStringLiteral("Work")));
    m_workPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pickerRow->addWidget(m_workPicker);
    fillWorks();
    // QComboBox sends activated for the user's own choices and not for changes made in code, so
    // refilling the list in fillWorks() starts no lookup.
    connect(m_workPicker, &QComboBox::activated, this, [this](int index) {
        m_sourceID = m_workPicker->itemData(index).toString();
        restartLookup();
    });

    auto* searchArea = new QVBoxLayout;
    searchArea->setContentsMargins(16, 16, 16, 16);
    searchArea->setSpacing(10);
    searchArea->addWidget(searchRow);
    searchArea->addWidget(m_limit);
    searchArea->addLayout(pickerRow);

    // The results.
    m_results->setObjectName(QStringLiteral("results"));
    auto* resultsLayout = new QVBoxLayout(m_results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(0);
    m_resultsArea->setWidget(m_results);
    // The results widget takes the width of the viewport, so long lines wrap inside it. This has
    // to hold because the horizontal scroll bar is switched off.
    m_resultsArea->setWidgetResizable(true);
    m_resultsArea->setFrameShape(QFrame::NoFrame);
    m_resultsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* lookupPage = new QWidget;
    auto* lookupLayout = new QVBoxLayout(lookupPage);
    lookupLayout->setContentsMargins(0, 0, 0, 0);
    lookupLayout->setSpacing(0);
    lookupLayout->addLayout(searchArea);
    lookupLayout->addWidget(horizontalDivider());
    lookupLayout->addWidget(m_resultsArea, 1);
    // The lookup page must be added first: bookPage() and back() take anything above index 0 for
    // an opened page.
    m_stack->addWidget(lookupPage);

    // Everything under the header lies on the text background.
    m_stack->setBackgroundRole(QPalette::Base);
    m_stack->setAutoFillBackground(true);
    m_results->setBackgroundRole(QPalette::Base);
    m_results->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider());
    layout->addWidget(m_stack, 1);

    // The typing pause is the view's own timer, so it ends with the view; the
    // lookup itself starts only once the pause is over.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(lookupDelay);
    // The flag is read when the timer fires. restartLookup() stops the timer before it replaces
    // the flag, so a lookup starts with the flag made for its own query.
    connect(m_pause, &QTimer::timeout, this, [this] { lookup(m_cancelled); });
    connect(m_field, &QLineEdit::textChanged, this, [this] { restartLookup(); });
    // The other two tabs draw from m_entries and m_hits, so new commentaries change nothing there.
    connect(&m_store, &StudyStore::commentariesChanged, this, [this] {
        if (m_tab == WordStudyTab::passage)
            render();
    });
    connect(&m_store, &StudyStore::sourcesChanged, this, &WordStudyView::fillWorks);
    // Fonts and sizes are fixed in the row widgets when they are built, so new preferences need
    // the rows drawn again, but no new lookup.
    connect(m_store.preferences(), &ReaderPreferences::configurationChanged, this, &WordStudyView::render);
    // A closed dialog object can live on, so closing cancels the lookup here; the destructor
    // covers a view deleted without being finished.
    connect(this, &QDialog::finished, this, &WordStudyView::stopLookup);

    renderHeader();
    render();
}

// A lookup may still be suspended when the view goes. Its flag is shared and outlives the view, so
// setting it here makes the coroutine leave before it touches a member. The timer is a child
// object and still exists at this point, because Qt deletes children after this body has run.
WordStudyView::~WordStudyView() { stopLookup(); }

// Returns the topmost page above the lookup page, or null when the lookup page stands alone. The
// header uses this answer to choose between its two forms.
BookPageView* WordStudyView::bookPage() const
{
    return m_stack->count() > 1 ? qobject_cast<BookPageView*>(m_stack->widget(m_stack->count() - 1)) : nullptr;
}

// Takes the snapshot that WordStudyResults::display() judges. Emptiness is tested on the
// normalised text, so a query that normalises to nothing shows the prompt even though the field
// holds characters.
Display WordStudyView::display() const
{
    WordStudyResults::State state;
    state.tab = m_tab;
    state.queryEmpty = ArabicText::normalize(m_field->text()).isEmpty();
    state.searching = m_searching;
    state.failed = m_error.has_value();
    state.entries = m_entries.size();
    state.hasRoots = !m_roots.roots.isEmpty();
    state.hits = m_hits.size();
    // Counting matches normalises the text of every unit, so it is done only for the tab that uses
    // the number. On the other tabs linked stays 0 and is not read.
    if (m_tab == WordStudyTab::passage)
        state.linked = WordStudyResults::linkedUnits(m_store.commentaries(), m_field->text()).size();
    return WordStudyResults::display(state);
}

void WordStudyView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Must be set before restartLookup(), which does nothing until the view has been shown. The
    // early return above keeps a later show from putting the first word back over what the user
    // has typed.
    m_shown = true;
    {
        // Setting the text would otherwise send textChanged and start a lookup of its own, just
        // before the one asked for below.
        const QSignalBlocker quiet(m_field);
        m_field->setText(m_word);
    }
    restartLookup(true);
    // With no word to look up the user has to type, so the field gets the focus. With a word the
    // results matter first, and the focus goes to Done instead of the field.
    if (m_word.isEmpty())
        m_field->setFocus(Qt::OtherFocusReason);
    else
        m_done->setFocus(Qt::OtherFocusReason);
}

void WordStudyView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The red of the failure line is chosen for the appearance, the entries'
    // places are written in the locale, the captions of Arabic titles keep to
    // the interface's leading side.
    if ((event->type() == QEvent::PaletteChange && m_error) || event->type() == QEvent::LocaleChange
        || event->type() == QEvent::LayoutDirectionChange)
        render();
    if (event->type() == QEvent::LayoutDirectionChange)
        renderHeader();
}

// Joins the three things a lookup depends on: the text طهر on the dictionary tab with the source
// “all” gives “طهر|dictionary|all”. The raw text is used, so two spellings that normalise alike
// still count as different lookups.
QString WordStudyView::lookupKey() const
{
    return m_field->text() + QLatin1Char('|') + WordStudyResults::tabName(m_tab) + QLatin1Char('|') + m_sourceID;
}

// Replaces the current lookup by one for the present text, tab and work. An unchanged key is
// ignored unless always is set. Earlier rows are left in m_entries and m_hits, so they stay
// visible until the new answer arrives, while an earlier error is dropped at once.
void WordStudyView::restartLookup(bool always)
{
    if (!m_shown)
        return;
    const QString key = lookupKey();
    if (!always && key == m_runningKey)
        return;
    m_runningKey = key;
    // The old flag must be set before a new one takes its place. In the reverse order the new
    // lookup would start out cancelled and the old one would run on unhindered.
    stopLookup();
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    m_error.reset();
    // Three cases need no library call: an empty query, the passage tab, which render() answers
    // from the commentaries in the store, and a store without a library.
    const bool nothingToLookUp = ArabicText::normalize(m_field->text()).isEmpty() || m_tab == WordStudyTab::passage
                                 || !m_store.repository();
    // Set before the pause begins, so the pause already counts as searching: the busy bar shows
    // and “No Entry Found” does not flash up between two letters.
    m_searching = !nothingToLookUp;
    render();
    if (m_searching)
        m_pause->start();
}

// Ends both stages of a lookup: stopping the timer drops one that is still waiting, and the flag
// tells a running one to discard its answer. It can be called again, or before the first lookup,
// without effect. m_searching is left alone, so a caller that goes on showing the view has to set
// it.
void WordStudyView::stopLookup()
{
    m_pause->stop();
    if (m_cancelled)
        m_cancelled->store(true);
}

// Fetches rows for the present tab and stores them. The flag is taken by value so that the
// coroutine holds its own share of it: a reference to m_cancelled would see the flag of a newer
// lookup, or a member of a deleted view.
QCoro::Task<> WordStudyView::lookup(std::shared_ptr<std::atomic_bool> cancelled)
{
    // Copied before the first wait, because the field may change while the library works.
    const QString query = m_field->text();
    const std::shared_ptr<StudyLibrary> library = m_store.repository();
    if (!library) {
        m_searching = false;
        render();
        co_return;
    }
    // The handler below needs to know whether the view still exists before it uses any member,
    // since an exception can arrive after the view has gone.
    const QPointer<WordStudyView> alive(this);
    try {
        if (m_tab == WordStudyTab::dictionary) {
            const QList<DictionaryEntry> entries =
                co_await whileAlive(*this, library->dictionary(query, WordStudyResults::entryLimit));
            // Must come straight after the wait and before any member is used. A set flag means
            // that a newer lookup has taken over, or that the view was closed or destroyed.
            if (cancelled->load())
                co_return;
            const DerivedRoots roots = co_await whileAlive(*this, library->roots(query));
            if (cancelled->load())
                co_return;
            // Entries and roots are stored together once both have arrived. If the roots fail, the
            // previous pair stays whole instead of mixing new entries with old roots.
            m_entries = entries;
            m_roots = roots;
        } else {
            // “all” is the picker's own value and not the id of a source, so it is passed on as no
            // source.
            const std::optional<QString> source =
                m_sourceID == QLatin1String("all") ? std::nullopt : std::optional(m_sourceID);
            const QList<BookHit> hits = co_await whileAlive(
                *this, library->searchBooks(query, source, WordStudyResults::hitLimit, false, cancelled));
            if (cancelled->load())
                co_return;
            m_hits = hits;
        }
        m_searching = false;
        render();
    } catch (...) {
        // The failure of a replaced lookup is dropped, as it would otherwise stand above the
        // results of the newer query.
        if (!alive || cancelled->load())
            co_return;
        m_error = StudyStore::describe(std::current_exception());
        m_searching = false;
        render();
    }
}

// Serves clicks on the tabs and calls from code. For the latter the button is checked here; this
// sends no idClicked, so the call does not come back round.
void WordStudyView::setTab(WordStudyTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    if (QAbstractButton* button = tabButton(tab))
        button->setChecked(true);
    m_workPicker->setVisible(tab == WordStudyTab::all);
    restartLookup();
    // Before the first show restartLookup() returns at once, so this call is what draws the new
    // tab then.
    render();
}

void WordStudyView::fillWorks()
{
    const QSignalBlocker quiet(m_workPicker);
    m_workPicker->clear();
    m_workPicker->addItem(L(QStringLiteral("All Works")), QStringLiteral("all"));
    for (const BookSource& source : m_store.sources()) {
        // The picker narrows the search of the commentaries, so the matn and the dictionary are
        // not offered as works.
        if (source.id == QLatin1String("matn") || source.id == QLatin1String("dictionary"))
            continue;
        m_workPicker->addItem(source.title, source.id);
    }
    const int chosen = m_workPicker->findData(m_sourceID);
    m_workPicker->setCurrentIndex(std::max(chosen, 0));
    m_workPicker->setVisible(m_tab == WordStudyTab::all);
}

// Throws away the rows and builds them again from the present state, so it can be called after any
// change, in any order. The busy bar is set here too, which is why code that changes m_searching
// calls render() afterwards.
void WordStudyView::render()
{
    m_busy->setVisible(m_searching);
    QVBoxLayout* layout = static_cast<QVBoxLayout*>(m_results->layout());
    clearLayout(layout);

    const Display shown = display();
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    if (shown.errorLine) {
        // errorLine is set from m_error.has_value(), so the optional holds a text whenever this
        // branch is taken.
        QLabel* line = plainTextLabel(*m_error);
        line->setObjectName(QStringLiteral("errorLine"));
        line->setWordWrap(true);
        TextStyles::setTextColour(line, errorColour(palette()));
        layout->addWidget(padded(line, rowPadding));
    }

    switch (shown.body) {
    case Display::Body::prompt:
        layout->addWidget(padded(new ContentUnavailableView(QStringLiteral("character.book.closed"),
                                                            L(QStringLiteral("Look Up a Word")),
                                                            L(QStringLiteral("Type an Arabic word or its root."))),
                                 40));
        break;
    case Display::Body::noEntry:
        layout->addWidget(padded(
            new ContentUnavailableView(QStringLiteral("magnifyingglass"), L(QStringLiteral("No Entry Found")),
                                       L(QStringLiteral("No root in the dictionary matches this word. Try typing the "
                                                        "root itself, such as طهر for الطهارة."))),
            40));
        break;
    case Display::Body::entries: {
        if (shown.rootsRow) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("derivedRoots"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(rowPadding, 10, rowPadding, 10);
            QLabel* label = plainTextLabel(L(WordStudyResults::rootsLabel(m_roots)));
            label->setObjectName(QStringLiteral("rootsLabel"));
            TextStyles::apply(label, TextStyle::callout, true);
            QLabel* roots = plainTextLabel(WordStudyResults::rootsText(m_roots.roots));
            roots->setObjectName(QStringLiteral("rootsText"));
            roots->setFont(ArabicLines::font(configuration.fontName, 20));
            // Fixed from right to left in both interface languages, so that the first root, with
            // its first letter, stands at the right.
            roots->setLayoutDirection(Qt::RightToLeft);
            rowLayout->addWidget(label);
            rowLayout->addStretch(1);
            rowLayout->addWidget(roots);
            layout->addWidget(row);
            layout->addWidget(indentedDivider());
        }
        // The window's interface locale, which the application gives every window.
        const QLocale numbers = locale();
        for (const DictionaryEntry& entry : std::as_const(m_entries)) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("entry-%1").arg(entry.id));
            auto* rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
            rowLayout->setSpacing(10);
            // The headword begins the entry at the right, as its text below
            // does, in either interface; its reference stands at the left.
            auto* lineHolder = new QWidget;
            // With the direction fixed, the order of adding decides the sides: the caption goes in
            // first and stands at the left, and the stretch pushes the headword to the right.
            lineHolder->setLayoutDirection(Qt::LeftToRight);
            auto* line = new QHBoxLayout(lineHolder);
            line->setContentsMargins(0, 0, 0, 0);
            // Volume 3, page 45 reads “3:45” after the dictionary's title in an English locale.
            QLabel* caption = plainTextLabel(StringTable::dictionaryTitle.toString() + QLatin1Char(' ') +
                                         numbers.toString(entry.volume) + QLatin1Char(':') +
                                         numbers.toString(entry.page));
            caption->setObjectName(QStringLiteral("entryCaption"));
            TextStyles::apply(caption, TextStyle::caption, true);
            QLabel* headword = plainTextLabel(entry.headword);
            headword->setObjectName(QStringLiteral("headword"));
            headword->setFont(ArabicLines::font(configuration.fontName, 26));
            line->addWidget(caption, 0, Qt::AlignBaseline);
            line->addStretch(1);
            line->addWidget(headword, 0, Qt::AlignBaseline);
            rowLayout->addWidget(lineHolder);
            rowLayout->addWidget(readingText(entry.text, std::nullopt, std::nullopt, configuration));
            layout->addWidget(row);
            layout->addWidget(indentedDivider());
        }
        // The number is written out in the text, so a change to entryLimit needs a new sentence
        // here, and one in the translations.
        if (shown.limitNote)
            layout->addWidget(note(L(QStringLiteral("Showing the first 30 entries."))));
        break;
    }
    case Display::Body::notInPassage:
        layout->addWidget(padded(new ContentUnavailableView(QStringLiteral("text.magnifyingglass"),
                                                            L(QStringLiteral("Not in This Passage’s Commentaries")),
                                                            L(QStringLiteral("Search all commentaries instead."))),
                                 40));
        break;
    case Display::Body::units: {
        const std::optional<QString> matn = m_passage ? std::optional(m_passage->text) : std::nullopt;
        // The same call with the same arguments as in display(), so the rows drawn here agree with
        // the count that chose this body.
        for (const Commentary& unit : WordStudyResults::linkedUnits(m_store.commentaries(), m_field->text())) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("unit-%1").arg(unit.id));
            auto* rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
            rowLayout->setSpacing(10);
            QLabel* caption = plainTextLabel(unit.title + QLatin1Char(' ') + unit.citation());
            caption->setObjectName(QStringLiteral("unitCaption"));
            // The title is Arabic whatever the interface: at the interface's
            // leading side, as the sheet's title is.
            caption->setAlignment(leadingEdge(layoutDirection()) | Qt::AlignVCenter);
            TextStyles::apply(caption, TextStyle::caption, true);
            rowLayout->addWidget(caption);
            rowLayout->addWidget(readingText(unit.displayText(), matn, unit.sourceID, configuration));
            layout->addWidget(row);
            layout->addWidget(indentedDivider());
        }
        break;
    }
    case Display::Body::noResults:
        layout->addWidget(padded(ContentUnavailableView::noResults(m_field->text()), 40));
        break;
    case Display::Body::hits: {
        const QString query = m_field->text();
        for (const BookHit& hit : std::as_const(m_hits)) {
            // The row keeps its own copy of the hit, so a later lookup that replaces m_hits does
            // not reach into the click handler.
            auto* row = new ClickableRow([this, hit] { openHit(hit); });
            row->setObjectName(QStringLiteral("hit-%1").arg(hit.id()));
            auto* rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
            rowLayout->setSpacing(6);
            auto* excerpt = new ArabicLabel(hitExcerpt(hit.unit.text, query), 20, configuration.fontName);
            excerpt->setLineLimit(4);
            // The excerpt and the caption cover most of the row. Letting the mouse pass through
            // them makes a click on either reach the row itself.
            excerpt->setAttribute(Qt::WA_TransparentForMouseEvents);
            QWidget* caption = hitCaption(hit);
            caption->setAttribute(Qt::WA_TransparentForMouseEvents);
            rowLayout->addWidget(excerpt);
            rowLayout->addWidget(caption);
            layout->addWidget(row);
            layout->addWidget(indentedDivider());
        }
        // As with the entries, the 100 in the text has to follow hitLimit.
        if (shown.limitNote)
            layout->addWidget(note(L(QStringLiteral("Showing the first 100 pages."))));
        break;
    }
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading over the
    // area.
    layout->addStretch(1);
}

// Lays a book page over the lookup, whose query and rows stay as they are for the way back. The
// page is handed a callback that closes the whole sheet; it goes through a QPointer, so a call
// after the sheet has gone does nothing.
void WordStudyView::openHit(const BookHit& hit)
{
    const std::optional<QString> matn = m_passage ? std::optional(m_passage->text) : std::nullopt;
    const QPointer<WordStudyView> sheet(this);
    auto* page = new BookPageView(m_store, hit, matn, [sheet] {
        if (sheet)
            sheet->accept();
    });
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // The title and subtitle can change while the page is open, so the header follows both
    // signals.
    connect(page, &BookPageView::windowTitleChanged, this, &WordStudyView::renderHeader);
    connect(page, &BookPageView::subtitleChanged, this, &WordStudyView::renderHeader);
    renderHeader();
}

void WordStudyView::back()
{
    // The lookup page itself is never removed.
    if (m_stack->count() < 2)
        return;
    QWidget* top = m_stack->widget(m_stack->count() - 1);
    // Taking a widget out of the stack does not delete it. It is hidden at once and deleted later,
    // from the event loop, so that any of its own code still running can finish.
    m_stack->removeWidget(top);
    top->hide();
    top->deleteLater();
    // Must follow the removal, because bookPage() would otherwise still find the page and leave
    // Back in view.
    renderHeader();
}

// Chooses between the page's header and the plain “Look Up” one by asking bookPage() afresh. It
// keeps no record of its own, so it is called after anything that opens, closes or retitles a
// page, or turns the layout round.
void WordStudyView::renderHeader()
{
    BookPageView* page = bookPage();
    m_back->setVisible(page != nullptr);
    // A book's title is Arabic whatever the interface: kept with its citation
    // at the interface's leading side, not pushed by its own script to the far end.
    const Qt::Alignment leading = leadingEdge(layoutDirection()) | Qt::AlignVCenter;
    m_title->setAlignment(leading);
    m_subtitle->setAlignment(leading);
    m_previousPage->setVisible(page != nullptr);
    m_nextPage->setVisible(page != nullptr);
    if (page) {
        // The tool buttons take their icon, text and enabled state from the page's actions and
        // follow them from then on. They are set again for each page because every page brings its
        // own pair.
        m_previousPage->setDefaultAction(page->previousAction());
        m_nextPage->setDefaultAction(page->nextAction());
        m_title->setText(page->windowTitle());
        m_subtitle->setText(page->subtitle());
        m_subtitle->setVisible(true);
    } else {
        m_title->setText(L(QStringLiteral("Look Up")));
        m_subtitle->setVisible(false);
    }
}
