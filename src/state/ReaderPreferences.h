#pragma once

#include "settings/Defaults.h"
#include "state/ReaderConfiguration.h"

#include <QObject>
#include <QStringList>

#include <optional>

// The reader's text settings, persisted at every assignment, and the fonts the
// reader can choose from: the shipped Amiri faces and the fonts the user has
// imported into the edition's "Fonts" folder, registered for this process.
// Lives on the main thread; needs a QGuiApplication.
class ReaderPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(ReaderConfiguration configuration READ configuration WRITE setConfiguration NOTIFY configurationChanged)
    Q_PROPERTY(QStringList importedFonts READ importedFonts NOTIFY importedFontsChanged)
    Q_PROPERTY(std::optional<QString> fontError READ fontError WRITE setFontError NOTIFY fontErrorChanged)
    Q_PROPERTY(QStringList fontNames READ fontNames)

public:
    static inline const QString configurationKey = QStringLiteral("readerConfiguration.v1");

    // Restores the configuration, registers the shipped and the imported fonts.
    // Never fails; a font that cannot be registered only sets fontError.
    explicit ReaderPreferences(Defaults& defaults = Defaults::standard(),
                               const QString& fontDirectory = standardFontDirectory(), QObject* parent = nullptr);

    // The edition's folder of imported fonts in the user's data folder.
    static QString standardFontDirectory();

    ReaderConfiguration configuration() const { return m_configuration; }
    // Notifies only on a change, but stores the configuration every time.
    void setConfiguration(const ReaderConfiguration& configuration);

    // Family names registered from the fonts folder, in order, without repeats.
    QStringList importedFonts() const { return m_importedFonts; }

    // The last font-loading or import failure; kept until another replaces it.
    std::optional<QString> fontError() const { return m_fontError; }
    void setFontError(const std::optional<QString>& error);

    // Every family available to the process, the imported fonts and a few
    // fixed names, once each, in code-point order. Recomputed on every read.
    QStringList fontNames() const;

    // Copies a font file the user picked into the fonts folder, registers it
    // and makes it the reading font. Only a regular file named .ttf or .otf, no
    // larger than maximumFontFileSize, is read at all; a file that is not a font
    // is refused before anything is copied; failures are reported through fontError.
    void importFont(const QString& path);

    // Far above any real font (large CJK fonts stay under 30 MB), low enough
    // that reading one on the main thread stays brief.
    static constexpr qint64 maximumFontFileSize = 64LL * 1024 * 1024;

    QString fontDirectory() const { return m_fontDirectory; }

Q_SIGNALS:
    void configurationChanged();
    void importedFontsChanged();
    void fontErrorChanged();

private:
    // Lists the file's families among the imported fonts and returns them.
    // Throws FontFiles::Error.
    QStringList registerFont(const QString& path);
    void loadFonts();
    void setImportedFonts(const QStringList& fonts);

    Defaults& m_defaults;
    QString m_fontDirectory;
    ReaderConfiguration m_configuration;
    QStringList m_importedFonts;
    std::optional<QString> m_fontError;
};
