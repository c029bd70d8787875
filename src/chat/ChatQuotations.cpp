#include "chat/ChatQuotations.h"

#include "chat/ChatText.h"

#include <vector>

namespace {

struct Span {
    qsizetype first; // cluster indexes, end exclusive
    qsizetype end;
};

bool isSeparator(QStringView cluster)
{
    static const QString separators = QStringLiteral("\u060C\u061B.!\u061F?\n");
    return cluster.size() == 1 && separators.contains(cluster.front());
}

} // namespace

namespace ChatQuotations {

QStringList of(const QString& text)
{
    // Start offsets of every cluster, and the text's end.
    QList<qsizetype> bounds = ChatText::clusterStarts(text);
    bounds.append(text.size());
    const qsizetype count = qsizetype(bounds.size()) - 1;
    const auto cluster = [&](qsizetype i) { return QStringView(text).sliced(bounds[i], bounds[i + 1] - bounds[i]); };
    const auto isSpace = [&](qsizetype i) { return text.at(bounds[i]).isSpace(); };

    std::vector<Span> spans;
    qsizetype next = 0;
    while (next < count) {
        qsizetype end = count;
        for (qsizetype j = next, k = 1; j < count; ++j, ++k) {
            if ((k >= separatorFrom && isSeparator(cluster(j))) || (k >= whitespaceFrom && isSpace(j))) {
                end = j + 1;
                break;
            }
        }
        qsizetype first = next;
        qsizetype last = end;
        next = end;
        while (first < last && isSpace(first))
            ++first;
        while (last > first && isSpace(last - 1))
            --last;
        if (first == last)
            continue;
        if (last - first <= 2 && !spans.empty())
            spans.back().end = last;
        else
            spans.push_back({first, last});
    }

    QStringList quotations;
    for (const Span& span : spans) {
        if (span.end - span.first > 2)
            quotations.append(text.sliced(bounds[span.first], bounds[span.end] - bounds[span.first]));
    }
    return quotations;
}

} // namespace ChatQuotations
