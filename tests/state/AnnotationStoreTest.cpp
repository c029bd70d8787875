/*
 * Runs AnnotationStore against real files in temporary folders and checks what it returns,
 * signals, logs and leaves on disk. The fixture opens stores on one path, so a second open() reads
 * back what an earlier store saved, or shares the file with it. RawNotesConnection plays the
 * outsider: it holds locks, plants triggers or leaves a log behind as a crash would. Permission
 * tests change the folder's mode and must put it back, since later opens and the clean-up need to
 * write there. The copy tests also redirect the temporary folder and start this same test program
 * as a second process.
 */
#include "state/AnnotationStore.h"

#include "RawNotesConnection.h"
#include "support/FileModes.h"
#include "support/KeptLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Shares id 1 with unit1 and differs in kind, so a lookup that compared ids alone would mix the
// two targets up.
const AnnotationTarget passage1{QStringLiteral("passage"), 1};
const AnnotationTarget unit1{QStringLiteral("unit"), 1};
const TextPlace matnPlace{QStringLiteral("matn"), 1, 5};
// Each letter stands at its own offset, so a range tells its quote: {2, 4} is a start and a
// length, giving "cdef".
const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");

class AnnotationStoreTest : public ::testing::Test {
protected:
    // The subfolder is not made here; the tests rely on the store creating it at first open.
    QString path() const { return m_dir.filePath(QStringLiteral("TalveraSorvik/Notes.store")); }
    // Each call builds a separate store on the same path. Called while another store lives, it
    // gives two stores sharing one file.
    std::unique_ptr<AnnotationStore> open() { return std::make_unique<AnnotationStore>(path()); }

    // An ASSERT in a helper returns from the helper alone: the failure is recorded, yet the
    // calling test runs on.
    void highlight(AnnotationStore& store, const AnnotationTarget& target, const TextRange& range)
    {
        ASSERT_TRUE(store.highlight(range, alphabet.mid(range.start, range.length), alphabet, target, target.id,
                                    matnPlace));
    }
    void note(AnnotationStore& store, const AnnotationTarget& target, const TextRange& range, const QString& text)
    {
        ASSERT_TRUE(store.addNote(target, target.id, range, alphabet.mid(range.start, range.length), text,
                                  matnPlace));
    }

private:
    // Deleted with the fixture, after the stores a test holds in local variables. A folder left
    // without write permission could not be emptied.
    QTemporaryDir m_dir;
};

// --- The highlight merge ---

struct Existing {
    // Picks the helper that stores the record: note() when true, highlight() when false.
    bool isNote;
    AnnotationTarget target;
    TextRange range;
};

// One row of the merge table: the records stored beforehand, the range then highlighted, and the
// expected outcome.
struct MergeCase {
    const char* name;
    QList<Existing> existing;
    TextRange added;
    // Whether the call should change the store. True expects exactly one allChanged signal, false
    // expects none and an unchanged list.
    bool writes;
    QList<TextRange> highlightsAfter; // of passage1, by position
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MergeCase. A failing case then prints its name rather than raw bytes.
void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class HighlightMergeTest : public AnnotationStoreTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(HighlightMergeTest, MergesOnlyOverlappingHighlightsOfTheSameTarget)
{
    const MergeCase& c = GetParam();
    auto store = open();
    for (const Existing& e : c.existing) {
        if (e.isNote)
            note(*store, e.target, e.range, QStringLiteral("a note"));
        else
            highlight(*store, e.target, e.range);
    }
    // Copied after the setup and before the call under test, to serve as the reference for
    // everything that must not change.
    const QList<Annotation> before = store->all();
    // Attached after the setup, whose own signals would otherwise be counted.
    QSignalSpy changes(store.get(), &AnnotationStore::allChanged);

    // True is expected even where nothing is written: having nothing to do is not a failure.
    EXPECT_TRUE(store->highlight(c.added, alphabet.mid(c.added.start, c.added.length), alphabet, passage1, 1,
                                 matnPlace));

    EXPECT_EQ(changes.count(), c.writes ? 1 : 0);
    if (!c.writes) {
        EXPECT_EQ(store->all(), before);
    }
    // Read through marks(), which orders by position, while all() puts the newest first. In
    // "touchingOnly" the newer {6, 3} must still come second.
    QList<TextRange> highlights;
    for (const AnnotationMark& mark : store->marks(passage1, alphabet)) {
        if (!mark.isNote)
            highlights.append(mark.range);
    }
    EXPECT_EQ(highlights, c.highlightsAfter);
    // Whatever was merged away is gone; notes and other targets are untouched.
    for (const Annotation& record : store->all()) {
        // A merged record must carry the quote of its whole range, not that of the range just
        // added.
        EXPECT_EQ(record.quote, alphabet.mid(record.start, record.length));
        if (record.isNote() || record.targetKind != passage1.kind) {
            EXPECT_TRUE(before.contains(record));
        }
    }
    EXPECT_EQ(store->error(), QString());
}

// In "overlappingTwo" the stored ranges cover 2 to 5 and 8 to 11, and the added {5, 4} covers 5 to
// 8. It shares one letter with each, so all three become 2 to 11, which is {2, 10}. In
// "touchingOnly" the first range ends at 5 and the next starts at 6: no letter is shared and both
// stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightMergeTest,
    ::testing::Values(
        MergeCase{"emptyRange", {{false, passage1, {2, 4}}}, {3, 0}, false, {{2, 4}}},
        MergeCase{"insideAnExistingOne", {{false, passage1, {2, 6}}}, {3, 2}, false, {{2, 6}}},
        MergeCase{"equalToAnExistingOne", {{false, passage1, {2, 6}}}, {2, 6}, false, {{2, 6}}},
        MergeCase{"overlappingTwo", {{false, passage1, {2, 4}}, {false, passage1, {8, 4}}}, {5, 4}, true, {{2, 10}}},
        MergeCase{"touchingOnly", {{false, passage1, {2, 4}}}, {6, 3}, true, {{2, 4}, {6, 3}}},
        MergeCase{"overANote", {{true, passage1, {2, 6}}}, {3, 2}, true, {{3, 2}}},
        MergeCase{"sameRangeOfAnotherTarget", {{false, unit1, {2, 6}}}, {3, 2}, true, {{3, 2}}}));

TEST_F(AnnotationStoreTest, MergedHighlightIsANewRecordWithThisCallsPlace)
{
    auto store = open();
    highlight(*store, passage1, {2, 4});
    // Taken before the merge, which replaces this record.
    const QUuid old = store->all().first().uuid;
    const TextPlace place{QStringLiteral("matn"), 2, 9};
    // The stored range covers 2 to 5 and this one 4 to 7, so the union is {2, 6}. The quote passed
    // is just "efgh"; the expected "cdefgh" has to come from the full text.
    ASSERT_TRUE(store->highlight({4, 4}, QStringLiteral("efgh"), alphabet, passage1, 7, place));

    ASSERT_EQ(store->all().size(), 1);
    const Annotation& merged = store->all().first();
    EXPECT_NE(merged.uuid, old);
    EXPECT_EQ(merged.range(), (TextRange{2, 6}));
    EXPECT_EQ(merged.quote, QStringLiteral("cdefgh"));
    EXPECT_EQ(merged.passageID, 7);
    EXPECT_EQ((TextPlace{merged.sourceID, merged.volume, merged.page}), place);
}

// --- Notes ---

TEST_F(AnnotationStoreTest, NotesAreTrimmedBlankOnesRefusedAndKeptAcrossRuns)
{
    auto store = open();
    // Blank covers more than ASCII spaces: the text also holds a no-break space and a paragraph
    // separator. Refusing it returns true, as it is no storage error.
    EXPECT_TRUE(store->addNote(passage1, 1, {2, 3}, QStringLiteral("cde"), QStringLiteral(" \n\t\u00A0\u2029 "), matnPlace));
    // Here the text is good but the range is empty, which is refused in the same quiet way.
    EXPECT_TRUE(store->addNote(passage1, 1, {2, 0}, QString(), QStringLiteral("text"), matnPlace));
    EXPECT_TRUE(store->all().isEmpty());

    note(*store, passage1, {2, 3}, QStringLiteral("  first note\n"));
    note(*store, unit1, {4, 2}, QStringLiteral("second"));
    ASSERT_EQ(store->all().size(), 2);
    EXPECT_EQ(store->all()[0].text, QStringLiteral("second")); // newest first
    EXPECT_EQ(store->all()[1].text, QStringLiteral("first note"));
    EXPECT_EQ(store->all()[1].kind, QStringLiteral("note"));

    // Copied before the store closes, so that the reopened store is compared with a list that no
    // longer depends on it.
    const QList<Annotation> saved = store->all();
    store.reset();
    EXPECT_EQ(open()->all(), saved); // every field survives the round trip
}

TEST_F(AnnotationStoreTest, EditingANoteTrimsAndMovesItToTheTopAndBlankTextDeletes)
{
    auto store = open();
    note(*store, passage1, {2, 3}, QStringLiteral("old"));
    note(*store, passage1, {6, 3}, QStringLiteral("other"));
    // The newest note comes first, so index 1 is the older one, "old". Editing it must therefore
    // change the order.
    const QUuid edited = store->all()[1].uuid;
    QThread::msleep(5); // a later modification time than either note

    ASSERT_TRUE(store->updateNote(edited, QStringLiteral("  new text \n")));
    EXPECT_EQ(store->all()[0].uuid, edited);
    EXPECT_EQ(store->all()[0].text, QStringLiteral("new text"));
    EXPECT_GT(store->all()[0].modified, store->all()[0].created);

    // Blank text is an accepted edit that deletes the note, so the call succeeds and "other" alone
    // remains.
    ASSERT_TRUE(store->updateNote(edited, QStringLiteral(" \n ")));
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all()[0].text, QStringLiteral("other"));
}

TEST_F(AnnotationStoreTest, UnknownIdsChangeNothing)
{
    auto store = open();
    note(*store, passage1, {2, 3}, QStringLiteral("kept"));
    QSignalSpy changes(store.get(), &AnnotationStore::allChanged);
    // An unknown id counts as nothing to do: the call returns true and sends no signal.
    EXPECT_TRUE(store->updateNote(QUuid::createUuid(), QStringLiteral("x")));
    EXPECT_TRUE(store->remove(QUuid::createUuid()));
    EXPECT_EQ(changes.count(), 0);
    // The same call with a known id does remove, which shows that the earlier one was passed over
    // because of its id.
    EXPECT_TRUE(store->remove(store->all()[0].uuid));
    EXPECT_TRUE(store->all().isEmpty());
}

// --- Marks ---

TEST_F(AnnotationStoreTest, MarksKeepLostNotesAtTheStartAndDropLostHighlights)
{
    auto store = open();
    note(*store, passage1, {10, 3}, QStringLiteral("found note"));  // "klm"
    highlight(*store, passage1, {20, 3});                             // "uvw"
    note(*store, passage1, {0, 3}, QStringLiteral("found at 0"));   // "abc"
    note(*store, passage1, {5, 3}, QStringLiteral("lost note"));     // "fgh"
    note(*store, unit1, {10, 3}, QStringLiteral("another target"));

    // The text has lost "fgh" and "uvw" and moved the rest.
    const QString changed = QStringLiteral("abcde--ijklmnopqrst");
    // Two notes are found and one is lost, making three marks. The lost highlight gives none, and
    // neither does the unit's note, although its quote "klm" is still in the text.
    const QList<AnnotationMark> marks = store->marks(passage1, changed);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks[0].text, QStringLiteral("lost note")); // newer, so ahead at location 0
    EXPECT_EQ(marks[0].range, (TextRange{0, 0}));
    EXPECT_TRUE(marks[0].isNote);
    EXPECT_EQ(marks[1].text, QStringLiteral("found at 0"));
    EXPECT_EQ(marks[1].range, (TextRange{0, 3}));
    // With one letter fewer ahead of it, "klm" has moved from 10 to 9, so the mark follows the
    // quote and not the stored start.
    EXPECT_EQ(marks[2].range, (TextRange{changed.indexOf(QStringLiteral("klm")), 3}));
    EXPECT_EQ(marks[2].quote, QStringLiteral("klm"));
}

// --- Failures ---

QByteArray contentsOf(const QString& path)
{
    // Anything that cannot be opened as a file, a folder included, reads as empty. For
    // "folderInTheWay" the content checks therefore compare empty with empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that cannot be opened is never written over. A damaged one, or a
// folder in its place, is kept aside whole and a new store takes its place:
// refused, it would refuse every later note. Any other stays where it is, unopened.
TEST_F(AnnotationStoreTest, AFileThatCannotBeOpenedIsNeverWrittenOver)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> prepare;
        // Chooses the expected outcome: true for a file moved aside and replaced by a new store,
        // false for one left in place with the store closed.
        bool setAside;
    };
    // "newerSchema" is a sound database whose version number is too high, so it must stay where it
    // is. The other cases hold nothing the store can use as it stands.
    const QList<Case> cases{
        {"newerSchema", [](const QString& path) { RawNotesConnection(path).execute("PRAGMA user_version=99"); }, false},
        {"folderInTheWay", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, true},
        {"notADatabase",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         true},
        // "database disk image is malformed": the header reads, a page of notes does not.
        {"damagedPage",
         [](const QString& path) {
             {
                 // The inner block closes the store first, so the notes are in the main file and
                 // not in a log when the damage is done.
                 AnnotationStore store(path);
                 // A hundred notes of 200 characters come to over 20,000 bytes, enough to spread
                 // over several pages.
                 for (int i = 0; i < 100; ++i)
                     ASSERT_TRUE(store.addNote(passage1, 1, {0, 3}, QStringLiteral("abc"),
                                               QString(200, QLatin1Char('n')), matnPlace));
             }
             QFile file(path);
             // ReadWrite keeps the existing contents, where WriteOnly alone would truncate the
             // file.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Makes sure that the overwritten stretch, bytes 8192 to 12287, lies inside the file
             // and does not merely extend it.
             ASSERT_GT(file.size(), 4 * 4096);
             file.seek(2 * 4096);
             file.write(QByteArray(4096, '\xff'));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps one case's set-aside file out of the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Notes.store"));
        c.prepare(path);
        // Read before the store opens, as the bytes that must survive at the old path or the new
        // one.
        const QByteArray contents = contentsOf(path);
        if (!c.setAside) {
            AnnotationStore store(path);
            EXPECT_FALSE(store.isOpen());
            EXPECT_EQ(store.error(), QStringLiteral("Notes could not be opened on this device."));
            EXPECT_FALSE(store.addNote(passage1, 1, {0, 3}, QStringLiteral("abc"), QStringLiteral("note"), matnPlace));
            EXPECT_FALSE(store.highlight({0, 3}, QStringLiteral("abc"), alphabet, passage1, 1, matnPlace));
            EXPECT_TRUE(store.all().isEmpty());
            EXPECT_EQ(store.error(), QStringLiteral("Notes could not be opened on this device."));
            const std::optional<PrivateFiles::UnreadableFile> unreadable = store.takeUnreadable();
            ASSERT_TRUE(unreadable.has_value()); // told, with the reason
            // No path is given because the file was not moved; the detail alone says why it stayed
            // shut.
            EXPECT_EQ(unreadable->keptAs, std::nullopt);
            EXPECT_TRUE(unreadable->detail.contains(QStringLiteral("newer version"))) << unreadable->detail.toStdString();
            EXPECT_EQ(contentsOf(path), contents);
            continue;
        }
        AnnotationStore store(path);
        EXPECT_TRUE(store.isOpen());
        EXPECT_TRUE(store.error().isEmpty()) << store.error().toStdString();
        // The fallback value lets a missing report fail at the assertion below instead of reading
        // an empty optional.
        const std::optional<QString> aside = store.takeUnreadable().value_or(PrivateFiles::UnreadableFile{}).keptAs;
        ASSERT_TRUE(aside.has_value());
        EXPECT_TRUE(aside->startsWith(path + QStringLiteral(".unreadable-")));
        EXPECT_EQ(contentsOf(*aside), contents);
        EXPECT_EQ(store.takeUnreadable(), std::nullopt); // told once

        EXPECT_TRUE(store.addNote(passage1, 1, {0, 3}, QStringLiteral("abc"), QStringLiteral("new"), matnPlace));
        // A second store on the same path finds a usable file and the new note, so the replacement
        // reached the disk and nothing is reported again.
        AnnotationStore again(path);
        EXPECT_EQ(again.takeUnreadable(), std::nullopt);
        ASSERT_EQ(again.all().size(), 1);
        EXPECT_EQ(again.all().first().text, QStringLiteral("new"));
        EXPECT_EQ(contentsOf(*aside), contents);
    }
}

// Made before the files were owner-only, the store, its log and its folder are
// made so when the store opens; a stricter mode stays as it is.
TEST_F(AnnotationStoreTest, TheFileAndItsFolderAreOwnerOnlyAndAnExistingModeIsOnlyTightened)
{
    const QString folder = QFileInfo(path()).absolutePath();
    // SQLite keeps its write-ahead log beside the database under this suffix.
    const QString log = path() + QStringLiteral("-wal");
    {
        auto store = open();
        note(*store, passage1, {0, 3}, QStringLiteral("private"));
        EXPECT_EQ(FileModes::of(path()), 0600);
        EXPECT_EQ(FileModes::of(folder), 0700);
        if (QFileInfo::exists(log)) {
            EXPECT_EQ(FileModes::of(log), 0600);
        }
    }
    {
        // Leaves a log with one more note, as a crash would. Without it the loop below would have
        // no log whose mode to check.
        RawNotesConnection crashed(path());
        crashed.keepLogOnClose();
        crashed.execute("INSERT INTO annotations (uuid,kind,text,quote,length) VALUES ('x','note','in the log','abc',3)");
    }
    ASSERT_TRUE(QFileInfo::exists(log));

    struct Case {
        int file, folder, fileAfter, folderAfter;
    };
    // The expected mode keeps the owner's bits and drops the rest: 0644 becomes 0600 and 0555
    // becomes 0500. Nothing is added, so 0400 stays 0400 and is not widened to 0600.
    for (const Case& c : {Case{0644, 0755, 0600, 0700}, Case{0640, 0750, 0600, 0700}, Case{0600, 0700, 0600, 0700},
                          Case{0400, 0500, 0400, 0500}, Case{0444, 0555, 0400, 0500}}) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(c.file, 0, 8).arg(c.folder, 0, 8).toStdString());
        for (const QString& file : {path(), log})
            ASSERT_TRUE(FileModes::set(file, c.file));
        ASSERT_TRUE(FileModes::set(folder, c.folder));
        auto store = open();
        // One note from the store and one from the log: both must be readable under every mode in
        // the table.
        EXPECT_EQ(store->all().size(), 2);
        store.reset();
        EXPECT_EQ(FileModes::of(path()), c.fileAfter);
        EXPECT_EQ(FileModes::of(folder), c.folderAfter);
        if (QFileInfo::exists(log)) {
            EXPECT_EQ(FileModes::of(log), c.fileAfter);
        }
        // Gives write access back, which the next round needs to create a log.
        ASSERT_TRUE(FileModes::set(folder, 0700));
        // A store that could write may have moved the log into the file and removed it. The next
        // round needs one again, made by an UPDATE so that the count stays at two.
        if (!QFileInfo::exists(log)) {
            RawNotesConnection crashed(path());
            crashed.keepLogOnClose();
            crashed.execute("UPDATE annotations SET text='in the log again' WHERE uuid='x'");
        }
    }
}

// The notes already written stay in view; a change is refused with the reason.
TEST_F(AnnotationStoreTest, AFolderThatCannotBeWrittenOpensTheStoreReadOnly)
{
    if (!FileModes::permissionsApply())
        GTEST_SKIP() << "root writes the folder all the same (tests/system/as-user.sh runs it)";
    const QString folder = QFileInfo(path()).absolutePath();
    {
        auto store = open();
        note(*store, passage1, {2, 3}, QStringLiteral("kept"));
    }
    // Leaves reading and entering the folder but no creating of files in it, which SQLite needs
    // for its log.
    ASSERT_TRUE(FileModes::set(folder, 0500));
    auto store = open();
    EXPECT_TRUE(store->isOpen());
    EXPECT_TRUE(store->isReadOnly());
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all().first().text, QStringLiteral("kept"));
    EXPECT_TRUE(store->error().isEmpty());

    const KeptLog log;
    EXPECT_FALSE(store->addNote(passage1, 1, {6, 3}, QStringLiteral("ghi"), QStringLiteral("new"), matnPlace));
    // The path stands between Unicode isolate characters, which keep its direction apart from the
    // text around it. They are part of the expected message.
    EXPECT_EQ(store->error(), QStringLiteral("Notes could not be saved: The folder \u2066%1\u2069 cannot be written to.").arg(folder));
    EXPECT_TRUE(log.text().contains(QStringLiteral("not saved: The folder \u2066%1\u2069 cannot be written to.").arg(folder)))
        << log.text().toStdString();
    EXPECT_FALSE(store->remove(store->all().first().uuid));
    EXPECT_EQ(store->all().size(), 1);
    ASSERT_TRUE(FileModes::set(folder, 0700));
    EXPECT_EQ(open()->all().size(), 1);
}

// Notes saved just before a crash may be only in the store's log: a store that
// cannot be written shows them too, and leaves the files as they were.
TEST_F(AnnotationStoreTest, AFolderThatCannotBeWrittenShowsTheNotesLeftInTheLog)
{
    if (!FileModes::permissionsApply())
        GTEST_SKIP() << "root writes the folder all the same (tests/system/as-user.sh runs it)";
    const QString folder = QFileInfo(path()).absolutePath();
    const QString log = path() + QStringLiteral("-wal");
    const QString shared = path() + QStringLiteral("-shm");
    for (const bool keepShared : {true, false}) {
        SCOPED_TRACE(keepShared ? "with the shared-memory file" : "without the shared-memory file");
        // Clears what the previous round left. The results are ignored because in the first round
        // there is nothing to remove.
        for (const QString& file : {path(), log, shared})
            QFile::remove(file);
        {
            auto store = open();
            note(*store, passage1, {2, 3}, QStringLiteral("in the file"));
        }
        // A normal close leaves no log, so the one made next holds the raw insert alone.
        ASSERT_FALSE(QFileInfo::exists(log));
        {
            RawNotesConnection crashed(path());
            crashed.keepLogOnClose();
            // The modified value is larger than that of the note already stored, which puts this
            // note first in the expected list.
            crashed.execute("INSERT INTO annotations (uuid,kind,target_kind,target_id,passage_id,start,length,quote,text,"
                            "modified) VALUES ('0b9f6a3e-1c2d-4e5f-8a7b-9c0d1e2f3a4b','note','passage',1,1,6,3,'ghi',"
                            "'only in the log',4102444800000)");
        }
        ASSERT_GT(QFileInfo(log).size(), 0);
        if (!keepShared) {
            ASSERT_TRUE(QFile::remove(shared));
        }
        // Both files are compared byte for byte afterwards: a read-only store must not move the
        // log into the file.
        const QByteArray storeBytes = contentsOf(path());
        const QByteArray logBytes = contentsOf(log);

        ASSERT_TRUE(FileModes::set(folder, 0500));
        {
            auto store = open();
            EXPECT_TRUE(store->isReadOnly());
            QStringList texts;
            for (const Annotation& record : store->all())
                texts.append(record.text);
            EXPECT_EQ(texts, (QStringList{QStringLiteral("only in the log"), QStringLiteral("in the file")}));
            EXPECT_TRUE(store->error().isEmpty()) << store->error().toStdString();
        }
        EXPECT_EQ(contentsOf(path()), storeBytes);
        EXPECT_EQ(contentsOf(log), logBytes);
        ASSERT_TRUE(FileModes::set(folder, 0700));
        EXPECT_EQ(open()->all().size(), 2); // writable again, the log goes into the file
    }
}

TEST_F(AnnotationStoreTest, AWriteToALockedFileFailsVisiblyAndKeepsTheStoredNotes)
{
    auto store = open();
    note(*store, passage1, {2, 3}, QStringLiteral("kept"));
    const QList<Annotation> before = store->all();

    RawNotesConnection other(path());
    // Takes SQLite's write lock at once without changing anything, so reads still work while
    // writes are turned away.
    other.execute("BEGIN IMMEDIATE"); // another writer holds the file
    const KeptLog log;
    EXPECT_FALSE(store->addNote(passage1, 1, {6, 3}, QStringLiteral("ghi"), QStringLiteral("lost?"), matnPlace));
    EXPECT_TRUE(store->error().startsWith(QStringLiteral("Notes could not be saved: ")));
    EXPECT_TRUE(store->error().contains(QStringLiteral("locked")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("was not saved: database is locked"))) << log.text().toStdString();
    EXPECT_EQ(store->all(), before); // the list shows what is stored, not what was asked
    EXPECT_FALSE(store->updateNote(before[0].uuid, QStringLiteral("changed")));
    EXPECT_FALSE(store->remove(before[0].uuid));
    EXPECT_EQ(store->all(), before);
    other.execute("ROLLBACK");

    EXPECT_EQ(open()->all(), before);
}

TEST_F(AnnotationStoreTest, AMergeThatCannotBeStoredKeepsTheHighlightsItWouldHaveReplaced)
{
    auto store = open();
    highlight(*store, passage1, {2, 4});
    highlight(*store, passage1, {8, 4});
    const QList<Annotation> before = store->all();

    RawNotesConnection other(path());
    // Refuses inserts but lets deletes through, so the merge can fail halfway, as {5, 4} overlaps
    // both stored highlights.
    other.execute("CREATE TRIGGER refuse BEFORE INSERT ON annotations BEGIN SELECT RAISE(ABORT,'refused'); END");
    EXPECT_FALSE(store->highlight({5, 4}, QStringLiteral("fghi"), alphabet, passage1, 1, matnPlace));
    EXPECT_TRUE(store->error().contains(QStringLiteral("refused")));
    EXPECT_EQ(store->all(), before); // the deletes went back with the failed insert
    // Counted over the other connection, which asks the file and not the list the store holds in
    // memory.
    EXPECT_EQ(other.integer("SELECT count(*) FROM annotations"), 2);
}

// --- Another program changes the file ---

TEST_F(AnnotationStoreTest, AStoreSeesChangesMadeToItsFileByAnother)
{
    auto first = open();
    auto second = open();
    QSignalSpy secondChanges(second.get(), &AnnotationStore::allChanged);

    note(*first, passage1, {2, 3}, QStringLiteral("from the first"));
    // Waiting runs the event loop, through which the second store learns of the change. The time
    // is an upper limit, and the wait ends as soon as the note shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->all().size() == 1; }, 5000));
    EXPECT_EQ(second->all(), first->all());

    ASSERT_TRUE(second->remove(second->all()[0].uuid));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->all().isEmpty(); }, 5000));

    // Each change is told once, to the store that made it at once, to the other
    // when its file shows it. The other's change that follows marks the point
    // by which any check of the earlier one has run.
    secondChanges.clear();
    QSignalSpy firstChanges(first.get(), &AnnotationStore::allChanged);
    note(*first, passage1, {2, 3}, QStringLiteral("again"));
    // Checked without waiting: the store that makes a change signals before its call returns.
    EXPECT_EQ(firstChanges.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->all().size() == 1; }, 5000));
    EXPECT_EQ(secondChanges.count(), 1);
    note(*second, unit1, {4, 2}, QStringLiteral("from the second"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->all().size() == 2; }, 5000));
    EXPECT_EQ(first->all(), second->all());
    EXPECT_EQ(firstChanges.count(), 2);
    EXPECT_EQ(secondChanges.count(), 2);
}

// Where the notes folder cannot be written the store reads a copy of its file.
// The copies lie in the temporary folder, which each test here names.
class NotesCopyFolderTest : public AnnotationStoreTest {
protected:
    void SetUp() override
    {
        // A skip in SetUp passes over the test body, but TearDown still runs and must cope with a
        // folder that was never made.
        if (!FileModes::permissionsApply())
            GTEST_SKIP() << "root writes the folder all the same (tests/system/as-user.sh runs it)";
        ASSERT_TRUE(QDir().mkpath(m_temporary.path()));
        // Must come before any store opens. The child process started later inherits it too, so
        // its copy lands in the same folder.
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
        auto store = open();
        note(*store, passage1, {2, 3}, QStringLiteral("in the file"));
    }
    void TearDown() override
    {
        // Done here rather than in the tests, so the folder can be deleted even when an assertion
        // ended a test early.
        FileModes::set(QFileInfo(path()).absolutePath(), 0700);
        // Null means that the variable was not set at all, so it is removed again and not left as
        // an empty value.
        if (m_previousTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTemporary);
    }

    void setFolderWritable(bool writable) { ASSERT_TRUE(FileModes::set(QFileInfo(path()).absolutePath(), writable ? 0700 : 0500)); }
    std::vector<std::string> copies() const
    {
        std::vector<std::string> names;
        // Hidden entries are listed too, so no leftover is missed. The names come sorted, which
        // lets two results be compared directly.
        for (const QString& name : QDir(m_temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }

private:
    // Read while the fixture is constructed, before SetUp replaces the variable.
    QByteArray m_previousTemporary = qgetenv("TMPDIR");
    QTemporaryDir m_temporary;
};

// Serves as both switch and argument: unset, the holder test skips itself; set, it names the store
// to open.
const char* const holderFileVariable = "SORVIK_NOTES_COPY_HOLDER_FILE";

// Another run of the program that reads the store read-only until it is killed.
TEST(NotesCopyHolder, HoldsACopyUntilKilled)
{
    const QString path = qEnvironmentVariable(holderFileVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "started by the notes copy tests only";
    AnnotationStore store(path);
    std::printf("%s\n", store.isReadOnly() ? "open" : "not read-only");
    // Output to a pipe is buffered, so without the flush the parent would wait for a line still
    // held here.
    std::fflush(stdout);
    // The limit lets the process end by itself if the parent never kills it.
    QTest::qWait(120000);
}

TEST_F(NotesCopyFolderTest, AStoreInAFolderThatCannotBeWrittenFollowsChangesToItsFileAndItsLog)
{
    setFolderWritable(false);
    auto store = open();
    ASSERT_TRUE(store->isReadOnly());
    ASSERT_EQ(store->all().size(), 1);

    // Another program that may write there changes the file, then leaves a change in its log.
    setFolderWritable(true);
    {
        // An ordinary close puts this insert into the main file, while the next connection keeps
        // its change in the log. The store has to notice both kinds.
        RawNotesConnection other(path());
        other.execute("INSERT INTO annotations (uuid,kind,text,quote,length,modified) "
                      "VALUES ('a','note','into the file','abc',3,4102444800000)");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->all().size() == 2; }, 10000));
    {
        RawNotesConnection other(path());
        other.keepLogOnClose();
        other.execute("UPDATE annotations SET text='changed in the log' WHERE uuid='a'");
    }
    setFolderWritable(false);
    // The list is tested for being empty first, because the condition runs repeatedly and first()
    // needs an element.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->all().isEmpty() && store->all().first().text == QStringLiteral("changed in the log"); }, 10000))
        << store->all().first().text.toStdString();
    EXPECT_EQ(store->all().size(), 2);
    EXPECT_TRUE(store->error().isEmpty()) << store->error().toStdString();
    EXPECT_EQ(copies().size(), 1u); // each earlier copy removed
    store.reset();
    EXPECT_TRUE(copies().empty());
}

TEST_F(NotesCopyFolderTest, AStoreInAFolderThatCannotBeWrittenRemovesTheCopyACrashLeftAndNoOtherRunsCopy)
{
    setFolderWritable(false);
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(holderFileVariable), path());
    holder.setProcessEnvironment(environment);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test program, filtered to the holder test alone.
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NotesCopyHolder.*")});
    // Its own line, among the test runner's.
    QByteArray output;
    // The second text also matches "not read-only", so a holder in the wrong state ends the wait
    // and fails the check below instead of hanging.
    const auto told = [&] { return output.contains("open\n") || output.contains("read-only\n"); };
    // Also stops when the process has ended, which would otherwise leave the loop waiting for a
    // line that cannot come.
    while (!told() && holder.state() != QProcess::NotRunning) {
        holder.waitForReadyRead(100);
        output += holder.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("\nopen\n")) << output.toStdString();
    const std::vector<std::string> held = copies();
    ASSERT_EQ(held.size(), 1u);

    // A copy another run still holds is left to it.
    auto store = open();
    EXPECT_EQ(store->all().size(), 1);
    // One copy belongs to the holder and one to this store. Closing the store must take away its
    // own and leave the other.
    EXPECT_EQ(copies().size(), 2u);
    store.reset();
    EXPECT_EQ(copies(), held);

    // A killed process gets no chance to clean up, which is how the orphaned copy comes about.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(copies(), held) << "a killed run leaves its copy";
    store = open();
    EXPECT_EQ(store->all().size(), 1);
    ASSERT_EQ(copies().size(), 1u);
    // The count alone could be met by the old copy; a different name shows that it was removed and
    // a new one made.
    EXPECT_NE(copies(), held);
    store.reset();
    EXPECT_TRUE(copies().empty());
}

} // namespace
