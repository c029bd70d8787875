/*
 * Turns two moments into a phrase such as "yesterday" in two steps. largestUnit picks one unit and
 * a signed whole amount, negative for the past, and ICU's formatter for the language puts them
 * into words. If the formatter could not be made, or the formatting fails, plainDate gives the
 * date itself in short form, so the caller gets text either way.
 */
#include "app/RelativeDate.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

struct Offset {
    double amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

// The largest unit of the calendar difference, counted from the earlier date
// as a calendar does: whole years, then whole months, weeks, days, hours…
Offset largestUnit(const QDateTime& date, const QDateTime& now)
{
    const bool past = date < now;
    const QDateTime from = past ? date : now;
    const QDateTime to = past ? now : date;
    const double sign = past ? -1 : 1;

    // Subtracting year numbers counts New Year crossings, not whole years. From 31 December 2023
    // to 1 January 2024 it gives 1, but a year added to the start passes the end, so it drops to
    // 0. The months go the same way, from 1 to 0, and the result is one day.
    qint64 years = to.date().year() - from.date().year();
    if (from.addYears(int(years)) > to)
        --years;
    if (years > 0)
        return {sign * double(years), UDAT_REL_UNIT_YEAR};

    qint64 months = (to.date().year() * 12 + to.date().month()) - (from.date().year() * 12 + from.date().month());
    if (from.addMonths(int(months)) > to)
        --months;
    if (months > 0)
        return {sign * double(months), UDAT_REL_UNIT_MONTH};

    // daysTo looks at dates alone and so counts midnights. From 23:00 to 01:00 the next day it
    // gives 1, which the check below takes back to 0, and the answer becomes 2 hours.
    qint64 days = from.date().daysTo(to.date());
    if (from.addDays(days) > to)
        --days;
    // Weeks are cut down to whole ones: 20 days is 2 weeks. Months were ruled out above, so the
    // amount here is 4 at most.
    if (days >= 7)
        return {sign * double(days / 7), UDAT_REL_UNIT_WEEK};
    if (days > 0)
        return {sign * double(days), UDAT_REL_UNIT_DAY};

    const qint64 seconds = from.secsTo(to);
    if (seconds >= 3600)
        return {sign * double(seconds / 3600), UDAT_REL_UNIT_HOUR};
    if (seconds >= 60)
        return {sign * double(seconds / 60), UDAT_REL_UNIT_MINUTE};
    return {sign * double(seconds), UDAT_REL_UNIT_SECOND};
}

// One formatter per language, made on first use: making one loads locale data.
const icu::RelativeDateTimeFormatter* formatter(AppLanguage language)
{
    // A failed creation is kept as null and not tried again, since the statics below are set once.
    // ICU reports failure through status and not by an exception, so status has to be checked
    // before the object is used.
    static const auto make = [](const char* code) -> std::unique_ptr<icu::RelativeDateTimeFormatter> {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(code), nullptr, UDAT_STYLE_LONG,
                                                                       UDISPCTX_CAPITALIZATION_NONE, status);
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    };
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> arabic = make("ar");
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> english = make("en");
    return language == AppLanguage::arabic ? arabic.get() : english.get();
}

// When ICU has no data for the language: the date itself, which is still true.
QString plainDate(const QDateTime& date, AppLanguage language)
{
    return QLocale(language == AppLanguage::arabic ? QStringLiteral("ar") : QStringLiteral("en"))
        .toString(date, QLocale::ShortFormat);
}

} // namespace

QString relativeDate(const QDateTime& date, const QDateTime& now, AppLanguage language)
{
    const Offset offset = largestUnit(date, now);
    const icu::RelativeDateTimeFormatter* format = formatter(language);
    if (format == nullptr)
        return plainDate(date, language);
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    format->format(offset.amount, offset.unit, text, status);
    if (U_FAILURE(status))
        return plainDate(date, language);
    // ICU and Qt both hold UTF-16, so the units are taken over as they are. The length is passed
    // because the buffer need not end in a zero; QString makes its own copy before text goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}
