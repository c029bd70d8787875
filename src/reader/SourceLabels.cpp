#include "reader/SourceLabels.h"

#include "state/StudyStore.h"
#include "views/ReferenceCaption.h"

namespace SourceLabels {

QString title(const StudyStore& store, const QString& sourceID)
{
    const std::optional<BookSource> source = store.source(sourceID);
    return source ? source->title : QString();
}

QString paneTitle(const StudyStore& store, const QString& sourceID)
{
    const std::optional<BookSource> source = store.source(sourceID);
    return source ? source->title : sourceID;
}

ReferenceCaption* reference(const StudyStore& store, const QString& sourceID, const QString& citation,
                            QWidget* parent)
{
    // An unknown id still yields a caption, made from an empty title, the citation and no address.
    const std::optional<BookSource> source = store.source(sourceID);
    const QString title = source ? source->title : QString();
    return referenceCaption(title, citation, source ? source->url : std::nullopt, parent);
}

} // namespace SourceLabels
