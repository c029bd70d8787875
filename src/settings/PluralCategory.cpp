/*
 * Turns a count into its plural category by matching the keyword that ICU's rules select for the
 * language, with other as the answer when the rules could not be made or no name matches.
 */
#include "settings/PluralCategory.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

// The CLDR rules as ICU ships them, made once per language: making them loads
// locale data. Selecting through them is safe from any thread.
const icu::PluralRules* rules(AppLanguage language)
{
    static const auto make = [](const char* code) -> std::unique_ptr<icu::PluralRules> {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> made(icu::PluralRules::forLocale(icu::Locale(code), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    };
    // Both sets are made on the first call, whichever language it asks for; one that fails stays
    // null for the whole run and is not tried again.
    static const std::unique_ptr<icu::PluralRules> arabic = make("ar");
    static const std::unique_ptr<icu::PluralRules> english = make("en");
    return language == AppLanguage::arabic ? arabic.get() : english.get();
}

} // namespace

PluralCategory pluralCategory(AppLanguage language, qint64 count)
{
    const icu::PluralRules* chosen = rules(language);
    if (chosen == nullptr)
        return PluralCategory::other;
    // Converted to double before the sign is dropped, because the lowest qint64 has no positive
    // counterpart: Arabic -3 selects as 3.0, "few".
    const icu::UnicodeString keyword = chosen->select(std::fabs(double(count)));
    static const std::array<std::pair<const char16_t*, PluralCategory>, 5> named{{
        {u"zero", PluralCategory::zero},
        {u"one", PluralCategory::one},
        {u"two", PluralCategory::two},
        {u"few", PluralCategory::few},
        {u"many", PluralCategory::many},
    }};
    for (const auto& [name, category] : named)
        if (keyword == icu::UnicodeString(name))
            return category;
    // English 5 ends here: its keyword "other" is not in the table.
    return PluralCategory::other;
}
