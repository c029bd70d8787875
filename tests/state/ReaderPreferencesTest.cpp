/*
 * Checks how reader preferences are restored, stored and announced, and how fonts are registered,
 * imported and listed. Each test works on a settings file and a fonts folder inside its own
 * temporary directory. make() builds the preferences over them, so a second call stands for the
 * next start of the program. What reached the settings is read back through stored(), past the
 * object under test, and the fonts folder is listed directly to see what an import left there.
 */
#include "library/Resources.h"
#include "state/ReaderPreferences.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ReaderPreferencesTest : public ::testing::Test {
protected:
    // Declared first because the two members below build their paths from it; it is also destroyed
    // last, after the settings that live in it.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    QString fontDirectory = dir.filePath(QStringLiteral("TalveraSorvik/Fonts"));

    std::unique_ptr<ReaderPreferences> make()
    {
        return std::make_unique<ReaderPreferences>(defaults, fontDirectory);
    }

    // Empty when the key is missing, holds another type or does not parse. The type is checked
    // first because toByteArray() would also convert a string, and text stored in place of data
    // must not pass.
    std::optional<ReaderConfiguration> stored() const
    {
        const QVariant value = defaults.value(ReaderPreferences::configurationKey);
        if (value.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        return ReaderConfiguration::fromJson(value.toByteArray());
    }

    // A file of the given name holding the shipped Amiri face.
    QString amiriCopy(const QString& name)
    {
        // The checks here are EXPECT, since ASSERT cannot be used in a function that returns a
        // value. QFile::copy never overwrites, so the name must be new in the directory.
        const std::optional<QString> amiri = Resources::file(QStringLiteral("Amiri-Regular.ttf"));
        EXPECT_TRUE(amiri.has_value());
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(amiri.value_or(QString()), path));
        return path;
    }

    // Hidden files count too, so a leftover with a leading dot would be seen. A folder that does
    // not exist gives an empty list.
    QStringList fontFiles() const
    {
        return QDir(fontDirectory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

ReaderConfiguration withMatnSize(double size)
{
    ReaderConfiguration configuration;
    configuration.matnSize = size;
    return configuration;
}

ReaderConfiguration spaced(double matn, double commentary, double lineSpacing)
{
    ReaderConfiguration configuration;
    configuration.matnSize = matn;
    configuration.commentarySize = commentary;
    configuration.lineSpacing = lineSpacing;
    return configuration;
}

} // namespace

TEST_F(ReaderPreferencesTest, RestoresTheConfigurationFromGoodMissingAndMalformedValues)
{
    ReaderConfiguration full;
    full.fontName = QStringLiteral("Nimbus Roman");
    full.matnSize = 34.5;
    full.commentarySize = 20;
    full.lineSpacing = 6;
    full.showReferences = false;
    full.wordActions = false;
    full.showUnreviewedLinks = false;

    struct Case {
        const char* name;
        QVariant stored;
        ReaderConfiguration expected;
    };
    // A null or absent field takes its default, but one field of the wrong type discards the whole
    // object: a matnSize of 40 beside a lineSpacing of "12" gives the defaults, not 40. Numbers
    // out of range are clamped one by one instead: 1e9 becomes 64, -3 becomes 16 and 31 becomes
    // 30. The clamped value is used but not stored, so the damaged one stays in the settings.
    const QList<Case> cases{
        {"nothing stored", QVariant(), ReaderConfiguration{}},
        {"every field", full.toJson(), full},
        {"one field", QByteArray(R"({"matnSize":40})"), withMatnSize(40)},
        {"nulls and unknown keys", QByteArray(R"({"matnSize":null,"fontName":null,"theme":"sepia"})"),
         ReaderConfiguration{}},
        {"a field of the wrong type", QByteArray(R"({"matnSize":40,"lineSpacing":"12"})"), ReaderConfiguration{}},
        {"a flag given as a number", QByteArray(R"({"showReferences":0})"), ReaderConfiguration{}},
        {"malformed JSON", QByteArray(R"({"matnSize":40)"), ReaderConfiguration{}},
        {"not an object", QByteArray("[40]"), ReaderConfiguration{}},
        {"text instead of data", QString::fromUtf8(withMatnSize(40).toJson()), ReaderConfiguration{}},
        // Damaged numbers would reach the font size and a cast: each is brought into its slider's range.
        {"sizes beyond the sliders", QByteArray(R"({"matnSize":1e9,"commentarySize":-3,"lineSpacing":31})"),
         spaced(64, 16, 30)},
        {"zero and negative", QByteArray(R"({"matnSize":0,"commentarySize":0,"lineSpacing":-0.5})"), spaced(18, 16, 0)},
        {"the largest numbers", QByteArray(R"({"matnSize":1.7e308,"commentarySize":-1.7e308})"), spaced(64, 16, 10)},
        {"the ends themselves", QByteArray(R"({"matnSize":18,"commentarySize":52,"lineSpacing":0})"),
         spaced(18, 52, 0)},
    };
    for (const Case& c : cases) {
        // The settings outlive each turn of the loop, so a case with nothing stored has to remove
        // the key.
        if (c.stored.isValid())
            defaults.setValue(ReaderPreferences::configurationKey, c.stored);
        else
            defaults.remove(ReaderPreferences::configurationKey);
        EXPECT_EQ(make()->configuration(), c.expected) << c.name;
        // Restoring writes nothing back.
        EXPECT_EQ(defaults.value(ReaderPreferences::configurationKey), c.stored) << c.name;
    }
}

TEST_F(ReaderPreferencesTest, ReplacesALegacyFontNameAndStoresItAtOnce)
{
    ReaderConfiguration legacy = withMatnSize(36);
    legacy.fontName = QStringLiteral("Geeza Pro");
    defaults.setValue(ReaderPreferences::configurationKey, legacy.toJson());

    const auto preferences = make();
    EXPECT_EQ(preferences->configuration().fontName, QStringLiteral("Amiri"));
    EXPECT_EQ(preferences->configuration().matnSize, 36);
    // No setter was called, so the new name can only have been written while the preferences were
    // being built.
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->fontName, QStringLiteral("Amiri"));
}

TEST_F(ReaderPreferencesTest, NotifiesOnlyOnChangeButStoresEveryAssignment)
{
    const auto preferences = make();
    QSignalSpy changed(preferences.get(), &ReaderPreferences::configurationChanged);

    preferences->setConfiguration(ReaderConfiguration{});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored(), ReaderConfiguration{});

    preferences->setConfiguration(withMatnSize(41));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(), withMatnSize(41));

    // With the key gone, assigning the value already held shows that the write does not depend on
    // a change: stored() would otherwise be empty.
    defaults.remove(ReaderPreferences::configurationKey);
    preferences->setConfiguration(withMatnSize(41));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(), withMatnSize(41));
}

TEST_F(ReaderPreferencesTest, RegistersTheShippedFontsWithoutListingThemAsImported)
{
    const auto preferences = make();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Amiri")));
    EXPECT_TRUE(preferences->importedFonts().isEmpty());
    EXPECT_EQ(preferences->fontError(), std::nullopt);
}

TEST_F(ReaderPreferencesTest, SkipsAMissingShippedFontAndReportsABrokenOne)
{
    const QByteArray shipped = qgetenv("TALVERA_SORVIK_RESOURCES");
    const QString resources = dir.filePath(QStringLiteral("resources"));
    ASSERT_TRUE(QDir().mkpath(resources));
    qputenv("TALVERA_SORVIK_RESOURCES", resources.toUtf8());

    // The resources folder is still empty here, so no shipped face is found and no error is
    // raised.
    EXPECT_EQ(make()->fontError(), std::nullopt);

    QFile broken(QDir(resources).filePath(QStringLiteral("Amiri-Bold.ttf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("truncated");
    broken.close();
    const auto preferences = make();
    // Put back before the checks, so that later tests in this process find the shipped fonts
    // whether or not these pass.
    qputenv("TALVERA_SORVIK_RESOURCES", shipped);
    EXPECT_EQ(preferences->fontError(),
              QStringLiteral("Amiri could not be loaded: The file couldn’t be opened because it isn’t in the correct format."));
    EXPECT_TRUE(preferences->importedFonts().isEmpty());
}

TEST_F(ReaderPreferencesTest, ImportsAFontIntoTheFontsFolderAndSelectsIt)
{
    const QString picked = amiriCopy(QStringLiteral("Picked.OTF"));
    const auto preferences = make();
    // Another font is selected first, so that finding Amiri afterwards shows the import chose it.
    ReaderConfiguration other;
    other.fontName = QStringLiteral("Baghdad");
    preferences->setConfiguration(other);
    QSignalSpy imported(preferences.get(), &ReaderPreferences::importedFontsChanged);

    preferences->importFont(picked);

    EXPECT_EQ(preferences->fontError(), std::nullopt);
    const QStringList files = fontFiles();
    ASSERT_EQ(files.size(), 1);
    // The copy gets an upper-case UUID for a name and a lower-case extension: Picked.OTF keeps
    // nothing but its type.
    static const QRegularExpression copyName(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.otf$"));
    EXPECT_TRUE(copyName.match(files.first()).hasMatch()) << files.first().toStdString();
    EXPECT_EQ(preferences->importedFonts(), QStringList{QStringLiteral("Amiri")});
    EXPECT_EQ(imported.count(), 1);
    EXPECT_EQ(preferences->configuration().fontName, QStringLiteral("Amiri"));
    EXPECT_EQ(stored()->fontName, QStringLiteral("Amiri"));
    // Amiri is now both shipped and imported, and is still listed once.
    EXPECT_EQ(preferences->fontNames().count(QStringLiteral("Amiri")), 1);

    // The next start registers the copy again; a stray file beside it is skipped quietly.
    QFile stray(QDir(fontDirectory).filePath(QStringLiteral(".notes.txt")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not a font");
    stray.close();
    const auto restarted = make();
    EXPECT_EQ(restarted->importedFonts(), QStringList{QStringLiteral("Amiri")});
    EXPECT_EQ(restarted->fontError(), std::nullopt);
}

TEST_F(ReaderPreferencesTest, RefusesAFileThatIsNotAFontAndCopiesNothing)
{
    const QString picked = dir.filePath(QStringLiteral("letter.ttf"));
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Dear reader, this is not a font.");
    file.close();

    const auto preferences = make();
    QSignalSpy configurationChanged(preferences.get(), &ReaderPreferences::configurationChanged);
    preferences->importFont(picked);
    EXPECT_EQ(preferences->fontError(),
              QStringLiteral("This font could not be loaded. Choose a valid TTF or OTF file. "
                             "The file couldn’t be opened because it isn’t in the correct format."));
    // A refused file leaves no trace: no copy, no entry in the list and no change of the selected
    // font.
    EXPECT_TRUE(fontFiles().isEmpty());
    EXPECT_TRUE(preferences->importedFonts().isEmpty());
    EXPECT_EQ(configurationChanged.count(), 0);

    preferences->importFont(dir.filePath(QStringLiteral("missing.ttf")));
    EXPECT_TRUE(preferences->fontError().has_value());
    EXPECT_TRUE(fontFiles().isEmpty());
}

TEST_F(ReaderPreferencesTest, ListsFontNamesOnceInCodePointOrder)
{
    const QStringList names = make()->fontNames();
    for (const char* fixed : {"Amiri", "Times New Roman", "Al Nile", "Damascus", "Baghdad"})
        EXPECT_EQ(names.count(QLatin1String(fixed)), 1) << fixed;
    // Strictly less, so a repeated name fails as well. Code points are compared because UTF-16
    // units order differently: U+1D54F begins with the unit D835 and would sort before U+FB50.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(names.at(i - 1).toUcs4(), names.at(i).toUcs4()) << names.at(i).toStdString();
}
