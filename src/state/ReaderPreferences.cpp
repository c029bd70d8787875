/*
 * Holds the reader's text configuration and the list of imported fonts, and keeps both in step
 * with the settings and the font folder. Construction restores the configuration, registers the
 * shipped fonts, empties the list they were added to and then loads the user's folder. Later
 * changes of the configuration go through setConfiguration, which stores and announces them.
 * Shipped, previously imported and newly picked fonts all pass through registerFont.
 */
#include "state/ReaderPreferences.h"
#include "state/ChangeNotification.h"

#include "library/Resources.h"
#include "library/SorvikEdition.h"
#include "state/FontFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

ReaderConfiguration restoredConfiguration(const Defaults& defaults)
{
    // A missing value, one of another type and JSON that does not decode all give the full
    // defaults, so a single field of a wrong type resets the others too.
    const QVariant stored = defaults.value(ReaderPreferences::configurationKey);
    if (stored.typeId() != QMetaType::QByteArray)
        return {};
    return ReaderConfiguration::fromJson(stored.toByteArray()).value_or(ReaderConfiguration{});
}

// Names from older versions that no longer denote a font we can show.
bool isLegacyFontName(const QString& name)
{
    static const QStringList legacy{QStringLiteral("TraditionalArabic"), QStringLiteral("Traditional Arabic"),
                                    QStringLiteral("GeezaPro"), QStringLiteral("Geeza Pro")};
    return legacy.contains(name);
}

} // namespace

ReaderPreferences::ReaderPreferences(Defaults& defaults, const QString& fontDirectory, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_fontDirectory(fontDirectory)
    , m_configuration(restoredConfiguration(defaults))
{
    // Replaced through setConfiguration so that the new name is stored as well, not just used for
    // this run.
    if (isLegacyFontName(m_configuration.fontName)) {
        ReaderConfiguration replaced = m_configuration;
        replaced.fontName = QStringLiteral("Amiri");
        setConfiguration(replaced);
    }

    for (const QString& shipped : FontFiles::shippedFiles()) {
        const std::optional<QString> path = Resources::file(shipped);
        if (!path)
            continue;
        try {
            registerFont(*path);
        } catch (const FontFiles::Error& error) {
            setFontError(QStringLiteral("Amiri could not be loaded: ") + error.description);
        }
    }
    // The shipped faces are not the user's imports.
    setImportedFonts({});
    // Has to follow the clearing above, which would otherwise drop the user's own fonts from the
    // list too.
    loadFonts();
}

QString ReaderPreferences::standardFontDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + SorvikEdition::current().storageDirectory() + QStringLiteral("/Fonts");
}

void ReaderPreferences::setConfiguration(const ReaderConfiguration& configuration)
{
    // Compared before the assignment, which would make both sides equal. The signal comes last, so
    // its receivers already read the new configuration.
    const bool changed = configuration != m_configuration;
    m_configuration = configuration;
    // A size slider sets the configuration at every step of a drag.
    m_defaults.setValueSoon(configurationKey, m_configuration.toJson());
    if (changed)
        Q_EMIT configurationChanged();
}

void ReaderPreferences::setFontError(const std::optional<QString>& error) { assignIfChanged(*this, m_fontError, error, &ReaderPreferences::fontErrorChanged); }

void ReaderPreferences::setImportedFonts(const QStringList& fonts) { assignIfChanged(*this, m_importedFonts, fonts, &ReaderPreferences::importedFontsChanged); }

QStringList ReaderPreferences::registerFont(const QString& path)
{
    // Throws before the list is touched when the file cannot be registered. All families of the
    // file are returned, even those already listed, so importFont can select one imported before.
    // Regular and bold files of one family add a single entry.
    const QStringList families = FontFiles::registerForProcess(path);
    QStringList fonts = m_importedFonts;
    for (const QString& family : families) {
        if (!fonts.contains(family))
            fonts.append(family);
    }
    setImportedFonts(fonts);
    return families;
}

void ReaderPreferences::loadFonts()
{
    const QDir folder(m_fontDirectory);
    if (!folder.exists())
        return;
    // Sorted by name, so fonts are registered in the same order at each start. Hidden entries and
    // subfolders are tried as well, and those that fail are passed over without setting the font
    // error.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        try {
            registerFont(entry.filePath());
        } catch (const FontFiles::Error&) {
            // A stray file in the folder must not keep the other fonts out.
        }
    }
}

QStringList ReaderPreferences::fontNames() const
{
    // The three sources overlap, since fonts registered with the application may appear among the
    // families too, hence the removal of duplicates. The fixed names are offered even where they
    // are not installed.
    QStringList names = QFontDatabase::families();
    names += m_importedFonts;
    names += {QStringLiteral("Amiri"), QStringLiteral("Times New Roman"), QStringLiteral("Al Nile"),
              QStringLiteral("Damascus"), QStringLiteral("Baghdad")};
    names.removeDuplicates();
    // Code-point order: upper-case Latin before lower-case, Arabic after Latin.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return names;
}

// The checks run from cheap to costly: name, kind and size, then the contents. The folder and the
// copy are made only after them, so a file they refuse leaves nothing behind.
void ReaderPreferences::importFont(const QString& path)
{
    auto fail = [this](const QString& description) {
        setFontError(QStringLiteral("This font could not be loaded. Choose a valid TTF or OTF file. ") + description);
    };

    // The file dialog's filter is only a suggestion: a typed name can pick any
    // file, and a pipe or a device would block the reading below for ever.
    const QFileInfo picked(path);
    const QString pickedSuffix = picked.suffix().toLower();
    if (pickedSuffix != QLatin1String("ttf") && pickedSuffix != QLatin1String("otf"))
        return fail(QStringLiteral("Only files named .ttf or .otf can be imported."));
    // Links are followed, so a link to a font file is accepted while a folder or a pipe is not.
    if (!picked.isFile())
        return fail(picked.exists() ? QStringLiteral("The item is not a regular file.")
                                    : QStringLiteral("The file doesn’t exist."));
    if (picked.size() > maximumFontFileSize)
        return fail(QStringLiteral("The file is larger than any font file this app accepts."));
    if (FontFiles::familiesInFile(path, maximumFontFileSize).isEmpty())
        return fail(FontFiles::unreadableDescription());
    if (!QDir().mkpath(m_fontDirectory))
        return fail(QStringLiteral("The folder “%1” couldn’t be created.").arg(m_fontDirectory));

    const QString extension = QFileInfo(path).suffix().toLower();
    // A random name lets two different files called Font.ttf both be imported; QFile::copy refuses
    // to overwrite an existing target.
    QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    const QString target = QDir(m_fontDirectory).filePath(name);

    QFile source(path);
    // The font is used from this copy, so the original may be moved or deleted, and loadFonts
    // finds the copy at the next start.
    if (!source.copy(target))
        return fail(source.errorString());

    QStringList families;
    try {
        families = registerFont(target);
    } catch (const FontFiles::Error& error) {
        // Left in place, the unusable copy would be tried again at every start.
        QFile::remove(target);
        return fail(error.description);
    }

    // Starting from the current configuration keeps the sizes and switches. Of a file with several
    // families, the first becomes the reading font.
    ReaderConfiguration configuration = m_configuration;
    configuration.fontName = families.first();
    setConfiguration(configuration);
}
