#pragma once

#include <QString>

#include <optional>

// Where the program's shipped files are: the folder named by the environment
// variable TALVERA_SORVIK_RESOURCES, else "resources" beside the executable
// (the build tree), else the installed share folder, "../share/talvera-sorvik"
// from the executable's folder.
namespace Resources {

QString directory();

// The path of a shipped file, absent when it is not there.
std::optional<QString> file(const QString& name);

} // namespace Resources
