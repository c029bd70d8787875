#pragma once

#include <QList>
#include <QString>

#include <optional>

// Where the home search looks. Recent searches keep it by its raw value.
enum class SearchScope { matn, commentaries, meaning };

namespace SearchScopes {
QString rawValue(SearchScope scope);
std::optional<SearchScope> fromRawValue(const QString& raw);
// The scopes the home screen offers: meaning only when the meaning index ships.
QList<SearchScope> allCases();
// The scope a stored raw value stands for when the home screen offers it, and
// the matn otherwise: a meaning search kept from a build with the meaning index
// comes back as a matn search in one without it.
SearchScope offered(const QString& raw);
} // namespace SearchScopes
