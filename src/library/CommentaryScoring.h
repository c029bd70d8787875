#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

// The inexact stage of commentary search: which full-text candidates to fetch
// for a query, and how well one candidate's text answers it.
class CommentaryScoring {
public:
    // The words of a query that ArabicText::normalize produced; at least one.
    // A pasted text can hold tens of thousands of words, so reading them checks
    // the token and throws CancelledError once it is set.
    explicit CommentaryScoring(const QString& normalizedQuery,
                               const std::shared_ptr<std::atomic_bool>& cancelled = {});

    // Full-text alternatives for the candidates: every word (the last as a
    // prefix) for a short query, sampled runs of three words for a long one.
    // Built from normalised words only, so it holds no syntax of the user's.
    QString candidateQuery() const;

    // The unit's score, or none when it does not answer the query well enough.
    std::optional<double> score(const QString& unitText) const;

private:
    QStringList m_words;
    QStringList m_distinct;
    QString m_last;
    bool m_lastIsPrefix = false;
    QStringList m_phrases; // the sampled runs of a long query, words joined by blanks
};
