#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// A failure of meaning search with the description the user is shown. The
// description is looked up in the interface language when it is read, so it
// follows a change of language; the service's own message is shown as received.
// It derives from QException so that it crosses a QFuture intact.
class MeaningSearchError : public QException {
public:
    enum class Kind { server, missingKey, consentRequired, missingIndex, rejectedKey };

    static MeaningSearchError server(const QString& message);
    static MeaningSearchError missingKey();
    static MeaningSearchError consentRequired();
    // reason says why the index file was refused, for the log; the user sees
    // only that the index is missing.
    static MeaningSearchError missingIndex(const QString& reason = QString());
    static MeaningSearchError rejectedKey();

    Kind kind() const { return m_kind; }
    // The service's message carried by a server failure.
    QString message() const { return m_message; }
    QString reason() const { return m_reason; }
    QString description() const;

    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    MeaningSearchError* clone() const override { return new MeaningSearchError(*this); }

private:
    MeaningSearchError(Kind kind, QString message, QString reason);

    Kind m_kind;
    QString m_message;
    QString m_reason;
    QByteArray m_what;
};
