#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include "app/ReleaseVersion.h"

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// The release feed that "Check for Updates…" reads: a JSON object whose
// "version" names the newest release. Nothing is downloaded or run; the
// system's package manager installs releases.
namespace ReleaseFeed {

// Names the feed, in place of the build's own setting; empty: no feed.
inline constexpr char addressVariable[] = "SORVIK_RELEASE_FEED_URL";
inline constexpr qint64 maximumBytes = 64 * 1024;
inline constexpr std::chrono::milliseconds standardTimeout{15000};

// The feed this process reads: the environment's when it names one, else the
// build's; empty when neither does.
QString configuredAddress();

// An address the check may fetch: https to any host, plain http only to
// 127.0.0.1 or ::1 (where nobody on the way can change the answer). None for
// anything else, which is then never requested.
std::optional<QUrl> fetchableAddress(const QString& text);

// The version this program is.
QVersionNumber runningVersion();

// Fetches the feed and reads its version. None on any failure: no
// connection, a status other than 200 (a redirect is never followed), no
// whole answer within `timeout`, a body over maximumBytes, or a body that
// lists no version.
QCoro::Task<std::optional<QVersionNumber>> fetch(QNetworkAccessManager& network, QUrl address,
                                                 std::chrono::milliseconds timeout = standardTimeout);

} // namespace ReleaseFeed
