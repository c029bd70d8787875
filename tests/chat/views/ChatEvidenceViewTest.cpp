/*
 * Drives the evidence sheet over a library whose answers can be held by call name, so that a test
 * can act between a question and its answer. A test names the calls to hold, shows the sheet,
 * presses the open button, changes something while the lookup waits, then releases the answers and
 * lets events run. Results are read from the store's path and from the sheet's own state, and the
 * calls the library received show which lookups were made. The last two tests look only at the
 * texts the sheet displays.
 */
#include "EvidenceSheetFixture.h"

#include "library/LibraryError.h"
#include "support/FakeLibraryStore.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace {

// The sheet over a library whose answers the test holds back and releases.
class ChatEvidenceViewTest : public FakeLibraryStore {
protected:
    std::unique_ptr<StudyStore> store = startedStore();

    std::unique_ptr<ChatEvidenceView> shown(const ChatEvidence& evidence)
    {
        auto sheet = std::make_unique<ChatEvidenceView>(*store, evidence, QStringLiteral("والماء المطلق"));
        sheet->open();
        settle();
        return sheet;
    }

    // The store goes first, and the events it leaves behind run before the base class takes down
    // its part.
    void TearDown() override
    {
        store.reset();
        settle();
        FakeLibraryStore::TearDown();
    }
};

} // namespace

TEST_F(ChatEvidenceViewTest, ASecondPressWhileOpeningPushesNoSecondRoute)
{
    library->held.insert(QStringLiteral("unit"));
    auto sheet = shown(evidenceFor(100, 1));
    pressOpen(*sheet);
    // The unit's answer is still held, so this press meets a sheet that is already opening. Had it
    // begun a lookup of its own, "unit(100)" would be pending twice.
    pressOpen(*sheet);
    EXPECT_TRUE(sheet->opening());
    EXPECT_EQ(library->pending(), QStringList{QStringLiteral("unit(100)")});
    library->releaseAll();
    settle();
    EXPECT_EQ(describePath(store->path()), "page 100 [1]");
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(sheet->opening());
}

TEST_F(ChatEvidenceViewTest, NavigationGoesOnAfterDoneAndTheSheetsDeletion)
{
    // With only the second lookup held, the unit is read at once and navigation stops halfway,
    // waiting for the linked passages. The sheet is then closed and deleted, and page 102 must
    // still be pushed, so the rest of the work may not depend on the sheet.
    library->held.insert(QStringLiteral("passageIDs"));
    auto sheet = shown(evidenceFor(102, 2));
    pressOpen(*sheet);
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    sheet.reset();
    library->releaseAll();
    settle();
    EXPECT_EQ(describePath(store->path()), "page 102 [2]");
}

TEST_F(ChatEvidenceViewTest, AStoreGoneWhileALookupWaitsIsNotTouched)
{
    library->held.insert(QStringLiteral("unit"));
    auto sheet = shown(evidenceFor(100, 1));
    pressOpen(*sheet);
    // The sheet outlives its store here, and the answer arrives only after the store's end.
    store.reset();
    library->releaseAll();
    settle();
    // The lookup's answer had nobody left to reach; the sheet stays as it was.
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(ChatEvidenceViewTest, FailedLookupsFallBackQuietly)
{
    // A null `failing` means that no lookup fails. `path` is the text `describePath` gives at the
    // end, and `calls` lists the lookups in the exact order they must be made.
    struct Case {
        const char* name;
        const char* failing;
        bool libraryGoneBetweenLookups;
        const char* path;
        QStringList calls;
    };
    const QList<Case> cases{
        // The unit cannot be read: its passage opens instead.
        {"unit fails", "unit", false, "reader",
         {QStringLiteral("unit(100)"), QStringLiteral("passage(1)"), QStringLiteral("commentaries(1)")}},
        // Its linked passages cannot be read: the page still opens, without them.
        {"linked passages fail", "passageIDs", false, "page 100 []",
         {QStringLiteral("unit(100)"), QStringLiteral("passageIDs(100)")}},
        // The library went away after the unit was read: nothing more is asked.
        {"library gone", nullptr, true, "page 100 []", {QStringLiteral("unit(100)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh, not in the reader the last one left open.
        store.reset();
        // Both settings are removed after the old store is gone and before the next one starts, so
        // the new store finds neither at its start.
        defaults.remove(QStringLiteral("lastPassageID"));
        defaults.remove(QStringLiteral("wasReading"));
        store = startedStore();
        // Only the failure named by the current case may be in force. A "unit" failure kept from
        // the first case would send the second to the reader instead of page 100.
        library->failures.clear();
        if (c.failing)
            library->failures.insert(QString::fromLatin1(c.failing),
                                     std::make_exception_ptr(LibraryError::database(QStringLiteral("disk I/O error"))));
        // The unit lookup is held in each case so that the third can take the library away after
        // the press and before the answer. Its page then opens with an empty list, and
        // "passageIDs(100)" is not among the calls.
        library->held = {QStringLiteral("unit")};
        auto sheet = shown(evidenceFor(100, 1));
        pressOpen(*sheet);
        if (c.libraryGoneBetweenLookups)
            store->setRepository(nullptr);
        library->releaseAll();
        settle();
        EXPECT_EQ(describePath(store->path()), c.path);
        QStringList asked = library->calls;
        asked.removeIf([](const QString& call) { return call.startsWith(QStringLiteral("savedPassages")); });
        EXPECT_EQ(asked, c.calls);
        EXPECT_FALSE(sheet->isVisible());
        // No message: a failed lookup is not the library alert's business.
        EXPECT_FALSE(store->error().has_value());
    }
}

TEST_F(ChatEvidenceViewTest, ShowsTheNoteAndTheExcerptNoteOnlyWhenDue)
{
    struct Case {
        QString note;
        std::optional<qint64> nextOffset;
    };
    // The first case has neither a note nor a further offset, so both labels must be null; the
    // second has both, so both must exist.
    for (const Case& c : {Case{QString(), std::nullopt}, Case{QStringLiteral("زيادة من نسخة"), 6000}}) {
        SCOPED_TRACE(c.note.toStdString());
        ChatEvidence evidence = evidenceFor(100, 1);
        evidence.editorialNote = c.note;
        evidence.nextOffset = c.nextOffset;
        auto sheet = shown(evidence);
        EXPECT_EQ(sheet->noteLabel() != nullptr, !c.note.isEmpty());
        if (sheet->noteLabel()) {
            EXPECT_EQ(sheet->noteLabel()->text(), c.note);
        }
        EXPECT_EQ(sheet->excerptNoteLabel() != nullptr, c.nextOffset.has_value());
    }
}

TEST_F(ChatEvidenceViewTest, ShowsLibraryTextAsPlainTextAndItsOwnTextsInArabic)
{
    AppLanguages::setCurrent(AppLanguage::arabic);
    ChatEvidence evidence = evidenceFor(100, 1);
    evidence.title = QStringLiteral("<b>شرح</b>");
    evidence.editorialNote = QStringLiteral("<img src=x> <a href=y>z</a>");
    evidence.nextOffset = 6000;
    auto sheet = shown(evidence);
    QStringList texts;
    // A QLabel guesses by default whether its text is markup, so each label in the sheet must be
    // set to plain text for the tags in the title and the note to appear as typed.
    for (const QLabel* label : sheet->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>شرح</b> 1:30")));
    EXPECT_TRUE(texts.contains(evidence.editorialNote));
    for (const char* english : {"Source Evidence", "Quoted wording", "Source excerpt", "Reviewed link",
                                "This is an excerpt. Open the source to read the full page."}) {
        // Both checks are needed: if a translation were missing and `L` gave the English back, the
        // second would still pass, and the first would catch it.
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
        EXPECT_TRUE(texts.contains(L(QString::fromLatin1(english)))) << english;
    }
    EXPECT_NE(sheet->openButton()->text(), QStringLiteral("Open in Reader"));
    EXPECT_EQ(sheet->openButton()->text(), L(QStringLiteral("Open in Reader")));
    EXPECT_EQ(sheet->windowTitle(), L(QStringLiteral("Source Evidence")));
}
