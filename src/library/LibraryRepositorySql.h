#pragma once

#include <QString>

// SQL pieces shared by the repository's query files, so that every query reads
// units and passages in the same row layout.
namespace LibrarySql {

inline const QString unitColumns =
    QStringLiteral("u.id,u.source_id,s.title,s.author,u.volume,u.page,u.text,u.parent_id");
inline const QString passageFrom = QStringLiteral(" FROM passages p JOIN chapters c ON c.id=p.chapter_id");
inline const QString unitFrom = QStringLiteral(" FROM units u JOIN sources s ON s.id=u.source_id");

// Which links count: only checked ones, or every link that is not rejected.
inline QString linkStatus(bool checkedOnly)
{
    return checkedOnly ? QStringLiteral("l.status IN ('source-checked','reviewed')")
                       : QStringLiteral("l.status!='rejected'");
}

} // namespace LibrarySql
