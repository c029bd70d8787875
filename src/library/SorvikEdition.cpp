/*
 * Holds the fixed data of three editions, each built once as a function-local static and handed
 * out as a copy, so a caller cannot change the shared one. current() decides which edition the
 * program runs as. The storage folder and the default panes are worked out from an edition's own
 * fields.
 */
#include "library/SorvikEdition.h"


namespace {

const SorvikEdition& ostraneEdition()
{
    // The values follow the order of the struct's fields; the first four are all strings, so
    // swapping two would still compile. Every id in the commentary list also has an entry in the
    // short names.
    static const SorvikEdition edition{
        QStringLiteral("ostrane"),
        QStringLiteral("Ostrane Sorvik"),
        QStringLiteral("سورفيك أوسترين"),
        QStringLiteral("متن أوسترين"),
        {QStringLiteral("varnek"), QStringLiteral("melcot"), QStringLiteral("pirrun"), QStringLiteral("sodvell"),
         QStringLiteral("tovrin")},
        {{QStringLiteral("varnek"), QStringLiteral("فارنك")},
         {QStringLiteral("melcot"), QStringLiteral("ملكوت")},
         {QStringLiteral("pirrun"), QStringLiteral("بيرون")},
         {QStringLiteral("sodvell"), QStringLiteral("سودفل")},
         {QStringLiteral("tovrin"), QStringLiteral("توفرين")}},
        {{QStringLiteral("melcot"), QStringLiteral("varnek")}, {QStringLiteral("tovrin"), QStringLiteral("sodvell")}},
    };
    return edition;
}

const SorvikEdition& talveraEdition()
{
    // The empty last table means that no text of this edition has a gloss base.
    static const SorvikEdition edition{
        QStringLiteral("talvera"),
        QStringLiteral("Talvera Sorvik"),
        QStringLiteral("سورفيك تالفيرا"),
        QStringLiteral("متن تالفيرا"),
        {QStringLiteral("quenor"), QStringLiteral("lumask"), QStringLiteral("brisken"), QStringLiteral("orvatt")},
        {{QStringLiteral("quenor"), QStringLiteral("كوينور")},
         {QStringLiteral("lumask"), QStringLiteral("لوماسك")},
         {QStringLiteral("brisken"), QStringLiteral("بريسكن")},
         {QStringLiteral("orvatt"), QStringLiteral("أورفات")}},
        {},
    };
    return edition;
}

const SorvikEdition& quillaneEdition()
{
    // tovrin is based on delvash here but on sodvell in the ostrane edition, so a base holds only
    // within its own edition.
    static const SorvikEdition edition{
        QStringLiteral("quillane"),
        QStringLiteral("Quillane Sorvik"),
        QStringLiteral("سورفيك كويلان"),
        QStringLiteral("متن كويلان"),
        {QStringLiteral("delvash"), QStringLiteral("tovrin"), QStringLiteral("gantrel"), QStringLiteral("hostemb"),
         QStringLiteral("wirrak")},
        {{QStringLiteral("delvash"), QStringLiteral("دلفاش")},
         {QStringLiteral("tovrin"), QStringLiteral("توفرين")},
         {QStringLiteral("gantrel"), QStringLiteral("غانترل")},
         {QStringLiteral("hostemb"), QStringLiteral("هوستمب")},
         {QStringLiteral("wirrak"), QStringLiteral("وراك")}},
        {{QStringLiteral("tovrin"), QStringLiteral("delvash")}},
    };
    return edition;
}

// Word capitalisation: the first letter of each word upper-case, the rest lower-case.
QString capitalised(const QString& text)
{
    QString out = text.toLower();
    bool atWordStart = true;
    for (QChar& c : out) {
        // Digits count as part of a word, so "ab2c-dE" becomes "Ab2c-De".
        if (c.isLetterOrNumber()) {
            if (atWordStart)
                c = c.toUpper();
            atWordStart = false;
        } else {
            atWordStart = true;
        }
    }
    return out;
}

} // namespace

QString SorvikEdition::storageDirectory() const
{
    if (id == QLatin1String("ostrane"))
        return QStringLiteral("OstraneSorvik");
    // "talvera" gives "TalveraSorvik"; changing an id therefore changes the folder.
    return capitalised(id) + QStringLiteral("Sorvik");
}

QString SorvikEdition::defaultPanes() const
{
    // The order of the ids decides the result: talvera gives "quenor,lumask". A list with fewer
    // than two ids gives what it has.
    return commentaryIDs.mid(0, 2).join(QLatin1Char(','));
}

SorvikEdition SorvikEdition::ostrane() { return ostraneEdition(); }
SorvikEdition SorvikEdition::talvera() { return talveraEdition(); }
SorvikEdition SorvikEdition::quillane() { return quillaneEdition(); }
SorvikEdition SorvikEdition::current() { return talveraEdition(); }
