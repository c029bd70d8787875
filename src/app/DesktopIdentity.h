#pragma once

#include <QString>

// How the desktop knows the program: the id its desktop entry, AppStream
// metadata and icon are installed under, and the window icon.
namespace DesktopIdentity {

inline constexpr auto applicationID = "org.talverasorvik.TalveraSorvik";

// Names the desktop entry (so a Wayland compositor matches the windows to it)
// and sets the windows' icon: the installed theme icon, else the shipped file.
void apply();

} // namespace DesktopIdentity
