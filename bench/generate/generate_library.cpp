// Writes the benchmark library: a large matn, its four commentaries, a
// dictionary and a roots database, in Arabic words drawn from Debian's hunspell
// Arabic word list, through the same builder as the sample library. The same
// seed and word list always give the same library.
//
//   sorvik-bench-library OUTPUT_FOLDER [SEED] [WORD_LIST]
#include "BenchRandom.h"
#include "LibraryBuilder.h"

#include "library/ArabicText.h"
#include "library/RootGuesser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Reads a word list, gives its words skewed frequencies and turns random draws into INSERT
// statements, which Script gathers and LibraryBuilder makes into two databases. A single random
// generator runs through all the steps, so adding, removing or moving one draw changes everything
// generated after it. The order also matters for the data: the commentaries quote passages kept
// from the matn step, and both the dictionary and the roots database use the set of roots
// collected from the list.
const int passageCount = 10'000;
// Has to divide passageCount evenly. With 300 chapters a chapter would hold 33 passages, and
// passage 10,000 would land in chapter 304, which is never inserted.
const int chapterCount = 100;
const int dictionaryCount = 50'000;
const int storedRootWords = 30'000;
// Includes the common words, so 59,850 come from the rest of the list.
const int vocabularySize = 60'000;
const int commonWords = 150;
// Units per commentary, 100,000 in all.
const std::pair<const char*, int> commentaries[] = {{"quenor", 40'000}, {"lumask", 30'000},
                                                    {"brisken", 20'000}, {"orvatt", 10'000}};

struct WordList {
    QStringList common; // short particles, the most frequent words of any text
    QStringList others;
};

// Hunspell's list: a count line, then one word a line, optionally followed by
// "/flags" and a tab with more data; section banners between the parts.
WordList readWordList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read the word list " + path.toStdString());
    QTextStream in(&file);
    in.readLine();
    WordList list;
    QSet<QString> seen;
    bool inStopWords = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char(':')) || line.startsWith(QLatin1Char('#')))
            continue;
        // A banner ending in ".dic" names the part that follows and holds until the next such
        // banner; only the stop word part can supply common words.
        if (line.endsWith(QLatin1String(".dic"))) {
            inStopWords = line == QLatin1String("stopwords.dic");
            continue;
        }
        // The tab is cut first and the flags second, so "word/flags", a tab and more data leave
        // just "word".
        const QString word = line.section(QLatin1Char('\t'), 0, 0).section(QLatin1Char('/'), 0, 0);
        const QString normalized = ArabicText::normalize(word);
        // Drops entries that normalise to nothing or to several words. Repeats are judged by the
        // written form, so two spellings with the same normalised form both stay.
        if (normalized.isEmpty() || normalized.contains(QLatin1Char(' ')) || seen.contains(word))
            continue;
        seen.insert(word);
        // Longer stop words are not lost but join the ordinary words.
        if (inStopWords && normalized.size() <= 3)
            list.common.append(word);
        else
            list.others.append(word);
    }
    // Vocabulary takes words from the second list by index without checking its end, and relies on
    // this test for that.
    if (list.common.size() < commonWords || list.others.size() < vocabularySize)
        throw std::runtime_error("the word list is too small");
    return list;
}

// Words with Zipf frequencies: a few particles everywhere, a long tail of rare words.
class Vocabulary {
public:
    Vocabulary(const WordList& list, BenchRandom& random)
    {
        // A copy is shuffled, so a word's place in the file does not decide how frequent it is,
        // while the list itself keeps its order for the dictionary step.
        std::vector<QString> tail(list.others.cbegin(), list.others.cend());
        random.shuffle(tail);
        // The common words take ranks 0 to 149 and with them the greatest weights.
        m_words = list.common.mid(0, commonWords);
        for (int i = 0; m_words.size() < vocabularySize; ++i)
            m_words.append(tail[std::size_t(i)]);
        double total = 0;
        // Running sums of 1 / (rank + 2.7): rank 0 weighs 0.370 and rank 1 weighs 0.270, so the
        // sums begin 0.370, 0.641. Rank 150, the first ordinary word, weighs only 0.0065.
        for (qsizetype rank = 0; rank < m_words.size(); ++rank) {
            total += 1.0 / std::pow(double(rank) + 2.7, 1.0);
            m_cumulative.push_back(total);
        }
        // Scales the sums so that the last is 1 and a draw from the unit range can be looked up in
        // them.
        for (double& value : m_cumulative)
            value /= total;
    }

    const QString& pick(BenchRandom& random) const
    {
        // The first sum not below the draw decides the word, so a word's chance is the step
        // between its sum and the one before. With sums 0.5, 0.8 and 1.0, a draw of 0.6 gives
        // index 1. The clamp below keeps the index inside the list if no sum reaches the draw.
        const auto it = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), random.unit());
        return m_words[std::min<qsizetype>(it - m_cumulative.begin(), m_words.size() - 1)];
    }

    const QStringList& words() const { return m_words; }

private:
    QStringList m_words;
    std::vector<double> m_cumulative;
};

// Printed texts carry some vowel signs and punctuation, which search must see past.
QString dress(const QString& word, BenchRandom& random)
{
    QString out = word;
    // The chance is drawn before the length is tested, so a one-letter word uses up that draw too.
    if (random.chance(0.06) && out.size() > 1)
        out.insert(1, QChar(random.chance(0.5) ? 0x064E : 0x064F));
    if (random.chance(0.05))
        out += random.chance(0.6) ? QStringLiteral("،") : QStringLiteral(".");
    return out;
}

QStringList sentence(const Vocabulary& vocabulary, BenchRandom& random, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(dress(vocabulary.pick(random), random));
    return words;
}

// Quotes are doubled as SQL requires, so a'b becomes 'a''b'. The replacement works on a copy
// because replace changes its string in place.
QString sqlText(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Statements gathered into scripts of bounded size for the builder.
class Script {
public:
    void add(const QString& statement)
    {
        // The size is tested only after a whole statement is in, so a statement is never split
        // between scripts and a script can exceed the bound by part of one statement.
        m_current += statement;
        m_current += QLatin1Char('\n');
        if (m_current.size() > 4'000'000)
            flush();
    }
    QStringList finish()
    {
        // Brings in the statements still below the bound, which would otherwise be missing from
        // the result.
        flush();
        return m_scripts;
    }

private:
    void flush()
    {
        if (!m_current.isEmpty())
            m_scripts.append(m_current);
        m_current.clear();
    }
    QString m_current;
    QStringList m_scripts;
};

const char* linkStatus(BenchRandom& random)
{
    // One draw is tested against rising bounds, so the shares are the differences between them:
    // 30, 20, 40 and 10 percent.
    const double roll = random.unit();
    if (roll < 0.30)
        return "source-checked";
    if (roll < 0.50)
        return "reviewed";
    if (roll < 0.90)
        return "lemma-sequence-candidate";
    return "rejected";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: sorvik-bench-library OUTPUT_FOLDER [SEED] [WORD_LIST]\n");
        return 2;
    }
    const QString folder = arguments[1];
    // Text that is not a number converts to 0 and so gives seed 0, not the default of 1.
    const std::uint64_t seed = arguments.size() > 2 ? arguments[2].toULongLong() : 1;
    const QString wordListPath = arguments.size() > 3 ? arguments[3] : QStringLiteral("/usr/share/hunspell/ar.dic");

    try {
        BenchRandom random(seed);
        const WordList list = readWordList(wordListPath);
        const Vocabulary vocabulary(list, random);
        Script library;

        library.add(QStringLiteral("INSERT INTO sources VALUES ('matn','متن تالفيرا','مؤلف المتن',NULL,'bench','');"));
        // A single arg call fills both places marked %1, the identifier and the title.
        for (const auto& [id, count] : commentaries)
            library.add(QStringLiteral("INSERT INTO sources VALUES ('%1','شرح %1','',NULL,'bench','');").arg(QLatin1String(id)));
        library.add(QStringLiteral("INSERT INTO sources VALUES ('dictionary','المعجم','',NULL,'bench','');"));

        for (int c = 1; c <= chapterCount; ++c)
            library.add(QStringLiteral("INSERT INTO chapters VALUES (%1,%2,%1);").arg(c).arg(sqlText(QStringLiteral("باب ") + vocabulary.pick(random))));

        // The matn: about 300,000 words in 10,000 passages.
        std::vector<QStringList> passages;
        qint64 matnWords = 0;
        for (int p = 1; p <= passageCount; ++p) {
            passages.push_back(sentence(vocabulary, random, int(random.between(10, 50))));
            matnWords += passages.back().size();
            // Passages are numbered from 1, and the divisions start from p - 1 so that groups fill
            // evenly: passage 100 is still in chapter 1 and 101 opens chapter 2. The last two
            // columns go up every 2,500 and every 8 passages, reaching 4 and 1,250 at passage
            // 10,000.
            library.add(QStringLiteral("INSERT INTO passages VALUES (%1,%2,%1,%3,%4,%5);")
                            .arg(p)
                            .arg((p - 1) / (passageCount / chapterCount) + 1)
                            .arg(sqlText(passages.back().join(QLatin1Char(' '))))
                            .arg(1 + (p - 1) / 2500)
                            .arg(1 + (p - 1) / 8));
            if (random.chance(0.05))
                library.add(QStringLiteral("INSERT INTO source_notes VALUES (%1,%2,'matn','editorial');")
                                .arg(p)
                                .arg(sqlText(sentence(vocabulary, random, 6).join(QLatin1Char(' ')))));
            if (random.chance(0.02))
                library.add(QStringLiteral("INSERT INTO source_notes VALUES (%1,'','quenor','edition-provenance');").arg(p));
        }

        // The commentaries walk through the matn, each unit quoting the passage it explains.
        qint64 unitID = 0;
        qint64 unitWords = 0;
        for (const auto& [source, count] : commentaries) {
            for (int i = 0; i < count; ++i) {
                // The number runs on through all the commentaries, so the second one starts at
                // 40,001 and no identifier repeats.
                ++unitID;
                // Spreads a commentary evenly over the matn, whatever its size: with 40,000 units
                // four in a row share a passage, with 10,000 each has its own. The result counts
                // from 0, which is why the links add 1.
                const int passage = int(qint64(i) * passageCount / count);
                const QStringList& quoted = passages[std::size_t(passage)];
                const int length = int(random.between(3, std::min<qsizetype>(8, quoted.size())));
                // The added 1 allows a quotation to end on the last word: in a passage of 20
                // words, one of 5 can start at 0 to 15.
                const int from = int(random.below(std::uint64_t(quoted.size() - length + 1)));
                QStringList text{QStringLiteral("قوله")};
                // Copied with its vowel signs and punctuation, so the quotation in the link below
                // is the same text as in the unit and in the passage.
                text += quoted.mid(from, length);
                text.append(QStringLiteral("أي"));
                text += sentence(vocabulary, random, int(random.between(15, 50)));
                unitWords += text.size();
                library.add(QStringLiteral("INSERT INTO units VALUES (%1,'%2',%3,%4,%5,NULL);")
                                .arg(unitID)
                                .arg(QLatin1String(source))
                                .arg(1 + i / 5000)
                                .arg(1 + i / 4)
                                .arg(sqlText(text.join(QLatin1Char(' ')))));
                if (random.chance(0.7)) {
                    library.add(QStringLiteral("INSERT INTO links VALUES (%1,%2,%3,'bench','%4','','');")
                                    .arg(passage + 1)
                                    .arg(unitID)
                                    .arg(sqlText(quoted.mid(from, length).join(QLatin1Char(' '))))
                                    .arg(QLatin1String(linkStatus(random))));
                    // Some linked units also get a link to the following passage, without a
                    // quotation. Its number is passage + 2, and the test stops a unit on the last
                    // passage, index 9,999, from pointing to 10,001.
                    if (random.chance(0.1) && passage + 2 <= passageCount)
                        library.add(QStringLiteral("INSERT INTO links VALUES (%1,%2,'','bench','%3','','');")
                                        .arg(passage + 2)
                                        .arg(unitID)
                                        .arg(QLatin1String(linkStatus(random))));
                }
            }
        }

        // Dictionary roots: the three-letter words of the list; each entry is
        // filed under a root the guesser reaches from its headword when there is one.
        QSet<QString> roots;
        for (const QString& word : list.others) {
            const QString normalized = ArabicText::normalize(word);
            if (normalized.size() == 3)
                roots.insert(normalized);
        }
        // The order of a QSet can differ from run to run, so the roots are sorted before any is
        // picked by index. Without that the same seed could give different dictionaries.
        QStringList rootList(roots.cbegin(), roots.cend());
        std::sort(rootList.begin(), rootList.end());
        for (int d = 1; d <= dictionaryCount; ++d) {
            const QString& headword = list.others[qsizetype(random.below(std::uint64_t(list.others.size())))];
            const QStringList guessed = RootGuesser::candidates(headword, roots, 1);
            // A root is drawn only when the guesser finds none, so the guesser's answers also
            // decide how many draws are used.
            const QString root = guessed.isEmpty() ? rootList[qsizetype(random.below(std::uint64_t(rootList.size())))] : guessed.first();
            library.add(QStringLiteral("INSERT INTO dictionary VALUES (%1,%2,%3,%4,%5,'%6');")
                            .arg(d)
                            .arg(sqlText(headword))
                            .arg(sqlText(sentence(vocabulary, random, int(random.between(10, 30))).join(QLatin1Char(' '))))
                            .arg(1 + d / 10000)
                            .arg(1 + d / 20)
                            .arg(root));
        }

        // The roots database: words of the vocabulary with their roots; a few
        // stored without any.
        Script rootsScript;
        QSet<QString> stored;
        // The vocabulary is in order of frequency, so the walk stores roots for the most frequent
        // words first and leaves the rare end out once the limit is reached.
        for (const QString& word : vocabulary.words()) {
            if (stored.size() >= storedRootWords)
                break;
            const QString normalized = ArabicText::normalize(word);
            // Spellings that normalise alike share one row, and only new normalised forms count
            // towards the limit.
            if (stored.contains(normalized))
                continue;
            stored.insert(normalized);
            // The value is empty for the 3 percent chosen here and also for words without a
            // candidate; otherwise it holds the candidates separated by spaces.
            const QString value = random.chance(0.03) ? QString() : RootGuesser::candidates(normalized, roots, 2).join(QLatin1Char(' '));
            rootsScript.add(QStringLiteral("INSERT INTO word_roots VALUES ('%1','%2');").arg(normalized, value));
        }

        // SQLite creates a database file but not the folder it belongs in.
        QDir().mkpath(folder);
        LibraryBuilder::buildLibrary(QDir(folder).filePath(QStringLiteral("library.sqlite")), library.finish());
        LibraryBuilder::buildRoots(QDir(folder).filePath(QStringLiteral("word-roots.sqlite")), rootsScript.finish());
        std::printf("benchmark library in %s: %d passages (%lld words), %lld units (%lld words), %d dictionary entries, "
                    "%d dictionary roots, %lld stored word roots\n",
                    qPrintable(folder), passageCount, matnWords, unitID, unitWords, dictionaryCount,
                    int(roots.size()), qint64(stored.size()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sorvik-bench-library: %s\n", error.what());
        return 1;
    }
    return 0;
}
