#pragma once

#include <QByteArray>
#include <QException>
#include <QNetworkReply>
#include <QString>

// A request to an outside service that got no HTTP reply at all (no
// connection, a time-out, an abort), with the network layer's own description,
// which callers show as it is. It crosses a QFuture intact.
class NetworkError : public QException {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString& description)
        : m_code(code)
        , m_description(description)
        , m_what(description.toUtf8())
    {
    }

    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const { return m_description; }

    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    NetworkError* clone() const override { return new NetworkError(*this); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_description;
    QByteArray m_what;
};
