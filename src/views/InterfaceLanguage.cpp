#include "views/InterfaceLanguage.h"

#include "state/StudyStore.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace {

// Gives every window the interface locale as it is first polished. The
// process-wide default locale is left alone: worker threads read it, and
// QLocale::setDefault is only safe before they start.
class WindowLocales : public QObject {
public:
    explicit WindowLocales(StudyStore& store)
        : QObject(&store)
        , m_store(&store)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && m_store)
                widget->setLocale(interfaceLocale(effectiveLanguage(*m_store)));
        }
        return false;
    }

private:
    QPointer<StudyStore> m_store;
};

// Qt's own texts (standard buttons, file dialogs, a text field's context menu)
// from Debian's translations of Qt while the interface is Arabic; Qt's English
// otherwise. Without the translations installed they stay English.
void translateQtTexts(AppLanguage language)
{
    static QPointer<QTranslator> installed;
    if (language == AppLanguage::english || QCoreApplication::instance() == nullptr) {
        if (installed)
            QCoreApplication::removeTranslator(installed);
        delete installed.data();
        return;
    }
    if (installed)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(interfaceLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("Qt's Arabic translations were not found in %s; Qt's own texts stay English.", qPrintable(folder));
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace

AppLanguage effectiveLanguage(const StudyStore& store)
{
    return store.language().value_or(AppLanguage::english);
}

QLocale interfaceLocale(AppLanguage language)
{
    return QLocale(AppLanguages::rawValue(language));
}

// Qt's own texts go along with the layout direction and the locale.
void applyInterfaceLanguage(AppLanguage language)
{
    QGuiApplication::setLayoutDirection(language == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight);
    translateQtTexts(language);
    for (QWidget* window : QApplication::topLevelWidgets())
        window->setLocale(interfaceLocale(language));
}

void followInterfaceLanguage(StudyStore& store)
{
    applyInterfaceLanguage(effectiveLanguage(store));
    if (qApp)
        qApp->installEventFilter(new WindowLocales(store));
    // Read from the store, not the process-wide language, so the order in
    // which the two are updated does not matter here.
    QObject::connect(&store, &StudyStore::languageChanged, &store,
                     [&store] { applyInterfaceLanguage(effectiveLanguage(store)); });
}
