#pragma once

#include <QByteArray>

// The little a later launch and the running process say to each other on the
// single-instance socket, read as it arrives. Anyone who can reach the socket
// can write to it, so nothing but the exact message has any effect.
namespace InstanceMessage {

// What a later launch sends, and what the running process answers.
inline const QByteArray activation = QByteArrayLiteral("sorvik-activate-1\n");
inline const QByteArray answer = QByteArrayLiteral("ok\n");

enum class Reading {
    incomplete, // the beginning of the message: wait for more
    activation, // the whole message, and nothing after it
    refused,    // anything else: drop the peer
};

// What the bytes received so far on one connection are.
Reading read(const QByteArray& received);

// How many bytes to read next: what finishes the message and one more, so
// that a longer message shows itself without the reader taking all of it.
qsizetype wanted(const QByteArray& received);

} // namespace InstanceMessage
