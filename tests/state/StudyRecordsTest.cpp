/*
 * Checks the small value types behind the study history and the display settings: dates, recent
 * searches, reading sessions, routes, search scopes and appearances. The records are turned into
 * JSON and back, then damaged one field at a time to show that a bad record is refused whole. The
 * scope and appearance tests change state shared by the process (an environment variable, the
 * language, the application palette), so each puts it back before it ends.
 */
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "state/SearchScope.h"
#include "state/StudyRecords.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The quarter and half seconds are exact both as binary fractions and as whole milliseconds (250
// and 500), so a round trip can be compared for equality without a tolerance.
ReadingSession sampleSession()
{
    return ReadingSession{QUuid::fromString(QStringLiteral("6f1c2a9e-0b3d-4c5e-8f7a-1b2c3d4e5f60")),
                          fromReferenceSeconds(800000000.25),
                          fromReferenceSeconds(800000100.5),
                          12,
                          15,
                          QStringLiteral("كتاب الطهارة"),
                          QStringLiteral("الماء طهور"),
                          4};
}

// Text that is not a valid JSON object gives an empty object. A typing error in one of the damaged
// samples would therefore be refused for missing fields and not for the damage it is meant to
// show.
QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

TEST(StudyRecords, DatesAreSecondsSinceTheStartOf2001)
{
    // One and a half seconds into 2001 is 1.5. Times before the start count downwards: -0.25 is
    // the last quarter second of 2000, 23:59:59.750.
    const QDateTime date = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
    EXPECT_DOUBLE_EQ(referenceSeconds(date), 1.5);
    EXPECT_EQ(fromReferenceSeconds(-0.25), QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 750), Qt::UTC));
}

// Stored dates come from a file anyone can edit: one near the 64-bit limit is
// refused when read, and a date near it is written without overflowing.
TEST(StudyRecords, DatesNearThe64BitLimitAreRefusedOrWrittenSafely)
{
    // The second number is in range as seconds, but times 1000 for milliseconds it comes to about
    // -9.22e18, the edge of the 64-bit range. The third is at that edge before any conversion.
    for (const char* bad : {R"({"query":"a","scope":"matn","date":1e300})",
                            R"({"query":"a","scope":"matn","date":-9.2233720368547758e15})",
                            R"({"query":"a","scope":"matn","date":9.2233720368547758e18})"})
        EXPECT_EQ(RecentSearch::fromJson(parsed(bad)), std::nullopt) << bad;
    QJsonObject session = sampleSession().toJson();
    // The lowest 64-bit value is about -9.22e18, so -1e19 does not fit even before it is turned
    // into milliseconds. The other fields stay good, so this date alone causes the refusal.
    session.insert(QStringLiteral("updated"), -1e19);
    EXPECT_EQ(ReadingSession::fromJson(session), std::nullopt);

    // Counting from 2001 and not 1970 shifts a date by 978307200 seconds. Taking that off the
    // lowest millisecond count in integers would overflow, so both ends of the range are tried,
    // and the number written must also read back as a valid date.
    for (const qint64 limit : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        const double seconds = referenceSeconds(QDateTime::fromMSecsSinceEpoch(limit, Qt::UTC));
        EXPECT_TRUE(std::isfinite(seconds));
        EXPECT_TRUE(fromReferenceSeconds(seconds).isValid());
    }
}

TEST(StudyRecords, RecentSearchIsIdentifiedByScopeAndQueryAndRoundTrips)
{
    const RecentSearch search{QStringLiteral("الماء"), QStringLiteral("commentaries"), fromReferenceSeconds(12.5)};
    EXPECT_EQ(search.id(), QStringLiteral("commentaries|الماء"));
    EXPECT_EQ(RecentSearch::fromJson(search.toJson()), search);
    // A literal pins the stored key names. Renaming a key in both toJson and fromJson would still
    // pass the round trip above, but searches already stored could no longer be read.
    EXPECT_EQ(RecentSearch::fromJson(parsed(R"({"date":12.5,"scope":"commentaries","query":"الماء"})")), search);

    // A missing date, a date given as text and a query given as a number each refuse the whole
    // record; no default is filled in.
    for (const char* bad : {R"({"query":"a","scope":"matn"})", R"({"query":"a","scope":"matn","date":"2001-01-01"})",
                            R"({"query":1,"scope":"matn","date":0})"})
        EXPECT_EQ(RecentSearch::fromJson(parsed(bad)), std::nullopt) << bad;
}

TEST(StudyRecords, ReadingSessionRoundTripsWithAnUpperCaseUuid)
{
    const ReadingSession session = sampleSession();
    const QJsonObject json = session.toJson();
    // QUuid prints lower case within braces unless told otherwise, so the stored form, upper case
    // without braces, has to be made on purpose.
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), QStringLiteral("6F1C2A9E-0B3D-4C5E-8F7A-1B2C3D4E5F60"));
    EXPECT_EQ(json.value(QStringLiteral("started")).toDouble(), 800000000.25);
    EXPECT_EQ(ReadingSession::fromJson(json), session);

    // Each row spoils one field of a good record. The braced id is one QUuid itself would accept,
    // so the reader has to check the form as well. 4.5 is a number but not a whole count, and
    // Undefined stands for a key that is absent.
    const QList<std::pair<const char*, QJsonValue>> damaged{
        {"id", QJsonValue(QStringLiteral("{6F1C2A9E-0B3D-4C5E-8F7A-1B2C3D4E5F60}"))},
        {"id", QJsonValue(QStringLiteral("not-a-uuid"))},
        {"passageCount", QJsonValue(QStringLiteral("4"))},
        {"passageCount", QJsonValue(4.5)},
        {"updated", QJsonValue(QJsonValue::Null)},
        {"lastText", QJsonValue(QJsonValue::Undefined)},
    };
    for (const auto& [key, value] : damaged) {
        QJsonObject broken = json;
        if (value.isUndefined())
            broken.remove(QLatin1String(key));
        else
            broken.insert(QLatin1String(key), value);
        EXPECT_EQ(ReadingSession::fromJson(broken), std::nullopt) << key;
    }
}

TEST(StudyRecords, RoutesCompareAndHashByCaseAndPayload)
{
    const Chapter first{1, QStringLiteral("كتاب الطهارة"), 3};
    const Chapter second{2, QStringLiteral("كتاب الصلاة"), 4};
    // The hit needs no more than a unit id here.
    BookHit hit;
    hit.unit.id = 7;
    EXPECT_EQ(Route::reader(), Route::reader());
    EXPECT_EQ(Route::chapter(first), Route::chapter(first));
    EXPECT_NE(Route::chapter(first), Route::chapter(second));
    EXPECT_NE(Route::chapter(first), Route::page(hit));
    EXPECT_TRUE(Route::reader().isReader());
    EXPECT_FALSE(Route::page(hit).isReader());
    // Five routes go in and three remain, because the reader and the first chapter are each given
    // twice. This fails if equal routes hash differently.
    const QSet<Route> routes{Route::reader(), Route::chapter(first), Route::chapter(first), Route::page(hit), Route::reader()};
    EXPECT_EQ(routes.size(), 3);
}

TEST(StudyRecords, SearchScopesOfferMeaningOnlyWithTheMeaningIndex)
{
    for (SearchScope scope : {SearchScope::matn, SearchScope::commentaries, SearchScope::meaning})
        EXPECT_EQ(SearchScopes::fromRawValue(SearchScopes::rawValue(scope)), scope);
    EXPECT_EQ(SearchScopes::rawValue(SearchScope::commentaries), QStringLiteral("commentaries"));
    // Raw values are matched with their case, so "Matn" is no scope.
    EXPECT_EQ(SearchScopes::fromRawValue(QStringLiteral("Matn")), std::nullopt);

    // The resource folder is named by an environment variable that the whole process shares. It is
    // put back before the expectations.
    const QByteArray shipped = qgetenv("TALVERA_SORVIK_RESOURCES");
    QTemporaryDir resources;
    qputenv("TALVERA_SORVIK_RESOURCES", resources.path().toUtf8());
    const QList<SearchScope> without = SearchScopes::allCases();
    // An empty file is enough: the scope is offered because the index exists, and its contents
    // play no part. The second call must notice the new file, so the answer may not be kept from
    // the first.
    QFile index(QDir(resources.path()).filePath(QStringLiteral("matn-embeddings.bin")));
    index.open(QIODevice::WriteOnly);
    index.close();
    const QList<SearchScope> with = SearchScopes::allCases();
    qputenv("TALVERA_SORVIK_RESOURCES", shipped);

    EXPECT_EQ(without, (QList<SearchScope>{SearchScope::matn, SearchScope::commentaries}));
    EXPECT_EQ(with, (QList<SearchScope>{SearchScope::matn, SearchScope::commentaries, SearchScope::meaning}));
}

TEST(StudyRecords, AppearanceTitlesAndPalettes)
{
    EXPECT_EQ(AppAppearances::allCases(),
              (QList<AppAppearance>{AppAppearance::system, AppAppearance::light, AppAppearance::dark}));
    EXPECT_EQ(AppAppearances::fromRawValue(QStringLiteral("dark")), AppAppearance::dark);
    EXPECT_EQ(AppAppearances::fromRawValue(QStringLiteral("Dark")), std::nullopt);
    EXPECT_EQ(AppAppearances::title(AppAppearance::light), QStringLiteral("Light"));
    // Titles follow the current language at the moment of the call, so English must be set again
    // for the tests after this one.
    AppLanguages::setCurrent(AppLanguage::arabic);
    EXPECT_EQ(AppAppearances::title(AppAppearance::dark), QStringLiteral("داكن"));
    AppLanguages::setCurrent(AppLanguage::english);

    EXPECT_FALSE(AppAppearances::isDark(AppAppearances::lightPalette()));
    EXPECT_TRUE(AppAppearances::isDark(AppAppearances::darkPalette()));

    // Noted before the first apply(), as it is the colour that System has to bring back at the
    // end.
    const QColor desktopWindow = QGuiApplication::palette().color(QPalette::Window);
    AppAppearances::apply(AppAppearance::light);
    // The light palette is judged by contrast, with the window lighter than its text. The dark one
    // must also match darkPalette() exactly.
    EXPECT_GT(QGuiApplication::palette().color(QPalette::Window).lightness(),
              QGuiApplication::palette().color(QPalette::WindowText).lightness());
    AppAppearances::apply(AppAppearance::dark);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), AppAppearances::darkPalette().color(QPalette::Window));
    EXPECT_LT(QGuiApplication::palette().color(QPalette::Window).lightness(),
              QGuiApplication::palette().color(QPalette::WindowText).lightness());
    // System hands the colours back to the desktop.
    AppAppearances::apply(AppAppearance::system);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), desktopWindow);
}
