#pragma once

#include "settings/PrivateFiles.h"

#include <QString>

// What the user is told, in the interface language, about a file of theirs
// that could not be read at start: which file, why, and where it was kept.
// Paths stay left to right inside a sentence of either direction.
namespace UnreadableFileMessage {

QString forSettings(const PrivateFiles::UnreadableFile& file);
QString forNotes(const PrivateFiles::UnreadableFile& file);

} // namespace UnreadableFileMessage
