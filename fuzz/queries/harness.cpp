// Every query entry point of the library with hostile text (quotes, full-text
// operators and column filters, NUL, lone surrogates, direction marks, very long
// texts) on the sample library: plain words, never a failed statement.
#include "../FuzzInput.h"
#include "library/LibraryError.h"
#include "library/LibraryRepository.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Opens one repository on first use, from paths in the environment, and puts each input's text to
// its search and lookup calls. The library path is required and the roots path optional. Since the
// library file is not the fuzzed part here, any LibraryError counts as a failure and aborts.
LibraryRepository& repository()
{
    static LibraryRepository* repository = [] {
        const char* library = std::getenv("SORVIK_FUZZ_LIBRARY");
        const char* roots = std::getenv("SORVIK_FUZZ_ROOTS");
        if (!library) {
            std::fprintf(stderr, "SORVIK_FUZZ_LIBRARY must name the sample library\n");
            std::abort();
        }
        // Never deleted: it serves every input until the process ends.
        return new LibraryRepository(QString::fromLocal8Bit(library),
                                     roots ? std::optional<QString>(QString::fromLocal8Bit(roots)) : std::nullopt);
    }();
    return *repository;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // fuzzText reads the first byte without a check, so an empty input must stop here.
    if (size == 0)
        return 0;
    const QString query = fuzzText(data, size);
    LibraryRepository& r = repository();
    try {
        for (const bool exactOnly : {true, false}) {
            r.searchMatnResult(query, 150, exactOnly);
            r.searchBooks(query, std::nullopt, 100, exactOnly);
        }
        // The text also stands in for the book, so that argument is as hostile as the words.
        r.searchBooks(query, query, 100, false);
        r.dictionary(query, 30);
        r.roots(query);
        // Runs first with every optional bound left out, then with numbers in their place.
        r.chatPassages(query, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 20);
        r.chatPassages(query, 1, 1, 100, 1, 5, 20);
        r.chatCommentaries(query, query, std::nullopt, std::nullopt, std::nullopt, false, 12);
        r.chatCommentaries(query, std::nullopt, 1, 1, 100, true, 12);
    } catch (const LibraryError& error) {
        std::fprintf(stderr, "a query failed: %s\n", qPrintable(error.description()));
        // libFuzzer treats the abort as a crash and keeps the input that caused it.
        std::abort();
    }
    return 0;
}
