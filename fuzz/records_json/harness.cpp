// The JSON readers of the records kept in the settings and the chat: chapters,
// recent searches, reading sessions and the reader configuration. Whatever the
// bytes, a reader gives a record or nothing, and a record it gives is written
// and read back unchanged.
#include "library/LibraryRecords.h"
#include "state/ReaderConfiguration.h"
#include "state/StudyRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

namespace {

template <typename Record>
void roundTrip(const QJsonObject& object)
{
    if (const std::optional<Record> record = Record::fromJson(object)) {
        if (Record::fromJson(record->toJson()) != record)
            std::abort();
    }
}

void readObject(const QJsonObject& object)
{
    roundTrip<Chapter>(object);
    roundTrip<RecentSearch>(object);
    roundTrip<ReadingSession>(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<ReaderConfiguration> configuration = ReaderConfiguration::fromJson(bytes)) {
        if (ReaderConfiguration::fromJson(configuration->toJson()) != configuration)
            std::abort();
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        readObject(document.object());
    for (const QJsonValue& element : document.array())
        readObject(element.toObject());
    return 0;
}
