/*
 * Opens the bundled library on a worker thread and shows its counts, or the error's text, in one
 * centred label. The worker fills a plain struct and does not touch the window; a future watcher
 * brings that struct back to the window's thread, where the label is written. The constructor only
 * puts up a waiting text, so openLibrary() has to be called for the outcome to appear.
 */
#include "app/LibrarySummaryWindow.h"

#include "library/LibraryError.h"
#include "library/LibraryRepository.h"
#include "library/SorvikEdition.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A non-empty error marks failure; the other fields may then be only partly filled.
struct Opened {
    QString path;
    LibraryStatistics statistics;
    qint64 chapters = 0;
    QString error;
};

// The repository is created, read and destroyed inside this call, so it stays on the worker
// thread. A LibraryError becomes text here and does not travel through the future.
Opened openShippedLibrary()
{
    Opened opened;
    try {
        const std::optional<QString> path = LibraryRepository::bundledURL();
        LibraryRepository repository(path);
        opened.path = *path;
        opened.statistics = repository.statistics();
        opened.chapters = repository.chapters().size();
    } catch (const LibraryError& error) {
        opened.error = error.description();
    }
    return opened;
}

} // namespace

LibrarySummaryWindow::LibrarySummaryWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_summary(new QLabel(this))
{
    setWindowTitle(SorvikEdition::current().name);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setWordWrap(true);
    m_summary->setMargin(24);
    m_summary->setText(tr("Opening the library…"));
    setCentralWidget(m_summary);
    resize(640, 360);
}

void LibrarySummaryWindow::openLibrary()
{
    auto* watcher = new QFutureWatcher<Opened>(this);
    connect(watcher, &QFutureWatcher<Opened>::finished, this, [this, watcher] {
        const Opened opened = watcher->result();
        watcher->deleteLater();
        if (!opened.error.isEmpty()) {
            m_summary->setText(opened.error);
            return;
        }
        const LibraryStatistics& s = opened.statistics;
        // An English summary: the Arabic title and the path are isolated so neither reorders the counts.
        m_summary->setText(QStringLiteral("\u200E\u2067%1\u2069\n\u2066%2\u2069\n\n%3 chapters · %4 passages (%5 linked)\n"
                                          "%6 commentary units · %7 links (%8 checked)\n%9 dictionary entries")
                               .arg(SorvikEdition::current().bookTitle, opened.path)
                               .arg(opened.chapters)
                               .arg(s.passages)
                               .arg(s.linkedPassages)
                               .arg(s.sourcePages)
                               .arg(s.links)
                               .arg(s.sourceCheckedLinks)
                               .arg(s.dictionaryEntries));
    });
    // Set after the connection, so that a quick finish is not missed.
    watcher->setFuture(QtConcurrent::run(openShippedLibrary));
}

QString LibrarySummaryWindow::summaryText() const { return m_summary->text(); }
