#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The settings file: one JSON object whose members hold each value with its
// type, {"t": type, "v": value}, so that a bool, an integer and a text never
// read back as one another. Pure: no files, no state.
namespace DefaultsFormat {

// A stored value this version cannot read (a type it does not know, a value of
// the wrong type for its tag, data that is not base64), carried through every
// write unchanged. A list keeps each element it can read and holds the others
// as kept values in their places.
struct KeptValue {
    QJsonValue stored;
};

bool isKept(const QVariant& value);
// The value as the file holds it.
QJsonValue stored(const QVariant& value);
// A stored value in compact JSON, cut short after a few dozen characters (a
// record or a list may be long): for telling in the log which one was skipped.
QString briefly(const QJsonValue& stored);

// What a settings file holds.
struct Contents {
    QVariantMap values;
    // Keys whose stored value holds bytes that are not UTF-8, which cost only
    // their own value: they are not among the values. Each named as stored,
    // with U+FFFD for such bytes in the name itself.
    QStringList unreadableKeys;

    bool operator==(const Contents&) const = default;
};

// The values stored in the bytes; none when they are not a settings file at
// all. Empty bytes, or white space only, hold no values.
std::optional<Contents> parse(const QByteArray& bytes);
// The file's bytes for the values; parse gives them back, kept values as stored.
QByteArray serialize(const QVariantMap& values);

} // namespace DefaultsFormat

Q_DECLARE_METATYPE(DefaultsFormat::KeptValue)
