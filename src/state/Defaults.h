#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QVariant>

#include <memory>

// The user's preferences and reading state, kept by key. Values keep their type
// across runs (bool, integer, real, text, list, map, data), every write reaches
// the file at once, and changed(key) lets views bound to a key follow it.
// Safe to read from any thread; written on the main thread.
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
    void remove(const QString& key);

Q_SIGNALS:
    void changed(const QString& key);

private:
    explicit Defaults(std::unique_ptr<QSettings> settings);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
