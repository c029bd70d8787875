/*
 * Turns a selection into the entries of a text's action menu, each a title paired with the action
 * to send. choices() checks the range, offers the look-up, then asks touching() once for
 * highlights and once for notes, to decide whether an entry makes a mark or acts on one already
 * there.
 */
#include "reader/ReadingChoices.h"

#include "library/WordBounds.h"
#include "settings/AppLanguage.h"

ReadingMenuTitles ReadingMenuTitles::current()
{
    return {L(QStringLiteral("Look Up")),   L(QStringLiteral("Highlight")),  L(QStringLiteral("Remove Highlight")),
            L(QStringLiteral("Add Note…")), L(QStringLiteral("Edit Note…")), L(QStringLiteral("Copy"))};
}

std::optional<AnnotationMark> touching(bool note, const TextRange& selection, const QList<AnnotationMark>& marks)
{
    for (const AnnotationMark& mark : marks) {
        if (mark.isNote == note && mark.range.intersects(selection))
            return mark;
    }
    return std::nullopt;
}

QList<MenuChoice> choices(const TextRange& selection, const QString& text, const QList<AnnotationMark>& marks,
                          bool annotatable, const ReadingMenuTitles& titles)
{
    // The end is exclusive, so in a text of 10 units start 8 with length 2 passes, while length 5
    // ends at 13 and gives no entries.
    if (selection.isEmpty() || selection.start < 0 || selection.end() > text.size())
        return {};
    const QString trimmed = text.mid(selection.start, selection.length).trimmed();
    if (trimmed.isEmpty())
        return {};

    // The dictionary gets the words alone, without the punctuation around them.
    QList<MenuChoice> result;
    if (const TextRange words = WordBounds::trimmed(text, selection); !words.isEmpty())
        result.append({titles.lookUp, ReadingActions::LookUp{text.mid(words.start, words.length)}});
    if (!annotatable)
        return result;
    // The action keeps the range as selected and trims only the wording: " word " selected at 3
    // gives start 3, length 6 and "word".
    if (const auto highlight = touching(false, selection, marks))
        result.append({titles.removeHighlight, ReadingActions::Remove{highlight->id}});
    else
        result.append({titles.highlight, ReadingActions::Highlight{selection, trimmed}});
    if (const auto note = touching(true, selection, marks))
        result.append({titles.editNote, ReadingActions::EditNote{note->id}});
    else
        result.append({titles.addNote, ReadingActions::AddNote{selection, trimmed}});
    return result;
}
