#pragma once

#include <QHostAddress>
#include <QString>

// Whether a URL's host is this machine's loopback address written as one
// (127.0.0.1 or ::1). A name such as "localhost" does not count: a resolver
// may send it anywhere.
inline bool isLoopbackAddress(const QString& host)
{
    const QHostAddress address(host);
    return !address.isNull()
        && (address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6));
}
