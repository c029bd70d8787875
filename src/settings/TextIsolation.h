#pragma once

#include <QString>

// A path, an address or a file name to be put into a sentence, isolated as
// left-to-right text: inside an Arabic sentence it is otherwise laid out with
// the sentence, its slashes and dots moved to the other end ("/home/x" shows
// as "home/x/"), and its neighbours are kept from reordering with it.
QString leftToRightIsolated(const QString& text);
