/*
 * Loads a table of vectors with their ids from a binary file and finds the rows nearest to a query
 * by comparing it with every row. fromFile hands the bytes to fromData, which checks the header
 * and the total size before it reads the name, the ids and the rows, in that order. Bad files end
 * in MeaningSearchError, while an unusable query only gives an empty result. The index owns copies
 * of all it needs, so the source bytes may go once loading is done.
 */
#include "library/VectorIndex.h"

#include "library/MeaningSearchError.h"

#include <QFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace {

constexpr qsizetype headerSize = 16;

// The offset may fall on any byte, which qFromLittleEndian allows; the caller makes sure that four
// bytes are there.
quint32 readUInt32(QByteArrayView data, qsizetype offset) { return qFromLittleEndian<quint32>(data.data() + offset); }

// Sixteen independent sums, so that the compiler keeps them in vector registers
// and the loop runs at the speed memory delivers the rows.
constexpr int lanes = 16;

float dot(const float* a, const float* b, qsizetype n)
{
    float sums[lanes] = {};
    qsizetype i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (int lane = 0; lane < lanes; ++lane)
            sums[lane] += a[i + lane] * b[i + lane];
    }
    float tail = 0;
    for (; i < n; ++i)
        tail += a[i] * b[i];
    // Folds the sums in halves, 16 to 8, 4, 2 and 1, until sums[0] holds them all. With n = 20,
    // one block goes through the lanes and four products through the tail.
    for (int width = lanes / 2; width > 0; width /= 2) {
        for (int lane = 0; lane < width; ++lane)
            sums[lane] += sums[lane + width];
    }
    return sums[0] + tail;
}

} // namespace

VectorIndex::VectorIndex(QString model, qsizetype dimension, std::vector<qint64> ids, std::vector<float> vectors)
    : m_model(std::move(model))
    , m_dimension(dimension)
    , m_ids(std::move(ids))
    , m_vectors(std::move(vectors))
{
    if (m_dimension <= 0 || m_vectors.size() != m_ids.size() * size_t(m_dimension))
        throw std::invalid_argument("a meaning index needs dimension components for each id");
}

VectorIndex VectorIndex::fromData(QByteArrayView data)
{
    if (data.size() < headerSize)
        throw MeaningSearchError::missingIndex(QStringLiteral("the file is shorter than its header"));
    if (data.first(4) != QByteArrayView("OSV1"))
        throw MeaningSearchError::missingIndex(QStringLiteral("the file does not start with OSV1"));
    const qint64 count = readUInt32(data, 4);
    const qint64 dimension = readUInt32(data, 8);
    const qint64 nameLength = readUInt32(data, 12);
    if (count == 0)
        throw MeaningSearchError::missingIndex(QStringLiteral("the header counts no entries"));
    if (dimension == 0)
        throw MeaningSearchError::missingIndex(QStringLiteral("the header gives a dimension of 0"));

    qint64 components = 0;
    qint64 vectorBytes = 0;
    qint64 size = 0;
    if (qMulOverflow(count, dimension, &components) || qMulOverflow(components, qint64(4), &vectorBytes)
        || qAddOverflow(headerSize + nameLength + 4 * count, vectorBytes, &size))
        throw MeaningSearchError::missingIndex(QStringLiteral("the sizes in the header overflow"));
    // An exact match is required, so the offsets used below stay inside the data. Two entries of
    // dimension 3 with a 5-byte name need 16 + 5 + 8 + 24 = 53 bytes.
    if (size != data.size())
        throw MeaningSearchError::missingIndex(
            QStringLiteral("the file has %1 bytes where its header needs %2").arg(data.size()).arg(size));

    // Stateless, so that a name cut off inside a character counts as an error
    // instead of waiting for bytes that never come.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    // The decoder works lazily: converting to QString here runs it, so hasError() has a result to
    // report. With auto the check would come too early.
    QString model = utf8(data.sliced(headerSize, nameLength));
    if (utf8.hasError())
        throw MeaningSearchError::missingIndex(QStringLiteral("the model name is not UTF-8"));

    const qsizetype idsOffset = headerSize + nameLength;
    std::vector<qint64> ids(count);
    // The cast through qint32 keeps the sign when widening, so a stored 0xFFFFFFFF becomes -1.
    for (qint64 i = 0; i < count; ++i)
        ids[i] = qint32(readUInt32(data, idsOffset + 4 * i));

    const char* rows = data.data() + idsOffset + 4 * count;
    std::vector<float> vectors(components);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // The name's length can leave the rows unaligned for float, so they are copied as bytes,
        // not read through a float pointer.
        std::memcpy(vectors.data(), rows, size_t(vectorBytes));
    } else {
        for (qint64 i = 0; i < components; ++i)
            vectors[i] = std::bit_cast<float>(qFromLittleEndian<quint32>(rows + 4 * i));
    }
    return VectorIndex(std::move(model), dimension, std::move(ids), std::move(vectors));
}

VectorIndex VectorIndex::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MeaningSearchError::missingIndex(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    // Mapped where the system allows it, so the bytes are copied once, into the
    // index; closing the file unmaps them.
    if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr)
        return fromData(QByteArrayView(mapped, file.size()));
    // An empty file also comes this way, and fromData refuses it as shorter than its header.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw MeaningSearchError::missingIndex(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return fromData(bytes);
}

QList<VectorIndex::Match> VectorIndex::search(std::span<const float> query, qsizetype limit) const
{
    if (qsizetype(query.size()) != m_dimension || limit <= 0)
        return {};
    const float squares = dot(query.data(), query.data(), m_dimension);
    // Written as a negation so that a NaN is turned away along with a zero query, which has no
    // direction.
    if (!(squares > 0))
        return {};

    const qsizetype entries = count();
    std::vector<float> products(entries);
    const float* row = m_vectors.data();
    for (qsizetype i = 0; i < entries; ++i, row += m_dimension)
        products[i] = dot(row, query.data(), m_dimension);

    // Highest first, equal products in file order; a NaN would break the ordering
    // the sort relies on, so every product that is not finite goes last.
    auto before = [&products](qsizetype a, qsizetype b) {
        const float x = products[a];
        const float y = products[b];
        const bool xFinite = std::isfinite(x);
        if (xFinite != std::isfinite(y))
            return xFinite;
        if (xFinite && x != y)
            return x > y;
        return a < b;
    };
    std::vector<qsizetype> order(entries);
    std::iota(order.begin(), order.end(), qsizetype(0));
    const qsizetype kept = std::min(entries, limit);
    // Only the first kept places are put in order; the rest are not read.
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), before);

    // Dividing by the query's length cannot change the ranking, so it is done for the kept rows
    // only. Query (3, 4) against row (0.6, 0.8) scores 5 / 5 = 1. The rows are not scaled, so the
    // score is a cosine only if they have length 1.
    const float length = std::sqrt(squares);
    QList<Match> matches;
    matches.reserve(kept);
    for (qsizetype k = 0; k < kept; ++k)
        matches.append(Match{m_ids[order[k]], products[order[k]] / length});
    return matches;
}
