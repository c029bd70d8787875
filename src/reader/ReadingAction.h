#pragma once

#include "library/TextRange.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <variant>

// What the user asked of a reading text. The text view only reports these; its
// owner decides what each one means (a look-up, a stored highlight, the note box).
namespace ReadingActions {

// Look up this selected wording, trimmed, in the dictionary.
struct LookUp {
    QString text;
    bool operator==(const LookUp&) const = default;
};

// Highlight this range of the text; `text` is its trimmed wording.
struct Highlight {
    TextRange range;
    QString text;
    bool operator==(const Highlight&) const = default;
};

// Write a new note on this range; `text` is its trimmed wording.
struct AddNote {
    TextRange range;
    QString text;
    bool operator==(const AddNote&) const = default;
};

// Open the existing note with this id.
struct EditNote {
    QUuid id;
    bool operator==(const EditNote&) const = default;
};

// Remove the highlight with this id.
struct Remove {
    QUuid id;
    bool operator==(const Remove&) const = default;
};

// The user clicked in this text; sent before anything else on every click.
struct Activated {
    bool operator==(const Activated&) const = default;
};

} // namespace ReadingActions

using ReadingAction = std::variant<ReadingActions::LookUp, ReadingActions::Highlight, ReadingActions::AddNote,
                                   ReadingActions::EditNote, ReadingActions::Remove, ReadingActions::Activated>;

// One entry of a reading text's action menu.
struct MenuChoice {
    QString title;
    ReadingAction action;
    bool operator==(const MenuChoice&) const = default;
};

Q_DECLARE_METATYPE(ReadingAction)
