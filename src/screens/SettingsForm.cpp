/*
 * Lays out the settings as sections of a GroupedForm and keeps their controls in step with the
 * stores behind them. A control writes to StudyStore, its ReaderPreferences or its Defaults, and
 * the change signals of these bring the new value back to the widgets, so changes made elsewhere
 * show here too. The API key takes another path: coroutines ask or write the key store, record the
 * outcome in flags, and showKeyState turns the flags into visible rows. The form can be destroyed
 * while such a call waits, so they check a guarded pointer before touching members again.
 */
#include "screens/SettingsForm.h"

#include "library/APIKeyStore.h"
#include "library/MeaningSearch.h"
#include "views/ExternalLinks.h"
#include "screens/FontChooser.h"
#include "screens/FontFileDialog.h"
#include "screens/FontPreview.h"
#include "screens/GroupedForm.h"
#include "screens/PrivacyPolicyView.h"
#include "screens/ReleaseInformation.h"
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "views/AppearanceMenu.h"
#include "views/SettingsSections.h"
#include "views/TextControls.h"
#include "views/TextStyles.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A red that reads on the light and on the dark palette.
const QColor destructiveRed(0xE0, 0x3E, 0x36);

QPushButton* formButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    // Return in a dialog that hosts the form must press nothing, least of all "Remove Key".
    button->setAutoDefault(false);
    button->setDefault(false);
    // Keeps the button from growing beyond its natural width when a form row offers it more.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

// Push buttons draw their text in ButtonText and labels in WindowText; setting both lets one
// helper serve either kind.
void makeDestructive(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, destructiveRed);
    palette.setColor(QPalette::WindowText, destructiveRed);
    widget->setPalette(palette);
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Covers the line and paragraph separators of Unicode as well as the ASCII breaks. canSave needs
// this because isSpace is true for line breaks and blanks alike.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

// The standard pair of functions forwards to APIKeyStore. The form reaches the key through this
// pair alone, so another store can be passed to the second constructor.
SettingsForm::KeyStore SettingsForm::KeyStore::standard()
{
    return {[] { return APIKeyStore::containsKey(); }, [](QString key) { return APIKeyStore::save(std::move(key)); }};
}

SettingsForm::SettingsForm(StudyStore& store, QWidget* parent)
    : SettingsForm(store, KeyStore::standard(), parent)
{
}

SettingsForm::SettingsForm(StudyStore& store, KeyStore keyStore, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_keyStore(std::move(keyStore))
    , m_pickFontFile([](QWidget* parent, std::function<void(const QString&)> chosen) {
        // open() returns at once, and the path arrives later through the callback; a cancelled
        // dialog calls nothing. The parent is the context of the connection, so nothing is called
        // once it is gone.
        QFileDialog* dialog = makeFontFileDialog(parent);
        QObject::connect(dialog, &QFileDialog::fileSelected, parent, [chosen](const QString& path) { chosen(path); });
        dialog->open();
    })
{
    m_form = new GroupedForm(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    // Must come before the connections below, whose handlers use the widgets made here without a
    // check for most of them.
    build();

    ReaderPreferences* preferences = m_store.preferences();
    connect(preferences, &ReaderPreferences::configurationChanged, this, &SettingsForm::showConfiguration);
    connect(preferences, &ReaderPreferences::fontErrorChanged, this, &SettingsForm::showFontError);
    connect(&m_store, &StudyStore::languageChanged, this, [this] {
        const AppLanguage language = m_store.language().value_or(AppLanguage::english);
        // setCurrentIndex does not emit activated, the signal that the combo box is wired to, so
        // following the store does not set the language a second time.
        m_language->setCurrentIndex(AppLanguages::allCases().indexOf(language));
    });
    // Two forms on screen at once stay in step through the settings they share.
    connect(&m_store.defaults(), &Defaults::changed, this, [this](const QString& key) {
        // The box for meaning search is missing when build() left its section out, hence the test
        // for null. A change of some other key passes through the loop without effect.
        for (const auto& [consent, box] : {std::pair{Consent::meaningSearch, m_meaningConsent.data()},
                                           std::pair{Consent::studyChat, m_chatConsent.data()}}) {
            if (box && key == Consents::key(consent))
                box->setChecked(Consents::given(consent, m_store.defaults()));
        }
    });
    // Puts the key rows in a definite state now; whether a key is stored is asked later, when the
    // form is shown.
    showKeyState();
}

// True when at least one character is something other than plain white space. "" and two blanks
// give false, "ab" gives true, and a blank followed by a line break gives true as well, since a
// line break counts as content here.
bool SettingsForm::canSave(const QString& typed)
{
    for (const QChar c : typed) {
        if (!c.isSpace() || isLineBreak(c))
            return true;
    }
    return false;
}

// The order of the calls is the order on screen. The Text section must come before the Reading
// section, because addReadingSection ends with showConfiguration, which writes to the font button
// that addTextSection makes.
void SettingsForm::build()
{
    addAppearanceSection();
    addLanguageSection();
    addTextSection();
    addReadingSection();
    if (MeaningSearch::isAvailable())
        addMeaningSearchSection();
    addStudyChatSection();
    addKeySection();
    addAboutSection();
    addRestoreSection();
}

void SettingsForm::addAppearanceSection()
{
    FormSection* section = m_form->addSection(L("Appearance"));
    // The shared appearance choices, shown side by side as one segmented control.
    auto* segments = new QWidget(section->box());
    segments->setAccessibleName(L("Appearance"));
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QActionGroup* choices = makeAppearanceChoices(m_store, segments);
    for (QAction* choice : choices->actions()) {
        auto* segment = new QToolButton(segments);
        // The button takes its text and checked state from the action, and a click triggers the
        // action, so no other connection is needed for the choice itself.
        segment->setDefaultAction(choice);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A pressed-in segment barely shows in the dark palette; the chosen one is also bold.
        auto embolden = [segment](bool checked) {
            QFont font = segment->font();
            font.setBold(checked);
            segment->setFont(font);
        };
        // toggled reports changes alone, so the state at the start has to be applied by hand.
        embolden(choice->isChecked());
        connect(choice, &QAction::toggled, segment, embolden);
        row->addWidget(segment);
    }
    section->addWidget(segments);
}

void SettingsForm::addLanguageSection()
{
    FormSection* section = m_form->addSection(L("Language"));
    // An item's index is its position in AppLanguages::allCases(). The current index, the
    // activated handler and the languageChanged handler all convert by that position, so items
    // must be added in the same order and without extra entries.
    m_language = new QComboBox(section->box());
    m_language->setObjectName(QStringLiteral("interfaceLanguage"));
    // The names of the languages are written in their own language, never looked up.
    for (const AppLanguage language : AppLanguages::allCases())
        m_language->addItem(language == AppLanguage::arabic ? QStringLiteral("العربية") : QStringLiteral("English"));
    m_language->setCurrentIndex(AppLanguages::allCases().indexOf(m_store.language().value_or(AppLanguage::english)));
    m_language->setAccessibleName(L("Interface Language"));
    // A change of language makes the host rebuild the form from a queued call,
    // never while this signal is still running.
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_store.setLanguage(AppLanguages::allCases().value(index)); });
    section->addRow(L("Interface Language"), m_language);
}

void SettingsForm::addTextSection()
{
    ReaderPreferences* preferences = m_store.preferences();
    FormSection* section = m_form->addSection(L("Text"));
    // The name shown is the one of this moment; showConfiguration replaces it when the
    // configuration changes.
    m_fontButton = formButton(preferences->configuration().fontName, section->box());
    m_fontButton->setObjectName(QStringLiteral("fontButton"));
    connect(m_fontButton, &QPushButton::clicked, this, &SettingsForm::chooseFont);
    section->addRow(L("Font"), m_fontButton);

    QPushButton* import = formButton(L("Import Font File…"), section->box());
    connect(import, &QPushButton::clicked, this, &SettingsForm::importFont);
    section->addWidget(import);

    section->addWidget(new TextControls(*preferences, section->box()));

    m_preview = new FontPreview(*preferences, section->box());
    section->addWidget(m_preview);
}

void SettingsForm::addReadingSection()
{
    ReaderPreferences* preferences = m_store.preferences();
    FormSection* section = m_form->addSection(L("Reading"));
    section->setFooter(L("Most links between the matn and the commentaries were matched automatically. Turn off "
                         "unreviewed links to see only those checked against the source."));
    m_showReferences = new QCheckBox(L("Show Source References"), section->box());
    m_showUnreviewed = new QCheckBox(L("Show Unreviewed Links"), section->box());
    // Pairing a box with a pointer to its member lets one handler serve both settings.
    for (const auto& [box, field] : {std::pair{m_showReferences, &ReaderConfiguration::showReferences},
                                     std::pair{m_showUnreviewed, &ReaderConfiguration::showUnreviewedLinks}}) {
        connect(box, &QCheckBox::toggled, this, [preferences, field](bool on) {
            // Works on a fresh copy taken at the time of the click and changes one field, so
            // settings changed since the form was built, such as the font, are not put back.
            ReaderConfiguration configuration = preferences->configuration();
            configuration.*field = on;
            preferences->setConfiguration(configuration);
        });
    }
    section->addWidget(m_showReferences);
    section->addWidget(m_showUnreviewed);
    // The boxes start unchecked although their handlers are already connected. This call blocks
    // their signals while it fills them in, so the first display writes nothing to the
    // preferences.
    showConfiguration();
}

void SettingsForm::addMeaningSearchSection()
{
    FormSection* section = m_form->addSection(L("Meaning Search"));
    section->setFooter(L("Searching by meaning sends the words you type to OpenAI. Your notes, highlights, and "
                         "reading history are never sent."));
    section->addWidget(wrappedLabel(L(PrivacyPolicyView::meaningSearchBody()), section->box()));
    section->addWidget(new LinkButton(L("OpenAI Privacy Policy"), ExternalLinks::openAIPrivacyPolicy(), section->box()));
    m_meaningConsent = consentSwitch(Consent::meaningSearch, L("Allow Sending Meaning Searches to OpenAI"), section);
}

void SettingsForm::addStudyChatSection()
{
    FormSection* section = m_form->addSection(L("Study Chat"));
    section->setObjectName(SettingsSections::studyChat);
    section->addWidget(wrappedLabel(
        L("Study Chat sends your questions, recent chat turns, current reading position, and retrieved text excerpts "
          "directly to OpenAI. It requires your API key and may incur API charges. Notes and highlights are excluded."),
        section->box()));
    m_chatConsent =
        consentSwitch(Consent::studyChat, L("Allow Sending Chat Questions and Text Excerpts to OpenAI"), section);
    QLabel* caption = wrappedLabel(L("Chats stay in memory until you start a new chat or quit the app. Each new "
                                     "question follows your current reading position."),
                                   section->box());
    TextStyles::apply(caption, TextStyle::caption, true);
    section->addWidget(caption);
}

// Makes a box that both writes a consent and follows it. A click makes the box differ from the
// stored value, so the handler writes. When another form has stored true, setChecked(true) runs
// the handler here too, but the two already agree and the exchange ends.
QCheckBox* SettingsForm::consentSwitch(Consent consent, const QString& title, FormSection* section)
{
    auto* box = new QCheckBox(title, section->box());
    // Done before connecting, so the first state does not run the handler at all.
    box->setChecked(Consents::given(consent, m_store.defaults()));
    // Written only by the user's own change: following the other form must not write back.
    connect(box, &QCheckBox::toggled, this, [this, consent](bool on) {
        if (on != Consents::given(consent, m_store.defaults()))
            Consents::set(consent, on, m_store.defaults());
    });
    section->addWidget(box);
    return box;
}

void SettingsForm::addKeySection()
{
    FormSection* section = m_form->addSection(L("OpenAI API Key"));
    section->setObjectName(SettingsSections::key);

    // The section holds two groups of rows: this one for a stored key and the one below for
    // entering a key. showKeyState shows one and hides the other.
    m_storedKeyRows = new QWidget(section->box());
    auto* stored = new QVBoxLayout(m_storedKeyRows);
    stored->setContentsMargins(0, 0, 0, 0);
    auto* storedRow = new QHBoxLayout;
    storedRow->addWidget(plainLabel(L("OpenAI API Key"), m_storedKeyRows));
    storedRow->addStretch(1);
    QLabel* savedIn = plainLabel(L("Saved in the System's Secret Store"), m_storedKeyRows);
    TextStyles::apply(savedIn, TextStyle::body, true);
    storedRow->addWidget(savedIn);
    stored->addLayout(storedRow);
    m_removeKey = formButton(L("Remove Key"), m_storedKeyRows);
    makeDestructive(m_removeKey);
    stored->addWidget(m_removeKey);
    // The returned task is dropped and the coroutine carries on by itself, so it has to watch for
    // the end of the form on its own.
    connect(m_removeKey, &QPushButton::clicked, this, [this] { removeKey(); });

    m_keyEntryRows = new QWidget(section->box());
    auto* entry = new QVBoxLayout(m_keyEntryRows);
    entry->setContentsMargins(0, 0, 0, 0);
    m_keyField = new QLineEdit(m_keyEntryRows);
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setPlaceholderText(L("OpenAI API Key"));
    m_keyField->setAccessibleName(L("OpenAI API Key"));
    // Asks input methods to treat the text as sensitive: no suggestions, no automatic capitals,
    // and no display of what is typed.
    m_keyField->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                    | Qt::ImhHiddenText);
    m_keyField->setContextMenuPolicy(Qt::NoContextMenu);
    entry->addWidget(m_keyField);
    m_saveKey = formButton(L("Save Key"), m_keyEntryRows);
    entry->addWidget(m_saveKey);
    // The message exists from the start and is hidden until a save fails. As part of the entry
    // rows it cannot show while a stored key is displayed.
    m_keyError = wrappedLabel(L("The key could not be saved to the system's secret store."), m_keyEntryRows);
    makeDestructive(m_keyError);
    entry->addWidget(m_keyError);
    connect(m_saveKey, &QPushButton::clicked, this, [this] { saveKey(); });
    // Typing and clearing both lead to showKeyState, so "Save Key" is enabled or disabled with the
    // content of the field. This includes the clearing done by saveKey.
    connect(m_keyField, &QLineEdit::textChanged, this, &SettingsForm::showKeyState);

    section->addWidget(m_storedKeyRows);
    section->addWidget(m_keyEntryRows);
}

void SettingsForm::addAboutSection()
{
    addAboutRows(*m_form->addSection(L("About")), ReleaseInformation::privacyPolicyURL(), this);
}

// Uses no member of the form: the section, the address and the parent of the sheet all come from
// the caller. Without an address the web link is left out, while the built-in policy and the
// support link stay.
void SettingsForm::addAboutRows(FormSection& section, const std::optional<QUrl>& privacyAddress, QWidget* sheetParent)
{
    QLabel* version = plainLabel(ReleaseInformation::version(), section.box());
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alignTrailing(version);
    section.addRow(L("Version"), version);

    QPushButton* privacy = formButton(L("Privacy Policy"), section.box());
    // The parent is also the context of the connection, so the captured pointer is not used after
    // the parent is destroyed. A click makes a new sheet, which deletes itself on closing.
    QObject::connect(privacy, &QPushButton::clicked, sheetParent, [sheetParent] {
        auto* sheet = new PrivacyPolicyView(sheetParent);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    section.addWidget(privacy);
    if (privacyAddress)
        section.addWidget(new LinkButton(L("Privacy Policy on the Web"), *privacyAddress, section.box()));
    section.addWidget(new LinkButton(L("Contact Support"), ExternalLinks::supportMail(), section.box()));
}

void SettingsForm::addRestoreSection()
{
    FormSection* section = m_form->addSection();
    QPushButton* restore = formButton(L("Restore Defaults"), section->box());
    makeDestructive(restore);
    ReaderPreferences* preferences = m_store.preferences();
    // Only the reading settings: not the appearance, language, consents, key or fonts.
    connect(restore, &QPushButton::clicked, this, [preferences] { preferences->setConfiguration(ReaderConfiguration{}); });
    section->addWidget(restore);
}

// Copies the font name and the two switches from the preferences to the widgets. It needs the
// widgets of the Text and Reading sections to exist.
void SettingsForm::showConfiguration()
{
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    m_fontButton->setText(configuration.fontName);
    // Without the blockers setChecked could run the toggled handlers, which would call
    // setConfiguration again while a change is still being announced.
    const QSignalBlocker references(m_showReferences);
    const QSignalBlocker unreviewed(m_showUnreviewed);
    m_showReferences->setChecked(configuration.showReferences);
    m_showUnreviewed->setChecked(configuration.showUnreviewedLinks);
}

// Opens the chooser without waiting for it. It works on the shared preferences, so a new font name
// comes back through showConfiguration and not as a result here.
void SettingsForm::chooseFont()
{
    auto* chooser = new FontChooser(*m_store.preferences(), this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->open();
}

void SettingsForm::importFont()
{
    // The picker may answer much later or not at all. The guard drops an answer that comes after
    // the form is gone, and the preferences pointer is used only behind that test.
    QPointer<SettingsForm> self(this);
    ReaderPreferences* preferences = m_store.preferences();
    m_pickFontFile(this, [self, preferences](const QString& path) {
        if (self)
            preferences->importFont(path);
    });
}

// Keeps one alert in step with the error in the preferences: it opens the alert when there is an
// error, changes its text when another follows, and closes it when the error is cleared.
void SettingsForm::showFontError()
{
    const std::optional<QString> error = m_store.preferences()->fontError();
    if (!error) {
        if (m_fontAlert)
            m_fontAlert->close();
        return;
    }
    // An alert that is still up is used again, so two errors in a row do not stack two boxes.
    if (!m_fontAlert) {
        m_fontAlert = new QMessageBox(this);
        m_fontAlert->setAttribute(Qt::WA_DeleteOnClose);
        m_fontAlert->setWindowModality(Qt::WindowModal);
        m_fontAlert->setIcon(QMessageBox::Warning);
        m_fontAlert->setWindowTitle(L("Font"));
        // A message may quote a file name; with plain text a "<" in it is shown and not read as
        // markup.
        m_fontAlert->setTextFormat(Qt::PlainText);
        QPushButton* ok = m_fontAlert->addButton(L("OK"), QMessageBox::AcceptRole);
        m_fontAlert->setDefaultButton(ok);
        ReaderPreferences* preferences = m_store.preferences();
        // Closing the alert in any way ends the error.
        connect(m_fontAlert, &QMessageBox::finished, this, [preferences] { preferences->setFontError(std::nullopt); });
    }
    // The import messages have no Arabic and are shown as they are.
    m_fontAlert->setText(*error);
    m_fontAlert->open();
}

// Runs whenever the form is shown again, not just the first time, so a key saved or removed
// elsewhere in between is noticed.
void SettingsForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    checkForKey();
    // An error left from before the form was shown is told now, over the form.
    if (!m_fontAlert || !m_fontAlert->isVisible())
        showFontError();
}

// Asks the store for a key and takes the answer only if it is still current. With two checks under
// way, numbered 1 and 2, the answer to 1 finds the counter at 2 and is dropped. If a save raises
// m_keyWrites from 0 to 1 during the wait, an answer to a check that noted 0 is dropped too.
QCoro::Task<> SettingsForm::checkForKey()
{
    const qint64 request = ++m_presenceRequest;
    const qint64 writes = m_keyWrites;
    // The form may be destroyed during the wait, so this pointer, which lives in the coroutine,
    // must be tested before a member is read or written.
    QPointer<SettingsForm> self(this);
    ++m_presencePending;
    const bool present = co_await m_keyStore.containsKey();
    if (!self)
        co_return;
    // Lowered before the test for outdated answers, so that dropped answers are counted off as
    // well.
    --m_presencePending;
    // An answer asked before a Save or Remove, or before a newer check, tells nothing.
    if (request != m_presenceRequest || writes != m_keyWrites)
        co_return;
    m_hasKey = present;
    showKeyState();
}

// Empties the field, hands the key to the store and shows the outcome. It repeats the test that
// enables the button, so a call made while the store is busy or the text is blank does nothing.
QCoro::Task<> SettingsForm::saveKey()
{
    if (m_keyBusy || !canSave(m_keyField->text()))
        co_return;
    // The copy must be taken before the field is cleared, as it is what the store gets after that.
    const QString typed = m_keyField->text();
    // No undo history either: the key must not be recoverable from the field.
    m_keyField->setText({});
    // Set before the wait, so a second Save or a Remove returns early until the store has
    // answered. Raising m_keyWrites at the same point makes checks already under way outdated.
    m_keyBusy = true;
    ++m_keyWrites;
    showKeyState();
    QPointer<SettingsForm> self(this);
    const bool saved = co_await m_keyStore.save(typed);
    if (!self)
        co_return;
    m_keyBusy = false;
    // After a failure the entry rows stay with the message, and the key has to be typed again
    // because the field is already empty. The next successful save clears the flag.
    m_keyFailed = !saved;
    // A text of nothing but a line break passes canSave yet trims to nothing, so it does not count
    // as a stored key and the entry rows stay.
    m_hasKey = saved && !typed.trimmed().isEmpty();
    showKeyState();
}

// Removal goes through the same save function, with an empty string in place of a key. It shares
// the busy flag and the write counter with saveKey, so the two cannot overlap and a check begun
// earlier cannot bring the old state back.
QCoro::Task<> SettingsForm::removeKey()
{
    if (m_keyBusy)
        co_return;
    m_keyBusy = true;
    ++m_keyWrites;
    showKeyState();
    QPointer<SettingsForm> self(this);
    co_await m_keyStore.save(QString());
    if (!self)
        co_return;
    m_keyBusy = false;
    m_hasKey = false;
    showKeyState();
}

// The one place that turns the key flags into what is visible and enabled, so code that changes a
// flag calls it afterwards. While a write is running both buttons are off; otherwise "Save Key"
// also needs text that canSave accepts.
void SettingsForm::showKeyState()
{
    m_storedKeyRows->setVisible(m_hasKey);
    m_keyEntryRows->setVisible(!m_hasKey);
    m_keyError->setVisible(m_keyFailed);
    m_saveKey->setEnabled(!m_keyBusy && canSave(m_keyField->text()));
    m_removeKey->setEnabled(!m_keyBusy);
}
