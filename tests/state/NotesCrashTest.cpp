#include "state/AnnotationStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

// Notes and highlights must survive the program being killed at any moment,
// and two programs writing one notes file at once. The writer is this test
// program itself, started again with the writer test selected and the file
// named in the environment; it prints one line for each write that returned
// success, so the parent knows exactly what was reported as saved.

namespace {

const char* const writerFileVariable = "SORVIK_NOTES_WRITER_FILE";
const char* const writerFirstVariable = "SORVIK_NOTES_WRITER_FIRST";
const char* const writerCountVariable = "SORVIK_NOTES_WRITER_COUNT";
const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const TextPlace place{QStringLiteral("matn"), 1, 5};

// Each write has a target of its own: highlights of one target would merge.
QString reportOf(const Annotation& record) { return record.kind + QLatin1Char(' ') + QString::number(record.targetID); }

QSet<QString> storedIn(const QString& path)
{
    AnnotationStore store(path);
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.error().isEmpty()) << store.error().toStdString();
    QSet<QString> stored;
    for (const Annotation& record : store.all())
        stored.insert(reportOf(record));
    return stored;
}

QProcess* startWriter(const QString& path, qint64 first, qint64 count, QObject* parent)
{
    auto* process = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(writerFileVariable), path);
    environment.insert(QLatin1String(writerFirstVariable), QString::number(first));
    environment.insert(QLatin1String(writerCountVariable), QString::number(count));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=NotesWriter.WritesUntilStopped")});
    return process;
}

// Only whole lines: the line a kill cut short was not reported.
QSet<QString> reportedIn(const QByteArray& output)
{
    QSet<QString> reported;
    QList<QByteArray> lines = output.split('\n');
    lines.removeLast(); // empty after a final line break, else cut short
    for (const QByteArray& line : lines) {
        if (line.startsWith("saved "))
            reported.insert(QString::fromUtf8(line.mid(6)));
    }
    return reported;
}

int killCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("SORVIK_NOTES_KILLS", &ok);
    return ok && count > 0 ? count : 12;
}

} // namespace

// The writer itself: runs only when started by the tests below.
TEST(NotesWriter, WritesUntilStopped)
{
    const QString path = qEnvironmentVariable(writerFileVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "started by the notes crash tests only";
    const qint64 first = qEnvironmentVariableIntValue(writerFirstVariable);
    const qint64 count = qEnvironmentVariableIntValue(writerCountVariable);
    AnnotationStore store(path);
    for (qint64 id = first; id < first + count; ++id) {
        const AnnotationTarget target{QStringLiteral("passage"), id};
        const TextRange range{id % 20, 3};
        const QString quote = text.mid(range.start, range.length);
        const bool note = id % 2 == 0;
        const bool saved = note ? store.addNote(target, id, range, quote, QStringLiteral("note %1").arg(id), place)
                                : store.highlight(range, quote, text, target, id, place);
        if (saved) {
            std::printf("saved %s %lld\n", note ? "note" : "highlight", static_cast<long long>(id));
            std::fflush(stdout);
        }
    }
}

TEST(NotesCrash, EveryWriteReportedBeforeAKillIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Notes.store"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(seed);

    QSet<QString> reported;
    const int kills = killCount();
    for (int run = 0; run < kills; ++run) {
        QObject owner;
        QProcess* writer = startWriter(path, run * 100000, 100000, &owner);
        ASSERT_TRUE(writer->waitForStarted(10000));
        // Killed once it is writing, at a random moment of its writes.
        QByteArray output;
        while (!output.contains("saved ") && writer->state() == QProcess::Running) {
            writer->waitForReadyRead(50);
            output += writer->readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("saved ")) << output.toStdString();
        QTest::qWait(int(random.bounded(1, 60)));
        writer->kill();
        ASSERT_TRUE(writer->waitForFinished(10000));
        output += writer->readAllStandardOutput();
        reported.unite(reportedIn(output));

        const QSet<QString> stored = storedIn(path);
        for (const QString& write : reported)
            ASSERT_TRUE(stored.contains(write)) << "lost after kill " << run << ": " << write.toStdString();
    }
    const QSet<QString> stored = storedIn(path);
    std::printf("notes crash test: %d kills, %lld writes reported, %lld of them found, %lld stored\n", kills,
                static_cast<long long>(reported.size()), static_cast<long long>((stored & reported).size()),
                static_cast<long long>(stored.size()));
    EXPECT_GE(reported.size(), kills);
}

TEST(NotesCrash, TwoWritersAtOnceLoseNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Notes.store"));
    {
        AnnotationStore created(path); // before the writers race to create it
    }

    QObject owner;
    QProcess* first = startWriter(path, 0, 150, &owner);
    QProcess* second = startWriter(path, 1000, 150, &owner);
    for (QProcess* writer : {first, second}) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0);
    }
    const QSet<QString> fromFirst = reportedIn(first->readAllStandardOutput());
    const QSet<QString> fromSecond = reportedIn(second->readAllStandardOutput());
    // A write that waited too long for the other is reported as failed, not lost.
    EXPECT_EQ(storedIn(path), fromFirst + fromSecond);
    EXPECT_FALSE(fromFirst.isEmpty());
    EXPECT_FALSE(fromSecond.isEmpty());
    std::printf("notes crash test: two writers at once, %lld and %lld of 150 writes each reported and found\n",
                static_cast<long long>(fromFirst.size()), static_cast<long long>(fromSecond.size()));
}
