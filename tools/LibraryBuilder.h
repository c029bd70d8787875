#pragma once

#include <QString>
#include <QStringList>

// Builds library and roots databases from SQL text. The shipped sample library,
// the tests' fixture libraries and the benchmark library all come from here, so
// their full-text tables always hold text normalised by the program's own
// normaliser. Failures throw std::runtime_error naming the statement's error.
namespace LibraryBuilder {

// Creates the tables of librarySchema() in a new database at the path (replacing
// any file there), runs the scripts into it, then creates and fills passage_search, unit_search and dictionary_search.
void buildLibrary(const QString& path, const QStringList& sqlScripts);

// Runs the scripts into a new roots database at the path.
void buildRoots(const QString& path, const QStringList& sqlScripts);

// Runs SQL on a finished database as it stands.
void amend(const QString& path, const QString& sql);

// The table layout the library queries read, without any rows.
QString librarySchema();

} // namespace LibraryBuilder
