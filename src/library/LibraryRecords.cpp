/*
 * Turns library records into labels, citations, JSON and hash values. The methods read only the
 * record's own fields, so they need no database and no order of calls. The status strings in
 * isChecked() and relationship() are the same ones, so a change to the set of statuses has to be
 * made in both places. The hash functions cover the stored fields that the defaulted equality
 * compares, which keeps equal records equal in hashed containers.
 */
#include "library/LibraryRecords.h"

#include "library/WholeNumber.h"

#include <QJsonValue>

namespace {

// Volume 3, page 120 gives "3:120".
QString citationOf(qint64 volume, qint64 page)
{
    return QString::number(volume) + QLatin1Char(':') + QString::number(page);
}

} // namespace

QJsonObject Chapter::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("count"), count}};
}

std::optional<Chapter> Chapter::fromJson(const QJsonObject& object)
{
    const std::optional<qint64> id = wholeNumber(object.value(QStringLiteral("id")));
    // A missing key yields an undefined value, which fails isString(), so missing and mistyped
    // titles end in the same empty result.
    const QJsonValue titleValue = object.value(QStringLiteral("title"));
    const std::optional<qint64> count = wholeNumber(object.value(QStringLiteral("count")));
    if (!id || !titleValue.isString() || !count)
        return std::nullopt;
    return Chapter{*id, titleValue.toString(), *count};
}

QString Passage::citation() const { return citationOf(volume, page); }

QString Commentary::citation() const { return citationOf(volume, page); }

// An excerpt stands in for the whole text only on units that are not book pages; a book page keeps
// its full text even when it has an excerpt.
QString Commentary::displayText() const
{
    if (!isBookPage && !sourceExcerpt.isEmpty())
        return sourceExcerpt;
    return text;
}

bool Commentary::isChecked() const
{
    return status == QLatin1String("source-checked") || status == QLatin1String("reviewed");
}

// The order of the tests decides the label: a reviewed book page with an excerpt is labelled by
// its excerpt, and empty evidence wins over any status.
QString Commentary::relationship() const
{
    if (isBookPage && !sourceExcerpt.isEmpty())
        return QStringLiteral("Page contains checked excerpt");
    if (evidence.isEmpty())
        return QStringLiteral("Book page · no synchronized link");
    if (status == QLatin1String("reviewed"))
        return QStringLiteral("Reviewed link");
    if (status == QLatin1String("source-checked"))
        return QStringLiteral("Source checked · editorial");

    // Built on the first call and kept. Methods not listed here, including an empty one, get the
    // general quote-match label.
    static const QHash<QString, QString> byMethod{
        {QStringLiteral("lemma-continuation-candidate"), QStringLiteral("Continuation candidate · unreviewed")},
        {QStringLiteral("lemma-sequence-candidate"), QStringLiteral("Lemma sequence candidate · unreviewed")},
        {QStringLiteral("short-lemma-candidate"), QStringLiteral("Short lemma candidate · unreviewed")},
        {QStringLiteral("contextual-quote-candidate"), QStringLiteral("Wording in reading context · unreviewed")},
        {QStringLiteral("same-printed-page"), QStringLiteral("Same printed page · unreviewed")},
    };
    return byMethod.value(method, QStringLiteral("Quote match · unreviewed"));
}

const DerivedRoots& DerivedRoots::none()
{
    static const DerivedRoots empty;
    return empty;
}

size_t qHash(const Chapter& v, size_t seed) { return qHashMulti(seed, v.id, v.title, v.count); }

size_t qHash(const Passage& v, size_t seed)
{
    return qHashMulti(seed, v.id, v.chapterID, v.chapterTitle, v.position, v.text, v.volume, v.page, v.editorialNote,
                      v.citationSourceID);
}

size_t qHash(const BookSource& v, size_t seed)
{
    // has_value() is hashed separately because an absent address and an empty one both give an
    // empty string, yet compare unequal.
    return qHashMulti(seed, v.id, v.title, v.author, v.url ? v.url->toString() : QString(), v.url.has_value(),
                      v.version, v.note);
}

size_t qHash(const Commentary& v, size_t seed)
{
    seed = qHashMulti(seed, v.id, v.sourceID, v.title, v.author, v.volume, v.page, v.text);
    // The same applies to the parent: absent and 0 both hash as 0 without the extra flag.
    seed = qHashMulti(seed, v.parentID.value_or(0), v.parentID.has_value(), v.evidence, v.method, v.status);
    return qHashMulti(seed, v.reviewNote, v.sourceExcerpt, v.isBookPage);
}

size_t qHash(const DictionaryEntry& v, size_t seed) { return qHashMulti(seed, v.id, v.headword, v.text, v.volume, v.page); }

// The order of the passage ids counts in the hash, as it does in list equality.
size_t qHash(const BookHit& v, size_t seed) { return qHashMulti(seed, qHash(v.unit), qHashRange(v.passageIDs.begin(), v.passageIDs.end())); }
