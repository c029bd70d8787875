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
} // namespace SearchScopes
