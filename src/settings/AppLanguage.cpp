#include "settings/AppLanguage.h"

#include "settings/Defaults.h"
#include "settings/PluralCategory.h"
#include "settings/StringTable.h"

#include <QHash>
#include <QLocale>

#include <atomic>

namespace {

std::atomic<int>& storedLanguage()
{
    // -1 until first read; then the AppLanguage value.
    static std::atomic<int> language{-1};
    return language;
}

// Keys are held in composed form so that a text written with decomposed
// letters finds the same entry.
const QHash<QString, QString>& arabicTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        const auto entries = StringTable::entries();
        map.reserve(qsizetype(entries.size()));
        for (const StringTable::Entry& entry : entries)
            map.insert(entry.english.toString().normalized(QString::NormalizationForm_C), entry.arabic.toString());
        return map;
    }();
    return table;
}

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

const QHash<QString, const StringTable::CountEntry*>& countTable()
{
    static const QHash<QString, const StringTable::CountEntry*> table = [] {
        QHash<QString, const StringTable::CountEntry*> map;
        for (const StringTable::CountEntry& entry : StringTable::countEntries())
            map.insert(entry.english.toString().normalized(QString::NormalizationForm_C), &entry);
        return map;
    }();
    return table;
}

template <typename Value>
std::optional<Value> lookUp(const QHash<QString, Value>& table, const QString& english)
{
    auto found = table.constFind(english);
    if (found == table.cend())
        found = table.constFind(english.normalized(QString::NormalizationForm_C));
    if (found == table.cend())
        return std::nullopt;
    return found.value();
}

// A count text in the form its first integer argument asks for; the "other"
// form when there is none.
QString countForm(const StringTable::CountEntry& entry, AppLanguage language, const QVariantList& arguments)
{
    PluralCategory category = PluralCategory::other;
    for (const QVariant& argument : arguments) {
        if (isInteger(argument)) {
            category = pluralCategory(language, argument.toLongLong());
            break;
        }
    }
    const auto& forms = language == AppLanguage::arabic ? entry.arabicForms : entry.englishForms;
    const QStringView form = forms.at(std::size_t(category));
    return (form.isEmpty() ? forms.at(std::size_t(PluralCategory::other)) : form).toString();
}

QString textFor(const QString& english, AppLanguage language, const QVariantList& arguments)
{
    if (const auto count = lookUp(countTable(), english))
        return countForm(**count, language, arguments);
    if (language == AppLanguage::english)
        return english;
    return lookUp(arabicTable(), english).value_or(english);
}

// An argument is shown by what it holds, whatever the specifier asked for, so
// a mismatched argument shows its own value instead of garbage or a crash.
// Like printf, integers are written without grouping.
QString render(const QVariant& value, const QLocale& locale)
{
    if (isInteger(value))
        return locale.toString(value.toLongLong());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

QString format(const QString& text, const QVariantList& arguments, const QLocale& locale)
{
    static constexpr QStringView textSpecifier = u"%@";
    static constexpr QStringView integerSpecifier = u"%lld";
    QString out;
    out.reserve(text.size() + 16);
    qsizetype next = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = QStringView(text).sliced(i);
        if (rest.front() != u'%') {
            out.append(rest.front());
            ++i;
        } else if (rest.startsWith(u"%%")) {
            out.append(u'%');
            i += 2;
        } else if (rest.startsWith(textSpecifier) || rest.startsWith(integerSpecifier)) {
            const qsizetype length = rest.startsWith(textSpecifier) ? textSpecifier.size() : integerSpecifier.size();
            if (next < arguments.size())
                out.append(render(arguments.at(next++), locale));
            else
                out.append(rest.first(length));
            i += length;
        } else {
            out.append(u'%');
            ++i;
        }
    }
    return out;
}

QLocale localeOf(AppLanguage language)
{
    static const QLocale arabic(QStringLiteral("ar"));
    static const QLocale english(QStringLiteral("en"));
    QLocale locale = language == AppLanguage::arabic ? arabic : english;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

namespace AppLanguages {

QString rawValue(AppLanguage language)
{
    return language == AppLanguage::arabic ? QStringLiteral("ar") : QStringLiteral("en");
}

std::optional<AppLanguage> fromRawValue(const QString& raw)
{
    if (raw == QLatin1String("ar"))
        return AppLanguage::arabic;
    if (raw == QLatin1String("en"))
        return AppLanguage::english;
    return std::nullopt;
}

QList<AppLanguage> allCases() { return {AppLanguage::arabic, AppLanguage::english}; }

AppLanguage startingLanguage(const QVariant& stored)
{
    const bool arabic = stored.typeId() == QMetaType::QString && stored.toString() == QLatin1String("ar");
    return arabic ? AppLanguage::arabic : AppLanguage::english;
}

AppLanguage current()
{
    int value = storedLanguage().load();
    if (value < 0) {
        // Several threads may get here together; the first to store wins, and an
        // assignment made meanwhile by the study store is never overwritten.
        int expected = -1;
        const AppLanguage starting = startingLanguage(Defaults::standard().value(QStringLiteral("appLanguage")));
        storedLanguage().compare_exchange_strong(expected, int(starting));
        value = storedLanguage().load();
    }
    return AppLanguage(value);
}

void setCurrent(AppLanguage language) { storedLanguage().store(int(language)); }

} // namespace AppLanguages

// A count text takes the form that the plural category of its first integer
// argument asks for.
QString localized(const QString& english, const QVariantList& arguments)
{
    const AppLanguage language = AppLanguages::current();
    const QString text = textFor(english, language, arguments);
    if (arguments.isEmpty())
        return text;
    return format(text, arguments, localeOf(language));
}
