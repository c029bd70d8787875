#pragma once

#include <QString>

#include <optional>

// The one normaliser behind every comparison of Arabic wording, so that a query
// typed without vowel signs, with another alef form or with a footnote number
// still meets the library text.
namespace ArabicText {

// Plain words separated by single blanks: marks and tatweel dropped, alef and
// yeh forms folded, punctuation turned into separators, footnote digits removed.
QString normalize(const QString& text);

// The normalised text as one full-text phrase in double quotes; absent when
// nothing is left. Normalisation leaves no quote of its own inside the phrase.
std::optional<QString> phraseQuery(const QString& text);

} // namespace ArabicText
