/*
 * Serves library queries from lists and hashes in memory. Each query method turns its arguments
 * into log text, wraps its lookup in a closure and gives both to answer(), which logs the call and
 * either runs the closure at once or parks it in m_pending. The closures copy the arguments but
 * read the records through this, so edits made before a release show up in the answer. Some
 * arguments reach just the log and leave the result as it is. Links between units and passages are
 * kept in both directions, in linked and unitPassages, so a test that edits one must edit the
 * other.
 */
#include "FakeStudyLibrary.h"

#include "library/CancelledError.h"
#include "state/CanonicalText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Separates numbers with spaces because commas separate whole arguments in the log; 1, 2 and 3
// become "1 2 3", and an empty list becomes an empty string.
template <typename T>
QString joined(const QList<T>& values)
{
    QStringList texts;
    for (const T& value : values)
        texts.append(QString::number(value));
    return texts.join(u' ');
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// Derives the chapter from the position: 1 to 3 fall in chapter 1, 4 and above in chapter 2,
// whatever chapterList holds. The page equals the position, so a test can find a passage by page
// without setting one.
Passage FakeStudyLibrary::makePassage(qint64 id, qint64 position, const QString& text)
{
    Passage p;
    p.id = id;
    p.chapterID = position <= 3 ? 1 : 2;
    p.chapterTitle = position <= 3 ? QStringLiteral("كتاب الطهارة") : QStringLiteral("كتاب الصلاة");
    p.position = position;
    p.text = text;
    p.volume = 1;
    p.page = position;
    return p;
}

// An empty text is replaced by a fixed phrase ending in the id, so default units share words that
// one search can hit and still differ from each other.
Commentary FakeStudyLibrary::makeUnit(qint64 id, const QString& sourceID, qint64 volume, qint64 page,
                                      const QString& status, const QString& text)
{
    Commentary u;
    u.id = id;
    u.sourceID = sourceID;
    u.volume = volume;
    u.page = page;
    u.status = status;
    u.text = text.isEmpty() ? QStringLiteral("قوله في الباب ") + QString::number(id) : text;
    return u;
}

// Sets up a small library whose records agree with each other: the chapter counts of 3 and 1 match
// what makePassage() assigns to positions 1 to 4, and counts.passages matches the size of matn.
FakeStudyLibrary::FakeStudyLibrary()
{
    const QString quenor = QStringLiteral("quenor");
    const QString lumask = QStringLiteral("lumask");
    const QString checked = QStringLiteral("source-checked");
    chapterList = {{1, QStringLiteral("كتاب الطهارة"), 3}, {2, QStringLiteral("كتاب الصلاة"), 1}};
    sourceList = {{QStringLiteral("matn"), QStringLiteral("متن تالفيرا")},
                  {quenor, QStringLiteral("شرح كوينور")},
                  {lumask, QStringLiteral("حاشية لوماسك")}};
    counts.passages = 4;
    matn = {makePassage(1, 1, QStringLiteral("الطهارة شرط لصحة الصلاة")),
                makePassage(2, 2, QStringLiteral("والماء المطلق طهور")),
                makePassage(3, 3, QStringLiteral("ويستحب السواك عند كل صلاة")),
                makePassage(4, 4, QStringLiteral("وتجب الصلاة على كل مسلم"))};
    // Passage 500 doesn't exist in matn, so asking for it exercises the path from an old id to a
    // current one.
    legacyIDs = {{500, 2}};
    allUnits = {makeUnit(100, quenor, 1, 30, checked), makeUnit(101, quenor, 1, 31, QStringLiteral("candidate")),
                makeUnit(102, quenor, 1, 35, QStringLiteral("reviewed")), makeUnit(103, quenor, 2, 1, checked),
                makeUnit(200, lumask, 2, 12, checked)};
    // Copies units out of allUnits, which must be filled first. Later edits to allUnits don't
    // reach these copies, and the link status is read from here. Unit 103 is left out, which gives
    // tests a unit with no passage.
    linked = {{1, {allUnits[0], allUnits[1]}}, {2, {allUnits[2], allUnits[4]}}};
    unitPassages = {{100, {1}}, {101, {1}}, {102, {2}}, {200, {2}}};
}

QStringList FakeStudyLibrary::pending() const
{
    QStringList waiting;
    for (const Held& call : m_pending)
        waiting.append(call.call);
    return waiting;
}

// Matches by prefix in the order of the calls, so "unit" also fits "units(quenor,1,30)"; pass
// "unit(" to reach that method alone.
void FakeStudyLibrary::release(const QString& call)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].call.startsWith(call)) {
            // The entry leaves the list before it is delivered, because delivery can resume code
            // that makes new calls and so changes m_pending.
            const Held held = m_pending.takeAt(i);
            held.deliver();
            return;
        }
    }
    // Records a failure without throwing, so the test body carries on after this line.
    ADD_FAILURE() << "no held call " << call.toStdString() << " among " << pending().join(u' ').toStdString();
}

// Looks at the list afresh after each delivery, so calls that an answer sets off, and that are
// held in turn, are delivered too. It ends when no delivery adds another.
void FakeStudyLibrary::releaseAll()
{
    while (!m_pending.isEmpty())
        m_pending.takeFirst().deliver();
}

// The one route to an answer: it logs the call, decides whether to hold it, and returns a future
// that ends in a value or an exception. As a private template defined here, it can be used just by
// code in this source file.
template <typename T>
QFuture<T> FakeStudyLibrary::answer(const QString& method, const QString& arguments, std::function<T()> compute)
{
    const QString call = method + u'(' + arguments + u')';
    // Logged before the choice to hold, so a waiting call already shows in the log.
    calls.append(call);
    // Shared because deliver is stored in a std::function, which needs a copyable closure, and a
    // QPromise can only be moved.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto deliver = [this, method, call, promise, compute] {
        // A failure for the whole call wins over one for its method. A null entry counts as no
        // failure, so with "unit" set to an error and "unit(100)" set to null, unit 100 is still
        // answered. When a failure applies, compute() doesn't run at all.
        if (const std::exception_ptr failure = failures.value(call, failures.value(method))) {
            promise->setException(failure);
        } else {
            // Whatever compute() throws, such as CancelledError, goes into the future for the
            // caller to meet there, not to the test code that called release().
            try {
                promise->addResult(compute());
            } catch (...) {
                promise->setException(std::current_exception());
            }
        }
        // Needed on both paths: without it, code awaiting the future would not resume.
        promise->finish();
    };
    // Read once, when the call is made. Taking a method out of held later doesn't free calls
    // already waiting; they still need a release.
    if (held.contains(method))
        m_pending.append({call, deliver});
    else
        deliver();
    return promise->future();
}

// Tries the id as given before its replacement, so a real passage wins over an entry in legacyIDs.
// For 500 the first round finds nothing and the second finds passage 2. An id with no entry maps
// to itself, and an unknown one gives nullopt.
std::optional<Passage> FakeStudyLibrary::find(qint64 id) const
{
    const qint64 current = legacyIDs.value(id, id);
    for (const qint64 wanted : {id, current}) {
        for (const Passage& p : matn) {
            if (p.id == wanted)
                return p;
        }
    }
    return std::nullopt;
}

// The limit appears in the log but doesn't shorten the matches. A null token means the search
// can't be cancelled; a query with no entry gives an empty list.
QFuture<QList<VectorIndex::Match>> FakeStudyLibrary::meaning(const QString& query, qsizetype limit,
                                                             const std::shared_ptr<std::atomic_bool>& cancelled)
{
    return answer<QList<VectorIndex::Match>>(QStringLiteral("meaning"), query + u',' + QString::number(limit),
                                             [this, query, cancelled] {
                                                 // Checked on delivery, so a test can hold the
                                                 // search, set the token and then release it to see
                                                 // the cancelled outcome.
                                                 if (cancelled && cancelled->load())
                                                     throw CancelledError();
                                                 return meaningMatches.value(query);
                                             });
}

QFuture<QList<Chapter>> FakeStudyLibrary::chapters()
{
    return answer<QList<Chapter>>(QStringLiteral("chapters"), QString(), [this] { return chapterList; });
}

QFuture<QList<BookSource>> FakeStudyLibrary::sources()
{
    return answer<QList<BookSource>>(QStringLiteral("sources"), QString(), [this] { return sourceList; });
}

QFuture<LibraryStatistics> FakeStudyLibrary::statistics()
{
    return answer<LibraryStatistics>(QStringLiteral("statistics"), QString(), [this] { return counts; });
}

// Resolves old ids through find(). Ids that lead nowhere are dropped, so the result can be shorter
// than the input, and ids that meet are not merged: 500 and 2 give 2 twice.
QFuture<QList<qint64>> FakeStudyLibrary::migratedPassageIDs(const QList<qint64>& ids)
{
    QList<qint64> sorted = ids;
    // Sorts a copy for the log alone, so the logged text doesn't depend on the caller's order: 500
    // and 2 log as "migratedPassageIDs(2 500)". The answer keeps the order given.
    std::sort(sorted.begin(), sorted.end());
    return answer<QList<qint64>>(QStringLiteral("migratedPassageIDs"), joined(sorted), [this, ids] {
        QList<qint64> migrated;
        for (const qint64 id : ids) {
            if (const std::optional<Passage> found = find(id))
                migrated.append(found->id);
        }
        return migrated;
    });
}

// Compares ids directly, without legacyIDs, so 500 finds nothing here until it has been migrated.
// Asking for 4 and 1 returns 1 and then 4, and a repeated id yields one passage.
QFuture<QList<Passage>> FakeStudyLibrary::savedPassages(const QList<qint64>& ids)
{
    return answer<QList<Passage>>(QStringLiteral("savedPassages"), joined(ids), [this, ids] {
        QList<Passage> found; // in reading order, as the library gives them
        for (const Passage& p : matn) {
            if (ids.contains(p.id))
                found.append(p);
        }
        return found;
    });
}

// Goes through find(), so an old id is answered with the current passage: 500 returns passage 2.
QFuture<std::optional<Passage>> FakeStudyLibrary::passage(qint64 id)
{
    return answer<std::optional<Passage>>(QStringLiteral("passage"), QString::number(id), [this, id] { return find(id); });
}

// Looks up the id as given; an old id or a passage without links gets an empty list, not an error.
QFuture<QList<Commentary>> FakeStudyLibrary::commentaries(qint64 passageID)
{
    return answer<QList<Commentary>>(QStringLiteral("commentaries"), QString::number(passageID),
                                     [this, passageID] { return linked.value(passageID); });
}

// Searches the text of matn alone. The limit and exactOnly are logged but not applied, and a
// result that isn't empty is reported as exact.
QFuture<MatnSearchResult> FakeStudyLibrary::searchMatnResult(const QString& query, qint64 limit, bool exactOnly)
{
    return answer<MatnSearchResult>(QStringLiteral("searchMatnResult"),
                                    query + u',' + QString::number(limit) + u',' + flag(exactOnly), [this, query] {
                                        MatnSearchResult result;
                                        for (const Passage& p : matn) {
                                            if (CanonicalText::contains(p.text, query))
                                                result.passages.append(p);
                                        }
                                        result.kind = result.passages.isEmpty() ? PassageMatchKind::none
                                                                                : PassageMatchKind::exact;
                                        return result;
                                    });
}

// Returns hits from the whole of allUnits: the source, limit and exactOnly go into the log but
// don't filter. With no source the log reads "all" in that place, as in
// "searchBooks(x,all,20,false)".
QFuture<QList<BookHit>> FakeStudyLibrary::searchBooks(const QString& query, const std::optional<QString>& sourceID,
                                                      qint64 limit, bool exactOnly,
                                                      const std::shared_ptr<std::atomic_bool>& cancelled)
{
    const QString arguments = query + u',' + sourceID.value_or(QStringLiteral("all")) + u','
        + QString::number(limit) + u',' + flag(exactOnly);
    return answer<QList<BookHit>>(QStringLiteral("searchBooks"), arguments,
                                  [this, query, cancelled, arguments] {
                                      // A cancelled call is noted under the same text as in calls,
                                      // so a test can compare the two lists. A scripted failure is
                                      // looked up earlier and leaves no note here.
                                      if (cancelled && cancelled->load()) {
                                          cancelledCalls.append(QStringLiteral("searchBooks(%1)").arg(arguments));
                                          throw CancelledError();
                                      }
                                      QList<BookHit> hits;
                                      for (const Commentary& u : allUnits) {
                                          if (CanonicalText::contains(u.text, query))
                                              hits.append(BookHit{u, unitPassages.value(u.id)});
                                      }
                                      return hits;
                                  });
}

// Wants the exact neighbouring position, not the nearest: a gap in matn ends the walk. From 3
// forward it gives 4, across the chapter border; from 4 forward it gives nullopt.
QFuture<std::optional<Passage>> FakeStudyLibrary::adjacentPassage(qint64 position, bool forward)
{
    return answer<std::optional<Passage>>(QStringLiteral("adjacentPassage"),
                                          QString::number(position) + u',' + flag(forward),
                                          [this, position, forward]() -> std::optional<Passage> {
                                              for (const Passage& p : matn) {
                                                  if (p.position == position + (forward ? 1 : -1))
                                                      return p;
                                              }
                                              return std::nullopt;
                                          });
}

// Steps by unit id within one source. From 101 in quenor, forward gives 102 and back gives 100.
// The arguments nearPosition and checkedOnly are logged but don't affect the step.
QFuture<std::optional<LibraryRepository::BookPageStep>>
FakeStudyLibrary::adjacentBookPage(const QString& sourceID, qint64 unitID, bool forward, qint64 nearPosition,
                                   bool checkedOnly)
{
    return answer<std::optional<LibraryRepository::BookPageStep>>(
        QStringLiteral("adjacentBookPage"),
        sourceID + u',' + QString::number(unitID) + u',' + flag(forward) + u',' + QString::number(nearPosition)
            + u',' + flag(checkedOnly),
        [=, this]() -> std::optional<LibraryRepository::BookPageStep> {
            QList<Commentary> source;
            for (const Commentary& u : allUnits) {
                if (u.sourceID == sourceID && (forward ? u.id > unitID : u.id < unitID))
                    source.append(u);
            }
            if (source.isEmpty())
                return std::nullopt;
            // Takes the closest unit only while allUnits lists a source by ascending id, an order
            // that a test's own records must keep.
            Commentary page = forward ? source.first() : source.last();
            // Set on a copy, so the record in allUnits stays as it was.
            page.isBookPage = true;
            std::optional<qint64> passageID;
            // A unit without links is still returned, with no passage to open: forward from 102
            // leads to 103, which has none.
            if (!unitPassages.value(page.id).isEmpty())
                passageID = unitPassages.value(page.id).first();
            return LibraryRepository::BookPageStep{page, passageID};
        });
}

QFuture<std::optional<Commentary>> FakeStudyLibrary::unit(qint64 id)
{
    return answer<std::optional<Commentary>>(QStringLiteral("unit"), QString::number(id),
                                             [this, id]() -> std::optional<Commentary> {
                                                 for (const Commentary& u : allUnits) {
                                                     if (u.id == id)
                                                         return u;
                                                 }
                                                 return std::nullopt;
                                             });
}

// Source, volume and page must match together, so quenor, 1, 30 finds unit 100 and the same page
// in another volume finds nothing.
QFuture<QList<Commentary>> FakeStudyLibrary::units(const QString& sourceID, qint64 volume, qint64 page)
{
    return answer<QList<Commentary>>(QStringLiteral("units"),
                                     sourceID + u',' + QString::number(volume) + u',' + QString::number(page), [=, this] {
                                         QList<Commentary> found;
                                         for (const Commentary& u : allUnits) {
                                             if (u.sourceID == sourceID && u.volume == volume && u.page == page)
                                                 found.append(u);
                                         }
                                         return found;
                                     });
}

QFuture<QList<qint64>> FakeStudyLibrary::passageIDs(qint64 unitID)
{
    return answer<QList<qint64>>(QStringLiteral("passageIDs"), QString::number(unitID),
                                 [this, unitID] { return unitPassages.value(unitID); });
}

QFuture<QList<Passage>> FakeStudyLibrary::passages(qint64 chapterID)
{
    return answer<QList<Passage>>(QStringLiteral("passages"), QString::number(chapterID), [this, chapterID] {
        QList<Passage> found;
        for (const Passage& p : matn) {
            if (p.chapterID == chapterID)
                found.append(p);
        }
        return found;
    });
}

QFuture<DerivedRoots> FakeStudyLibrary::roots(const QString& word)
{
    return answer<DerivedRoots>(QStringLiteral("roots"), word,
                                [this, word] { return wordRoots.value(word, DerivedRoots::none()); });
}

// An entry lands in one group at most, since the text is searched just when the headword differs.
QFuture<QList<DictionaryEntry>> FakeStudyLibrary::dictionary(const QString& word, qint64 limit)
{
    return answer<QList<DictionaryEntry>>(QStringLiteral("dictionary"), word + u',' + QString::number(limit),
                                          [this, word, limit] {
                                              // Entries filed under the word first, then those that mention it.
                                              QList<DictionaryEntry> filed;
                                              QList<DictionaryEntry> mentioning;
                                              for (const DictionaryEntry& e : entries) {
                                                  if (e.headword == word)
                                                      filed.append(e);
                                                  else if (CanonicalText::contains(e.text, word))
                                                      mentioning.append(e);
                                              }
                                              // The limit applies to the joined list, so headword
                                              // matches crowd out mentions: two filed and three
                                              // mentioning with a limit of 3 leave both filed and
                                              // one mention.
                                              return (filed + mentioning).mid(0, limit);
                                          });
}

namespace {

// Writes "-" for an absent value so that the arguments after it keep their places in the log.
QString optionalText(std::optional<qint64> value) { return value ? QString::number(*value) : QStringLiteral("-"); }

// Both ends are included and a missing end is open: 3 lies within a start of 3 with no end.
bool within(qint64 position, std::optional<qint64> start, std::optional<qint64> end)
{
    return (!start || position >= *start) && (!end || position <= *end);
}

} // namespace

// Combines the filters that are present; an absent one lets passages through. A search for x in
// chapter 1 up to position 3 logs as "chatPassages(x,1,-,3,-,-,20)".
QFuture<QList<Passage>> FakeStudyLibrary::chatPassages(const QString& query, std::optional<qint64> chapterID,
                                                       std::optional<qint64> start, std::optional<qint64> end,
                                                       std::optional<qint64> volume, std::optional<qint64> page,
                                                       qint64 limit)
{
    const QString arguments = QStringList{query, optionalText(chapterID), optionalText(start), optionalText(end),
                                          optionalText(volume), optionalText(page), QString::number(limit)}
                                  .join(u',');
    return answer<QList<Passage>>(QStringLiteral("chatPassages"), arguments, [=, this] {
        QList<Passage> found;
        for (const Passage& p : matn) {
            // An empty query matches any text, so a place alone can list its passages.
            if ((query.isEmpty() || CanonicalText::contains(p.text, query)) && (!chapterID || p.chapterID == *chapterID)
                && within(p.position, start, end) && (!volume || p.volume == *volume) && (!page || p.page == *page))
                found.append(p);
        }
        // Keeps the limit between 1 and 20: 0 still yields one passage if there is one, and 50
        // yields at most 20. The log shows the number as it was passed.
        return found.mid(0, std::clamp<qint64>(limit, 1, 20));
    });
}

// Finds units by text and source, and by their links when a place is given. With chapter 1 and
// checkedOnly, units 100, 102 and 200 can match; 101 is a candidate and 103 has no link.
QFuture<QList<Commentary>> FakeStudyLibrary::chatCommentaries(const QString& query,
                                                              const std::optional<QString>& sourceID,
                                                              std::optional<qint64> chapterID,
                                                              std::optional<qint64> start, std::optional<qint64> end,
                                                              bool checkedOnly, qint64 limit)
{
    const QString arguments = QStringList{query, sourceID.value_or(QStringLiteral("-")), optionalText(chapterID),
                                          optionalText(start), optionalText(end), flag(checkedOnly),
                                          QString::number(limit)}
                                  .join(u',');
    return answer<QList<Commentary>>(QStringLiteral("chatCommentaries"), arguments, [=, this] {
        // With no chapter, start or end, the links aren't consulted, and neither is checkedOnly,
        // which is tested on links alone.
        const bool placed = chapterID || start || end;
        // Asks whether some passage in the requested place has an acceptable link to the unit. The
        // hash has no set order, which doesn't matter because just a yes or no comes out.
        const auto linkedInPlace = [&](const Commentary& unit) {
            for (auto it = linked.cbegin(); it != linked.cend(); ++it) {
                const std::optional<Passage> passage = find(it.key());
                if (!passage || (chapterID && passage->chapterID != *chapterID) || !within(passage->position, start, end))
                    continue;
                for (const Commentary& link : it.value()) {
                    // Judges the status on the copy in linked, not the one in allUnits, so a test
                    // that changes a status must change it there. Without checkedOnly, just
                    // "rejected" rules a link out.
                    const bool counts = checkedOnly ? (link.status == QStringLiteral("source-checked")
                                                       || link.status == QStringLiteral("reviewed"))
                                                    : link.status != QStringLiteral("rejected");
                    if (link.id == unit.id && counts)
                        return true;
                }
            }
            return false;
        };
        QList<Commentary> found;
        // A blank query finds nothing here, unlike in chatPassages().
        if (query.trimmed().isEmpty())
            return found;
        for (const Commentary& u : allUnits) {
            if (CanonicalText::contains(u.text, query) && (!sourceID || u.sourceID == *sourceID)
                && (!placed || linkedInPlace(u))) {
                // Strips the link fields from a copy, so callers get the same neutral unit
                // whatever its links say.
                Commentary bare = u;
                bare.status = QStringLiteral("unreviewed");
                bare.sourceExcerpt.clear();
                bare.isBookPage = false;
                found.append(bare);
            }
        }
        // Orders by volume, then page, with the id settling ties: 102 on page 35 of volume 1 comes
        // before 103 on page 1 of volume 2.
        std::sort(found.begin(), found.end(), [](const Commentary& a, const Commentary& b) {
            return std::tie(a.volume, a.page, a.id) < std::tie(b.volume, b.page, b.id);
        });
        // Cuts after sorting, so the earliest places in the books survive; the limit is held
        // between 1 and 12.
        return found.mid(0, std::clamp<qint64>(limit, 1, 12));
    });
}
