/*
 * Keeps the interface language in one atomic integer that starts out unread and is filled from the
 * settings by the first current(). setCurrent() changes only that integer, so writing the setting
 * is left to its caller. localized() fills placeholders from left to right and does not consult
 * the language.
 */
#include "state/AppLanguage.h"

#include "state/Defaults.h"

#include <QLocale>

#include <atomic>

namespace {

std::atomic<int>& storedLanguage()
{
    // -1 until first read; then the AppLanguage value.
    static std::atomic<int> language{-1};
    return language;
}

} // namespace

namespace AppLanguages {

QString rawValue(AppLanguage language)
{
    return language == AppLanguage::arabic ? QStringLiteral("ar") : QStringLiteral("en");
}

std::optional<AppLanguage> fromRawValue(const QString& raw)
{
    if (raw == QLatin1String("ar"))
        return AppLanguage::arabic;
    if (raw == QLatin1String("en"))
        return AppLanguage::english;
    return std::nullopt;
}

AppLanguage current()
{
    int value = storedLanguage().load();
    if (value < 0) {
        const QVariant stored = Defaults::standard().value(QStringLiteral("appLanguage"));
        const bool arabic = stored.typeId() == QMetaType::QString && stored.toString() == QLatin1String("ar");
        int expected = -1;
        // Stores only if the value is still -1: a setCurrent() from another thread since the load
        // above wins, and the reload below returns its choice.
        storedLanguage().compare_exchange_strong(expected, int(arabic ? AppLanguage::arabic : AppLanguage::english));
        value = storedLanguage().load();
    }
    return AppLanguage(value);
}

void setCurrent(AppLanguage language) { storedLanguage().store(int(language)); }

} // namespace AppLanguages

QString localized(const QString& english, const QVariantList& arguments)
{
    // Placeholder until the string table lands: English only, arguments in order.
    QString text = english;
    for (const QVariant& argument : arguments) {
        const qsizetype at = text.indexOf(QLatin1Char('%'));
        if (at < 0)
            break;
        // "%lld" takes four characters, other placeholders two, as "%@" does.
        const qsizetype length = text.mid(at).startsWith(QLatin1String("%lld")) ? 4 : 2;
        text.replace(at, length, argument.toString());
    }
    return text;
}
