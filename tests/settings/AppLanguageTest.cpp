/*
 * Checks the texts the user sees in English and Arabic: the tables that hold them, the choice of
 * plural form, and the lookup that puts arguments into the result. The table tests walk the
 * entries directly, while the lookup tests call L, which takes the English text as its key and
 * hands it back when no row matches. The current language is one setting shared by the whole
 * process, so a test that needs Arabic holds an InLanguage guard for as long as it looks texts up.
 * Expectations made without a guard count on English being current.
 */
#include "settings/AppLanguage.h"
#include "settings/PluralCategory.h"
#include "settings/StringTable.h"

#include <QFuture>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

// Switches the process language for one test and back to English after it.
class InLanguage {
public:
    explicit InLanguage(AppLanguage language) { AppLanguages::setCurrent(language); }
    // Sets English rather than the language found at construction, so guards are not meant to be
    // nested: an inner one would leave the outer scope in English.
    ~InLanguage() { AppLanguages::setCurrent(AppLanguage::english); }
};

QStringList specifiers(QStringView text)
{
    // The alternatives are tried from left to right, so a lone % counts only where neither longer
    // form matches: "50% of %lld%" gives %, %lld, %.
    static const QRegularExpression pattern(QStringLiteral("%@|%lld|%"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        found.append(match.captured());
    return found;
}

bool hasArabicLetter(QStringView text)
{
    // The range covers the letters but not the digits ٠ to ٩ or the comma ،, so a text of digits
    // and punctuation alone does not pass as translated.
    static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0621}-\\x{064A}]"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    return arabicLetter.match(text).hasMatch();
}

// Looks the text up without arguments, so specifiers such as %@ stay in the result and can be
// compared as stored. The guard ends on return, after the lookup, and English is current again for
// the caller.
QString arabicOf(const QString& english)
{
    InLanguage arabic(AppLanguage::arabic);
    return L(english);
}

} // namespace

TEST(StringTable, HoldsEveryRowOnceWithArabicThatKeepsTheFormat)
{
    // Tries the pattern on a known letter first: if the pattern or the source encoding were wrong,
    // the test stops here instead of failing on every row.
    ASSERT_TRUE(hasArabicLetter(u"ب"));
    const auto entries = StringTable::entries();
    EXPECT_EQ(entries.size(), 304u);
    QSet<QString> keys;
    for (const StringTable::Entry& entry : entries) {
        const QString english = entry.english.toString();
        EXPECT_FALSE(keys.contains(english)) << "repeated: " << english.toStdString();
        keys.insert(english);
        EXPECT_TRUE(hasArabicLetter(entry.arabic)) << english.toStdString();
        // Arguments are filled in by position, so both texts need the same specifiers in the same
        // order; a translation that put %lld before %@ would receive the text where the number
        // belongs.
        EXPECT_EQ(specifiers(entry.english), specifiers(entry.arabic)) << english.toStdString();
        EXPECT_EQ(entry.arabic.trimmed(), entry.arabic) << english.toStdString();
    }
}

TEST(StringTable, GivenRowsAreExact)
{
    const QList<std::pair<QString, QString>> rows{
        {"Settings", "الإعدادات"},
        {"Ostrane Sorvik", "سورفيك أوسترين"},
        {"Talvera Sorvik", "سورفيك تالفيرا"},
        {"Quillane Sorvik", "سورفيك كويلان"},
        {"How %@ Works", "كيف يعمل %@"},
        {"%@ of %@", "%@ من %@"},
        {"p. %lld", "ص %lld"},
        {"How Ostrane Sorvik Works", "كيف يعمل سورفيك أوسترين"},
        {"Ask a question of up to 4,000 characters.", "اكتب سؤالًا لا يتجاوز ٤٠٠٠ حرف."},
        {"Add your OpenAI API key in Settings to search by meaning.", "أضف مفتاح OpenAI في الإعدادات لتبحث بالمعنى."},
        {"The meaning index is missing from this build. Run Scripts/build_embeddings.",
         "فهرس المعاني غير موجود في هذه النسخة. شغّل Scripts/build_embeddings."},
        {"OpenAI did not accept the API key. Check it in Settings.", "لم يقبل OpenAI المفتاح. راجعه في الإعدادات."},
        {"OpenAI returned an unexpected reply.", "وصل من OpenAI ردّ غير متوقع."},
        {"No page of %@ is linked to this passage.", "لا توجد صفحة من %@ مرتبطة بهذه الفقرة."},
        {"Source pagination jumps from %@ to %@; no intervening page is separately labelled in this digital witness.",
         "ينتقل ترقيم المصدر من %@ إلى %@؛ ولا توجد صفحة مرقمة مستقلة بينهما في هذه النسخة الرقمية."},
        {"Allow sending meaning searches to OpenAI in Settings before using this feature.",
         "اسمح بإرسال عمليات البحث بالمعنى إلى OpenAI من الإعدادات قبل استخدام هذه الميزة."},
        {"Page %lld of %lld", "الصفحة %lld من %lld"},
        {"Linked to Varnek", "المرتبط بفارنك"},
        {"No Results for “%@”", "لا توجد نتائج لـ «%@»"},
        {"Check the spelling or try a new search.", "تحقّق من الإملاء أو جرّب بحثًا جديدًا."},
    };
    for (const auto& [english, arabic] : rows)
        EXPECT_EQ(arabicOf(english), arabic) << english.toStdString();
}

TEST(StringTable, CountTextsKeepTheirArgumentsInOrderAndNeverADotBesideArabicDigits)
{
    // L takes plain and count keys alike, so one key in both tables would leave two texts to
    // choose from.
    QSet<QString> plainKeys;
    for (const StringTable::Entry& entry : StringTable::entries())
        plainKeys.insert(entry.english.toString());
    for (const StringTable::CountEntry& entry : StringTable::countEntries()) {
        const QString key = entry.english.toString();
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(plainKeys.contains(key));
        // The last form is the general one and doubles as the key, as "%lld Passages" does for 0,
        // 2 or 100 passages.
        EXPECT_EQ(entry.englishForms.back(), entry.english);
        const QStringList keySpecifiers = specifiers(entry.english);
        for (const auto* forms : {&entry.englishForms, &entry.arabicForms}) {
            // Only the last form is required here to hold text; an earlier English form may be
            // empty, while the Arabic ones must each pass the letter check below.
            EXPECT_FALSE(forms->back().isEmpty());
            for (QStringView form : *forms) {
                // A form may leave the count out, but what it keeps comes first.
                const QStringList kept = specifiers(form);
                // Compares with the start of the key's list. For "%@ · %lld passages" a form with
                // only %@ passes, as [%@] opens [%@, %lld], but one with only %lld fails, since it
                // would be given the text meant for %@.
                EXPECT_EQ(kept, keySpecifiers.first(kept.size())) << form.toString().toStdString();
            }
        }
        for (QStringView form : entry.arabicForms) {
            EXPECT_TRUE(hasArabicLetter(form)) << form.toString().toStdString();
            // The middle dot resembles the Arabic zero ٠ and could be read as part of the count,
            // so the Arabic forms separate with a comma, as in "اليوم، ٣ فقرات".
            EXPECT_FALSE(form.contains(u'·')) << form.toString().toStdString();
        }
    }
}

TEST(Localization, PluralCategoriesFollowTheLanguagesRules)
{
    using enum PluralCategory;
    // From 3 up, Arabic goes by the last two digits: 103 leaves 3 and is few, 111 leaves 11 and is
    // many, while 100, 101 and 102 leave 0, 1 and 2 and are other. The categories zero, one and
    // two belong to the bare counts 0, 1 and 2. The sign is ignored, so -3 counts as 3.
    const QList<std::tuple<qint64, PluralCategory, PluralCategory>> cases{
        // count, Arabic, English
        {0, zero, other},   {1, one, one},      {2, two, other},     {3, few, other},   {10, few, other},
        {11, many, other},  {99, many, other},  {100, other, other}, {101, other, other}, {102, other, other},
        {103, few, other},  {111, many, other}, {1000, other, other}, {-1, one, one},    {-3, few, other},
    };
    for (const auto& [count, arabic, english] : cases) {
        EXPECT_EQ(pluralCategory(AppLanguage::arabic, count), arabic) << count;
        EXPECT_EQ(pluralCategory(AppLanguage::english, count), english) << count;
    }
}

TEST(Localization, CountTextsTakeTheFormOfTheirCount)
{
    struct Case {
        const char* key;
        qint64 count;
        const char* english;
        const char* arabic;
    };
    // The six counts reach the six Arabic categories once each: 0 zero, 1 one, 2 two, 3 few, 11
    // many, 100 other. For 0, 1 and 2 the Arabic text carries no digit, so the count only selects
    // the form and is not shown.
    const QList<Case> cases{
        {"%lld Passages", 0, "0 Passages", "لا فقرات"},
        {"%lld Passages", 1, "1 Passage", "فقرة واحدة"},
        {"%lld Passages", 2, "2 Passages", "فقرتان"},
        {"%lld Passages", 3, "3 Passages", "٣ فقرات"},
        {"%lld Passages", 11, "11 Passages", "١١ فقرة"},
        {"%lld Passages", 100, "100 Passages", "١٠٠ فقرة"},
        {"%lld Pages", 0, "0 Pages", "لا صفحات"},
        {"%lld Pages", 1, "1 Page", "صفحة واحدة"},
        {"%lld Pages", 2, "2 Pages", "صفحتان"},
        {"%lld Pages", 3, "3 Pages", "٣ صفحات"},
        {"%lld Pages", 11, "11 Pages", "١١ صفحة"},
        {"%lld Pages", 100, "100 Pages", "١٠٠ صفحة"},
        {"%@ · %lld passages", 0, "Today · 0 passages", "اليوم، لا فقرات"},
        {"%@ · %lld passages", 1, "Today · 1 passage", "اليوم، فقرة واحدة"},
        {"%@ · %lld passages", 2, "Today · 2 passages", "اليوم، فقرتان"},
        {"%@ · %lld passages", 3, "Today · 3 passages", "اليوم، ٣ فقرات"},
        {"%@ · %lld passages", 11, "Today · 11 passages", "اليوم، ١١ فقرة"},
        {"%@ · %lld passages", 100, "Today · 100 passages", "اليوم، ١٠٠ فقرة"},
        {"%lld unreviewed links are hidden. You can show them in Settings.", 0,
         "0 unreviewed links are hidden. You can show them in Settings.", "لا روابط غير مراجَعة مخفية."},
        {"%lld unreviewed links are hidden. You can show them in Settings.", 1,
         "1 unreviewed link is hidden. You can show it in Settings.",
         "أُخفي رابط واحد غير مراجَع. يمكنك إظهاره من الإعدادات."},
        {"%lld unreviewed links are hidden. You can show them in Settings.", 2,
         "2 unreviewed links are hidden. You can show them in Settings.",
         "أُخفي رابطان غير مراجَعين. يمكنك إظهارهما من الإعدادات."},
        {"%lld unreviewed links are hidden. You can show them in Settings.", 3,
         "3 unreviewed links are hidden. You can show them in Settings.",
         "أُخفيت ٣ روابط غير مراجَعة. يمكنك إظهارها من الإعدادات."},
        {"%lld unreviewed links are hidden. You can show them in Settings.", 11,
         "11 unreviewed links are hidden. You can show them in Settings.",
         "أُخفي ١١ رابطًا غير مراجَع. يمكنك إظهارها من الإعدادات."},
        {"%lld unreviewed links are hidden. You can show them in Settings.", 100,
         "100 unreviewed links are hidden. You can show them in Settings.",
         "أُخفي ١٠٠ رابط غير مراجَع. يمكنك إظهارها من الإعدادات."},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        for (AppLanguage language : AppLanguages::allCases()) {
            InLanguage in(language);
            const bool arabic = language == AppLanguage::arabic;
            // Arguments follow the key's order, so a key that begins with %@ takes its text first.
            // The count selects the form even as the second argument.
            const QString shown = key.startsWith(u"%@")
                ? L(key, arabic ? QStringLiteral("اليوم") : QStringLiteral("Today"), c.count)
                : L(key, c.count);
            EXPECT_EQ(shown, QString::fromUtf8(arabic ? c.arabic : c.english)) << c.key << " " << c.count;
        }
    }
}

// This build runs on Linux: no text may point the user at a macOS facility.
TEST(StringTable, NamesNoMacFacility)
{
    // Matching is case-sensitive, hence both spellings of keychain, and the word boundaries keep
    // words such as Machine from matching Mac.
    static const QRegularExpression mac(QStringLiteral("Keychain|keychain|iCloud|App Store|Apple|\\bMac\\b|iPhone|iPad|⌘"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    for (const StringTable::Entry& entry : StringTable::entries()) {
        EXPECT_FALSE(mac.match(entry.english).hasMatch()) << entry.english.toString().toStdString();
        EXPECT_FALSE(mac.match(entry.arabic).hasMatch()) << entry.english.toString().toStdString();
    }
}

TEST(Localization, LooksUpInTheCurrentLanguage)
{
    EXPECT_EQ(L(QStringLiteral("Settings")), QStringLiteral("Settings"));
    InLanguage arabic(AppLanguage::arabic);
    EXPECT_EQ(L(QStringLiteral("Settings")), QStringLiteral("الإعدادات"));
    EXPECT_EQ(L(QStringLiteral("The library could not be opened.")), QStringLiteral("The library could not be opened."));
    // Whole-text matches only: no trimming, no case folding.
    EXPECT_EQ(L(QStringLiteral("Settings ")), QStringLiteral("Settings "));
    EXPECT_EQ(L(QStringLiteral("settings")), QStringLiteral("settings"));
    // The typographic apostrophe is part of the key.
    EXPECT_EQ(L(QStringLiteral("Not in This Passage's Commentaries")),
              QStringLiteral("Not in This Passage's Commentaries"));
    EXPECT_EQ(L(QStringLiteral("Not in This Passage’s Commentaries")), QStringLiteral("ليست في شروح هذه الفقرة"));
}

TEST(Localization, MatchesKeysUnderCanonicalEquivalence)
{
    const QString composed = QStringLiteral(
        "Type a few words of the matn or paste a whole passage, with or without vowels. Switch to Commentaries to "
        "search every sharḥ and ḥāshiya, or to Meaning to describe what you are looking for in your own words.");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    // Makes sure that the two spellings really differ, as ḥ splits into h and a combining dot;
    // otherwise the next check would compare a lookup with itself.
    ASSERT_NE(composed, decomposed);
    EXPECT_EQ(arabicOf(decomposed), arabicOf(composed));
    EXPECT_NE(arabicOf(composed), composed);
}

TEST(Localization, FormatsArgumentsInTheLanguagesLocale)
{
    struct Case {
        AppLanguage language;
        QString result;
    };
    // Numbers take the digits of the language but no grouping mark: 1250 stays 1250, not 1,250.
    const QList<Case> pages{{AppLanguage::english, "Page 3 of 1250"}, {AppLanguage::arabic, "الصفحة ٣ من ١٢٥٠"}};
    for (const Case& c : pages) {
        InLanguage language(c.language);
        EXPECT_EQ(L(QStringLiteral("Page %lld of %lld"), 3, qint64(1250)), c.result);
    }
    {
        InLanguage arabic(AppLanguage::arabic);
        EXPECT_EQ(L(QStringLiteral("How %@ Works"), L(QStringLiteral("Talvera Sorvik"))),
                  QStringLiteral("كيف يعمل سورفيك تالفيرا"));
        EXPECT_EQ(L(QStringLiteral("%@ · %lld passages"), QStringLiteral("باب"), 12), QStringLiteral("باب، ١٢ فقرة"));
    }
    EXPECT_EQ(L(QStringLiteral("%@ of %@"), "2", QStringView(u"9")), QStringLiteral("2 of 9"));
    EXPECT_EQ(L(QStringLiteral("p. %lld"), -4), QStringLiteral("p. -4"));
}

TEST(Localization, TextWithoutArgumentsIsNotFormatted)
{
    EXPECT_EQ(L(QStringLiteral("%lld Passages")), QStringLiteral("%lld Passages"));
    // Without arguments the text is returned as it stands, so %% keeps both signs here but folds
    // into one when formatting runs.
    EXPECT_EQ(L(QStringLiteral("100% sure %%")), QStringLiteral("100% sure %%"));
    InLanguage arabic(AppLanguage::arabic);
    // With no count to go by, the text takes the form that 11 and 100 also take, its placeholder
    // left in.
    EXPECT_EQ(L(QStringLiteral("%lld Passages")), QStringLiteral("%lld فقرة"));
}

TEST(Localization, MismatchedArgumentsNeverBreakTheText)
{
    // A text argument for an integer, an integer for a text, too few, too many.
    EXPECT_EQ(L(QStringLiteral("p. %lld"), QStringLiteral("iv")), QStringLiteral("p. iv"));
    EXPECT_EQ(L(QStringLiteral("How %@ Works"), 7), QStringLiteral("How 7 Works"));
    EXPECT_EQ(L(QStringLiteral("%@ of %@"), QStringLiteral("one")), QStringLiteral("one of %@"));
    EXPECT_EQ(L(QStringLiteral("p. %lld"), 1, 2, 3), QStringLiteral("p. 1"));
    EXPECT_EQ(L(QStringLiteral("50% of %lld%"), 8), QStringLiteral("50% of 8%"));
    // %d and %s are not specifiers here and use up no argument, so the 1 is dropped.
    EXPECT_EQ(L(QStringLiteral("%d and %s stay, %% folds"), 1), QStringLiteral("%d and %s stay, % folds"));
}

TEST(Localization, OffersArabicThenEnglishByTheirRawValues)
{
    EXPECT_EQ(AppLanguages::allCases(), (QList<AppLanguage>{AppLanguage::arabic, AppLanguage::english}));
    for (AppLanguage language : AppLanguages::allCases())
        EXPECT_EQ(AppLanguages::fromRawValue(AppLanguages::rawValue(language)), language);
    EXPECT_EQ(AppLanguages::rawValue(AppLanguage::arabic), QStringLiteral("ar"));
    // Raw values match by exact case, and an unknown one gives nullopt rather than a default;
    // falling back to English is left to startingLanguage.
    EXPECT_EQ(AppLanguages::fromRawValue(QStringLiteral("AR")), std::nullopt);
}

TEST(Localization, StartsInArabicOnlyForExactlyAr)
{
    const QList<std::pair<QVariant, AppLanguage>> cases{
        {QVariant(), AppLanguage::english},
        {QString(), AppLanguage::english},
        {QStringLiteral("ar"), AppLanguage::arabic},
        {QStringLiteral("AR"), AppLanguage::english},
        {QStringLiteral("fr"), AppLanguage::english},
        {QStringLiteral("en"), AppLanguage::english},
        {QStringLiteral("ar "), AppLanguage::english},
        {QVariant(true), AppLanguage::english},
        {QVariant(qint64(1)), AppLanguage::english},
    };
    for (const auto& [stored, language] : cases)
        EXPECT_EQ(AppLanguages::startingLanguage(stored), language) << stored.toString().toStdString();
}

TEST(Localization, LooksUpSafelyFromManyThreads)
{
    // Set before the tasks start and undone only after their results are in, so the language stays
    // put while the tasks read it.
    InLanguage arabic(AppLanguage::arabic);
    QList<QFuture<bool>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.append(QtConcurrent::run([] {
            bool same = true;
            for (int n = 0; n < 2000; ++n)
                same &= L(QStringLiteral("Page %lld of %lld"), n, 9).startsWith(QStringLiteral("الصفحة "));
            return same;
        }));
    }
    // result() waits for its task to finish, so all four are done before the test leaves and the
    // language returns to English.
    for (QFuture<bool>& run : runs)
        EXPECT_TRUE(run.result());
}
