#pragma once

#include "settings/Consent.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class FontPreview;
class FormSection;
class GroupedForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StudyStore;

// The one screen for the reader's settings: appearance, interface language,
// reading font and sizes, the two reading switches, consent for each AI
// feature, the OpenAI API key, the version and privacy information, and
// Restore Defaults. Built by the settings window and by the chat panel's
// settings sheet; every lasting change goes through the store, its reader
// preferences, the settings file and the secret store.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    // The secret store as the form uses it; tests hand in a fake.
    struct KeyStore {
        std::function<QCoro::Task<bool>()> containsKey;
        std::function<QCoro::Task<bool>(QString)> save;

        static KeyStore standard();
    };
    // Asks the user for a font file and calls chosen with its path (never on a
    // cancel). The standard one opens a file dialog; tests hand in their own.
    using FontFilePicker = std::function<void(QWidget* parent, std::function<void(const QString&)> chosen)>;

    explicit SettingsForm(StudyStore& store, QWidget* parent = nullptr);
    SettingsForm(StudyStore& store, KeyStore keyStore, QWidget* parent = nullptr);

    void setFontFilePicker(FontFilePicker picker) { m_pickFontFile = std::move(picker); }

    GroupedForm* form() const { return m_form; }
    // The key section's controls.
    QLineEdit* keyField() const { return m_keyField; }
    QPushButton* saveKeyButton() const { return m_saveKey; }
    QPushButton* removeKeyButton() const { return m_removeKey; }
    QLabel* keyErrorLabel() const { return m_keyError; }
    // Whether the stored-key layout is the one shown.
    bool showsStoredKey() const { return m_hasKey; }
    // Whether the secret store has yet to answer a presence check, a Save or a Remove.
    bool waitingForKeyStore() const { return m_keyBusy || m_presencePending > 0; }
    QMessageBox* fontAlert() const { return m_fontAlert; }

    // Whether a key typed this way may be saved: anything but spaces and tabs.
    static bool canSave(const QString& typed);
    // The About rows: the version, the privacy sheet (opened over sheetParent),
    // the policy on the web when the build names an address, and support.
    static void addAboutRows(FormSection& section, const std::optional<QUrl>& privacyAddress, QWidget* sheetParent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void addAppearanceSection();
    void addLanguageSection();
    void addTextSection();
    void addReadingSection();
    void addMeaningSearchSection();
    void addStudyChatSection();
    QCheckBox* consentSwitch(Consent consent, const QString& title, FormSection* section);
    void addKeySection();
    void addAboutSection();
    void addRestoreSection();

    QCoro::Task<> checkForKey();
    QCoro::Task<> saveKey();
    QCoro::Task<> removeKey();
    void showKeyState();
    void showFontError();
    void chooseFont();
    void importFont();
    void showConfiguration();

    StudyStore& m_store;
    KeyStore m_keyStore;
    FontFilePicker m_pickFontFile;
    GroupedForm* m_form = nullptr;

    bool m_hasKey = false;
    bool m_keyFailed = false;
    // A Save or Remove is being awaited.
    bool m_keyBusy = false;
    // The latest presence check, and how many Saves and Removes have started:
    // a presence answer applies only while both are as they were when it was asked.
    qint64 m_presenceRequest = 0;
    qint64 m_keyWrites = 0;
    int m_presencePending = 0;

    QWidget* m_storedKeyRows = nullptr;
    QWidget* m_keyEntryRows = nullptr;
    QLineEdit* m_keyField = nullptr;
    QPushButton* m_saveKey = nullptr;
    QPushButton* m_removeKey = nullptr;
    QLabel* m_keyError = nullptr;

    QComboBox* m_language = nullptr;
    QPushButton* m_fontButton = nullptr;
    FontPreview* m_preview = nullptr;
    QCheckBox* m_showReferences = nullptr;
    QCheckBox* m_showUnreviewed = nullptr;
    QPointer<QCheckBox> m_meaningConsent;
    QPointer<QCheckBox> m_chatConsent;
    QPointer<QMessageBox> m_fontAlert;
};
