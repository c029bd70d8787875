#pragma once

#include <QString>

// The fake library's commentary sources, by the ids the reader's panes carry.
inline const QString quenor = QStringLiteral("quenor");
inline const QString lumask = QStringLiteral("lumask");
inline const QString brisken = QStringLiteral("brisken");
