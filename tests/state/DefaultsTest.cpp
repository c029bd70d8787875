#include "state/Defaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList keptFiles(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Files);
}

const QByteArray goodSettings = R"({"wasReading":{"t":"bool","v":true},"lastPassageID":{"t":"int","v":12}})";

// A file that cannot be read at all would be taken as empty and replaced by
// the next write, losing every bookmark and session in it.
TEST(Defaults, AnUnreadableFileIsKeptAsideAndNeverWrittenOver)
{
    const QList<std::pair<const char*, QByteArray>> damaged{
        {"cutOff", goodSettings.left(goodSettings.size() / 2)},
        {"notJson", QByteArray("\x00\x01 binary \xff", 12)},
        {"notAnObject", QByteArray("[1,2,3]")},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        writeFile(path, bytes);

        Defaults defaults(path);
        EXPECT_FALSE(defaults.contains(QStringLiteral("lastPassageID")));
        const std::optional<QString> kept = defaults.takeKeptAsidePath();
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(keptFiles(dir), QStringList{QFileInfo(*kept).fileName()});
        EXPECT_EQ(contentsOf(*kept), bytes);
        EXPECT_EQ(defaults.takeKeptAsidePath(), std::nullopt); // told once

        defaults.setValue(QStringLiteral("lastPassageID"), 3);
        EXPECT_EQ(contentsOf(*kept), bytes);
        EXPECT_EQ(Defaults(path).value(QStringLiteral("lastPassageID")), QVariant(qint64(3)));
        EXPECT_EQ(keptFiles(dir).size(), 1);
    }
}

TEST(Defaults, AReadableFileIsNotKeptAside)
{
    for (const QByteArray& bytes : {goodSettings, QByteArray(), QByteArray(" \n")}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        writeFile(path, bytes);
        Defaults defaults(path);
        EXPECT_EQ(defaults.takeKeptAsidePath(), std::nullopt);
        EXPECT_TRUE(keptFiles(dir).isEmpty());
    }
}

// A value this version cannot read reads as absent but survives writes of
// other keys exactly as it was stored.
TEST(Defaults, AValueThatCannotBeReadIsKeptAsStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QJsonObject unreadable = QJsonDocument::fromJson(R"({
        "unknownTag": {"t": "date", "v": "2026-01-01"},
        "wrongType": {"t": "int", "v": "seven"},
        "notWhole": {"t": "int", "v": 1.5},
        "beyond64Bits": {"t": "int", "v": 1e30},
        "badListItem": {"t": "list", "v": [{"t": "int", "v": 1}, {"t": "colour", "v": "red"}]},
        "notTagged": 42
    })").object();
    writeFile(path, QJsonDocument(unreadable).toJson());

    Defaults defaults(path);
    EXPECT_EQ(defaults.takeKeptAsidePath(), std::nullopt);
    for (const QString& key : unreadable.keys()) {
        EXPECT_FALSE(defaults.value(key).isValid()) << key.toStdString();
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
    }
    defaults.setValue(QStringLiteral("wasReading"), true);

    const QJsonObject stored = QJsonDocument::fromJson(contentsOf(path)).object();
    for (const QString& key : unreadable.keys())
        EXPECT_EQ(stored.value(key), unreadable.value(key)) << key.toStdString();
    EXPECT_EQ(Defaults(path).value(QStringLiteral("wasReading")), QVariant(true));

    // Written anew, the key holds the new value.
    defaults.setValue(QStringLiteral("wrongType"), 7);
    EXPECT_EQ(Defaults(path).value(QStringLiteral("wrongType")), QVariant(qint64(7)));
}

} // namespace

// A burst of quick changes is written once it pauses, yet never lost: read
// back at once, in the file after the delay, or when the settings close first.
TEST(Defaults, AValueSetSoonIsReadAtOnceAndReachesTheFileWithoutLoss)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString key = QStringLiteral("matnSize");
    const auto stored = [&] { return QJsonDocument::fromJson(contentsOf(path)).object().value(key).toObject().value(u"v"); };
    {
        Defaults defaults(path);
        QSignalSpy changed(&defaults, &Defaults::changed);
        for (int size = 20; size <= 30; ++size)
            defaults.setValueSoon(key, size);
        EXPECT_EQ(defaults.value(key), QVariant(30));
        EXPECT_EQ(changed.count(), 11);
        EXPECT_TRUE(stored().isUndefined());
        // Still held back after the loop has run: no write per step of a drag.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(stored().isUndefined());
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == QJsonValue(30); }, 5 * Defaults::writeDelay));

        defaults.setValueSoon(key, 31);
        // Any plain write takes what is held back along with it.
        defaults.setValue(QStringLiteral("other"), true);
        EXPECT_EQ(stored(), QJsonValue(31));

        defaults.setValueSoon(key, 32);
    }
    EXPECT_EQ(stored(), QJsonValue(32));
    EXPECT_EQ(Defaults(path).value(key), QVariant(32));
}
