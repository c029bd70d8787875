#include "library/WholeNumber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr qint64 largest = std::numeric_limits<qint64>::max();
constexpr qint64 smallest = std::numeric_limits<qint64>::min();

// The value of "n" in {"n": <text>}, as a reader receives it.
QJsonValue parsed(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("{\"n\":") + text + '}').object().value(QStringLiteral("n"));
}

// Each number as it stands in JSON text: what it reads as when a number past
// the range is no number, and when it is held at the nearest end.
TEST(WholeNumber, ReadsJsonIntegersExactlyAndWholeRealsADoubleHolds)
{
    struct Case {
        const char* text;
        std::optional<qint64> absent;
        std::optional<qint64> nearestEnd;
    };
    const Case cases[] = {
        {"12", 12, 12},
        {"-7", -7, -7},
        {"0", 0, 0},
        {"3.0", 3, 3},
        // Past 2^53 a double would read 9007199254740992.
        {"9007199254740993", 9007199254740993, 9007199254740993},
        {"-9007199254740993", -9007199254740993, -9007199254740993},
        {"9223372036854775807", largest, largest},
        {"-9223372036854775808", smallest, smallest},
        {"9007199254740992.0", 9007199254740992, 9007199254740992},
        // Past qint64.
        {"9223372036854775808", std::nullopt, largest},
        {"1e20", std::nullopt, largest},
        {"-1e300", std::nullopt, smallest},
        // No whole number at all, whatever the range.
        {"2.5", std::nullopt, std::nullopt},
        {"-0.5", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"\"7\"", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QJsonValue value = parsed(c.text);
        EXPECT_EQ(wholeNumber(value), c.absent) << c.text;
        EXPECT_EQ(wholeNumber(value, BeyondRange::nearestEnd), c.nearestEnd) << c.text;
    }
}

// Values as settings and code hold them rather than as JSON text.
TEST(WholeNumber, ReadsVariantsAndValuesMadeInCode)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<QVariant, std::optional<qint64>> variants[] = {
        {QVariant(qint64(9007199254740993)), 9007199254740993},
        {QVariant(int(-4)), -4},
        {QVariant(qulonglong(largest)), largest},
        {QVariant(qulonglong(largest) + 1), std::nullopt},
        {QVariant(4.0), 4},
        {QVariant(4.5), std::nullopt},
        // Past 2^53 a double no longer tells one whole number from the next.
        {QVariant(9007199254740994.0), std::nullopt},
        {QVariant(1e300), std::nullopt},
        {QVariant(infinity), std::nullopt},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {QVariant(true), std::nullopt},
        {QVariant(QStringLiteral("4")), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& [value, expected] : variants)
        EXPECT_EQ(wholeNumber(value), expected) << value.toString().toStdString();

    EXPECT_EQ(wholeNumber(QJsonValue(qint64(9007199254740993))), 9007199254740993);
    EXPECT_EQ(wholeNumber(QJsonValue(-infinity), BeyondRange::nearestEnd), std::nullopt);
    EXPECT_EQ(wholeNumber(QJsonValue(true)), std::nullopt);
}

} // namespace
