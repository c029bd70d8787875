/*
 * Lays out the row above one pane and turns its buttons into edits of the shared ReaderState, each
 * naming the pane by its id. The header does not change itself on a click: it waits for the
 * state's and the store's signals, which show or hide Unpin and rebuild the title and the menu.
 * The same two slots run once at the end of the constructor, after the widgets they touch have
 * been made.
 */
#include "reader/PaneHeader.h"

#include "reader/CommentarySource.h"
#include "reader/CommentarySteps.h"
#include "reader/ReaderState.h"
#include "reader/SourceLabels.h"
#include "settings/AppLanguage.h"
#include "state/StudyStore.h"
#include "views/Layouts.h"
#include "views/Symbols.h"
#include "views/TextElision.h"
#include "views/TextStyles.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

namespace {

// A small filled circle in a tone, for the appearance the palette shows.
class ToneDot : public QWidget {
public:
    ToneDot(Tone tone, QWidget* parent) : QWidget(parent), m_tone(tone)
    {
        setFixedSize(PaneHeader::dotSize, PaneHeader::dotSize);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Resolved at each paint and not kept, so the dot takes its colour from the palette of the
        // moment.
        painter.setBrush(m_tone.resolve(palette()));
        painter.drawEllipse(rect());
    }

private:
    Tone m_tone;
};

// The pane's menu button: a title longer than a narrow pane's header leaves
// gives up its end to "…" instead of running under the buttons beside it. The
// text stays whole; only its drawing is cut.
class TitleButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize minimumSizeHint() const override
    {
        // What the title can give up before only "…" is left. With a hint of 120, a title of 100
        // and an ellipsis of 12, the cut is 88 and the least width 32. A title narrower than the
        // ellipsis makes the cut negative, and the max below keeps that from raising the minimum
        // above the hint.
        const int cut = fontMetrics().horizontalAdvance(title()) - fontMetrics().horizontalAdvance(QStringLiteral("…"));
        QSize hint = sizeHint();
        hint.setWidth(hint.width() - std::max(cut, 0));
        return hint;
    }

    // The title as drawn at the present width.
    QString shownTitle() const
    {
        // The space the style adds around the text does not shrink, so the title bears the whole
        // shortfall: a hint of 120 at a width of 90 leaves 70 of a title of 100.
        const int missing = sizeHint().width() - width();
        if (missing <= 0)
            return title();
        return TextElision::atEnd(title(), fontMetrics(), fontMetrics().horizontalAdvance(title()) - missing);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // title() has undone the doubled "&", so the cut text goes through menuText again; the
        // style would take a single "&" for a shortcut mark.
        option.text = menuText(shownTitle());
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

private:
    // The title as drawn, its "&" no longer doubled.
    QString title() const { return text().replace(QStringLiteral("&&"), QStringLiteral("&")); }
};

} // namespace

PaneHeader::PaneHeader(StudyStore& store, ReaderState& state, QString paneID, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_paneID(std::move(paneID))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(spacing);

    m_steps = new CommentarySteps(store, m_paneID, this);
    layout->addWidget(m_steps);

    m_unpin = new QToolButton(this);
    m_unpin->setObjectName(QStringLiteral("unpin-") + m_paneID);
    m_unpin->setIcon(Symbols::icon(QStringLiteral("xmark")));
    m_unpin->setAccessibleName(L(QStringLiteral("Unpin")));
    m_unpin->setToolTip(L(QStringLiteral("Unpin this commentary")));
    m_unpin->setAutoRaise(true);
    // Queued: the edit rebuilds the panes, this header among them.
    connect(m_unpin, &QToolButton::clicked, this, [this] {
        // The posted call holds the state and a copy of the id, nothing of this header, which may
        // be gone when it runs. With the state as its context, Qt drops the call if the state goes
        // first.
        QMetaObject::invokeMethod(&m_state, [state = &m_state, id = m_paneID] { state->unpin(id); }, Qt::QueuedConnection);
    });
    layout->addWidget(m_unpin);
    layout->addStretch(1);

    m_menuButton = new TitleButton(this);
    // A tool button's own horizontal policy is Fixed, which would hold it at the full title's
    // width. Preferred lets the layout shrink it down to minimumSizeHint().
    m_menuButton->setSizePolicy(QSizePolicy::Preferred, m_menuButton->sizePolicy().verticalPolicy());
    m_menuButton->setObjectName(QStringLiteral("pane-") + m_paneID);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TextStyles::apply(m_menuButton, TextStyle::headline);
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    layout->addWidget(m_menuButton);

    if (const std::optional<Tone> tone = CommentarySource::current().tone(m_paneID)) {
        m_dot = new ToneDot(*tone, this);
        layout->addWidget(m_dot);
    }

    connect(&state, &ReaderState::panesChanged, this, &PaneHeader::panesChanged);
    connect(&store, &StudyStore::sourcesChanged, this, &PaneHeader::rebuildMenu);
    panesChanged();
    rebuildMenu();
}

// The cast holds because the constructor puts nothing but a TitleButton in m_menuButton.
QString PaneHeader::shownTitle() const { return static_cast<const TitleButton*>(m_menuButton)->shownTitle(); }

void PaneHeader::panesChanged() { m_unpin->setVisible(m_state.panes().size() >= 2); }

void PaneHeader::rebuildMenu()
{
    m_menuButton->setText(menuText(SourceLabels::paneTitle(m_store, m_paneID)));
    // Deletes the actions the menu made, and their connections with them, so a rebuild leaves no
    // second trigger for a source.
    m_menu->clear();
    for (const QString& id : CommentarySource::current().order()) {
        QAction* item = m_menu->addAction(menuText(SourceLabels::paneTitle(m_store, id)));
        item->setObjectName(id);
        // The pane's own source stays in the list but cannot be chosen, so switchPane is not asked
        // from here to swap a pane with itself.
        item->setEnabled(id != m_paneID);
        // Queued: the edit rebuilds the panes, this header among them.
        connect(item, &QAction::triggered, &m_state, [state = &m_state, from = m_paneID, id] { state->switchPane(from, id); },
                Qt::QueuedConnection);
    }
}
