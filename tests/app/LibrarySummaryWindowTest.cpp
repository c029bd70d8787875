/*
 * Opens the library through the summary window and checks the text it ends up showing: once with
 * the resources the environment gives, once with an empty folder, once with an unreadable file.
 * Each case goes through openedSummary, and the folder is switched by an environment variable set
 * before the window is made.
 */
#include "app/LibrarySummaryWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Points the program at another resources folder for the length of a test.
class ResourcesFolder {
public:
    explicit ResourcesFolder(const QString& path)
        : m_previous(qgetenv("TALVERA_SORVIK_RESOURCES"))
    {
        qputenv("TALVERA_SORVIK_RESOURCES", path.toUtf8());
    }
    ~ResourcesFolder() { qputenv("TALVERA_SORVIK_RESOURCES", m_previous); }

private:
    QByteArray m_previous;
};

QString openedSummary(LibrarySummaryWindow& window)
{
    // Taken before the library is opened, since a change from this text is what tells that the
    // outcome has arrived.
    const QString opening = window.summaryText();
    window.openLibrary();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.summaryText() != opening; }, 5000));
    return window.summaryText();
}

} // namespace

TEST(LibrarySummaryWindow, ShowsTheSampleLibrarysCounts)
{
    LibrarySummaryWindow window;
    const QString summary = openedSummary(window);
    EXPECT_TRUE(summary.contains(QStringLiteral("passages"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("library.sqlite")));
}

TEST(LibrarySummaryWindow, MissingOrCorruptLibraryShowsTheReason)
{
    QTemporaryDir empty;
    {
        ResourcesFolder folder(empty.path());
        LibrarySummaryWindow window;
        EXPECT_EQ(openedSummary(window), QStringLiteral("The offline library could not be found. Rebuild the corpus "
                                                        "and include library.sqlite in the app resources."));
    }
    QFile corrupt(empty.filePath(QStringLiteral("library.sqlite")));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // Eight kilobytes without SQLite's header, so the file is found but refused as a database when
    // it is read.
    corrupt.write(QByteArray(8192, '\x7f'));
    corrupt.close();
    ResourcesFolder folder(empty.path());
    LibrarySummaryWindow window;
    EXPECT_EQ(openedSummary(window), QStringLiteral("The library could not be read: file is not a database"));
}
