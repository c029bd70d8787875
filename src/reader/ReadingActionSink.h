#pragma once

#include "reader/ReadingAction.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Where a reading text's actions go: a handler that runs in a later turn of the
// event loop, in order, while its context lives. Handlers change stores that
// rebuild, or delete, the widget whose event handler sent the action.
class ReadingActionSink {
public:
    using Handler = std::function<void(const ReadingAction&)>;

    ReadingActionSink() = default;
    ReadingActionSink(QObject* context, Handler handler)
        : m_context(context), m_handler(context ? std::move(handler) : Handler())
    {
    }

    explicit operator bool() const { return m_handler && m_context; }

    void send(const ReadingAction& action) const
    {
        if (!*this)
            return;
        QMetaObject::invokeMethod(
            m_context.data(), [handler = m_handler, action] { handler(action); }, Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    Handler m_handler;
};
