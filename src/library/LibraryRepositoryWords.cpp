#include "library/LibraryRepository.h"

#include "library/ArabicText.h"
#include "library/QueryBound.h"
#include "library/RootGuesser.h"

DerivedRoots LibraryRepository::roots(const QString& word)
{
    const QString normalized = ArabicText::normalize(QueryBound::bounded(word));
    if (normalized.isEmpty() || normalized.contains(QLatin1Char(' ')))
        return DerivedRoots::none();

    if (m_rootsDB) {
        const QList<QString> stored =
            rows<QString>(QStringLiteral("SELECT roots FROM word_roots WHERE word=?"), {normalized},
                          [](const Row& row) { return row.text(0); }, m_rootsDB);
        // A stored empty text is an answer too: the word has no root.
        if (!stored.isEmpty())
            return DerivedRoots{stored.first().split(QLatin1Char(' '), Qt::SkipEmptyParts), false};
    }

    if (!m_dictionaryRoots) {
        const QList<QString> all = rows<QString>(QStringLiteral("SELECT DISTINCT root FROM dictionary WHERE length(root)>=2"),
                                                 {}, [](const Row& row) { return row.text(0); });
        m_dictionaryRoots = QSet<QString>(all.cbegin(), all.cend());
    }
    const QStringList guessed = RootGuesser::candidates(normalized, *m_dictionaryRoots, 3);
    if (guessed.isEmpty())
        return DerivedRoots::none();
    return DerivedRoots{guessed, true};
}

QList<DictionaryEntry> LibraryRepository::dictionary(const QString& word, qint64 limit)
{
    const QString normalized = ArabicText::normalize(QueryBound::bounded(word));
    if (normalized.isEmpty())
        return {};
    const QString key = QString(normalized).remove(QLatin1Char(' '));
    const QString phrase = QLatin1Char('"') + normalized + QLatin1Char('"');

    QStringList others;
    for (const QString& root : roots(word).roots) {
        if (root != key)
            others.append(root);
    }
    const QString placeholders = QStringList(others.size(), QStringLiteral("?")).join(QLatin1Char(','));

    QString sql = QStringLiteral("SELECT d.id,d.headword,d.text,d.volume,d.page FROM dictionary d\nWHERE d.root=?");
    if (!others.isEmpty())
        sql += QStringLiteral(" OR d.root IN (") + placeholders + QLatin1Char(')');
    sql += QStringLiteral(" OR d.id IN (SELECT rowid FROM dictionary_search WHERE dictionary_search MATCH ?)\n"
                          "ORDER BY CASE WHEN d.root=? THEN 0");
    if (!others.isEmpty())
        sql += QStringLiteral(" WHEN d.root IN (") + placeholders + QStringLiteral(") THEN 1");
    sql += QStringLiteral(" ELSE 2 END,d.id LIMIT ?");

    QList<Argument> arguments{key};
    for (const QString& root : others)
        arguments.append(root);
    arguments.append(phrase);
    arguments.append(key);
    for (const QString& root : others)
        arguments.append(root);
    arguments.append(limit);

    return rows<DictionaryEntry>(sql, arguments, [](const Row& row) {
        return DictionaryEntry{row.integer(0), row.text(1), row.text(2), row.integer(3), row.integer(4)};
    });
}
