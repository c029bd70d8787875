/*
 * Turns an edition's data into lookups between commentaries and their glosses, and maps text ids
 * to colours. The constructor settles one fixed gloss order, which gloss() then scans; tone() goes
 * the opposite way, from a gloss to its base, before it picks a colour. Paper colours depend on
 * the id alone, so they come from a static table and need no instance.
 */
#include "reader/CommentarySource.h"

#include "library/SorvikEdition.h"

CommentarySource::CommentarySource(const SorvikEdition& edition)
    : m_order(edition.commentaryIDs), m_shortNames(edition.shortNames), m_base(edition.glossBases)
{
    // QHash has no stable order: walk the glosses in pane order, then any the
    // order does not list, by id, so gloss() answers the same on every run.
    QStringList glosses;
    for (const QString& id : m_order)
        if (m_base.contains(id))
            glosses.append(id);
    QStringList rest;
    for (auto it = m_base.cbegin(); it != m_base.cend(); ++it)
        if (!glosses.contains(it.key()))
            rest.append(it.key());
    rest.sort();
    glosses += rest;
    for (const QString& id : glosses)
        m_glossesInOrder.append({id, m_base.value(id)});
}

const CommentarySource& CommentarySource::current()
{
    // Two statics, because the source is built from the edition: both are made once, in this
    // order, on the first call.
    static const SorvikEdition edition = SorvikEdition::current();
    static const CommentarySource source(edition);
    return source;
}

std::optional<QString> CommentarySource::gloss(const QString& commentaryID) const
{
    // The map runs from gloss to base, so the way back is a search by value. Were two glosses
    // written on one commentary, the earlier in this list would answer.
    for (const auto& [glossID, baseID] : m_glossesInOrder)
        if (baseID == commentaryID)
            return glossID;
    return std::nullopt;
}

std::optional<Tone> CommentarySource::tone(const QString& sourceID) const
{
    // A gloss is swapped for its base and any other id stands for itself, so a gloss on sodvell
    // turns purple just as sodvell does. Only one step is followed.
    const QString id = m_base.value(sourceID, sourceID);
    if (id == QLatin1String("varnek") || id == QLatin1String("delvash"))
        return Tones::blue;
    if (id == QLatin1String("sodvell"))
        return Tones::purple;
    return std::nullopt;
}

std::optional<Tone> CommentarySource::paperTone(const QString& sourceID)
{
    static const QHash<QString, Tone> papers{
        {QStringLiteral("varnek"), Tones::paperA},  {QStringLiteral("quenor"), Tones::paperA},
        {QStringLiteral("delvash"), Tones::paperA}, {QStringLiteral("melcot"), Tones::paperB},
        {QStringLiteral("sodvell"), Tones::paperC}, {QStringLiteral("lumask"), Tones::paperC},
        {QStringLiteral("hostemb"), Tones::paperC}, {QStringLiteral("tovrin"), Tones::paperD},
        {QStringLiteral("pirrun"), Tones::paperE},  {QStringLiteral("brisken"), Tones::paperE},
        {QStringLiteral("gantrel"), Tones::paperE}, {QStringLiteral("orvatt"), Tones::paperF},
        {QStringLiteral("wirrak"), Tones::paperF},
    };
    const auto it = papers.constFind(sourceID);
    if (it == papers.cend())
        return std::nullopt;
    return *it;
}

QColor CommentarySource::paper(const QString& sourceID, const QPalette& palette)
{
    if (const std::optional<Tone> tone = paperTone(sourceID))
        return tone->resolve(palette);
    return palette.color(QPalette::Base);
}
