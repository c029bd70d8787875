#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <span>

// The English-to-Arabic table of the interface texts, looked up by L(...).
namespace StringTable {

struct Entry {
    QStringView english;
    QStringView arabic;
};

// Every pair of the table; each English text occurs once.
std::span<const Entry> entries();

// Texts that some entries are composed from. The screens that show those
// entries build their English from these same values, or the lookup misses.
// The dictionary's title: "Look up a word in " followed by it.
inline constexpr QStringView dictionaryTitle = u"كنز اللغة";
// The support address named by the data-retention paragraph and the support link.
inline constexpr QLatin1StringView supportEmail = QLatin1StringView("support@talverasorvik.org");

} // namespace StringTable
