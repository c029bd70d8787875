#include "chat/IsolatedParagraphs.h"

#include <gtest/gtest.h>

namespace {

// Written with visible stand-ins: "{" a first-strong isolate, "}" its pop,
// "<" a right-to-left override, "[" a right-to-left isolate, "]" a pop.
QString spelled(const char* text)
{
    QString out = QString::fromUtf8(text);
    out.replace(QLatin1Char('{'), QChar(0x2068));
    out.replace(QLatin1Char('}'), QChar(0x2069));
    out.replace(QLatin1Char('<'), QChar(0x202E));
    out.replace(QLatin1Char('['), QChar(0x2067));
    out.replace(QLatin1Char(']'), QChar(0x2069));
    return out;
}

// Every paragraph and line of the model's text is enclosed, its own open
// isolates closed before it ends, and a pop it never opened dropped.
TEST(IsolatedParagraphs, EnclosesEachParagraphAndBalancesItsIsolates)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "abc", "{abc}"},
        {"empty", "", "{}"},
        {"override left open", "ab<cd", "{ab<cd}"},
        {"two paragraphs", "ab<c\nde", "{ab<c}\n{de}"},
        {"carriage return and line feed", "a\r\nb", "{a}\r{}\n{b}"},
        {"line separator", "a<\u2028b", "{a<}\u2028{b}"},
        {"paragraph separator", "a\u2029b", "{a}\u2029{b}"},
        {"isolate left open", "a[b", "{a[b]}"},
        {"isolate closed", "a[b]c", "{a[b]c}"},
        {"pop never opened", "a]b<c", "{ab<c}"},
        {"isolate open at the line's end only", "[a\nb]", "{[a]}\n{b}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isolatedParagraphs(spelled(c.text)), spelled(c.expected)) << c.name;
}

} // namespace
