#include "views/AppearanceMenu.h"

#include "settings/AppLanguage.h"
#include "state/StudyStore.h"
#include "views/Symbols.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

QActionGroup* makeAppearanceChoices(StudyStore& store, QObject* parent)
{
    auto* group = new QActionGroup(parent);
    group->setExclusive(true);
    for (const AppAppearance appearance : AppAppearances::allCases()) {
        QAction* action = group->addAction(AppAppearances::title(appearance));
        action->setCheckable(true);
        action->setData(QVariant::fromValue(int(appearance)));
        action->setChecked(store.appearance() == appearance);
        QObject::connect(action, &QAction::triggered, &store, [&store, appearance] { store.setAppearance(appearance); });
    }
    QObject::connect(&store, &StudyStore::appearanceChanged, group, [group, &store] {
        for (QAction* action : group->actions())
            action->setChecked(AppAppearance(action->data().toInt()) == store.appearance());
    });
    return group;
}

void bindAppearancePicker(QComboBox* picker, StudyStore& store)
{
    picker->clear();
    const QList<AppAppearance> appearances = AppAppearances::allCases();
    for (const AppAppearance appearance : appearances)
        picker->addItem(AppAppearances::title(appearance), QVariant::fromValue(int(appearance)));
    auto select = [picker, &store] { picker->setCurrentIndex(picker->findData(int(store.appearance()))); };
    select();
    QObject::connect(&store, &StudyStore::appearanceChanged, picker, select);
    QObject::connect(picker, &QComboBox::activated, &store, [picker, &store](int index) {
        store.setAppearance(AppAppearance(picker->itemData(index).toInt()));
    });
}

QString appearanceSymbol(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::dark:
        return QStringLiteral("moon");
    case AppAppearance::light:
        return QStringLiteral("sun.max");
    case AppAppearance::system:
        return QStringLiteral("circle.lefthalf.filled");
    }
    return QStringLiteral("circle.lefthalf.filled");
}

AppearanceMenu::AppearanceMenu(StudyStore& store, QWidget* parent)
    : QToolButton(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("appearance"));
    setText(L(QStringLiteral("Appearance")));
    setToolTip(L(QStringLiteral("Switch between day and night")));
    setAccessibleName(text());
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    menu->addActions(makeAppearanceChoices(store, menu)->actions());
    setMenu(menu);
    connect(&store, &StudyStore::appearanceChanged, this, &AppearanceMenu::follow);
    follow();
}

void AppearanceMenu::follow()
{
    m_symbol = appearanceSymbol(m_store.appearance());
    setIcon(Symbols::icon(m_symbol));
}
