#pragma once

#include <QStringList>

// The titles of one menu bar or menu, each with a shortcut letter marked
// ("&File"), so that Alt and the letter open it in either language: for each
// title in turn the first letter of a word not taken by an earlier title, else
// any letter not taken, else none; never an alef or a hamza, which a line
// under them turns into another letter. An "&" of the title itself is shown
// as written.
QStringList withMnemonics(const QStringList& titles);

// Whether the letter a title marks ("ا&نتقال") is of a script whose letters
// join: the line under it would be drawn apart from its neighbours, and the
// word with it, as "ان‌تقال".
bool marksAJoinedLetter(const QString& marked);
