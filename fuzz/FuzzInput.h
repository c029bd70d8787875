#pragma once

// What the harnesses make of libFuzzer's bytes, in one place.
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

// The first byte picks the reading: UTF-8 as typed, or raw UTF-16 units, so
// that lone surrogates and NUL reach the code too. Call only with size > 0.
inline QString fuzzText(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    return data[0] % 2 ? QString::fromUtf8(bytes, length)
                       : QString(reinterpret_cast<const QChar*>(bytes), length / 2);
}

// Writes the bytes as a fresh database file at path, with no journal or WAL
// left beside it from the previous input.
inline void writeFuzzDatabase(const QString& path, const std::uint8_t* data, std::size_t size)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
}
