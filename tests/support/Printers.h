#pragma once

// How gtest shows these values when a comparison of them fails, instead of
// their bytes. Every test source takes this in first (tests/CMakeLists.txt).

#include "library/LibraryRecords.h"
#include "state/StudyRecords.h"

#include <QVariant>

#include <iosfwd>

void PrintTo(const QVariant& value, std::ostream* out);

void PrintTo(const Chapter& chapter, std::ostream* out);
void PrintTo(const Passage& passage, std::ostream* out);
void PrintTo(const BookSource& source, std::ostream* out);
void PrintTo(const Commentary& unit, std::ostream* out);
void PrintTo(const DictionaryEntry& entry, std::ostream* out);
void PrintTo(const BookHit& hit, std::ostream* out);
void PrintTo(const MatnSearchResult& result, std::ostream* out);
void PrintTo(const DerivedRoots& roots, std::ostream* out);

void PrintTo(const RecentSearch& search, std::ostream* out);
void PrintTo(const ReadingSession& session, std::ostream* out);
void PrintTo(const Route& route, std::ostream* out);
