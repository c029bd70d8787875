#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The user's preferences and reading state, kept by key. Values keep their type
// across runs (bool, integer, real, text, list, map, data), every write reaches
// the file at once (a burst of setValueSoon calls soon after it ends), and changed(key) lets views bound to a key follow it.
// Safe to read from any thread; written on the main thread.
//
// A settings file that cannot be read at all is never written over: it is
// renamed aside with a time stamp and the settings start from their defaults.
// A single value that cannot be read is kept in the file as it was stored and
// reads as no value.
class QTimer;

class Defaults : public QObject {
    Q_OBJECT
public:
    // The application's own settings (organisation "Sorvik", application "Talvera Sorvik").
    static Defaults& standard();
    // Settings in the given file, for tests and tools.
    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    // An invalid QVariant when the key has no value.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // For a value set many times in a row, such as a size while its slider is
    // dragged: read back at once like any other, but written to the file once
    // the changes pause (writeDelay), and at the latest when these settings
    // close or the application quits.
    void setValueSoon(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes what setValueSoon holds back now.
    void flush();

    static constexpr int writeDelay = 500;

    // Where an unreadable settings file was kept when these settings were
    // opened, once: the first call hands it on so the user is told only once.
    std::optional<QString> takeKeptAsidePath();
    // The message that tells the user about it.
    static QString keptAsideMessage(const QString& path);

Q_SIGNALS:
    void changed(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Defaults(const std::function<std::unique_ptr<QSettings>()>& open);
    void open(const std::function<std::unique_ptr<QSettings>()>& make);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    std::optional<QString> m_keptAside;
    // Runs out when values set with setValueSoon are to be written.
    QTimer* m_pendingWrite = nullptr;
};
