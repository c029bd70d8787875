/*
 * Checks how commentary sources get their glosses, tones and papers, and how a tone packs its two
 * colours. One table-driven test builds a source for each row's edition and compares the lookups,
 * resolving papers against both the light and the dark palette. The other tests compare a source's
 * tables with its edition's and unpack tones bit by bit.
 */
#include "library/SorvikEdition.h"
#include "reader/CommentarySource.h"
#include "state/AppAppearance.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ColourRow {
    const char* edition;
    const char* id;
    // Id of the gloss on this row's commentary, not a flag that the row is itself a gloss: varnek
    // holds melcot, while melcot's own row holds none.
    std::optional<QString> gloss;
    std::optional<Tone> tone;
    std::optional<Tone> paper; // none: the palette's text background
};

// Any name other than the two tested yields Talvera, so a misspelt edition in a row would run
// against Talvera without an error here.
SorvikEdition editionNamed(const QString& id)
{
    if (id == QLatin1String("ostrane"))
        return SorvikEdition::ostrane();
    if (id == QLatin1String("quillane"))
        return SorvikEdition::quillane();
    return SorvikEdition::talvera();
}

} // namespace

TEST(CommentarySource, ColoursEachSourceOfEachEdition)
{
    const std::optional<QString> none;
    const std::optional<Tone> noTone;
    // Tovrin appears under two editions on purpose: its tone is purple in Ostrane and blue in
    // Quillane, yet its paper is paperD in both, since paperTone is static and sees only the id.
    const QList<ColourRow> rows{
        // Talvera has no glosses: papers, but never a tone.
        {"talvera", "quenor", none, noTone, Tones::paperA},
        {"talvera", "lumask", none, noTone, Tones::paperC},
        {"talvera", "brisken", none, noTone, Tones::paperE},
        {"talvera", "orvatt", none, noTone, Tones::paperF},
        {"talvera", "matn", none, noTone, noTone},
        {"talvera", "nonesuch", none, noTone, noTone},
        // A gloss takes its commentary's tone but keeps its own paper.
        {"ostrane", "varnek", QStringLiteral("melcot"), Tones::blue, Tones::paperA},
        {"ostrane", "melcot", none, Tones::blue, Tones::paperB},
        {"ostrane", "sodvell", QStringLiteral("tovrin"), Tones::purple, Tones::paperC},
        {"ostrane", "tovrin", none, Tones::purple, Tones::paperD},
        {"ostrane", "pirrun", none, noTone, Tones::paperE},
        {"ostrane", "matn", none, noTone, noTone},
        {"quillane", "delvash", QStringLiteral("tovrin"), Tones::blue, Tones::paperA},
        {"quillane", "tovrin", none, Tones::blue, Tones::paperD},
        {"quillane", "gantrel", none, noTone, Tones::paperE},
        {"quillane", "hostemb", none, noTone, Tones::paperC},
        {"quillane", "wirrak", none, noTone, Tones::paperF},
    };
    const QPalette light = AppAppearances::lightPalette();
    const QPalette dark = AppAppearances::darkPalette();
    for (const ColourRow& row : rows) {
        // The EXPECT checks don't stop the loop, so this trace is what ties a failure to its row,
        // e.g. "ostrane varnek".
        SCOPED_TRACE(std::string(row.edition) + " " + row.id);
        const SorvikEdition edition = editionNamed(QString::fromLatin1(row.edition));
        const CommentarySource source(edition);
        const QString id = QString::fromLatin1(row.id);
        EXPECT_EQ(source.gloss(id), row.gloss);
        EXPECT_EQ(source.tone(id), row.tone);
        EXPECT_EQ(CommentarySource::paperTone(id), row.paper);
        // An id without a paper, such as matn or the unknown nonesuch, must fall back to the Base
        // colour of the palette passed in.
        EXPECT_EQ(CommentarySource::paper(id, light), row.paper ? row.paper->resolve(false) : light.color(QPalette::Base));
        EXPECT_EQ(CommentarySource::paper(id, dark), row.paper ? row.paper->resolve(true) : dark.color(QPalette::Base));
    }
}

TEST(CommentarySource, CopiesTheEditionsTables)
{
    const SorvikEdition ostrane = SorvikEdition::ostrane();
    const CommentarySource source(ostrane);
    EXPECT_EQ(source.order(), ostrane.commentaryIDs);
    EXPECT_EQ(source.shortNames(), ostrane.shortNames);
    EXPECT_EQ(source.base(), ostrane.glossBases);

    const CommentarySource& current = CommentarySource::current();
    // Compares addresses, not contents: repeated calls must return the same object.
    EXPECT_EQ(&current, &CommentarySource::current());
    EXPECT_EQ(current.order(), SorvikEdition::current().commentaryIDs);
}

TEST(Tone, PacksLightLowAndDarkHighAndResolvesByPalette)
{
    // The low 32 bits, 00A3201C, are the light colour and the high 32 bits, 00FF8F85, the dark
    // one.
    EXPECT_EQ(Tones::matnRed.value, 0x00FF8F8500A3201Cull);
    EXPECT_EQ(Tones::matnRed.light(), 0xA3201Cu);
    EXPECT_EQ(Tones::matnRed.dark(), 0xFF8F85u);
    EXPECT_EQ(Tone(Tones::blue.value), Tones::blue);

    EXPECT_EQ(Tones::matnRed.resolve(false), QColor(0xA3, 0x20, 0x1C));
    EXPECT_EQ(Tones::matnRed.resolve(true), QColor(0xFF, 0x8F, 0x85));
    EXPECT_EQ(Tones::note.resolve(AppAppearances::lightPalette()), QColor(0xC2, 0x57, 0x0A));
    EXPECT_EQ(Tones::note.resolve(AppAppearances::darkPalette()), QColor(0xFF, 0xB0, 0x67));
    // The top byte of each half isn't alpha: it is zero in matnRed, yet resolved colours must be
    // opaque.
    EXPECT_EQ(Tones::highlight.resolve(true).alpha(), 255);
}
