#pragma once

#include <QtGlobal>

#include <optional>

class QJsonValue;
class QVariant;

// What a reader makes of a whole number beyond the range of qint64.
enum class BeyondRange {
    absent,     // no number: an id or a count that large is damage
    nearestEnd, // held at the nearest end, which no index or count reaches
};

// The whole number a stored or received value holds, read exactly: an
// integer as it was written (a JSON integer is never read through a double,
// so 9007199254740993 stays itself), or a real without a fraction that a
// double holds exactly (up to 2^53 either way). Never a boolean or text.
// A larger whole real, or an integer past qint64, is beyond the range.
std::optional<qint64> wholeNumber(const QVariant& value, BeyondRange beyond = BeyondRange::absent);
// Only a JSON number (isDouble()), read as above.
std::optional<qint64> wholeNumber(const QJsonValue& value, BeyondRange beyond = BeyondRange::absent);
