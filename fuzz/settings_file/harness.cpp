// The settings file's reader. Whatever the bytes, it gives the values or
// nothing; it keeps every member of the file, read or not, or names it among
// those whose bytes are not text; and what it gives is written and read back
// to the very same bytes.
#include "settings/DefaultsFormat.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<DefaultsFormat::Contents> contents = DefaultsFormat::parse(bytes);
    if (!contents)
        return 0;
    const QVariantMap& values = contents->values;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()
        && (QStringList(values.keys()) != document.object().keys() || !contents->unreadableKeys.isEmpty()))
        std::abort(); // a member lost, or one made up
    const QByteArray written = DefaultsFormat::serialize(values);
    const std::optional<DefaultsFormat::Contents> reread = DefaultsFormat::parse(written);
    if (!reread || !reread->unreadableKeys.isEmpty() || reread->values.keys() != values.keys()
        || DefaultsFormat::serialize(reread->values) != written)
        std::abort();
    return 0;
}
