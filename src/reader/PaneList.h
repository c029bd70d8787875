#pragma once

#include <QString>
#include <QStringList>

// The pinned commentary panes, stored as source ids joined by ",". Reading
// repairs what is stored; each edit starts from the repaired list.
namespace PaneList {

inline const QString key = QStringLiteral("commentaryPanes");

// The stored text's known ids in stored order, repeats kept; empty pieces and
// unknown ids dropped (pieces are not trimmed). Never empty: the first id of
// `order` when nothing usable is stored.
QStringList read(const QString& raw, const QStringList& order);
// The ids of `order`, in that order, that are not pinned.
QStringList unpinned(const QStringList& panes, const QStringList& order);
QString join(const QStringList& panes);

// The edits; each returns the new list.
QStringList pin(const QStringList& panes, const QString& id);
// Every occurrence removed; may leave the list empty.
QStringList unpin(const QStringList& panes, const QString& id);
// Every `a` becomes `b` and every `b` becomes `a`.
QStringList swap(const QStringList& panes, const QString& a, const QString& b);
// `id`, then the panes after the first one that are not `id`.
QStringList makeFirst(const QStringList& panes, const QString& id);

} // namespace PaneList
