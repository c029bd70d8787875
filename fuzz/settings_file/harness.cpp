// The settings file's reader. Whatever the bytes, it gives the values or
// nothing; it keeps every member of the file, read or not; and what it gives
// is written and read back to the very same bytes.
#include "settings/DefaultsFormat.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariantMap> values = DefaultsFormat::parse(bytes);
    if (!values)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject() && QStringList(values->keys()) != document.object().keys())
        std::abort(); // a member lost, or one made up
    const QByteArray written = DefaultsFormat::serialize(*values);
    const std::optional<QVariantMap> reread = DefaultsFormat::parse(written);
    if (!reread || reread->keys() != values->keys() || DefaultsFormat::serialize(*reread) != written)
        std::abort();
    return 0;
}
