#pragma once

class QFileDialog;
class QString;
class QWidget;

// The name filter of the font importer: its title in the interface language,
// then the patterns in parentheses, which read left to right also in an Arabic
// line; the dialog shows the filter up to its last parentheses.
QString fontFileFilter();

// The dialog in which a font file is chosen for import, window-modal over the
// parent's window and deleted when closed: Qt's own dialog, whose texts come
// from Qt's translations in the interface language, with its dates in the
// interface's locale and its buttons wide enough for their words.
QFileDialog* makeFontFileDialog(QWidget* parent);
