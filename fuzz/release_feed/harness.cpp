// The release feed's body, fetched from the network. Whatever the bytes, it
// lists a version or none; a version it lists is a plain version number that
// reads back as itself, and no two versions are each newer than the other.
#include "app/ReleaseVersion.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVersionNumber> listed = ReleaseFeed::listedVersion(body);
    if (!listed)
        return 0;
    if (listed->isNull() || QVersionNumber::fromString(listed->toString()) != *listed)
        std::abort();
    for (const char* running : {"0", "1.0.0", "1.2", "99999.1"}) {
        const QVersionNumber version = QVersionNumber::fromString(QLatin1String(running));
        if (ReleaseFeed::isNewer(*listed, version) && ReleaseFeed::isNewer(version, *listed))
            std::abort();
    }
    if (ReleaseFeed::isNewer(*listed, *listed) || ReleaseFeed::isNewer(*listed, listed->normalized()))
        std::abort();
    return 0;
}
