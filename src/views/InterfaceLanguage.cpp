#include "views/InterfaceLanguage.h"

#include "state/StudyStore.h"

#include <QGuiApplication>

AppLanguage effectiveLanguage(const StudyStore& store)
{
    return store.language().value_or(AppLanguage::english);
}

QLocale interfaceLocale(AppLanguage language)
{
    return QLocale(AppLanguages::rawValue(language));
}

void applyInterfaceLanguage(AppLanguage language)
{
    QGuiApplication::setLayoutDirection(language == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight);
    QLocale::setDefault(interfaceLocale(language));
}

void followInterfaceLanguage(StudyStore& store)
{
    applyInterfaceLanguage(effectiveLanguage(store));
    // Read from the store, not the process-wide language, so the order in
    // which the two are updated does not matter here.
    QObject::connect(&store, &StudyStore::languageChanged, &store,
                     [&store] { applyInterfaceLanguage(effectiveLanguage(store)); });
}
