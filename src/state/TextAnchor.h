#pragma once

#include "state/CanonicalText.h"
#include "library/TextRange.h"

#include <QString>

#include <optional>

// Finds a stored quotation again in a text that may have changed since the
// note or highlight was made.
namespace TextAnchor {

// The stored range when it still covers the quote (or the quote is empty);
// otherwise the occurrence of the quote nearest to the stored location, the
// earlier of two equally near; nothing when the quote does not occur.
std::optional<TextRange> locate(const QString& quote, const TextRange& near, const QString& text);
// The same in a text prepared once for all the quotes looked for in it.
std::optional<TextRange> locate(const QString& quote, const TextRange& near, const CanonicalText& text);

} // namespace TextAnchor
