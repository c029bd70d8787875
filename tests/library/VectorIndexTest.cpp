#include "library/MeaningSearchError.h"
#include "library/VectorIndex.h"
#include "support/MeaningIndexFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <limits>

namespace {

const QByteArray goodFile = MeaningIndexFile::encode("text-embedding-3-small", 2, {7, -1, 42}, {1, 0, 0, 1, 0.5f, 0.5f});

// The reason the file was refused, or "" when it was read.
QString refusal(const QByteArray& bytes)
{
    try {
        VectorIndex::fromData(bytes);
        return QString();
    } catch (const MeaningSearchError& error) {
        EXPECT_EQ(error.kind(), MeaningSearchError::Kind::missingIndex);
        return error.reason();
    }
}

struct BadFile {
    const char* name;
    std::function<QByteArray()> bytes;
    const char* reason;
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class BadIndexFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadIndexFile, IsRefusedWithItsReason)
{
    EXPECT_TRUE(refusal(GetParam().bytes()).contains(QLatin1String(GetParam().reason))) << refusal(GetParam().bytes()).toStdString();
}

QByteArray withField(qsizetype offset, quint32 value)
{
    QByteArray bytes = goodFile;
    MeaningIndexFile::setField(bytes, offset, value);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadIndexFile,
    ::testing::Values(
        BadFile{"fifteenBytes", [] { return goodFile.left(15); }, "shorter than its header"},
        BadFile{"wrongMagic", [] { return QByteArray(goodFile).replace(0, 4, "OSV2"); }, "does not start with OSV1"},
        BadFile{"noEntries", [] { return withField(4, 0); }, "no entries"},
        BadFile{"zeroDimension", [] { return withField(8, 0); }, "dimension of 0"},
        BadFile{"oneByteLonger", [] { return goodFile + '\0'; }, "bytes where its header needs"},
        BadFile{"oneByteShorter", [] { return goodFile.chopped(1); }, "bytes where its header needs"},
        BadFile{"countsThatOverflow",
                [] {
                    QByteArray bytes = withField(4, 0xFFFFFFFF);
                    MeaningIndexFile::setField(bytes, 8, 0xFFFFFFFF);
                    return bytes;
                },
                "overflow"},
        BadFile{"countBeyondTheFile", [] { return withField(4, 0xFFFFFFFF); }, "bytes where its header needs"},
        BadFile{"nameBeyondTheFile", [] { return withField(12, 0xFFFFFFFF); }, "bytes where its header needs"},
        BadFile{"nameNotUtf8", [] { return MeaningIndexFile::encode("\xFF\xFEmodel", 1, {1}, {1}); }, "not UTF-8"},
        BadFile{"nameEndsInsideACharacter", [] { return MeaningIndexFile::encode("model\xD9", 1, {1}, {1}); }, "not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexFile, RefusesEveryMagicByteAndEveryTruncation)
{
    for (int at = 0; at < 4; ++at) {
        QByteArray bytes = goodFile;
        bytes[at] = char(bytes[at] ^ 0x20);
        EXPECT_FALSE(refusal(bytes).isEmpty()) << at;
    }
    for (qsizetype length = 0; length < goodFile.size(); ++length)
        ASSERT_FALSE(refusal(goodFile.left(length)).isEmpty()) << length;
}

TEST(IndexFile, ReadsModelIdsAndVectors)
{
    const VectorIndex index = VectorIndex::fromData(goodFile);
    EXPECT_EQ(index.model(), QStringLiteral("text-embedding-3-small"));
    EXPECT_EQ(index.dimension(), 2);
    EXPECT_EQ(index.ids(), (std::vector<qint64>{7, -1, 42}));
    EXPECT_EQ(index.vectors(), (std::vector<float>{1, 0, 0, 1, 0.5f, 0.5f}));

    const VectorIndex unnamed = VectorIndex::fromData(MeaningIndexFile::encode({}, 1, {3}, {2}));
    EXPECT_TRUE(unnamed.model().isEmpty());
}

TEST(IndexFile, ReadsFromDiskAndReportsAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("matn-embeddings.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(goodFile);
    file.close();
    EXPECT_EQ(VectorIndex::fromFile(path).ids().size(), 3u);
    EXPECT_THROW(VectorIndex::fromFile(dir.filePath(QStringLiteral("absent.bin"))), MeaningSearchError);
}

TEST(Ranking, OrdersByProductAndScoresOverTheQueryLength)
{
    const VectorIndex index(QStringLiteral("m"), 2, {1, 2, 3}, {1, 0, 0, 1, 0.6f, 0.8f});
    const std::vector<float> query{0, 2};
    const auto matches = index.search(query, 10);
    ASSERT_EQ(matches.size(), 3);
    EXPECT_EQ(MeaningIndexFile::idsOf(matches), (std::vector<qint64>{2, 3, 1}));
    EXPECT_FLOAT_EQ(matches[0].score, 1.0f);
    EXPECT_FLOAT_EQ(matches[1].score, 0.8f);
    EXPECT_FLOAT_EQ(matches[2].score, 0.0f);
    EXPECT_EQ(index.search(query, 1).size(), 1);

    // Scaling the query changes neither the order nor the scores.
    const auto scaled = index.search(std::vector<float>{0, 7.5f}, 10);
    EXPECT_EQ(MeaningIndexFile::idsOf(scaled), MeaningIndexFile::idsOf(matches));
    for (qsizetype i = 0; i < matches.size(); ++i)
        EXPECT_FLOAT_EQ(scaled[i].score, matches[i].score);
}

TEST(Ranking, GivesNothingForAWrongQueryOrLimit)
{
    const VectorIndex index(QStringLiteral("m"), 3, {1}, {1, 2, 3});
    EXPECT_TRUE(index.search(std::vector<float>{1, 2}, 5).isEmpty());
    EXPECT_TRUE(index.search(std::vector<float>{1, 2, 3, 4}, 5).isEmpty());
    EXPECT_TRUE(index.search(std::vector<float>{1, 2, 3}, 0).isEmpty());
    EXPECT_TRUE(index.search(std::vector<float>{1, 2, 3}, -1).isEmpty());
    EXPECT_TRUE(index.search(std::vector<float>{0, 0, 0}, 5).isEmpty());
}

TEST(Ranking, KeepsFileOrderForTiesAndPutsVectorsThatAreNotFiniteLast)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Long enough rows that the sums run through every lane and the tail.
    constexpr qsizetype dimension = 37;
    const std::vector<qint64> ids{10, 11, 12, 13, 14, 15, 16};
    std::vector<float> vectors;
    auto addRow = [&](float value, float odd = 0) {
        for (qsizetype i = 0; i < dimension; ++i)
            vectors.push_back(i == dimension - 1 && odd != 0 ? odd : value);
    };
    addRow(1, nan);      // 10
    addRow(0.5f);        // 11
    addRow(1);           // 12
    addRow(1, infinity); // 13
    addRow(0.5f);        // 14
    addRow(1);           // 15
    addRow(-infinity);   // 16
    const VectorIndex index(QStringLiteral("m"), dimension, ids, vectors);
    const std::vector<float> query(dimension, 1.0f);
    EXPECT_EQ(MeaningIndexFile::idsOf(index.search(query, 10)), (std::vector<qint64>{12, 15, 11, 14, 10, 13, 16}));
    EXPECT_EQ(MeaningIndexFile::idsOf(index.search(query, 3)), (std::vector<qint64>{12, 15, 11}));
}

TEST(Ranking, RefusesPartsThatDoNotFit)
{
    EXPECT_THROW(VectorIndex(QStringLiteral("m"), 2, {1, 2}, {1, 2, 3}), std::invalid_argument);
    EXPECT_THROW(VectorIndex(QStringLiteral("m"), 0, {}, {}), std::invalid_argument);
}

} // namespace
