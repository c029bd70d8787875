#include "reader/ChatHeight.h"

#include <algorithm>

namespace {

// Below this the expanded panel has no room for its composer and a turn.
constexpr int leastChatHeight = 160;

} // namespace

int chatExpandedHeight(int readingHeight) { return int(std::min(std::max(0.55 * readingHeight, 180.0), 420.0)); }

int fittedChatHeight(const ChatRoom& room)
{
    const int shared = std::min(chatExpandedHeight(room.readingHeight),
                                std::max(leastChatHeight, room.readingHeight - room.kept));
    return std::max(shared, std::min(room.chatWhole, room.readingHeight - room.keptAtLeast));
}
