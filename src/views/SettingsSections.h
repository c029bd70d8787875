#pragma once

#include <QString>

// The object names of the settings form's sections that another screen looks
// for: the study chat's settings sheet shows the form scrolled from the chat
// section down to the key section.
namespace SettingsSections {

inline const QString studyChat = QStringLiteral("studyChatSettings");
inline const QString key = QStringLiteral("openAIKeySettings");

} // namespace SettingsSections
