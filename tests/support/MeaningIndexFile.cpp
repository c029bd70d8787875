/*
 * Writes index bytes field by field, all numbers little-endian whatever the machine, and offers
 * helpers to alter or compare them.
 */
#include "support/MeaningIndexFile.h"

#include <QtEndian>

#include <bit>

namespace {

void appendUInt32(QByteArray& bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

} // namespace

namespace MeaningIndexFile {

QByteArray encode(const QByteArray& model, quint32 dimension, const QList<qint32>& ids, const QList<float>& vectors)
{
    // The header takes 16 bytes: the mark, count, dimension and name length. Two ids of dimension
    // 3 with a 5-byte name give 16 + 5 + 8 + 24 = 53 bytes.
    QByteArray bytes("OSV1");
    appendUInt32(bytes, quint32(ids.size()));
    appendUInt32(bytes, dimension);
    appendUInt32(bytes, quint32(model.size()));
    bytes.append(model);
    for (qint32 id : ids)
        appendUInt32(bytes, quint32(id));
    for (float component : vectors)
        appendUInt32(bytes, std::bit_cast<quint32>(component));
    return bytes;
}

void setField(QByteArray& file, qsizetype offset, quint32 value) { qToLittleEndian(value, file.data() + offset); }

std::vector<qint64> idsOf(const QList<VectorIndex::Match>& matches)
{
    std::vector<qint64> ids;
    for (const VectorIndex::Match& match : matches)
        ids.push_back(match.id);
    return ids;
}

} // namespace MeaningIndexFile
