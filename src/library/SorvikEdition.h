#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// One edition of the application: its names, its base book and the commentaries
// and glosses it ships, in pane order. A build serves exactly one edition.
struct SorvikEdition {
    QString id;
    QString name;
    QString arabicName;
    QString bookTitle;
    QStringList commentaryIDs;
    QHash<QString, QString> shortNames;
    QHash<QString, QString> glossBases;

    QString storageDirectory() const;
    QString defaultPanes() const;

    static SorvikEdition ostrane();
    static SorvikEdition talvera();
    static SorvikEdition quillane();
    static SorvikEdition current();
};
