#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <span>

// The English-to-Arabic table of the interface texts, looked up by L(...).
namespace StringTable {

struct Entry {
    QStringView english;
    QStringView arabic;
};

// Every pair of the table; each English text occurs once.
std::span<const Entry> entries();

// A text that counts something, told in the form its count asks for. Forms
// are in the order of the plural categories (zero, one, two, few, many,
// other); an empty form is the language's "other" form. A form may leave out
// the count (Arabic says "two passages" in one word) but never a text
// argument before it, so arguments still fill in by position.
struct CountEntry {
    QStringView english;
    std::array<QStringView, 6> englishForms;
    std::array<QStringView, 6> arabicForms;
};

// The count texts; their keys are not in entries().
std::span<const CountEntry> countEntries();

// Texts that some entries are composed from. The screens that show those
// entries build their English from these same values, or the lookup misses.
// The dictionary's title: "Look up a word in " followed by it.
inline constexpr QStringView dictionaryTitle = u"كنز اللغة";
// The support address named by the data-retention paragraph and the support link.
inline constexpr QLatin1StringView supportEmail = QLatin1StringView("support@talverasorvik.org");

} // namespace StringTable
