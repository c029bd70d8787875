#pragma once

#include <QString>

class QWidget;
class ReferenceCaption;
class StudyStore;

// How the reader names a source: library text, shown as written.
namespace SourceLabels {

// The source's title; empty when the library does not know the id.
QString title(const StudyStore& store, const QString& sourceID);
// The title, or the id itself when the library does not know it: the label of
// a pane's menu and of the pin menu's items.
QString paneTitle(const StudyStore& store, const QString& sourceID);
// The caption of a printed place of the source: its title, a space and the
// citation ("3:120"); a link to the source's web address when it has one.
ReferenceCaption* reference(const StudyStore& store, const QString& sourceID, const QString& citation,
                   QWidget* parent = nullptr);

} // namespace SourceLabels
