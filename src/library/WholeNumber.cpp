#include "library/WholeNumber.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// Every whole double up to here is exact, and converts to qint64 as it is.
constexpr double largestExact = 9007199254740992.0; // 2^53

std::optional<qint64> beyondRange(bool negative, BeyondRange beyond)
{
    if (beyond == BeyondRange::absent)
        return std::nullopt;
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

} // namespace

std::optional<qint64> wholeNumber(const QVariant& value, BeyondRange beyond)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return beyondRange(false, beyond);
        return qint64(number);
    }
    case QMetaType::Double: {
        const double real = value.toDouble();
        if (!std::isfinite(real) || std::trunc(real) != real)
            return std::nullopt;
        if (std::fabs(real) > largestExact)
            return beyondRange(real < 0, beyond);
        return qint64(real);
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> wholeNumber(const QJsonValue& value, BeyondRange beyond)
{
    // A JSON integer within qint64 is held as one (QJsonValue keeps the text's
    // integer); any other number as a double.
    if (!value.isDouble())
        return std::nullopt;
    return wholeNumber(value.toVariant(), beyond);
}
