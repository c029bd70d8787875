#pragma once

#include "reader/Tone.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>

struct SorvikEdition;

// An edition's commentaries in the form the reader uses, and the colours that
// tell the texts apart: a commentary's tone (shared with its gloss: the colour
// of the wording the gloss takes up) and each text's paper. The program uses
// current(); other editions are built only to check their rows.
class CommentarySource {
public:
    explicit CommentarySource(const SorvikEdition& edition);

    // The build's edition, made on first use and kept for the process.
    static const CommentarySource& current();

    // Commentary and gloss ids in pane order.
    const QStringList& order() const { return m_order; }
    const QHash<QString, QString>& shortNames() const { return m_shortNames; }
    // Gloss id to the id of the commentary it is written on.
    const QHash<QString, QString>& base() const { return m_base; }

    // The gloss written on this commentary, if any (at most one per commentary).
    std::optional<QString> gloss(const QString& commentaryID) const;
    // A gloss takes its commentary's tone; most sources have none.
    std::optional<Tone> tone(const QString& sourceID) const;
    // The text's own background tone; a gloss has its own paper, not its base's.
    // None for the matn and unknown ids, which use the palette's text background.
    static std::optional<Tone> paperTone(const QString& sourceID);
    // The background colour to draw in this palette.
    static QColor paper(const QString& sourceID, const QPalette& palette);

private:
    QStringList m_order;
    QHash<QString, QString> m_shortNames;
    QHash<QString, QString> m_base;
    // In edition order, so the first gloss of a commentary is always the same one.
    QList<std::pair<QString, QString>> m_glossesInOrder;
};
