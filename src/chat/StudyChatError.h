#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

#include <optional>

// A failure of the chat engine. The description is English; whoever shows it
// looks it up in the interface language. The message of invalidArguments is
// its description; invalidCitations carries the diagnostic sent back to the model.
class StudyChatError : public QException {
public:
    enum class Kind { invalidArguments, invalidCitations, invalidResponse, incomplete, limitReached };

    static StudyChatError invalidArguments(const QString& message);
    static StudyChatError invalidCitations(const QString& diagnostic);
    static StudyChatError invalidResponse();
    static StudyChatError incomplete();
    static StudyChatError limitReached();

    Kind kind() const { return m_kind; }
    QString description() const;
    // The diagnostic of invalidCitations; none for the other kinds.
    std::optional<QString> citationDetails() const;

    bool operator==(const StudyChatError& other) const { return m_kind == other.m_kind && m_text == other.m_text; }

    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    StudyChatError* clone() const override { return new StudyChatError(*this); }

private:
    StudyChatError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
    QByteArray m_what;
};
