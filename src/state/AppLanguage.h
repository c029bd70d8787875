#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// The interface language. Every interface text is written in English where it
// is used and passed through L(...) before it is shown.
enum class AppLanguage { arabic, english };

namespace AppLanguages {
QString rawValue(AppLanguage language);
std::optional<AppLanguage> fromRawValue(const QString& raw);

// The process-wide current language: read from "appLanguage" on first use,
// afterwards set only by the study store. Safe to read from any thread.
AppLanguage current();
void setCurrent(AppLanguage language);
} // namespace AppLanguages

// The Arabic of an English interface text when the current language is Arabic
// (the English text when the table has no entry), with "%@" and "%lld" filled
// in order from the arguments in the language's locale.
QString localized(const QString& english, const QVariantList& arguments);

template <typename... Arguments>
QString L(const QString& english, Arguments&&... arguments)
{
    return localized(english, QVariantList{QVariant::fromValue(std::forward<Arguments>(arguments))...});
}
