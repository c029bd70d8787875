#include "views/Mnemonics.h"

#include "views/Layouts.h"

#include <QSet>

namespace {

// A line under an alef or a hamza reads as a hamza below it: "انتقال" with
// its first letter marked looks like "إنتقال".
bool readsAsAnotherLetterUnderlined(QChar letter)
{
    return letter.unicode() >= 0x0621 && letter.unicode() <= 0x0627;
}

// Where in the written title the letter should be marked: -1 for none.
qsizetype markable(const QString& title, const QSet<QChar>& taken)
{
    const auto free = [&](qsizetype at) {
        return title[at].isLetter() && !readsAsAnotherLetterUnderlined(title[at]) && !taken.contains(title[at].toLower());
    };
    for (qsizetype at = 0; at < title.size(); ++at)
        if ((at == 0 || title[at - 1].isSpace()) && free(at))
            return at;
    for (qsizetype at = 0; at < title.size(); ++at)
        if (free(at))
            return at;
    return -1;
}

} // namespace

QStringList withMnemonics(const QStringList& titles)
{
    QSet<QChar> taken;
    QStringList marked;
    for (const QString& title : titles) {
        const qsizetype at = markable(title, taken);
        if (at < 0) {
            marked.append(menuText(title));
            continue;
        }
        taken.insert(title[at].toLower());
        marked.append(menuText(title.left(at)) + QLatin1Char('&') + menuText(title.mid(at)));
    }
    return marked;
}

bool marksAJoinedLetter(const QString& marked)
{
    for (qsizetype at = 0; at + 1 < marked.size(); ++at) {
        if (marked[at] != u'&')
            continue;
        if (marked[at + 1] == u'&') {
            ++at;
            continue;
        }
        const QChar::Script script = marked[at + 1].script();
        return script == QChar::Script_Arabic || script == QChar::Script_Syriac || script == QChar::Script_Nko
            || script == QChar::Script_Mongolian;
    }
    return false;
}
