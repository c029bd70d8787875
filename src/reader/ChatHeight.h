#pragma once

// The chat panel's expanded height in a reading area of this height.
int chatExpandedHeight(int readingHeight);

// What the reading area holds besides the expanded chat panel's lower part,
// in pixels of the area's height.
struct ChatRoom {
    // The whole reading area, the panel included.
    int readingHeight = 0;
    // What stays above the panel's lower part while there is room: the
    // panel's header bar and the text asked about, a few lines of it.
    int kept = 0;
    // What stays above it whatever the chat needs: the panel's header bar,
    // the matn's first lines and the panes' headers. Below the kept lines the
    // panes' lines give way before the chat's own chrome does.
    int keptAtLeast = 0;
    // The height that shows the chat's chrome and what it opens on whole;
    // 0 for a panel that takes what it is given.
    int chatWhole = 0;

    bool operator==(const ChatRoom&) const = default;
};

// The panel's share lowered so that the kept lines stay in sight, yet never
// below the least the panel needs, and raised where there is room so that
// the chat opens whole.
int fittedChatHeight(const ChatRoom& room);
