#pragma once

#include "settings/PrivateFiles.h"

#include <QMutex>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <optional>

// The user's preferences and reading state, kept by key. Values keep their type
// across runs (bool, integer, real, text, list, map, data), every write reaches
// the file at once (what setValueSoon holds back within writeDelay), and
// changed(key) lets views bound to a key follow it.
// Safe to read from any thread; written on the main thread.
//
// A settings file that cannot be read at all (damaged, empty, unreadable, a
// folder in its place) is never written over: it is renamed aside with a time
// stamp, or left where it is when it cannot be renamed, and the settings start
// from their defaults. A single value that cannot be read is kept in the file
// as it was stored and reads as no value; a value its reader cannot use can
// be set aside under a key of its own (setAside) rather than written over.
//
// A write that fails keeps every value in memory for this run and is tried
// again at the next change; the failure is announced once, until a write
// succeeds again. The file and its folder are made owner-only.
class QTimer;

class Defaults : public QObject {
    Q_OBJECT
public:
    // The application's own settings (organisation "Sorvik", application "Talvera Sorvik").
    static Defaults& standard();
    // Settings in the given file, for tests and tools.
    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    // With another hold-back for setValueSoon than writeDelay, for tests and benchmarks.
    Defaults(const QString& filePath, std::chrono::milliseconds holdBack, QObject* parent = nullptr);
    ~Defaults() override;

    // An invalid QVariant when the key has no value.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // For a value set many times in a row, such as a size while its slider is
    // dragged or the reading position while the reader steps: read back at
    // once like any other, but written to the file at most once per hold-back
    // (writeDelay after the first change held back, however many follow), and
    // at the latest when these settings close, the application quits or any
    // value is set with setValue.
    void setValueSoon(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Moves what the key holds, whether these settings could read it or not,
    // to "<key>.unreadable-<UTC time>" and logs that key: for a value its
    // reader could not make sense of, before a write takes its place. Written
    // with the next write. Nothing happens when the key holds nothing.
    void setAside(const QString& key);
    // Writes what setValueSoon holds back now.
    void flush();

    static constexpr std::chrono::milliseconds writeDelay{1000};
    // A settings file larger than this is not read but set aside, as one that
    // cannot be read: the program never writes one nearly so large (every
    // list it keeps full, each entry as long as its field allows, comes to
    // about 0.75 MB, nearly all of it the recent searches), and reading what
    // stands there whatever its size could take all the memory.
    static constexpr qint64 largestFile = 16 * 1024 * 1024;

    // The settings file that could not be read when these settings were
    // opened, and where it was kept, once: the first call hands it on so the
    // user is told only once.
    std::optional<PrivateFiles::UnreadableFile> takeUnreadable();

    // Why the settings could not be saved, while the last write failed.
    std::optional<QString> writeFailure() const;
    // The message that tells the user a write failed, and why.
    static QString writeFailureMessage(const QString& reason);

Q_SIGNALS:
    void changed(const QString& key);
    // A write failed after the last one succeeded (or after none was made).
    void writeFailed(const QString& reason);

private:
    void read();
    // Writes every value when any was set since the last write that succeeded.
    void write();

    mutable QMutex m_mutex;
    const QString m_path;
    QVariantMap m_values;
    // Values set since the last successful write.
    bool m_unsaved = false;
    // Counts the changes, so that one made while the file is written is not
    // taken for written.
    quint64 m_generation = 0;
    // Set when the file could not be read nor kept aside: it is never written over.
    std::optional<QString> m_writeRefused;
    std::optional<QString> m_writeFailure;
    std::optional<PrivateFiles::UnreadableFile> m_unreadable;
    // Runs out when values set with setValueSoon are to be written.
    QTimer* m_pendingWrite = nullptr;
};
