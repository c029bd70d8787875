/*
 * Writes the program's records as readable text for googletest, which calls PrintTo by overload
 * when an assertion fails. The overloads are in the global namespace so that googletest can find
 * them, while the formatting helpers stay private to this source. Records that contain others,
 * such as hits, search results and routes, call the inner record's overload, so a change to one
 * format shows up in all of them.
 */
#include "support/Printers.h"

#include <QDebug>

#include <ostream>

namespace {

// A text in quotes, as it reads.
std::string quoted(const QString& text) { return '"' + text.toStdString() + '"'; }

// Converted to UTC with milliseconds, so that equal moments print alike in any time zone and close
// ones can be told apart.
std::string date(const QDateTime& moment)
{
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs).toStdString() : std::string("(no date)");
}

std::string ids(const QList<qint64>& list)
{
    std::string text = "[";
    // The separator goes before every element but the first: 10 and 11 give "[10, 11]", and an
    // empty list gives "[]".
    for (qsizetype i = 0; i < list.size(); ++i)
        text += (i ? ", " : "") + std::to_string(list[i]);
    return text + ']';
}

} // namespace

void PrintTo(const QVariant& value, std::ostream* out)
{
    QString text;
    // The temporary QDebug ends with this statement, so text is complete when the next one reads
    // it.
    QDebug(&text).nospace() << value;
    *out << text.toStdString();
}

void PrintTo(const Chapter& chapter, std::ostream* out)
{
    *out << "Chapter{" << chapter.id << ", " << quoted(chapter.title) << ", " << chapter.count << " passages}";
}

void PrintTo(const Passage& passage, std::ostream* out)
{
    *out << "Passage{id " << passage.id << ", chapter " << passage.chapterID << " " << quoted(passage.chapterTitle)
         << ", position " << passage.position << ", volume " << passage.volume << " page " << passage.page
         << ", source " << quoted(passage.citationSourceID) << ", text " << quoted(passage.text);
    // Optional parts are printed only when they hold something, which keeps the usual message
    // short.
    if (!passage.editorialNote.isEmpty())
        *out << ", note " << quoted(passage.editorialNote);
    *out << '}';
}

void PrintTo(const BookSource& source, std::ostream* out)
{
    *out << "BookSource{" << quoted(source.id) << ", " << quoted(source.title) << " by " << quoted(source.author)
         << ", version " << quoted(source.version);
    if (source.url)
        *out << ", " << source.url->toString().toStdString();
    if (!source.note.isEmpty())
        *out << ", note " << quoted(source.note);
    *out << '}';
}

void PrintTo(const Commentary& unit, std::ostream* out)
{
    *out << "Commentary{id " << unit.id << ", source " << quoted(unit.sourceID) << " " << quoted(unit.title)
         << ", volume " << unit.volume << " page " << unit.page;
    if (unit.parentID)
        *out << ", parent " << *unit.parentID;
    *out << ", status " << quoted(unit.status) << (unit.isBookPage ? ", a book page" : "") << ", text "
         << quoted(unit.text);
    // Either field is enough to print both, so the empty one of the pair shows as "".
    if (!unit.evidence.isEmpty() || !unit.method.isEmpty())
        *out << ", evidence " << quoted(unit.evidence) << ", method " << quoted(unit.method);
    if (!unit.reviewNote.isEmpty() || !unit.sourceExcerpt.isEmpty())
        *out << ", review " << quoted(unit.reviewNote) << ", excerpt " << quoted(unit.sourceExcerpt);
    *out << '}';
}

void PrintTo(const DictionaryEntry& entry, std::ostream* out)
{
    *out << "DictionaryEntry{id " << entry.id << ", " << quoted(entry.headword) << ", volume " << entry.volume
         << " page " << entry.page << ", text " << quoted(entry.text) << '}';
}

void PrintTo(const BookHit& hit, std::ostream* out)
{
    *out << "BookHit{passages " << ids(hit.passageIDs) << ", ";
    PrintTo(hit.unit, out);
    *out << '}';
}

void PrintTo(const MatnSearchResult& result, std::ostream* out)
{
    // Indexed by the kind's numeric value, so the names must follow the order of the enum, and a
    // new kind needs its name here or the lookup runs past the end.
    static const char* const kinds[] = {"exact", "similar", "none"};
    *out << "MatnSearchResult{" << kinds[int(result.kind)] << ", " << result.passages.size() << " passages";
    // The count comes first, then every passage in full, in result order.
    for (const Passage& passage : result.passages) {
        *out << ", ";
        PrintTo(passage, out);
    }
    *out << '}';
}

void PrintTo(const DerivedRoots& roots, std::ostream* out)
{
    *out << "DerivedRoots{" << quoted(roots.roots.join(QStringLiteral(", "))) << (roots.isGuess ? ", a guess" : "")
         << '}';
}

void PrintTo(const RecentSearch& search, std::ostream* out)
{
    *out << "RecentSearch{" << quoted(search.query) << " in " << quoted(search.scope) << ", " << date(search.date)
         << '}';
}

void PrintTo(const ReadingSession& session, std::ostream* out)
{
    *out << "ReadingSession{" << session.id.toString(QUuid::WithoutBraces).toStdString() << ", "
         << date(session.started) << " to " << date(session.updated) << ", passages " << session.firstPassageID
         << " to " << session.lastPassageID << " (" << session.passageCount << "), chapter "
         << quoted(session.chapterTitle) << ", last text " << quoted(session.lastText) << '}';
}

void PrintTo(const Route& route, std::ostream* out)
{
    *out << "Route{";
    // The reader is asked about first. After that get_if gives null for a type the destination
    // does not hold, so a destination that is neither a chapter nor a book page prints as
    // "Route{}".
    if (route.isReader())
        *out << "reader";
    else if (const auto* chapter = std::get_if<Chapter>(&route.destination))
        PrintTo(*chapter, out);
    else if (const auto* page = std::get_if<BookHit>(&route.destination))
        PrintTo(*page, out);
    *out << '}';
}
