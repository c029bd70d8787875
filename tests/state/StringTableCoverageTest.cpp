/*
 * Gathers English texts that reach the translation lookup from variables or by joining parts, and
 * checks that each has an Arabic entry. The texts come from the edition names, from
 * Commentary::relationship() under various methods and statuses, and from message templates for
 * unreadable files. All go into one list, and a text fails when its Arabic lookup gives back the
 * English unchanged. A last pass over the table itself checks that the support address stands on
 * both sides of at least one entry.
 */
#include "library/LibraryRecords.h"
#include "library/SorvikEdition.h"
#include "settings/AppLanguage.h"
#include "settings/StringTable.h"

#include <gtest/gtest.h>

namespace {

// The current language is shared by the whole process, so it is Arabic for this one lookup only.
// English is set afterwards whatever the language was before the call, and the tests that follow
// rely on it.
QString arabicOf(const QString& english)
{
    AppLanguages::setCurrent(AppLanguage::arabic);
    QString arabic = L(english);
    AppLanguages::setCurrent(AppLanguage::english);
    return arabic;
}

} // namespace

// Texts that the code itself passes through the lookup, and texts composed
// from shared values, must find their entry.
TEST(StringTable, CoversTheTextsTheCodeLooksUp)
{
    QStringList texts;
    for (const SorvikEdition& edition : {SorvikEdition::ostrane(), SorvikEdition::talvera(), SorvikEdition::quillane()})
        texts.append(edition.name);
    Commentary unit;
    unit.evidence = QStringLiteral("words");
    for (const char* method : {"lemma-continuation-candidate", "lemma-sequence-candidate", "short-lemma-candidate",
                               "contextual-quote-candidate", "same-printed-page", "quote"}) {
        unit.method = QLatin1String(method);
        texts.append(unit.relationship());
    }
    // The same unit is used again, so its evidence is still set and its method is still "quote"
    // from the last pass above.
    for (const char* status : {"reviewed", "source-checked"}) {
        unit.status = QLatin1String(status);
        texts.append(unit.relationship());
    }
    Commentary page;
    page.isBookPage = true;
    texts.append(page.relationship());
    // The page is asked for its label without and then with an excerpt, so a label that depends on
    // the excerpt is covered both ways.
    page.sourceExcerpt = QStringLiteral("excerpt");
    texts.append(page.relationship());
    // The lookup takes the joined text as one key, so a change to dictionaryTitle needs a matching
    // change in the table entry.
    texts.append(QStringLiteral("Look up a word in ") + StringTable::dictionaryTitle.toString());
    // What the notes store reports when the notes file fails.
    texts.append(QStringLiteral("Notes could not be saved: %@"));
    // The placeholders stay unfilled: the entry is found by the template, before any path or
    // reason is put in.
    texts.append(QStringLiteral("Notes could not be read: %@"));
    // What the user is told of a settings or notes file that could not be read.
    for (const char* text :
         {"The settings in %@ could not be read (%@), so they start from their defaults. The unreadable file was kept as %@.",
          "The settings in %@ could not be read (%@) nor set aside, so they start from their defaults and the file is left as it is.",
          "Notes in %@ could not be read (%@), so a new notes store was started. The unreadable file was kept as %@.",
          "Notes in %@ could not be opened (%@). The file is left as it is, and notes can neither be shown nor added until it can be opened.",
          "The settings %@ in %@ could not be read (their bytes are not text), so they start from their defaults; every other setting was read. The file as it was is kept as %@.",
          "The settings %@ in %@ could not be read (their bytes are not text), so they start from their defaults; every other setting was read. The file is left as it is.",
          "a folder stands in its place", "something other than a file stands in its place",
          "the file is far larger than any this program writes", "reading it is not permitted", "the file is empty",
          "its contents are damaged"})
        texts.append(QString::fromUtf8(text));

    // An Arabic text identical to its English one would fail here too.
    for (const QString& text : texts)
        EXPECT_NE(arabicOf(text), text) << text.toStdString();

    bool namesSupport = false;
    for (const StringTable::Entry& entry : StringTable::entries())
        namesSupport |= entry.english.contains(StringTable::supportEmail) && entry.arabic.contains(StringTable::supportEmail);
    EXPECT_TRUE(namesSupport);
}
