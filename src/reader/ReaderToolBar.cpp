/*
 * Builds the reader's tool bar and keeps its buttons in step with the study store and the reader
 * state. Actions go one way, into the store or the state, and the follow methods bring the results
 * back by reading current values when a signal arrives. The text-settings popup works the same
 * way: the button only sets a flag, and followTextSettings opens or closes the popup to match it.
 * Menus and sharing read the passage or pane list at the moment of use.
 */
#include "reader/ReaderToolBar.h"

#include "library/SorvikEdition.h"
#include "reader/CommentarySource.h"
#include "reader/ReaderState.h"
#include "reader/ReaderView.h"
#include "reader/SourceLabels.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "views/AppearanceMenu.h"
#include "views/ExternalLinks.h"
#include "views/Layouts.h"
#include "views/PopupPlacement.h"
#include "views/Symbols.h"
#include "views/TextControls.h"
#include "views/TextStyles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
constexpr int textPopupPadding = 16;

} // namespace

// Puts the source on a line of its own after the text: the book title, an Arabic comma, then
// volume and page, so volume 2, page 15 ends in "2:15".
QString sharedText(const Passage& passage, const QString& bookTitle)
{
    return passage.text + QLatin1Char('\n') + bookTitle + QStringLiteral("، ") + QString::number(passage.volume)
        + QLatin1Char(':') + QString::number(passage.page);
}

QUrl sharedMailURL(const QString& text)
{
    QUrlQuery query;
    // Encoding the text first keeps characters such as & and # from ending the body early, and
    // turns the line break into %0A. The encoded bytes are plain ASCII, so fromLatin1 loses
    // nothing, even for Arabic text.
    query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(query);
    return url;
}

ReaderToolBar::ReaderToolBar(StudyStore& store, ReaderState& state, QWidget* parent)
    : QToolBar(parent), m_store(store), m_state(state)
{
    setObjectName(QStringLiteral("readerToolBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    // Each step runs on by itself; one asked for while another runs is dropped by the store.
    m_previous = addAction(QString(), this, [this] { [[maybe_unused]] QCoro::Task<> step = m_store.step(false); });
    m_previous->setObjectName(QStringLiteral("previous"));
    m_next = addAction(QString(), this, [this] { [[maybe_unused]] QCoro::Task<> step = m_store.step(true); });
    m_next->setObjectName(QStringLiteral("next"));
    addSeparator();

    m_highlighter = addAction(QString());
    m_highlighter->setObjectName(QStringLiteral("highlighter"));
    m_highlighter->setCheckable(true);
    // The action and the state drive each other. This does not loop, because setChecked emits
    // toggled only when the checked state really changes.
    connect(m_highlighter, &QAction::toggled, &state, &ReaderState::setHighlighting);
    connect(&state, &ReaderState::highlightingChanged, this,
            [this] { m_highlighter->setChecked(m_state.highlighting()); });

    m_pin = new QToolButton(this);
    m_pin->setObjectName(QStringLiteral("pinCommentary"));
    m_pin->setPopupMode(QToolButton::InstantPopup);
    m_pinMenu = new QMenu(m_pin);
    m_pin->setMenu(m_pinMenu);
    // The entries are made each time the menu opens, so a change of panes only has to update
    // whether the button is enabled.
    connect(m_pinMenu, &QMenu::aboutToShow, this, &ReaderToolBar::rebuildPinMenu);
    addWidget(m_pin);

    // The passage is fetched at the click rather than captured here, since the tool bar outlives
    // any one passage.
    m_bookmark = addAction(QString(), this, [this] {
        if (const std::optional<Passage> passage = m_store.passage())
            m_store.toggleSaved(*passage);
    });
    m_bookmark->setObjectName(QStringLiteral("bookmark"));

    m_text = new QToolButton(this);
    m_text->setObjectName(QStringLiteral("textSettings"));
    connect(m_text, &QToolButton::clicked, this, [this] { m_state.setShowTextSettings(true); });
    addWidget(m_text);

    m_appearance = new AppearanceMenu(store, this);
    addWidget(m_appearance);

    m_share = new QToolButton(this);
    m_share->setObjectName(QStringLiteral("share"));
    m_share->setPopupMode(QToolButton::InstantPopup);
    m_shareMenu = new QMenu(m_share);
    m_copy = m_shareMenu->addAction(QString(), this, &ReaderToolBar::copyShared);
    m_copy->setObjectName(QStringLiteral("shareCopy"));
    m_mail = m_shareMenu->addAction(QString(), this, &ReaderToolBar::mailShared);
    m_mail->setObjectName(QStringLiteral("shareMail"));
    m_share->setMenu(m_shareMenu);
    addWidget(m_share);

    // The spacer takes all the spare width and so pushes the subtitle to the far end of the bar.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    m_subtitle = plainTextLabel(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setContentsMargins(8, 0, 8, 0);
    TextStyles::apply(m_subtitle, TextStyle::callout, true);
    addWidget(m_subtitle);

    // Whether a step is possible is asked again after a change of active pane, passage or
    // statistics; all three signals lead to the same slot.
    for (const auto changed : {&StudyStore::activePaneChanged, &StudyStore::passageChanged,
                               &StudyStore::statisticsChanged})
        connect(&store, changed, this, &ReaderToolBar::followSteps);
    connect(&store, &StudyStore::passageChanged, this, &ReaderToolBar::followVisibility);
    connect(&store, &StudyStore::passageChanged, this, &ReaderToolBar::followBookmark);
    connect(&store, &StudyStore::savedIDsChanged, this, &ReaderToolBar::followBookmark);
    connect(&store, &StudyStore::passageChanged, this, &ReaderToolBar::followSubtitle);
    connect(&store, &StudyStore::statisticsChanged, this, &ReaderToolBar::followSubtitle);
    connect(&state, &ReaderState::panesChanged, this, &ReaderToolBar::followPins);
    connect(&state, &ReaderState::showTextSettingsChanged, this, &ReaderToolBar::followTextSettings);

    // The signals report only later changes, so the first labels and states are set by hand. The
    // bookmark has no text or icon until followBookmark runs.
    relabel();
    followSteps();
    followPins();
    followBookmark();
    followSubtitle();
    followVisibility();
}

// Sets the texts, icons and tips that do not depend on the passage, and can be called again at any
// time. The bookmark is absent because its label depends on whether the passage is saved. The bar
// shows icons only, so the tool buttons also get accessible names.
void ReaderToolBar::relabel()
{
    const auto label = [](QAction* action, const QString& text, const QString& symbol, const QString& tip) {
        action->setText(text);
        action->setIcon(Symbols::icon(symbol));
        action->setToolTip(tip);
    };
    label(m_previous, L(QStringLiteral("Previous")), QStringLiteral("chevron.up"),
          L(QStringLiteral("Previous in the active text (↑)")));
    label(m_next, L(QStringLiteral("Next")), QStringLiteral("chevron.down"),
          L(QStringLiteral("Next in the active text (↓)")));
    label(m_highlighter, L(QStringLiteral("Highlighter")), QStringLiteral("highlighter"),
          L(QStringLiteral("Highlighter: click a word or drag across words to highlight them. Click a highlight to "
                           "remove it.")));
    m_pin->setText(L(QStringLiteral("Pin Commentary")));
    m_pin->setIcon(Symbols::icon(QStringLiteral("pin")));
    m_pin->setToolTip(L(QStringLiteral("Pin another commentary beside this one")));
    m_pin->setAccessibleName(m_pin->text());
    m_text->setText(L(QStringLiteral("Text")));
    m_text->setIcon(Symbols::icon(QStringLiteral("textformat.size")));
    m_text->setToolTip(L(QStringLiteral("Text size and spacing")));
    m_text->setAccessibleName(m_text->text());
    m_share->setText(L(QStringLiteral("Share")));
    m_share->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up")));
    m_share->setToolTip(m_share->text());
    m_share->setAccessibleName(m_share->text());
    m_copy->setText(L(QStringLiteral("Copy")));
    m_mail->setText(L(QStringLiteral("E-mail…")));
}

bool ReaderToolBar::event(QEvent* event)
{
    // Queued: a reparenting widget is hidden again once this event returns, so
    // showing it from here would leave it marked visible yet never laid out.
    if (event->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, &ReaderToolBar::followVisibility, Qt::QueuedConnection);
    return QToolBar::event(event);
}

// Without a parent the bar must stay hidden, because showing a parentless widget would open it as
// a window of its own.
void ReaderToolBar::followVisibility() { setVisible(parentWidget() != nullptr && m_store.passage().has_value()); }

void ReaderToolBar::followSteps()
{
    m_previous->setEnabled(m_store.canStepBack());
    m_next->setEnabled(m_store.canStepForward());
}

// With every commentary pinned the menu would be empty, so the button is disabled instead.
void ReaderToolBar::followPins() { m_pin->setEnabled(!m_state.unpinned().isEmpty()); }

void ReaderToolBar::rebuildPinMenu()
{
    // clear also deletes the old actions, which the menu owns, and their connections go with them.
    m_pinMenu->clear();
    for (const QString& id : m_state.unpinned()) {
        QAction* item = m_pinMenu->addAction(menuText(SourceLabels::paneTitle(m_store, id)));
        item->setObjectName(id);
        // The id is captured by value, because the list being looped over is gone by the time an
        // entry is chosen.
        connect(item, &QAction::triggered, this, [this, id] { m_state.pin(id); });
    }
}

void ReaderToolBar::followBookmark()
{
    const std::optional<Passage> passage = m_store.passage();
    // With no passage this is false before the id is read, so the button falls back to offering to
    // add a bookmark.
    const bool saved = passage && m_store.savedIDs().contains(passage->id);
    m_bookmarkSymbol = saved ? QStringLiteral("bookmark.fill") : QStringLiteral("bookmark");
    m_bookmark->setText(L(saved ? QStringLiteral("Remove Bookmark") : QStringLiteral("Add Bookmark")));
    m_bookmark->setToolTip(m_bookmark->text());
    m_bookmark->setIcon(Symbols::icon(m_bookmarkSymbol));
}

void ReaderToolBar::followSubtitle()
{
    const std::optional<Passage> passage = m_store.passage();
    m_subtitle->setText(passage ? positionLabel(*passage, m_store.statistics()) : QString());
}

// Gives null while the popup is closed, so callers have to check the result.
TextControls* ReaderToolBar::textControls() const
{
    return m_textPopup ? m_textPopup->findChild<TextControls*>() : nullptr;
}

// Makes the popup match the flag, and does nothing when it already does. The popup is built anew
// at each opening and discarded at each closing.
void ReaderToolBar::followTextSettings()
{
    const bool wanted = m_state.showTextSettings();
    if (!wanted) {
        if (m_textPopup) {
            QFrame* popup = m_textPopup;
            // Cleared before hide, because hiding sends a Hide event through eventFilter, which
            // would otherwise recognise the popup and set the flag again.
            m_textPopup = nullptr;
            popup->hide();
            // Deletion waits for the event loop, since this can run inside the popup's own Hide
            // event, when a click outside has closed it.
            popup->deleteLater();
        }
        return;
    }
    if (m_textPopup)
        return;
    auto* popup = new QFrame(m_text, Qt::Popup);
    popup->setObjectName(QStringLiteral("textSettingsPopup"));
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(textPopupPadding, textPopupPadding, textPopupPadding, textPopupPadding);
    layout->addWidget(new TextControls(*m_store.preferences(), popup));
    // The width is fixed first so that adjustSize works out the height for it, and both come
    // before the popup is placed.
    popup->setFixedWidth(textPopupWidth);
    popup->adjustSize();
    // Hangs from the button's bottom edge, inside the window.
    placePopup(popup, m_text, m_text->rect());
    popup->installEventFilter(this);
    m_textPopup = popup;
    popup->show();
}

// Carries a closing that Qt did by itself back into the state, whose signal then leads
// followTextSettings to discard the popup. Without it the flag would stay set, and the next click
// on the button would change nothing.
bool ReaderToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Closed by a click outside it or Escape.
    if (watched == m_textPopup && event->type() == QEvent::Hide)
        m_state.setShowTextSettings(false);
    return QToolBar::eventFilter(watched, event);
}

// Without a passage the clipboard keeps what it had.
void ReaderToolBar::copyShared()
{
    if (const std::optional<Passage> passage = m_store.passage())
        QApplication::clipboard()->setText(sharedText(*passage, SorvikEdition::current().bookTitle));
}

// Uses the same text as copying, so both ways of sharing cite the passage alike.
void ReaderToolBar::mailShared()
{
    if (const std::optional<Passage> passage = m_store.passage())
        ExternalLinks::open(sharedMailURL(sharedText(*passage, SorvikEdition::current().bookTitle)), this);
}
