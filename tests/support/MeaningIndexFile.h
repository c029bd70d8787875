#pragma once

#include "library/VectorIndex.h"

#include <QByteArray>
#include <QList>

#include <vector>

// The bytes of a meaning index file, laid out as the program reads it, for
// tests that need a good file or one to take apart.
namespace MeaningIndexFile {

QByteArray encode(const QByteArray& model, quint32 dimension, const QList<qint32>& ids, const QList<float>& vectors);

// Overwrites the 32-bit little-endian field at offset (4: count, 8: dimension, 12: name length).
void setField(QByteArray& file, qsizetype offset, quint32 value);

// The passage ids of ranked matches, in their order.
std::vector<qint64> idsOf(const QList<VectorIndex::Match>& matches);

} // namespace MeaningIndexFile
