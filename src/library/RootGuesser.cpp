/*
 * Guesses roots by generating many candidates and letting the caller's set of known roots decide
 * which are real. The normalised word is first expanded into a map of stripped forms, each with
 * the number of affixes taken off, prefixes before suffixes. Each form is then reduced towards
 * three or four letters, weak letters are swapped, and two-letter forms are filled out to three.
 * Strips, removals, swaps and fillings add to a cost, and the lowest cost found for a root decides
 * its rank.
 */
#include "library/RootGuesser.h"

#include "library/ArabicText.h"
#include "library/SearchWords.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Entries are compared with text that ArabicText::normalize has already changed, so a new entry
// must be spelled the way that function leaves it, or it will not match.
struct Tables {
    QStringList conjunctions{QStringLiteral("و"), QStringLiteral("ف")};
    QStringList particles{QStringLiteral("ب"), QStringLiteral("ل"), QStringLiteral("ك"), QStringLiteral("س")};
    QStringList articlePrefixes{QStringLiteral("ال"), QStringLiteral("لل")};
    QStringList verbPrefixes{QStringLiteral("است"), QStringLiteral("يست"), QStringLiteral("تست"), QStringLiteral("نست"),
                             QStringLiteral("مست"), QStringLiteral("ان"),  QStringLiteral("ي"),   QStringLiteral("ت"),
                             QStringLiteral("ن"),   QStringLiteral("ا"),   QStringLiteral("م")};
    QStringList suffixes{QStringLiteral("اء"),  QStringLiteral("تموها"), QStringLiteral("تمونا"), QStringLiteral("هما"),
                         QStringLiteral("كما"), QStringLiteral("تما"),   QStringLiteral("تان"),   QStringLiteral("تين"),
                         QStringLiteral("ونه"), QStringLiteral("ونها"),  QStringLiteral("وها"),   QStringLiteral("ها"),
                         QStringLiteral("هم"),  QStringLiteral("هن"),    QStringLiteral("كم"),    QStringLiteral("كن"),
                         QStringLiteral("نا"),  QStringLiteral("وا"),    QStringLiteral("ون"),    QStringLiteral("ين"),
                         QStringLiteral("ان"),  QStringLiteral("ات"),    QStringLiteral("تم"),    QStringLiteral("تن"),
                         QStringLiteral("ية"),  QStringLiteral("يه"),    QStringLiteral("ه"),     QStringLiteral("ك"),
                         QStringLiteral("ي"),   QStringLiteral("ة"),     QStringLiteral("ت"),     QStringLiteral("ا"),
                         QStringLiteral("ن")};
    QSet<QString> patternLetters{QStringLiteral("ا"), QStringLiteral("و"), QStringLiteral("ي"), QStringLiteral("ت"),
                                 QStringLiteral("م"), QStringLiteral("ن"), QStringLiteral("س")};
    QStringList weak{QStringLiteral("و"), QStringLiteral("ي"), QStringLiteral("ا")};
    // Words that are never guessed: they have no root worth showing.
    QSet<QString> particles2{
        QStringLiteral("في"),  QStringLiteral("من"),  QStringLiteral("عن"),  QStringLiteral("الي"),  QStringLiteral("علي"),
        QStringLiteral("ان"),  QStringLiteral("او"),  QStringLiteral("لا"),  QStringLiteral("ما"),   QStringLiteral("لم"),
        QStringLiteral("لن"),  QStringLiteral("قد"),  QStringLiteral("هو"),  QStringLiteral("هي"),   QStringLiteral("هذا"),
        QStringLiteral("هذه"), QStringLiteral("ذلك"), QStringLiteral("التي"), QStringLiteral("الذي"), QStringLiteral("ثم"),
        QStringLiteral("بل"),  QStringLiteral("اي"),  QStringLiteral("اذا"), QStringLiteral("اذ"),   QStringLiteral("لو"),
        QStringLiteral("كل"),  QStringLiteral("مع"),  QStringLiteral("حتي"), QStringLiteral("الا")};
};

const Tables& tables()
{
    // Built on the first call, which C++ guards against concurrent callers, and only read
    // afterwards.
    static const Tables instance;
    return instance;
}

using Letters = QStringList;
using Form = std::pair<QString, int>; // a stripped form and how many strips made it

qsizetype length(const QString& text) { return SearchWords::characterCount(text); }

bool isWeak(const QString& letter) { return tables().weak.contains(letter); }

// One pass of stripping with one table. It walks the forms present when it
// starts, so forms it adds are first stripped by the next pass. The forms sit
// in a hash, whose order is not defined; the walk reads each form's depth from
// the snapshot taken at the start and every insertion keeps the smaller depth,
// so the pass gives the same map whatever the order (the scoring below keeps
// minimum costs and sorts fully, so it is order-free as well).
void stripPass(QHash<QString, int>& forms, const QStringList& affixes, bool prefix)
{
    const std::vector<Form> snapshot(forms.keyValueBegin(), forms.keyValueEnd());
    for (const auto& [form, depth] : snapshot) {
        const qsizetype formLength = length(form);
        for (const QString& affix : affixes) {
            // At least two characters must be left: ها comes off a four-letter form but not off a
            // three-letter one.
            if (!(prefix ? form.startsWith(affix) : form.endsWith(affix)) || formLength < length(affix) + 2)
                continue;
            const QString rest = prefix ? form.mid(affix.size()) : form.left(form.size() - affix.size());
            if (length(rest) < 2)
                continue;
            const auto existing = forms.constFind(rest);
            if (existing == forms.cend() || *existing > depth + 1)
                forms.insert(rest, depth + 1);
        }
    }
}

void give(std::vector<std::pair<Letters, int>>& out, const Letters& letters, int cost) { out.emplace_back(letters, cost); }

// The letter sequences a form may come from once the pattern letters that
// derivation adds are taken out (at most two), with what each removal costs.
std::vector<std::pair<Letters, int>> reductions(const Letters& letters)
{
    std::vector<std::pair<Letters, int>> out;
    const Tables& t = tables();
    if (letters.size() == 3 || letters.size() == 4)
        give(out, letters, 0);
    if (letters.size() < 4)
        return out;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (!t.patternLetters.contains(letters[i]))
            continue;
        Letters remainder = letters;
        remainder.removeAt(i);
        // A weak letter is cheaper to drop than ت, م, ن or س: مكتوب without its م and و becomes
        // كتب at 2 + 1 = 3.
        const int cost = isWeak(letters[i]) ? 1 : 2;
        if (remainder.size() == 3 || remainder.size() == 4)
            give(out, remainder, cost);
        if (remainder.size() < 4)
            continue;
        // remainder[i] is the letter that followed the removed one, so starting at i pairs each
        // letter only with later ones and tries no pair twice.
        for (qsizetype j = i; j < remainder.size(); ++j) {
            if (!t.patternLetters.contains(remainder[j]))
                continue;
            Letters rest = remainder;
            rest.removeAt(j);
            if (rest.size() == 3)
                give(out, rest, cost + (isWeak(remainder[j]) ? 1 : 2));
        }
    }
    return out;
}

class Scores {
public:
    explicit Scores(const QSet<QString>& known) : m_known(known) {}

    // A hamza on any seat counts as the root written with alef.
    void offer(QString candidate, int cost)
    {
        for (QChar& c : candidate) {
            if (c == QChar(0x0621) || c == QChar(0x0624) || c == QChar(0x0626))
                c = QChar(0x0627);
        }
        // Membership is tested after the hamza is folded, so known must hold such roots in their
        // alef spelling for them to be found.
        if (!m_known.contains(candidate))
            return;
        const auto existing = m_costs.constFind(candidate);
        if (existing == m_costs.cend() || *existing > cost)
            m_costs.insert(candidate, cost);
    }

    QStringList best(qsizetype limit) const
    {
        std::vector<std::pair<QString, int>> ranked(m_costs.keyValueBegin(), m_costs.keyValueEnd());
        // Roots are distinct, so cost and then the root's scalars order them fully.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second)
                return a.second < b.second;
            return a.first.toUcs4() < b.first.toUcs4();
        });
        QStringList result;
        for (const auto& entry : ranked) {
            if (result.size() >= limit)
                break;
            result.append(entry.first);
        }
        return result;
    }

private:
    // Held by reference, so the set must outlive this object; candidates() keeps it within one
    // call.
    const QSet<QString>& m_known;
    QHash<QString, int> m_costs;
};

} // namespace

namespace RootGuesser {

QStringList candidates(const QString& word, const QSet<QString>& known, qsizetype limit)
{
    const Tables& t = tables();
    const QString w = ArabicText::normalize(word);
    const qsizetype wordLength = length(w);
    // Phrases, single letters, words over 14 characters and the listed words give no guess. The
    // test uses the normalised word, so spellings that normalise alike are treated alike.
    if (w.contains(QLatin1Char(' ')) || wordLength < 2 || wordLength > 14 || t.particles2.contains(w))
        return {};

    QHash<QString, int> forms{{w, 0}};
    // Each table gets one pass over the forms the earlier ones left, so a word can lose one prefix
    // from each, in this order. والكتاب loses و, then ال, and becomes كتاب at depth 2.
    for (const QStringList* table : {&t.conjunctions, &t.particles, &t.articlePrefixes, &t.verbPrefixes})
        stripPass(forms, *table, true);
    // Two passes let two endings come off in turn: مكتباتهم loses هم, then ات, giving مكتب at
    // depth 2. Running after the prefixes, they also shorten the forms that have already lost one.
    for (int pass = 0; pass < 2; ++pass)
        stripPass(forms, t.suffixes, false);

    Scores scores(known);
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        const Letters letters = SearchWords::characters(it.key());
        // From seven letters on, even two removals would leave more than four.
        if (letters.size() > 6)
            continue;
        const int depth = it.value();
        for (const auto& [reduced, cost] : reductions(letters)) {
            // Strips and removals add up: مكتوب without its prefix م is كتوب at depth 1, and
            // dropping و costs 1, so كتب is offered at 2, below the 3 reached from the whole word.
            scores.offer(reduced.join(QString()), depth + cost);
            for (qsizetype i = 0; i < reduced.size(); ++i) {
                if (!isWeak(reduced[i]))
                    continue;
                // One weak letter is changed at a time, for one more point: يصل becomes وصل at
                // cost 1.
                for (const QString& other : t.weak) {
                    if (other == reduced[i])
                        continue;
                    Letters replaced = reduced;
                    replaced[i] = other;
                    scores.offer(replaced.join(QString()), depth + cost + 1);
                }
            }
        }
        // Two letters are treated as a root that lost one: the second is doubled for one point, or
        // a weak letter is put in at each of the three places for two. يصل stripped to صل has
        // depth 1, so وصل would cost 3 here, and the 1 from the swap above stands.
        if (letters.size() == 2) {
            const QString& a = letters[0];
            const QString& b = letters[1];
            scores.offer(a + b + b, depth + 1);
            for (const QString& x : t.weak) {
                scores.offer(x + a + b, depth + 2);
                scores.offer(a + x + b, depth + 2);
                scores.offer(a + b + x, depth + 2);
            }
        }
    }
    return scores.best(limit);
}

} // namespace RootGuesser
