// The library repository's queries on a mutated copy of a library file: every
// call answers or throws a library error; none crashes or hangs.
#include "library/CancelledError.h"
#include "library/LibraryError.h"
#include "library/LibraryRepository.h"

#include "../FuzzInput.h"

#include <QFile>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Each input becomes a database file, which a new repository opens and a fixed series of calls
// then reads. Every call goes through attempt, which swallows a LibraryError so that one failed
// query does not keep the later ones from running. Results are discarded: an input fails only by a
// crash, a hang or an exception of another type, which leaves the entry point uncaught.
void attempt(const std::function<void()>& call)
{
    try {
        call();
    } catch (const LibraryError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The process id keeps parallel fuzzing processes off one another's file, and /dev/shm keeps
    // it in memory.
    static const QString path = QStringLiteral("/dev/shm/sorvik-fuzz-library-%1.sqlite").arg(getpid());
    writeFuzzDatabase(path, data, size);

    // Declared outside the try block to outlive it, and destroyed on return, before the next input
    // replaces the file.
    std::unique_ptr<LibraryRepository> repository;
    try {
        // No roots file is given, so the roots call at the end runs without one.
        repository = std::make_unique<LibraryRepository>(path, std::nullopt);
    } catch (const LibraryError&) {
        return 0;
    }
    LibraryRepository& r = *repository;
    const QString words = QStringLiteral("الطهارة شرط");
    // The arguments from here on are constants, so inputs differ only in the bytes of the file.
    attempt([&] { r.statistics(); });
    attempt([&] { r.chapters(); });
    attempt([&] { r.sources(); });
    attempt([&] { r.passages(1); });
    attempt([&] { r.passage(10); });
    attempt([&] { r.savedPassages({10, 11, 20}); });
    attempt([&] { r.migratedPassageIDs({10, 11, 999}); });
    attempt([&] { r.commentaries(10); });
    attempt([&] { r.unit(100); });
    attempt([&] { r.units(QStringLiteral("quenor"), 1, 30); });
    attempt([&] { r.passageIDs(100); });
    attempt([&] { r.adjacentPassage(1, true); });
    attempt([&] { r.adjacentPassage(3, false); });
    attempt([&] { r.adjacentLinkedUnit(QStringLiteral("quenor"), 1, 30, 100, true, 1, false); });
    attempt([&] { r.adjacentBookPage(QStringLiteral("quenor"), 100, true, 1, false); });
    attempt([&] { r.adjacentBookPage(QStringLiteral("lumask"), 102, false, 1, true); });
    attempt([&] { r.searchMatnResult(words, 150, false); });
    attempt([&] { r.searchMatnResult(QStringLiteral("ويستحب السواك عند كل صلاة في الوضوء"), 150, false); });
    attempt([&] { r.searchBooks(words, std::nullopt, 100, false); });
    attempt([&] { r.searchBooks(words, QStringLiteral("quenor"), 100, true); });
    attempt([&] { r.chatPassages(words, 1, 1, 10, std::nullopt, std::nullopt, 20); });
    attempt([&] { r.chatCommentaries(words, QStringLiteral("quenor"), 1, 1, 10, false, 12); });
    attempt([&] { r.dictionary(QStringLiteral("الطهارة"), 30); });
    attempt([&] { r.roots(QStringLiteral("المستطهرون")); });
    return 0;
}
