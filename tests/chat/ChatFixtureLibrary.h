#pragma once

#include "support/FixtureLibrary.h"

#include <QString>

// The library the chat tests read, built by the shared builder: two chapters of
// voweled passages longer than a quotation, a unit of more than 12000
// characters, a page of ten units, links of every status, a legacy id, the
// sources "matn" and "dictionary", and a chapter of very long passages for the
// character budgets.
namespace ChatFixtureLibrary {

// Without "matn" among the sources when withMatnSource is false.
QString sql(bool withMatnSource = true);

// Passage 11, position 2, is the usual open passage. Its linked units are 100
// (source-checked, with a checked excerpt), 101 (reviewed, no excerpt), 102
// (candidate) and 103 (rejected). Unit 104 (orvatt 1:50) is long and has
// "الماء المطلق" at character 1200. Units 200...209 fill lumask 3:40.
// Passages 30 and 31 hold "بيع الغرر" in 30000 characters each; passage 32
// holds "الشفعة" in 2000 characters.
inline constexpr qint64 openPassage = 11;

// The whole text of passage 11 as the library holds it.
QString passage11Text();
QString longUnitText();

} // namespace ChatFixtureLibrary
