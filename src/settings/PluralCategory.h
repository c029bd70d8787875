#pragma once

#include "settings/AppLanguage.h"

#include <QtGlobal>

// The plural categories of the Unicode CLDR, in their canonical order.
enum class PluralCategory { zero, one, two, few, many, other };

// The category in which the language puts a count: Arabic uses all six
// (0; 1; 2; 3–10; 11–99; 100 and on, by the last two digits), English "one"
// and "other". Negative counts take the category of their magnitude.
PluralCategory pluralCategory(AppLanguage language, qint64 count);
