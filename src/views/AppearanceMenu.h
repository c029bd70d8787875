#pragma once

#include "state/AppAppearance.h"

#include <QToolButton>

class QActionGroup;
class QComboBox;
class QMenu;
class StudyStore;

// The appearance choices (system, light, dark), one checkable action each
// under its title, checked while it is the store's appearance; choosing one
// sets the store's appearance. The toolbar's menu and the View menu both show
// these, each action carrying its appearance as data.
QActionGroup* makeAppearanceChoices(StudyStore& store, QObject* parent);

// The same choices in a picker for the settings form, following the store.
void bindAppearancePicker(QComboBox* picker, StudyStore& store);

// The symbol that stands for an appearance in the menu's label.
QString appearanceSymbol(AppAppearance appearance);

// The toolbar's "Appearance" button: its symbol follows the store's
// appearance, and it opens a menu of the appearance choices.
class AppearanceMenu : public QToolButton {
    Q_OBJECT
public:
    explicit AppearanceMenu(StudyStore& store, QWidget* parent = nullptr);

    // The symbol the label shows now.
    QString symbol() const { return m_symbol; }

private:
    void follow();

    StudyStore& m_store;
    QString m_symbol;
};
