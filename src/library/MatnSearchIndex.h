#pragma once

#include "library/LibraryRecords.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The matn in memory for search: every passage's normalised words in reading
// order, where each word and each run of three words is found, and which
// passage each word belongs to. Built once from all passages and never changed,
// so searches on it are pure and may run on any thread.
//
// Words are kept as numbers into a vocabulary, and the occurrence and triple
// lists as flat arrays, so that a matn of hundreds of thousands of words builds
// in a fraction of a second and stays small in memory.
class PassageSearchIndex {
public:
    // The passages in reading order.
    explicit PassageSearchIndex(QList<Passage> passages);

    // The query as an exact word sequence (crossing passage boundaries), else,
    // unless exactOnly, similar passages: by shared words for up to five query
    // words, by voting three-word runs for longer ones. At most `limit` passages.
    MatnSearchResult search(const QString& query, bool exactOnly, qint64 limit) const;

    qsizetype passageCount() const { return m_passages.size(); }
    qsizetype wordCount() const { return qsizetype(m_words.size()); }

private:
    using WordID = std::int32_t;
    struct Triple {
        WordID a, b, c;
        auto operator<=>(const Triple&) const = default;
    };

    QStringView vocabularyWord(WordID id) const;
    WordID wordID(QStringView word) const;
    WordID intern(QStringView word);
    Triple tripleAt(std::int64_t start) const { return {m_words[start], m_words[start + 1], m_words[start + 2]}; }
    // Start positions of a run of three words, ascending; empty when it never occurs.
    std::pair<const std::int32_t*, const std::int32_t*> triplePositions(const Triple& triple) const;
    std::pair<const std::int32_t*, const std::int32_t*> occurrences(WordID id) const;
    void buildOccurrences();
    void buildTriples();

    MatnSearchResult result(const std::vector<std::int32_t>& indices, qint64 limit, PassageMatchKind kind) const;
    std::vector<std::int32_t> exactMatches(const std::vector<WordID>& ids) const;
    MatnSearchResult shortSearch(const QStringList& words, const std::vector<WordID>& ids, qint64 limit) const;
    MatnSearchResult longSearch(const QStringList& words, const std::vector<WordID>& ids, qint64 limit) const;

    QList<Passage> m_passages;
    std::vector<WordID> m_words;          // the word at each word position
    std::vector<std::int32_t> m_owners;   // the passage index of each word position

    // The text of every distinct word, back to back: word id i is the text from
    // m_vocabularyStarts[i] to m_vocabularyStarts[i + 1].
    std::u16string m_vocabularyText;
    std::vector<std::int32_t> m_vocabularyStarts;
    std::vector<std::size_t> m_vocabularyHashes;
    std::vector<WordID> m_vocabularySlots; // open addressing over word ids, -1 empty

    std::vector<std::int32_t> m_occurrenceStarts; // per word id, into m_occurrences; one more at the end
    std::vector<std::int32_t> m_occurrences;

    std::vector<std::int32_t> m_tripleSlots;  // open addressing over triple ids, -1 empty
    std::vector<std::int32_t> m_tripleFirst;  // a start position of each triple, which spells its key
    std::vector<std::int32_t> m_tripleStarts; // per triple id, into m_triplePositions; one more at the end
    std::vector<std::int32_t> m_triplePositions;
};
