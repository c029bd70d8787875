#pragma once

#include <QtGlobal>

#include <algorithm>

// A span of a text in UTF-16 code units (QString indices), the unit of every
// range stored with a note or highlight and of every mark drawn.
struct TextRange {
    qint64 location = 0;
    qint64 length = 0;

    qint64 end() const { return location + length; }
    // True when the two share at least one code unit; touching ends do not.
    bool intersects(const TextRange& other) const
    {
        return std::max(location, other.location) < std::min(end(), other.end());
    }
    TextRange united(const TextRange& other) const
    {
        const qint64 from = std::min(location, other.location);
        return TextRange{from, std::max(end(), other.end()) - from};
    }

    bool operator==(const TextRange&) const = default;
};
