/*
 * Shows the study chat as a header that stays and a part below it that expands. The chat's state
 * lives in the StudyChatStore: clicks and typing change the store, its signals come back, and the
 * show methods bring the widgets into line. Consent is followed separately, through the defaults,
 * and decides whether a question can be sent. Whatever alters the height of a row also calls
 * fitExpandedPart(), which keeps the expanded part tall enough for its rows. Settings and evidence
 * open as sheets over the panel, and each is forgotten when it finishes.
 */
#include "chat/views/StudyChatPanel.h"

#include "chat/StudyChatStore.h"
#include "chat/views/ChatComposer.h"
#include "chat/views/ChatEvidenceView.h"
#include "chat/views/ChatLabels.h"
#include "chat/views/ChatTurnView.h"
#include "settings/AppLanguage.h"
#include "settings/Consent.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "state/TextClusters.h"
#include "views/ElidedLabel.h"
#include "views/InterfaceLanguage.h"
#include "views/Layouts.h"
#include "views/LimitNotice.h"
#include "views/SettingsSections.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Kept in English here and passed through L() in retranslate(), so a change of language finds the
// wording anew.
const QString consentText = QStringLiteral(
    "Study Chat sends your questions, recent chat turns, current reading position, and retrieved text excerpts "
    "directly to OpenAI. It requires your API key and may incur API charges. Notes and highlights are excluded.");
const QString emptyText = QStringLiteral(
    "Ask for an explanation, compare commentaries, or investigate a chapter or printed page. Answers include the "
    "source wording so you can check the interpretation.");

// A local static is built on first use, so the default can be set before any panel exists,
// whatever the order of static initialisation.
StudyChatPanel::SettingsContent& defaultSettingsContent()
{
    static StudyChatPanel::SettingsContent content;
    return content;
}

// The header's toggle: the chat symbol, "Study Chat" and the chevron, the whole
// row one button.
class ChatToggle : public QAbstractButton {
public:
    explicit ChatToggle(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }

    // A plain button knows nothing of the row laid out inside it, so both sizes come from that
    // layout. It must be installed before anyone asks; buildHeader() does so right after creating
    // the toggle.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // The labels inside draw themselves, which leaves the button nothing to paint but the focus
    // frame.
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
};

// Starts empty: retranslate() supplies the text, both at first and after a change of language.
QLabel* interfaceLabel(TextStyle style, bool secondary, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setOpenExternalLinks(false);
    TextStyles::apply(label, style, secondary);
    return label;
}

QToolButton* iconButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize({18, 18});
    return button;
}

} // namespace

// Builds the widgets first, then connects the store's signals, then fills everything in once by
// calling the same methods the signals call. The show methods use the widgets without checking
// them, so none may run before the building is done.
StudyChatPanel::StudyChatPanel(StudyStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Read before anything is shown, because the send button, the suggestion and the consent card
    // all depend on it.
    m_consent = Consents::given(Consent::studyChat, m_store.defaults());

    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addWidget(horizontalDivider(this));
    buildHeader(panel);
    buildExpandedPart(panel);

    StudyChatStore* chat = m_store.chat();
    connect(chat, &StudyChatStore::expandedChanged, this, &StudyChatPanel::showExpansion);
    // An answer that fills in an existing turn leaves the number of turns alone, so showTurns()
    // does not scroll for it. The end of a run therefore scrolls here.
    connect(chat, &StudyChatStore::runningChanged, this, [this] {
        showRunning();
        if (!m_store.chat()->running())
            scrollToBottomSoon();
    });
    connect(chat, &StudyChatStore::activityChanged, this, [this] { m_activity->setText(m_store.chat()->activity()); });
    connect(chat, &StudyChatStore::draftChanged, this, &StudyChatPanel::showDraft);
    // A lambda, because showTurns() takes a defaulted bool that a pointer to the method could not
    // supply from a signal without arguments.
    connect(chat, &StudyChatStore::turnsChanged, this, [this] { showTurns(); });
    // Each of these can change the passage or the focused unit named in the context line.
    for (const auto signal : {&StudyStore::passageChanged, &StudyStore::activePaneChanged,
                              &StudyStore::commentariesChanged, &StudyStore::focusedUnitsChanged,
                              &StudyStore::readingUnitsChanged, &StudyStore::browsedPagesChanged})
        connect(&m_store, signal, this, &StudyChatPanel::showContext);
    // Which units a pane shows depends on whether unreviewed links are shown.
    connect(m_store.preferences(), &ReaderPreferences::configurationChanged, this, &StudyChatPanel::showContext);
    connect(&m_store, &StudyStore::languageChanged, this, &StudyChatPanel::retranslate);
    connect(&m_store.defaults(), &Defaults::changed, this, &StudyChatPanel::followConsent);

    // The transcript as it is now is shown where it starts, not scrolled.
    m_shownTurnCount = chat->turns().size();
    // Also builds the views of the turns already there. The count noted just above equals theirs,
    // so this does not scroll.
    retranslate();
    showRunning();
    m_activity->setText(chat->activity());
    showDraft();
    showConsent();
}

StudyChatPanel::~StudyChatPanel() = default;

// Shared by the panels that have no content of their own. It is read when a settings sheet opens,
// so a sheet already open keeps its form.
void StudyChatPanel::setDefaultSettingsContent(SettingsContent content) { defaultSettingsContent() = std::move(content); }

void StudyChatPanel::setSettingsContent(SettingsContent content) { m_settingsContent = std::move(content); }

// Lays out the toggle at the leading side and the busy bar and the two buttons at the other.
// Titles, tooltips and icons are left out here; retranslate() and updateIcons() set them.
void StudyChatPanel::buildHeader(QVBoxLayout* panel)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    m_toggle = new ChatToggle(header);
    m_toggle->setObjectName(QStringLiteral("toggleStudyChat"));
    auto* toggleRow = new QHBoxLayout(m_toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(8);
    m_toggleIcon = new QLabel(m_toggle);
    m_toggleTitle = plainTextLabel(QString(), m_toggle);
    TextStyles::apply(m_toggleTitle, TextStyle::headline);
    m_chevron = new QLabel(m_toggle);
    // The labels let the mouse through, so a click on the symbol, the title or the chevron is a
    // click on the toggle.
    for (QLabel* part : {m_toggleIcon, m_toggleTitle, m_chevron}) {
        part->setTextFormat(Qt::PlainText);
        part->setTextInteractionFlags(Qt::NoTextInteraction);
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        toggleRow->addWidget(part, 0, Qt::AlignVCenter);
    }
    // Changes just the store. The panel itself opens or closes in showExpansion(), when
    // expandedChanged comes back, so a change made elsewhere takes the same path.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        StudyChatStore* chat = m_store.chat();
        chat->setExpanded(!chat->expanded());
    });
    row->addWidget(m_toggle);
    row->addStretch(1);

    m_busy = new QProgressBar(header);
    // An empty range makes Qt show a moving bar without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(40, 8);
    row->addWidget(m_busy);

    m_newChat = iconButton(header);
    connect(m_newChat, &QToolButton::clicked, this, &StudyChatPanel::newChat);
    row->addWidget(m_newChat);
    m_settings = iconButton(header);
    connect(m_settings, &QToolButton::clicked, this, &StudyChatPanel::openSettings);
    row->addWidget(m_settings);
    // The header keeps one height whether or not its buttons show.
    header->setMinimumHeight(header->sizeHint().height());

    panel->addWidget(header);
}

// Adds the rows in the order they appear on screen, which is also the order leastExpandedHeight()
// walks. The limit notice's holder comes last, and fitExpandedPart() takes its presence as the
// sign that the rows are complete, so a new row belongs before it.
void StudyChatPanel::buildExpandedPart(QVBoxLayout* panel)
{
    m_expandedPart = new QWidget(this);
    // Fixed, so that a longer transcript scrolls instead of making the panel taller.
    // fitExpandedPart() replaces this height later.
    m_expandedPart->setFixedHeight(m_expandedHeight);
    auto* part = new QVBoxLayout(m_expandedPart);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(0);

    auto* context = new ElidedLabel(QString(), m_expandedPart);
    context->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The panel's width is the window's; the passage's name never widens it.
    context->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    context->setObjectName(QStringLiteral("chatReadingContext"));
    TextStyles::apply(context, TextStyle::caption, true);
    m_contextLine = context;
    m_contextHolder = withMargins(m_contextLine, {16, 0, 16, 8}, m_expandedPart);
    part->addWidget(m_contextHolder);
    part->addWidget(horizontalDivider(m_expandedPart));

    m_transcript = new QScrollArea(m_expandedPart);
    // The content takes the viewport's width, so turns wrap to it and there is nothing to scroll
    // sideways.
    m_transcript->setWidgetResizable(true);
    m_transcript->setFrameShape(QFrame::NoFrame);
    m_transcript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_transcript->setBackgroundRole(QPalette::Base);
    auto* transcriptContent = new QWidget;
    transcriptContent->setBackgroundRole(QPalette::Base);
    m_transcriptLayout = new QVBoxLayout(transcriptContent);
    m_transcriptLayout->setContentsMargins(16, 16, 16, 16);
    m_transcriptLayout->setSpacing(18);

    m_emptyState = new QWidget(transcriptContent);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(0, 8, 0, 8);
    empty->setSpacing(8);
    m_emptyTitle = interfaceLabel(TextStyle::headline, false, m_emptyState);
    m_emptyText = interfaceLabel(TextStyle::callout, true, m_emptyState);
    m_suggestion = new QPushButton(m_emptyState);
    m_suggestion->setAutoDefault(false);
    // Fills the draft without sending it, so the reader can still change the question. The words
    // are looked up at the click and so follow the current language.
    connect(m_suggestion, &QPushButton::clicked, this,
            [this] { m_store.chat()->setDraft(L("Explain this passage using its commentaries.")); });
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyText);
    empty->addWidget(m_suggestion, 0, Qt::AlignLeading);
    // The empty state stays at index 0 and the stretch stays last; showTurns() counts on this when
    // it inserts turns between them.
    m_transcriptLayout->addWidget(m_emptyState);
    m_transcriptLayout->addStretch(1);
    m_transcript->setWidget(transcriptContent);
    // While the newest turn is to be shown, every growth of the transcript
    // keeps its end in view.
    connect(m_transcript->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_scrollPending)
            m_transcript->verticalScrollBar()->setValue(maximum);
    });
    part->addWidget(m_transcript, 1);

    m_consentCard = new QWidget(m_expandedPart);
    auto* card = new QVBoxLayout(m_consentCard);
    card->setContentsMargins(12, 12, 12, 12);
    card->setSpacing(8);
    m_consentText = interfaceLabel(TextStyle::caption, true, m_consentCard);
    m_setUp = new QPushButton(m_consentCard);
    m_setUp->setAutoDefault(false);
    connect(m_setUp, &QPushButton::clicked, this, &StudyChatPanel::openSettings);
    card->addWidget(m_consentText);
    card->addWidget(m_setUp, 0, Qt::AlignLeading);
    part->addWidget(m_consentCard);

    m_runningBar = new QWidget(m_expandedPart);
    auto* running = new QHBoxLayout(m_runningBar);
    running->setContentsMargins(16, 6, 16, 6);
    // Already looked up by the store.
    m_activity = plainTextLabel(QString(), m_runningBar);
    m_activity->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::apply(m_activity, TextStyle::caption, true);
    running->addWidget(m_activity);
    running->addStretch(1);
    m_stop = borderlessButton(QString(), TextStyle::body, m_runningBar);
    connect(m_stop, &QToolButton::clicked, m_store.chat(), &StudyChatStore::stop);
    running->addWidget(m_stop);
    part->addWidget(m_runningBar);
    part->addWidget(horizontalDivider(m_expandedPart));

    auto* composerRow = new QWidget(m_expandedPart);
    auto* compose = new QHBoxLayout(composerRow);
    compose->setContentsMargins(12, 12, 12, 12);
    compose->setSpacing(10);
    m_composer = new ChatComposer(composerRow);
    m_composer->setObjectName(QStringLiteral("studyChatQuestion"));
    TextStyles::apply(m_composer, TextStyle::body);
    // Submitting from the composer and clicking the send button both end in send().
    connect(m_composer, &ChatComposer::submitted, this, &StudyChatPanel::send);
    // The edit goes to the store, and the draftChanged that follows finds the composer already
    // holding the same text.
    connect(m_composer, &ChatComposer::boundedTextChanged, this,
            [this] { m_store.chat()->setDraft(m_composer->toPlainText()); });
    connect(m_composer, &ChatComposer::lastCutChanged, this, &StudyChatPanel::showSendState);
    // Composer and button are both held to the bottom, so the button stays level with the last
    // line however tall the composer is.
    compose->addWidget(m_composer, 1, Qt::AlignBottom);
    m_send = iconButton(composerRow);
    m_send->setObjectName(QStringLiteral("sendStudyChatQuestion"));
    m_send->setIconSize({24, 24});
    connect(m_send, &QToolButton::clicked, this, &StudyChatPanel::send);
    compose->addWidget(m_send, 0, Qt::AlignBottom);
    part->addWidget(composerRow);

    // Ties the number in the sentence to the constant: changing questionLimit stops the build
    // until the wording is changed too.
    static_assert(questionLimit == 4000, "the sentence names the limit");
    m_limit = new LimitNotice(QStringLiteral("Ask a question of up to 4,000 characters."), m_expandedPart);
    m_limitHolder = withMargins(m_limit, {12, 0, 12, 0}, m_expandedPart);
    part->addWidget(m_limitHolder);

    panel->addWidget(m_expandedPart);
    updateIcons();
}

// The height is the layout's plain hint. QWidget::sizeHint() would instead work out the height for
// its hinted width when rows wrap.
QSize StudyChatPanel::sizeHint() const
{
    return {QWidget::sizeHint().width(), layout()->sizeHint().height()};
}

// A new palette needs icons in its colours, and a new font changes how tall the rows must be.
void StudyChatPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
    if (event->type() == QEvent::FontChange)
        fitExpandedPart();
}

void StudyChatPanel::updateIcons()
{
    // Change events can arrive while the panel is still being built. The send button is the last
    // of the widgets used here to be created, so once it exists the others do too.
    if (!m_send)
        return;
    const qreal ratio = devicePixelRatioF();
    m_toggleIcon->setPixmap(Symbols::icon(QStringLiteral("text.bubble")).pixmap(QSize(16, 16), ratio));
    const bool expanded = m_store.chat()->expanded();
    // Points down while the part is open and up while it is closed.
    m_chevron->setPixmap(
        Symbols::icon(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up")).pixmap(QSize(12, 12), ratio));
    m_newChat->setIcon(Symbols::icon(QStringLiteral("square.and.pencil")));
    m_settings->setIcon(Symbols::icon(QStringLiteral("gearshape")));
    // The highlight colour is painted into this pixmap, so it has to be made again whenever the
    // palette changes.
    m_send->setIcon(QIcon(Symbols::tinted(QStringLiteral("arrow.up.circle.fill"), 24,
                                          palette().color(QPalette::Highlight), ratio)));
}

// Sets each text again from its English wording. It runs once from the constructor and then at
// each change of language.
void StudyChatPanel::retranslate()
{
    m_toggleTitle->setText(L("Study Chat"));
    m_toggle->setAccessibleName(L("Study Chat"));
    m_newChat->setToolTip(L("New Chat"));
    m_newChat->setAccessibleName(L("New Chat"));
    m_settings->setToolTip(L("Settings"));
    m_settings->setAccessibleName(L("Settings"));
    m_emptyTitle->setText(L("Read closely, with sources."));
    m_emptyText->setText(L(emptyText));
    m_suggestion->setText(L("Explain this passage"));
    m_consentText->setText(L(consentText));
    m_setUp->setText(L("Set Up Study Chat"));
    m_stop->setText(L("Stop"));
    m_composer->setPlaceholderText(L("Ask about this passage…"));
    m_send->setAccessibleName(L("Send question"));
    m_send->setToolTip(L("Send question"));
    m_limit->retranslate();
    // Child widgets without a locale of their own inherit this one.
    setLocale(interfaceLocale(effectiveLanguage(m_store)));
    showExpansion();
    showContext();
    // Rebuilds even the views whose turns are unchanged, because they hold text looked up in the
    // previous language.
    showTurns(true);
}

// Just kept here; send() hands the list to the store with the next question.
void StudyChatPanel::setPanes(const QStringList& panes) { m_panes = panes; }

void StudyChatPanel::setExpandedHeight(int height)
{
    if (height == m_expandedHeight)
        return;
    // The height asked for is kept apart from the height applied, so it comes back once the rows
    // need less room.
    m_expandedHeight = height;
    fitExpandedPart();
}

int StudyChatPanel::leastExpandedHeight(int width) const
{
    // Each row of the chat's own chrome as tall as its text needs at this
    // width (the consent card wraps to more lines in a narrow panel or in
    // Arabic), and the transcript no lower than it can be: a layout short of
    // room would otherwise cut the privacy note's lines.
    int height = 0;
    QLayout* part = m_expandedPart->layout();
    for (int i = 0; i < part->count(); ++i) {
        // A row hidden on its own account counts as empty and adds nothing. A collapsed part does
        // not make its rows empty, so the sum also holds then.
        QLayoutItem* item = part->itemAt(i);
        if (item->isEmpty())
            continue;
        // The transcript can scroll, so it counts with its minimum and not with the height of its
        // content.
        if (item->widget() == m_transcript)
            height += m_transcript->minimumSizeHint().height();
        else
            height += item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }
    return height;
}

// Applies the larger of the height asked for and the height the rows need. Call it after anything
// that shows, hides or rewraps a row.
void StudyChatPanel::fitExpandedPart()
{
    if (!m_limitHolder)
        return;
    // Until a layout has given the panel its width, the chrome's height at
    // that width is unknown: what the reader asked for stands.
    const int least = isVisible() ? leastExpandedHeight(width()) : 0;
    // With 300 asked for and 340 needed, the part is 340 high; if a wider panel needs just 280, it
    // returns to 300.
    m_expandedPart->setFixedHeight(std::max(m_expandedHeight, least));
}

void StudyChatPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Wrapping depends on the width alone. The fit itself changes the height, so answering height
    // changes too would run it again for nothing.
    if (event->size().width() != event->oldSize().width())
        fitExpandedPart();
}

// While hidden, the fit used the asked height without measuring the rows, so it is repeated now
// that the width counts.
void StudyChatPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitExpandedPart();
}

// Follows the store's expanded state: closed, the toggle remains while the part below and the two
// header buttons go.
void StudyChatPanel::showExpansion()
{
    const bool expanded = m_store.chat()->expanded();
    m_expandedPart->setVisible(expanded);
    m_newChat->setVisible(expanded);
    m_settings->setVisible(expanded);
    m_toggle->setAccessibleDescription(expanded ? L("Expanded") : L("Collapsed"));
    updateIcons();
    fitExpandedPart();
    // Typing should not go on into a composer that is out of sight.
    if (!expanded && m_composer->hasFocus())
        m_composer->clearFocus();
}

// The busy bar in the header can be seen even when the part is closed. The running bar is a row of
// the part, so its coming or going calls for a new fit.
void StudyChatPanel::showRunning()
{
    const bool running = m_store.chat()->running();
    m_busy->setVisible(running);
    m_runningBar->setVisible(running);
    showSendState();
    fitExpandedPart();
}

// Gives the passage's label and, when a unit is focused in the active pane, that unit's suffix. A
// focused unit that is not among the pane's visible commentaries is left out, so the line names
// just what the reader can see there.
QString StudyChatPanel::contextLabel(const Passage& passage) const
{
    const QString pane = m_store.activePane();
    QString label = L("Following") + QStringLiteral(": ") + StudyChatStore::passageLabel(passage);
    if (const std::optional<qint64> focused = m_store.focusedUnit(pane)) {
        const QList<Commentary> units = m_store.visibleCommentaries(pane);
        const auto unit = std::find_if(units.cbegin(), units.cend(), [&](const Commentary& u) { return u.id == *focused; });
        if (unit != units.cend())
            label += StudyChatStore::unitSuffix(*unit);
    }
    return label;
}

void StudyChatPanel::showContext()
{
    const std::optional<Passage> passage = m_store.passage();
    // Without a passage the whole row goes, margins included, which is why the fit follows.
    m_contextHolder->setVisible(passage.has_value());
    m_contextText = passage ? contextLabel(*passage) : QString();
    m_contextLine->setFullText(m_contextText);
    fitExpandedPart();
}

void StudyChatPanel::showDraft()
{
    const QString draft = m_store.chat()->draft();
    // Written only when it differs, so typing neither loops nor moves the cursor.
    if (m_composer->toPlainText() != draft) {
        m_composer->setPlainText(draft);
        // setPlainText() leaves the cursor at the start; the reader should go on writing after the
        // text.
        m_composer->moveCursor(QTextCursor::End);
    }
    // Needed even when the text was equal: while the reader types, the composer is already right
    // but the send button may not be.
    showSendState();
}

// Settles both the limit notice and the send button. The notice shows if the composer last cut
// something off, or if the draft in the store is over the limit.
void StudyChatPanel::showSendState()
{
    const QString draft = m_store.chat()->draft();
    const bool overLimit = exceedsCharacters(draft, questionLimit);
    // A draft set from elsewhere may be longer than the composer takes.
    InputCut cut = m_composer->lastCut();
    cut.characters |= overLimit;
    m_limit->follow(cut);
    // Equal means the notice is in the wrong state: hidden though something was cut, or shown
    // though nothing was. isHidden() is asked because isVisible() is also false whenever the part
    // is closed. The fit runs just on a real change, not at each key.
    if (m_limitHolder->isHidden() == cut.any()) {
        m_limitHolder->setVisible(cut.any());
        fitExpandedPart();
    }
    // Over the limit, the blank check is not needed and would read the whole text.
    m_send->setEnabled(m_consent && !m_store.chat()->running() && !overLimit && !isBlankText(draft));
}

// Without consent the card explains what is sent and offers the setup, while the suggestion and
// the send button are disabled.
void StudyChatPanel::showConsent()
{
    m_consentCard->setVisible(!m_consent);
    m_suggestion->setEnabled(m_consent);
    showSendState();
    fitExpandedPart();
}

void StudyChatPanel::followConsent(const QString& key)
{
    // The signal reports other settings as well; they are passed over here.
    if (key != Consents::key(Consent::studyChat))
        return;
    const bool consent = Consents::given(Consent::studyChat, m_store.defaults());
    // A write that leaves the answer as it was must not refresh the panel or stop a run.
    if (consent == m_consent)
        return;
    m_consent = consent;
    showConsent();
    // Withdrawing consent ends the running answer. m_consent is already false by now, so signals
    // caused by the stop cannot enable sending again.
    if (!consent)
        m_store.chat()->stop();
}

// Returns null when no view has that id. A view found here may be replaced at the next
// showTurns(), so the pointer should not be kept.
ChatTurnView* StudyChatPanel::turnView(const QUuid& id) const
{
    const auto view = std::find_if(m_turnViews.cbegin(), m_turnViews.cend(),
                                   [&](const ChatTurnView* v) { return v->turnID() == id; });
    return view == m_turnViews.cend() ? nullptr : *view;
}

// Matches the old views to the store's turns by id. With turns A and B, where B has just been
// answered, A keeps its view, B gets a new one, and B's old view is removed. With rebuildAll set,
// none is kept.
void StudyChatPanel::showTurns(bool rebuildAll)
{
    const QList<StudyChatTurn> turns = m_store.chat()->turns();
    QList<ChatTurnView*> previous = m_turnViews;
    m_turnViews.clear();
    // Leaves the layout but is neither deleted nor unparented. All go first, so the positions
    // counted below are right from the start.
    for (ChatTurnView* view : std::as_const(previous))
        m_transcriptLayout->removeWidget(view);

    QWidget* content = m_transcript->widget();
    for (const StudyChatTurn& turn : turns) {
        ChatTurnView* view = nullptr;
        const auto kept = std::find_if(previous.begin(), previous.end(),
                                       [&](const ChatTurnView* v) { return v->turnID() == turn.id; });
        // A turn whose outcome has not changed keeps its view.
        if (kept != previous.end() && !rebuildAll && (*kept)->shows(turn)) {
            view = *kept;
            // Taken off the list as it is reused, so what remains after the loop is what has to
            // go.
            previous.erase(kept);
        } else {
            view = new ChatTurnView(turn, content);
            connect(view, &ChatTurnView::citationChosen, this, &StudyChatPanel::showEvidence);
            connect(view, &ChatTurnView::questionReused, m_store.chat(), &StudyChatStore::setDraft);
        }
        // Index 0 is the empty state, so the first turn goes to 1 and the third to 3, ahead of the
        // stretch.
        m_transcriptLayout->insertWidget(1 + m_turnViews.size(), view);
        view->show();
        m_turnViews.append(view);
    }
    for (ChatTurnView* gone : std::as_const(previous)) {
        // Its button may be the one whose click is being handled.
        gone->hide();
        // Out of the transcript at once, while the deletion waits for the event loop.
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    m_emptyState->setVisible(turns.isEmpty());

    // Only a change in the number of turns scrolls, so an update to an existing turn does not by
    // itself move a reader who has scrolled up.
    if (turns.size() != m_shownTurnCount) {
        m_shownTurnCount = turns.size();
        scrollToBottomSoon();
    }
}

// Scrolls at once, again whenever the range changes while the flag is set, and a last time when
// the event loop comes round, because new rows get their height only once they are laid out.
void StudyChatPanel::scrollToBottomSoon()
{
    m_scrollPending = true;
    QScrollBar* bar = m_transcript->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Once the new rows are laid out the end is where it will stay.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* scrollBar = m_transcript->verticalScrollBar();
        scrollBar->setValue(scrollBar->maximum());
        // From here on, growth of the transcript no longer pulls the reader to its end.
        m_scrollPending = false;
    });
}

// Stops the run before clearing, so no answer is still under way when its turn is taken out.
void StudyChatPanel::newChat()
{
    StudyChatStore* chat = m_store.chat();
    chat->stop();
    chat->setTurns({});
    chat->setDraft(QString());
}

// The composer is not disabled without consent and can still submit, so that case leads to the
// settings, where the chat is set up.
void StudyChatPanel::send()
{
    if (m_consent)
        m_store.chat()->send(m_store, m_panes);
    else
        openSettings();
}

void StudyChatPanel::openSettings()
{
    // One settings sheet at a time: a second request while one is open does nothing.
    if (m_settingsSheet)
        return;
    auto* sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(L("Settings"));
    sheet->setLocale(interfaceLocale(effectiveLanguage(m_store)));
    sheet->resize(560, 640);

    auto* scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's own content comes before the shared default. If neither is set, the sheet shows
    // an empty widget.
    const SettingsContent& make = m_settingsContent ? m_settingsContent : defaultSettingsContent();
    scroll->setWidget(make ? make(m_store) : new QWidget);
    layOutSheetWithDone(sheet, scroll);

    m_settingsSheet = sheet;
    // The chat's settings are what the user came for, wherever the form puts
    // them and however its rows settle, until the user scrolls.
    QScrollBar* bar = scroll->verticalScrollBar();
    // Rows that settle later change the range, and each change scrolls to the section again.
    // actionTriggered comes from the user's scrolling and not from setValue(), so the panel's own
    // scrolling does not end the following.
    const QMetaObject::Connection following =
        connect(bar, &QScrollBar::rangeChanged, sheet, [scroll] { scrollToStudyChat(scroll); });
    connect(bar, &QScrollBar::actionTriggered, sheet, [following] { disconnect(following); });
    // Closed is gone, whenever the deletion itself comes.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Clears just its own entry, so a sheet opened since then is left alone.
        if (m_settingsSheet == sheet)
            m_settingsSheet.clear();
    });
    sheet->open();
    // Scrolls once directly as well, in case the range does not change again.
    scrollToStudyChat(scroll);
}

// Finds the sections by object name; a form without the chat section stays where it is.
void StudyChatPanel::scrollToStudyChat(QScrollArea* scroll)
{
    QWidget* content = scroll->widget();
    auto* first = content->findChild<QWidget*>(SettingsSections::studyChat);
    if (!first)
        return;
    auto* last = content->findChild<QWidget*>(SettingsSections::key);
    const int top = first->mapTo(content, QPoint(0, 0)).y();
    // With top 600 and a viewport of 640, a bottom of 1100 gives max(600, 460) = 600, the
    // section's top. A bottom of 1300 gives 660, which brings the key section's end into view.
    // Without a key section, the chat section's own end counts.
    const int bottom = last ? last->mapTo(content, QPoint(0, last->height())).y() : top + first->height();
    // The section from its top, unless the key's section would then end
    // below the sheet: the key field is what a user setting up the chat needs.
    scroll->verticalScrollBar()->setValue(std::max(top, bottom - scroll->viewport()->height()));
}

void StudyChatPanel::showEvidence(const ChatEvidence& evidence, const QString& quote)
{
    // Every tap is a selection of its own, so the same citation opens afresh.
    const ChatEvidenceSelection selection = ChatEvidenceSelection::make(evidence, quote);
    m_selectedEvidence = selection;
    auto* sheet = new ChatEvidenceView(m_store, selection.evidence, selection.quote, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setLocale(interfaceLocale(effectiveLanguage(m_store)));
    m_evidenceSheet = sheet;
    // The id is captured so that an earlier sheet, finishing after another citation was opened,
    // does not clear the newer selection.
    connect(sheet, &QDialog::finished, this, [this, id = selection.id] {
        if (m_selectedEvidence && m_selectedEvidence->id == id) {
            m_selectedEvidence.reset();
            m_evidenceSheet.clear();
        }
    });
    sheet->open();
}
