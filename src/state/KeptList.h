#pragma once

#include "settings/Defaults.h"
#include "settings/DefaultsFormat.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtDebug>

#include <optional>
#include <utility>

// A list the settings keep under one key, read element by element: an element
// this version cannot read costs only itself. It is logged briefly, never
// shown, and written back as it was stored after the readable elements on
// every write of the list: the user never saw it, so cannot have removed it.
// Nor does it count against a bound the list keeps, where it would push out
// the user's own entries; it cannot make the list grow either, as no write
// adds one.
//
// A value that is no list at all is left as it is until the list is first
// written, and then set aside under a key of its own rather than replaced.
//
// Element is what the stored list holds: a settings value (QVariant) or a
// JSON value of a list stored as JSON data.
template <typename Element>
class KeptList {
public:
    explicit KeptList(QString key) : m_key(std::move(key)) {}

    const QString& key() const { return m_key; }

    // The values of the stored elements that decode, in their order; the
    // others are kept. elements is none when the key holds a value that is
    // no list; read is not called when it holds nothing.
    template <typename Value, typename Decode>
    QList<Value> read(const std::optional<QList<Element>>& elements, Decode decode)
    {
        if (!elements) {
            qWarning("The value stored under %s is not a list and cannot be read; it is left as it is until the list is next written",
                     qUtf8Printable(m_key));
            return {};
        }
        m_isList = true;
        QList<Value> values;
        for (const Element& element : *elements) {
            if (std::optional<Value> value = decode(element)) {
                values.append(std::move(*value));
            } else {
                qWarning("An element stored under %s cannot be read; it is skipped and kept as it is: %s",
                         qUtf8Printable(m_key), qUtf8Printable(DefaultsFormat::briefly(storedForm(element))));
                m_unread.append(element);
            }
        }
        return values;
    }

    // The list to write under the key: the readable elements, then the unread
    // ones as they were stored. Before the first write over a value that was
    // no list, that value is set aside.
    QList<Element> written(Defaults& defaults, QList<Element> readable)
    {
        if (!m_isList) {
            // Also a value the settings format itself could not read, which
            // reads as none: only the settings see it.
            defaults.setAside(m_key);
            m_isList = true;
        }
        readable.append(m_unread);
        return readable;
    }

private:
    static QJsonValue storedForm(const QVariant& element) { return DefaultsFormat::stored(element); }
    static QJsonValue storedForm(const QJsonValue& element) { return element; }

    QString m_key;
    QList<Element> m_unread;
    // Whether the key was read as a list or written since: a write then
    // replaces only what is written back.
    bool m_isList = false;
};
