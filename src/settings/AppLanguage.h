#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <type_traits>
#include <utility>

// The interface language. Every interface text is written in English where it
// is used and passed through L(...) before it is shown.
enum class AppLanguage { arabic, english };

namespace AppLanguages {
QString rawValue(AppLanguage language);
std::optional<AppLanguage> fromRawValue(const QString& raw);
// The languages the interface offers, Arabic first.
QList<AppLanguage> allCases();

// The process-wide current language: read from "appLanguage" on first use,
// afterwards set only by the study store. Safe to read from any thread.
AppLanguage current();
void setCurrent(AppLanguage language);

// The language the process starts in for a stored "appLanguage" value: Arabic
// only for exactly the text "ar", English for anything else or nothing.
AppLanguage startingLanguage(const QVariant& stored);
} // namespace AppLanguages

// The Arabic of an English interface text when the current language is Arabic
// (the English text when the table has no entry). With arguments, "%@" and
// "%lld" are filled in order in the language's locale; a missing argument
// leaves its specifier as written and a surplus one is ignored. Without
// arguments the text comes back untouched, "%" included.
QString localized(const QString& english, const QVariantList& arguments);

namespace AppLanguageDetail {
// Integers travel as 64-bit numbers and anything text-like as text, so that a
// literal or a QStringView argument formats like a QString.
template <typename T>
QVariant argument(T&& value)
{
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_integral_v<Plain> && !std::is_same_v<Plain, bool>)
        return QVariant(qint64(value));
    else if constexpr (std::is_same_v<Plain, QVariant>)
        return value;
    else if constexpr (std::is_same_v<Plain, QStringView> || std::is_same_v<Plain, QLatin1StringView>)
        return QVariant(value.toString());
    else if constexpr (std::is_constructible_v<QString, T>)
        return QVariant(QString(std::forward<T>(value)));
    else
        return QVariant::fromValue(std::forward<T>(value));
}
} // namespace AppLanguageDetail

template <typename... Arguments>
QString L(const QString& english, Arguments&&... arguments)
{
    return localized(english, QVariantList{AppLanguageDetail::argument(std::forward<Arguments>(arguments))...});
}
