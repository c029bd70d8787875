#pragma once

#include <QList>
#include <QString>

#include <optional>

// TODO(text helpers): stands in for the shared grapheme and diacritic-insensitive
// text helpers until they are on main; every chat count of characters goes
// through here so that the switch is one place.
namespace ChatText {

// Where each character (grapheme cluster) starts, as UTF-16 indexes.
QList<qsizetype> clusterStarts(const QString& text);
qsizetype length(const QString& text);
QString prefix(const QString& text, qsizetype characters);
// Runs of whitespace as one space, none at either end.
QString collapsedWhitespace(const QString& text);
// The UTF-16 index of the first occurrence of needle, vowel signs and other
// combining marks ignored on both sides.
std::optional<qsizetype> findIgnoringMarks(const QString& text, const QString& needle);

} // namespace ChatText
