#pragma once

#include "settings/AppLanguage.h"

#include <QDateTime>
#include <QString>

// A date told relative to `now` in the language's words: the largest calendar
// unit in which the two differ ("yesterday", "3 weeks ago", "in 2 hours"),
// named where the language has a word for it, with unit names written out.
QString relativeDate(const QDateTime& date, const QDateTime& now, AppLanguage language);
