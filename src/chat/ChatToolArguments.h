#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The arguments of the model's tool calls, read before the library sees any of
// them. They come from a remote model and are outside input: every reader takes
// only what it names, within its bounds, and refuses anything else with
// StudyChatError::invalidArguments, whose message goes back to the model. The
// checks of the library itself (a known source, an existing passage) follow
// in the tools, in the order the tools make them.
namespace ChatToolArguments {

inline constexpr qsizetype bytesLimit = 8000; // of the whole text, in UTF-8
inline constexpr qsizetype stringLimit = 500; // characters
inline constexpr qint64 integerLimit = 1000000; // magnitudes stay below it
inline constexpr qint64 areaWidth = 2;

// Throws StudyChatError::invalidArguments with the message for the model.
[[noreturn]] void refuse(const QString& message);

// The text as the JSON object it must be. JsonReadError when it is not JSON.
QJsonObject object(const QString& arguments);

// A string member of at most stringLimit characters.
QString string(const QJsonObject& arguments, const QString& name);

// A whole number below integerLimit in magnitude; none when a member that is
// not required is absent or null.
std::optional<qint64> integer(const QJsonObject& arguments, const QString& name, bool required);

// "search_library": a query with a letter or digit in it, a scope of "matn",
// "commentaries" or "both", and the source filter when "source_id" is text.
struct Search {
    QString query;
    QString scope;
    std::optional<QString> sourceID;
};
Search search(const QJsonObject& arguments);

// "search_library" after its source: the chapter and the positions, a start
// never after the end.
struct Range {
    std::optional<qint64> chapterID;
    std::optional<qint64> start;
    std::optional<qint64> end;
};
Range range(const QJsonObject& arguments);

// "read_page" after its source: none of the three is negative.
struct Page {
    qint64 volume = 0;
    qint64 page = 0;
    qint64 offset = 0;
};
Page page(const QJsonObject& arguments);

// "read_area": a passage and at most areaWidth passages on either side.
struct Area {
    qint64 passageID = 0;
    qint64 before = 0;
    qint64 after = 0;
};
Area area(const QJsonObject& arguments);

// The message of an area that cannot be read, also for a passage that is not there.
QString unknownArea();

} // namespace ChatToolArguments
