#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <span>
#include <vector>

// The meaning index: one embedding vector per matn passage, all held in memory
// as two flat arrays so that one pass over contiguous rows scores every entry.
//
// The file ("matn-embeddings.bin") is little-endian: the magic "OSV1", the
// entry count N, the dimension D and the model-name length L (unsigned 32-bit
// each), the model name (UTF-8), N passage ids (signed 32-bit), then N rows of
// D single-precision floats. Its size is exactly 16 + L + 4N + 4ND bytes.
class VectorIndex {
public:
    struct Match {
        qint64 id = 0;
        float score = 0;

        friend bool operator==(const Match&, const Match&) = default;
    };

    // Exactly ids.size() * dimension components, or std::invalid_argument.
    VectorIndex(QString model, qsizetype dimension, std::vector<qint64> ids, std::vector<float> vectors);

    // Reads a whole index file. A short, truncated or inconsistent file throws
    // MeaningSearchError::missingIndex with the reason; nothing is read out of bounds.
    static VectorIndex fromData(QByteArrayView data);
    static VectorIndex fromFile(const QString& path);

    const QString& model() const { return m_model; }
    qsizetype dimension() const { return m_dimension; }
    qsizetype count() const { return qsizetype(m_ids.size()); }
    const std::vector<qint64>& ids() const { return m_ids; }
    const std::vector<float>& vectors() const { return m_vectors; }

    // The entries closest to the query, best first, at most limit of them: ranked
    // by the dot product with the query, scored by that product over the query's
    // length, ties in file order. Entries whose product is not finite (a vector
    // holding NaN or infinity) come last. A query of the wrong dimension, a
    // limit below 1 or an all-zero query give nothing.
    QList<Match> search(std::span<const float> query, qsizetype limit) const;

private:
    QString m_model;
    qsizetype m_dimension = 0;
    std::vector<qint64> m_ids;
    std::vector<float> m_vectors;
};
