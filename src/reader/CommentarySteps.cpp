/*
 * Builds a pane's two page buttons and hands their clicks to the study store, which does the
 * stepping. No page position is kept here: the store's steppingChanged signal is the way back, and
 * it turns both buttons off or on together.
 */
#include "reader/CommentarySteps.h"

#include "settings/AppLanguage.h"
#include "state/StudyStore.h"
#include "views/Symbols.h"

#include <QHBoxLayout>
#include <QToolButton>

CommentarySteps::CommentarySteps(StudyStore& store, QString paneID, QWidget* parent)
    : QWidget(parent), m_store(store), m_paneID(std::move(paneID))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    m_previous = makeButton(QStringLiteral("chevron.up"), L(QStringLiteral("Previous commentary page")),
                            QStringLiteral("previous-page-"), false);
    m_next = makeButton(QStringLiteral("chevron.down"), L(QStringLiteral("Next commentary page")),
                        QStringLiteral("next-page-"), true);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    connect(&store, &StudyStore::steppingChanged, this, &CommentarySteps::steppingChanged);
    // The signal tells only of later changes, so the state is read once here, after both buttons
    // exist, in case a step is already running.
    steppingChanged();
}

QToolButton* CommentarySteps::makeButton(const QString& symbol, const QString& title, const QString& name, bool forward)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name + m_paneID);
    button->setIcon(Symbols::icon(symbol));
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, forward] { step(forward); });
    return button;
}

void CommentarySteps::step(bool forward)
{
    // The step runs on by itself; the store drops one asked for while another runs.
    [[maybe_unused]] QCoro::Task<> step = m_store.step(forward, m_paneID);
}

void CommentarySteps::steppingChanged()
{
    // stepping() takes no pane, so a step in one pane disables the buttons of every pane on this
    // store.
    const bool enabled = !m_store.stepping();
    m_previous->setEnabled(enabled);
    m_next->setEnabled(enabled);
}
