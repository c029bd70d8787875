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
    const QString inOthers = QStringLiteral(" IN (")
        + QStringList(others.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');

    // Entries filed under the word, then under its other roots, then those only
    // the full text finds, each group by id. Asked as one OR, the database had
    // to fetch every full-text match (a common word matches thousands of
    // definitions) and sort them all for the first few; asked group by group,
    // each group stops at the limit, and the full-text group is read in rowid
    // order straight from the index.
    const QString columns = QStringLiteral("d.id,d.headword,d.text,d.volume,d.page");
    QString sql = QStringLiteral("SELECT * FROM (SELECT ") + columns
        + QStringLiteral(",0 AS g FROM dictionary d WHERE d.root=? ORDER BY d.id LIMIT ?)");
    QList<Argument> arguments{key, limit};
    if (!others.isEmpty()) {
        sql += QStringLiteral(" UNION ALL SELECT * FROM (SELECT ") + columns
            + QStringLiteral(",1 FROM dictionary d WHERE d.root") + inOthers + QStringLiteral(" ORDER BY d.id LIMIT ?)");
        for (const QString& root : others)
            arguments.append(root);
        arguments.append(limit);
    }
    // A NULL root belongs to no root group, so the full-text group keeps it.
    sql += QStringLiteral(" UNION ALL SELECT * FROM (SELECT ") + columns
        + QStringLiteral(",2 FROM dictionary_search CROSS JOIN dictionary d ON d.id=dictionary_search.rowid "
                         "WHERE dictionary_search MATCH ? AND NOT COALESCE(d.root=?")
        + (others.isEmpty() ? QString() : QStringLiteral(" OR d.root") + inOthers)
        + QStringLiteral(",0) ORDER BY dictionary_search.rowid LIMIT ?) ORDER BY g,id LIMIT ?");
    arguments.append(phrase);
    arguments.append(key);
    for (const QString& root : others)
        arguments.append(root);
    arguments.append(limit);
    arguments.append(limit);

    return rows<DictionaryEntry>(sql, arguments, [](const Row& row) {
        return DictionaryEntry{row.integer(0), row.text(1), row.text(2), row.integer(3), row.integer(4)};
    });
}
