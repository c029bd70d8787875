// Arabic normalisation and the full-text phrase built from it.
// Invariants: normalising twice changes nothing; the phrase is one
// double-quoted phrase with no quote inside, absent exactly when nothing is left.
#include "../FuzzInput.h"
#include "library/ArabicText.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

[[noreturn]] void fail(const char* what, const QString& input)
{
    std::fprintf(stderr, "%s for input %s\n", what, qPrintable(input.toUtf8().toHex(' ')));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString input = fuzzText(data, size);

    const QString once = ArabicText::normalize(input);
    if (ArabicText::normalize(once) != once)
        fail("normalising twice changed the text", input);
    if (once.startsWith(QLatin1Char(' ')) || once.endsWith(QLatin1Char(' ')) || once.contains(QStringLiteral("  ")))
        fail("stray blanks", input);

    const std::optional<QString> phrase = ArabicText::phraseQuery(input);
    if (once.isEmpty() != !phrase.has_value())
        fail("phrase absent or present wrongly", input);
    if (phrase) {
        if (phrase->size() < 3 || !phrase->startsWith(QLatin1Char('"')) || !phrase->endsWith(QLatin1Char('"')))
            fail("phrase not quoted", input);
        if (phrase->mid(1, phrase->size() - 2).contains(QLatin1Char('"')))
            fail("quote inside the phrase", input);
        if (phrase->mid(1, phrase->size() - 2) != once)
            fail("phrase differs from the normalised text", input);
    }
    return 0;
}
