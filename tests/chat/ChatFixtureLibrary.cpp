/*
 * Builds the SQL text that fills the library the chat tests read. The row helpers in the unnamed
 * namespace turn values into single INSERT statements, and sql() joins them to a fixed block of
 * sources, chapters and dictionary rows. Rows refer to one another by literal id, so passages,
 * units and links have to be changed together. The two text functions feed sql() and are public as
 * well, so a test can compare what it reads with what was stored.
 */
#include "ChatFixtureLibrary.h"

#include <QStringList>

namespace {

// A voweled clause with a comma and a full stop; about 70 characters.
const QString clause = QStringLiteral("وَالمَاءُ المُطْلَقُ طَهُورٌ فِي نَفْسِهِ، مُطَهِّرٌ لِغَيْرِهِ مَا لَمْ يَتَغَيَّرْ. ");

// Doubles each single quote so that the text stays one SQL string literal. An empty or null string
// becomes '' and not NULL.
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString filler(qsizetype characters)
{
    const QString unit = QStringLiteral("كلام ");
    // The extra repetition covers the remainder of the division: filler(1993) repeats the five
    // characters 399 times, which gives 1995, and cuts that to 1993. The unit has no vowel signs,
    // so the length is the same in characters and in UTF-16 units.
    return unit.repeated(characters / unit.size() + 1).left(characters);
}

QString passageRow(qint64 id, qint64 chapter, qint64 position, const QString& text, qint64 volume, qint64 page)
{
    // The statement names no columns, so the values must stand in the table's column order.
    // Chained arg() calls fill the lowest marker still present, even one that came in with an
    // earlier value, so the text must hold no percent sign followed by a digit.
    return QStringLiteral("INSERT INTO passages VALUES (%1,%2,%3,%4,%5,%6);\n")
        .arg(id).arg(chapter).arg(position).arg(quoted(text)).arg(volume).arg(page);
}

QString unitRow(qint64 id, const QString& source, qint64 volume, qint64 page, const QString& text)
{
    return QStringLiteral("INSERT INTO units VALUES (%1,%2,%3,%4,%5,NULL);\n")
        .arg(id).arg(quoted(source)).arg(volume).arg(page).arg(quoted(text));
}

QString linkRow(qint64 passage, qint64 unit, const QString& method, const QString& status, const QString& excerpt)
{
    return QStringLiteral("INSERT INTO links VALUES (%1,%2,'قوله',%3,%4,'',%5);\n")
        .arg(passage).arg(unit).arg(quoted(method)).arg(quoted(status)).arg(quoted(excerpt));
}

} // namespace

namespace ChatFixtureLibrary {

QString passage11Text() { return QStringLiteral("قَالَ: ") + clause.repeated(4).trimmed(); }

// The phrase with its trailing space has 13 characters, so the whole is 1200 + 13 + 11400 = 12613
// characters long.
QString longUnitText() { return filler(1200) + QStringLiteral("الماء المطلق ") + filler(11400); }

QString sql(bool withMatnSource)
{
    QString sql;
    if (withMatnSource)
        sql += QStringLiteral("INSERT INTO sources VALUES ('matn','متن تالفيرا','مؤلف المتن',NULL,'1.0','');\n");
    sql += QStringLiteral(R"sql(
INSERT INTO sources VALUES ('quenor','شرح كوينور','كوينور',NULL,'1.0','');
INSERT INTO sources VALUES ('lumask','شرح لوماسك','لوماسك',NULL,'1.0','');
INSERT INTO sources VALUES ('brisken','حاشية بريسكن','بريسكن',NULL,'1.0','');
INSERT INTO sources VALUES ('orvatt','تعليقة أورفات','أورفات',NULL,'1.0','');
INSERT INTO sources VALUES ('dictionary','المعجم','صاحب المعجم',NULL,'1.0','');
INSERT INTO chapters VALUES (1,'كتاب الطهارة',1);
INSERT INTO chapters VALUES (2,'كتاب الصلاة',2);
INSERT INTO chapters VALUES (3,'كتاب البيوع',3);
INSERT INTO legacy_passage_map VALUES (500,11);
INSERT INTO dictionary VALUES (1,'طَهُرَ','نقي من الدنس',1,10,'طهر');
)sql");
    // Positions run on across the chapters, from 1 to 9, and do not restart with each one.
    sql += passageRow(10, 1, 1, QStringLiteral("الطَّهَارَةُ شَرْطٌ لِصِحَّةِ الصَّلَاةِ، ") + clause.repeated(3).trimmed(), 1, 5);
    sql += passageRow(11, 1, 2, passage11Text(), 1, 5);
    sql += passageRow(12, 1, 3, QStringLiteral("وَيُسْتَحَبُّ السِّوَاكُ عِنْدَ كُلِّ صَلَاةٍ. ") + clause.repeated(3).trimmed(), 1, 6);
    sql += passageRow(20, 2, 4, QStringLiteral("وَتَجِبُ الصَّلَاةُ عَلَى كُلِّ مُسْلِمٍ بَالِغٍ عَاقِلٍ."), 1, 9);
    sql += passageRow(21, 2, 5, QStringLiteral("وَوَقْتُ الظُّهْرِ مِنَ الزَّوَالِ."), 1, 9);
    sql += passageRow(22, 2, 6, QStringLiteral("وَوَقْتُ العَصْرِ إِذَا صَارَ ظِلُّ كُلِّ شَيْءٍ مِثْلَهُ."), 1, 10);
    // The opening phrase has ten characters with its space, so 29990 more make exactly 30000. In
    // the same way passage 32 has 7 + 1993 = 2000.
    sql += passageRow(30, 3, 7, QStringLiteral("بيع الغرر ") + filler(29990), 2, 1);
    sql += passageRow(31, 3, 8, QStringLiteral("بيع الغرر ") + filler(29990), 2, 2);
    sql += passageRow(32, 3, 9, QStringLiteral("الشفعة ") + filler(1993), 2, 3);

    sql += unitRow(100, QStringLiteral("quenor"), 1, 30, QStringLiteral("قوله والماء المطلق أي الباقي على أصل خلقته. ") + clause.repeated(2));
    sql += unitRow(101, QStringLiteral("quenor"), 1, 31, QStringLiteral("قوله طهور أي مطهر لغيره. ") + clause);
    sql += unitRow(102, QStringLiteral("lumask"), 2, 12, QStringLiteral("قوله في نفسه أي طاهر. ") + clause);
    sql += unitRow(103, QStringLiteral("brisken"), 1, 3, QStringLiteral("كلام لا صلة له بالماء."));
    sql += unitRow(104, QStringLiteral("orvatt"), 1, 50, longUnitText());
    // The marker in the text is filled with 1 to 10 before unitRow() sees it, so it cannot take
    // one of the row's own values.
    for (qint64 id = 200; id < 210; ++id)
        sql += unitRow(id, QStringLiteral("lumask"), 3, 40, QStringLiteral("الوحدة %1 من الصفحة. ").arg(id - 199) + clause);

    sql += linkRow(11, 100, QStringLiteral("editorial-review"), QStringLiteral("source-checked"), QStringLiteral("والماء المطلق أي الباقي على أصل خلقته."));
    sql += linkRow(11, 101, QStringLiteral("same-printed-page"), QStringLiteral("reviewed"), QString());
    sql += linkRow(11, 102, QStringLiteral("short-lemma-candidate"), QStringLiteral("candidate"), QString());
    sql += linkRow(11, 103, QStringLiteral("contextual-quote-candidate"), QStringLiteral("rejected"), QString());
    sql += linkRow(12, 104, QStringLiteral("same-printed-page"), QStringLiteral("reviewed"), QString());
    sql += linkRow(20, 200, QStringLiteral("lemma-sequence-candidate"), QStringLiteral("candidate"), QString());
    return sql;
}

} // namespace ChatFixtureLibrary
