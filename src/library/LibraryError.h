#pragma once

#include <QException>
#include <QString>

// A failure of the library with the description the user is shown. It derives
// from QException so that it crosses a QFuture intact.
class LibraryError : public QException {
public:
    enum class Kind { database, missingDatabase };

    static LibraryError database(const QString& message);
    static LibraryError missingDatabase();

    Kind kind() const { return m_kind; }
    // The SQLite message, or "Cannot open database"; empty for a missing library.
    QString message() const { return m_message; }
    QString description() const;

    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    LibraryError* clone() const override { return new LibraryError(*this); }

private:
    LibraryError(Kind kind, QString message);

    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};
