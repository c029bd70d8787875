/*
 * Builds the pages of the welcome tour, each a symbol name, a title and a body already looked up
 * in the interface language. The arguments change only the first and third bodies; the other text
 * is fixed. Since L runs while the list is made, a list keeps the language it was built in and has
 * to be asked for again after a change.
 */
#include "app/TourPages.h"

#include "settings/AppLanguage.h"

QList<TourPage> tourPages(bool meaningSearchAvailable, const QString& editionID)
{
    // The English variant is picked here and looked up only when the list is made, so each variant
    // is a separate key for L: rewording either one changes what L is asked for.
    const QString search = meaningSearchAvailable
        ? QStringLiteral("Type a few words of the matn or paste a whole passage, with or without vowels. Switch to "
                         "Commentaries to search every sharḥ and ḥāshiya, or to Meaning to describe what you are "
                         "looking for in your own words.")
        : QStringLiteral("Type a few words of the main text or paste a whole passage, with or without vowels. Switch "
                         "to Commentaries to search the commentaries and glosses.");
    // The comparison is exact and case-sensitive: any other identifier, an empty one included,
    // gets the general wording, which names no author.
    const QString colour = editionID == QLatin1String("ostrane")
        ? QStringLiteral("Matn wording is red wherever a commentary quotes it. Varnek's commentary and Melcot's gloss "
                         "share blue, and Sodvell's commentary and Tovrin's gloss share purple, marking the words the "
                         "gloss takes up.")
        : QStringLiteral("Quoted wording from the main text is red. Each commentary has its own background. Links "
                         "marked unreviewed are automatic wording matches; gaps remain visible.");
    // The order here is the order of the tour. WelcomeView walks the list by index and takes its
    // last entry as the end, so a page can be added or moved without touching the view.
    return {
        {QStringLiteral("magnifyingglass"), L(QStringLiteral("Start with a search")), L(search)},
        {QStringLiteral("rectangle.split.3x1"), L(QStringLiteral("Read the matn with its commentaries")),
         L(QStringLiteral("The matn stays at the top. Pin as many commentaries as you like beside each other, drag the "
                          "dividers to resize them, and use a panel’s title to switch works. Each text has its own "
                          "background."))},
        {QStringLiteral("paintpalette"), L(QStringLiteral("Colour shows what belongs to what")), L(colour)},
        {QStringLiteral("arrow.up.arrow.down"), L(QStringLiteral("Move with the arrow keys")),
         L(QStringLiteral("Click the matn or a commentary to make it the active text. ↓ or ← moves forward and ↑ or → "
                          "moves back through that text, and the other panels follow. Your place is saved "
                          "automatically."))},
        {QStringLiteral("highlighter"), L(QStringLiteral("Keep notes and highlights")),
         L(QStringLiteral("Double-click a word, or right-click a selection, and choose Highlight or Add Note. Notes "
                          "appear in the margin beside the words they are about. The highlighter in the toolbar marks "
                          "words as you click or drag. The same menu looks words up in the dictionary."))},
        {QStringLiteral("sidebar.left"), L(QStringLiteral("Return to where you were")),
         L(QStringLiteral("The sidebar keeps your recent searches, reading sessions, bookmarks, notes, and highlights. "
                          "Click any of them to go back."))},
    };
}
