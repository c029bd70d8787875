#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

// Keeps everything the program logs while it lives, with every category on
// (Qt's network code included) except the stand-in's own server, which prints
// the requests it receives. One at a time.
class KeptLog {
public:
    KeptLog();
    ~KeptLog();
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;

    // Each message as "<category> <text>", a line each.
    QString text() const;
    // Whether the key, a bearer token or an authorization header was logged.
    bool showsSecret(const QString& key) const;

private:
    QLoggingCategory::CategoryFilter m_previousFilter;
    QtMessageHandler m_previousHandler;
};
