// The arguments of the model's tool calls, which a remote model writes. Whatever
// the text, it is refused with the tools' own message or the JSON reader's, or
// every value taken from it lies within the bounds the library is promised:
// strings of at most 500 characters, whole numbers below a million, a start
// never after the end, pages and offsets not negative, an area at most two
// passages wide.
#include "../FuzzInput.h"

#include "chat/ChatJson.h"
#include "chat/ChatToolArguments.h"
#include "chat/StudyChatError.h"
#include "library/ArabicText.h"
#include "state/TextClusters.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

namespace Arguments = ChatToolArguments;

void within(const std::optional<qint64>& number)
{
    if (number && (*number <= -Arguments::integerLimit || *number >= Arguments::integerLimit))
        std::abort();
}

// Runs one reader; a refusal must be the tools' own, with a message to send back.
void attempt(const std::function<void()>& read)
{
    try {
        read();
    } catch (const StudyChatError& error) {
        if (error.kind() != StudyChatError::Kind::invalidArguments || error.description().isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = fuzzText(data, size);
    QJsonObject arguments;
    try {
        arguments = Arguments::object(text);
    } catch (const JsonReadError&) {
        return 0;
    } catch (const StudyChatError& error) {
        if (error.kind() != StudyChatError::Kind::invalidArguments)
            std::abort();
        return 0;
    }
    if (text.toUtf8().size() > Arguments::bytesLimit)
        std::abort();

    attempt([&] {
        const Arguments::Search search = Arguments::search(arguments);
        if (characterCount(search.query) > Arguments::stringLimit || characterCount(search.scope) > Arguments::stringLimit
            || ArabicText::normalize(search.query).isEmpty())
            std::abort();
        if (search.scope != QLatin1String("matn") && search.scope != QLatin1String("commentaries")
            && search.scope != QLatin1String("both"))
            std::abort();
    });
    attempt([&] {
        const Arguments::Range range = Arguments::range(arguments);
        for (const std::optional<qint64>& number : {range.chapterID, range.start, range.end})
            within(number);
        if (range.start && range.end && *range.start > *range.end)
            std::abort();
    });
    attempt([&] {
        const Arguments::Page page = Arguments::page(arguments);
        for (const qint64 number : {page.volume, page.page, page.offset}) {
            within(number);
            if (number < 0)
                std::abort();
        }
    });
    attempt([&] {
        const Arguments::Area area = Arguments::area(arguments);
        within(area.passageID);
        for (const qint64 side : {area.before, area.after}) {
            if (side < 0 || side > Arguments::areaWidth)
                std::abort();
        }
    });
    attempt([&] {
        if (characterCount(Arguments::string(arguments, QStringLiteral("source_id"))) > Arguments::stringLimit)
            std::abort();
    });
    return 0;
}
