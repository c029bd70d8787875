/*
 * Builds a row of exclusive buttons, one per commentary, above the page steps of the first pane. A
 * click only asks the reader state to put that commentary first; the picker itself changes when
 * the state reports new panes, which checks the matching button and replaces the steps. Button
 * object names hold the commentary ids and tie the two directions together.
 */
#include "reader/SourcePicker.h"

#include "reader/CommentarySource.h"
#include "reader/CommentarySteps.h"
#include "reader/ReaderState.h"
#include "settings/AppLanguage.h"
#include "views/ChoiceButton.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

SourcePicker::SourcePicker(StudyStore& store, ReaderState& state, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_group(new QButtonGroup(this))
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("commentaryPickerRow"));
    picker->setAccessibleName(L(QStringLiteral("Commentary")));
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(24, 10, 24, 10);
    pickerRow->setSpacing(0);
    pickerRow->addStretch(1);
    m_group->setObjectName(QStringLiteral("commentaryPicker"));
    m_group->setExclusive(true);
    const CommentarySource& sources = CommentarySource::current();
    for (const QString& id : sources.order()) {
        // A commentary without a short name is labelled with its id.
        auto* button = new ChoiceButton(menuText(sources.shortNames().value(id, id)), picker);
        button->setObjectName(id);
        m_group->addButton(button);
        pickerRow->addWidget(button);
    }
    pickerRow->addStretch(1);
    // Queued: the edit rebuilds the pane under the picker.
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        // The id is copied into the call, so it doesn't depend on the button still existing when
        // the call runs; with the state as context, the call is dropped if the state is gone.
        QMetaObject::invokeMethod(&m_state, [state = &m_state, id = button->objectName()] { state->makeFirst(id); },
                                  Qt::QueuedConnection);
    });
    layout->addWidget(picker);

    auto* stepsHolder = new QWidget(this);
    m_stepsRow = new QHBoxLayout(stepsHolder);
    m_stepsRow->setContentsMargins(24, 0, 24, 8);
    m_stepsRow->setSpacing(8);
    m_stepsRow->addStretch(1);
    QLabel* hint = plainTextLabel(L(QStringLiteral("Browse every book page")), stepsHolder);
    hint->setObjectName(QStringLiteral("browseHint"));
    TextStyles::apply(hint, TextStyle::caption, true);
    m_stepsRow->addWidget(hint);
    layout->addWidget(stepsHolder);
    layout->addWidget(horizontalDivider(this));

    connect(&state, &ReaderState::panesChanged, this, &SourcePicker::panesChanged);
    // The first run checks the button and creates the steps, which the constructor has left null.
    panesChanged();
}

QAbstractButton* SourcePicker::button(const QString& id) const
{
    for (QAbstractButton* button : m_group->buttons())
        if (button->objectName() == id)
            return button;
    return nullptr;
}

void SourcePicker::panesChanged()
{
    const QString first = m_state.panes().value(0);
    // Checking from code doesn't emit buttonClicked, so this can't send the choice back to the
    // state.
    if (QAbstractButton* chosen = button(first))
        chosen->setChecked(true);
    // A change that leaves the first pane in place keeps the present steps widget.
    if (m_steps && m_steps->paneID() == first)
        return;
    if (m_steps) {
        m_stepsRow->removeWidget(m_steps);
        // deleteLater frees the widget only in a later turn of the event loop, so it is hidden
        // now.
        m_steps->hide();
        m_steps->deleteLater();
    }
    m_steps = new CommentarySteps(m_store, first, m_stepsRow->parentWidget());
    // Index 0 puts the steps before the stretch and the hint.
    m_stepsRow->insertWidget(0, m_steps);
}
