#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A small morphological guesser for words the roots database does not know:
// it strips clitics, prefixes and suffixes, removes the letters that derivation
// patterns add, restores weak letters, and keeps only roots it is told are real.
namespace RootGuesser {

// At most `limit` members of `known`, cheapest derivation first, ties by the
// root's letters. Pure; safe on any thread.
QStringList candidates(const QString& word, const QSet<QString>& known, qsizetype limit);

} // namespace RootGuesser
