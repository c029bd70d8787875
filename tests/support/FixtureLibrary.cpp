/*
 * Builds a throwaway library database, plus a roots database when asked, inside a temporary
 * folder, and opens repositories on them. The constructor does all the writing, so the paths are
 * ready for open() once it returns. The folder goes with the fixture, which therefore has to
 * outlive whatever still reads from it.
 */
#include "support/FixtureLibrary.h"

#include "LibraryBuilder.h"

// m_dir is declared before m_libraryPath, so the folder exists by the time its path is asked for
// here.
FixtureLibrary::FixtureLibrary(const QString& librarySql, const std::optional<QString>& rootsSql,
                               const QString& alterSql)
    : m_libraryPath(m_dir.filePath(QStringLiteral("library.sqlite")))
{
    LibraryBuilder::buildLibrary(m_libraryPath, {librarySql});
    if (!alterSql.isEmpty())
        LibraryBuilder::amend(m_libraryPath, alterSql);
    // An absent rootsSql leaves m_rootsPath unset, and open() passes that on; an empty string
    // still builds a roots database.
    if (rootsSql) {
        m_rootsPath = m_dir.filePath(QStringLiteral("word-roots.sqlite"));
        LibraryBuilder::buildRoots(*m_rootsPath, {*rootsSql});
    }
}

std::unique_ptr<LibraryRepository> FixtureLibrary::open() const
{
    return std::make_unique<LibraryRepository>(m_libraryPath, m_rootsPath);
}

QString FixtureLibrary::standardSql()
{
    // Chapters go in as 2, 1, 3, so insertion order is not id order, and chapter 3 has no
    // passages. Passage 21 has a NULL where the others have 1. Legacy ids 500 and 502 both lead to
    // passage 11, while 12 leads to 20 although a passage 12 exists too. Unit 102 has no text, and
    // both links of unit 104 are rejected.
    return QStringLiteral(R"sql(
INSERT INTO sources VALUES ('matn','متن تالفيرا','مؤلف المتن','https://example.org/matn','1.0','');
INSERT INTO sources VALUES ('quenor','شرح كوينور','كوينور',NULL,'1.0','');
INSERT INTO sources VALUES ('lumask','شرح لوماسك','لوماسك','','1.0','');
INSERT INTO sources VALUES ('brisken','حاشية بريسكن','بريسكن','not a url','1.0','');
INSERT INTO sources VALUES ('orvatt','تعليقة أورفات','أورفات','https://example.org/orvatt','1.0','');
INSERT INTO sources VALUES ('dictionary','المعجم','صاحب المعجم',NULL,'1.0','');

INSERT INTO chapters VALUES (2,'كتاب الصلاة',2);
INSERT INTO chapters VALUES (1,'كتاب الطهارة',1);
INSERT INTO chapters VALUES (3,'كتاب بلا فقرات',3);

INSERT INTO passages VALUES (10,1,1,'الطهارةُ شرطٌ لصحّة الصلاة',1,5);
INSERT INTO passages VALUES (11,1,2,'والماء المطلق طهور في نفسه مطهر لغيره',1,5);
INSERT INTO passages VALUES (12,1,3,'ويستحب السواك عند كل صلاة',1,6);
INSERT INTO passages VALUES (20,2,4,'وتجب الصلاة على كل مسلم بالغ عاقل',1,9);
INSERT INTO passages VALUES (21,2,5,'ووقت الظهر من الزوال إلى مصير ظل الشيء مثله',NULL,10);

INSERT INTO source_notes VALUES (11,'زيادة من نسخة','quenor','edition-provenance');
INSERT INTO source_notes VALUES (11,'تصحيح مطبعي','matn','editorial');
INSERT INTO source_notes VALUES (12,'في نسخة: السواك','matn','editorial');

INSERT INTO legacy_passage_map VALUES (500,11);
INSERT INTO legacy_passage_map VALUES (501,21);
INSERT INTO legacy_passage_map VALUES (502,11);
INSERT INTO legacy_passage_map VALUES (12,20);

INSERT INTO units VALUES (100,'quenor',1,30,'قوله الطهارة شرط لصحة الصلاة أي لا تصح الصلاة بدونها',NULL);
INSERT INTO units VALUES (101,'quenor',1,30,'قوله والماء المطلق أي الباقي على أصل خلقته',100);
INSERT INTO units VALUES (102,'lumask',2,12,NULL,NULL);
INSERT INTO units VALUES (103,'lumask',2,14,'قوله ويستحب السواك أي يندب',NULL);
INSERT INTO units VALUES (104,'brisken',1,3,'كلام في الصلاة لا صلة له',NULL);

INSERT INTO links VALUES (10,100,'الطهارة شرط','editorial-review','source-checked','','الطهارة شرط لصحة الصلاة');
INSERT INTO links VALUES (11,101,'والماء المطلق','same-printed-page','reviewed','حسن','');
INSERT INTO links VALUES (12,103,'ويستحب السواك','short-lemma-candidate','candidate','',NULL);
INSERT INTO links VALUES (10,104,'الصلاة','contextual-quote-candidate','rejected','خطأ','');
INSERT INTO links VALUES (20,104,'الصلاة','same-printed-page','rejected','خطأ','');
INSERT INTO links VALUES (10,102,'الطهارة','lemma-sequence-candidate','candidate','','');

INSERT INTO dictionary VALUES (1,'طَهُرَ','نقي من الدنس',1,10,'طهر');
INSERT INTO dictionary VALUES (2,'صلاة','الدعاء',1,20,'صلو');
)sql");
}
