#pragma once

#include <QString>

// The excerpt shown for a commentary search hit: up to 340 characters of the
// unit's text, starting 70 characters before the first place the query (as
// typed, ignoring letter case and diacritics) occurs, with "… " in front when
// that is not the text's start; the text's first 340 characters when the query
// does not occur. Characters are user-perceived characters.
QString hitExcerpt(const QString& text, const QString& query);
