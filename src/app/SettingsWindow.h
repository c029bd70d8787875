#pragma once

#include "screens/SettingsForm.h"

#include <QTabWidget>

class SourcesView;
class StudyStore;

// The settings window: the reader's settings ("Reading") and the library's
// sources ("Library"), each scrolling in its tab and built anew when the
// language changes. Showing it starts the store, as a main window does, so it
// works before any main window has opened the library; it never keeps the
// program running once the main windows are closed, and goes when closed.
class SettingsWindow : public QTabWidget {
    Q_OBJECT
public:
    enum class Tab { reading, library };
    static constexpr QSize windowSize{540, 620};

    explicit SettingsWindow(StudyStore& store, SettingsForm::KeyStore keyStore = SettingsForm::KeyStore::standard(),
                            QWidget* parent = nullptr);

    // The one settings window over the store, made when none is open, shown
    // on the tab and brought to the front. The key store serves a new window.
    static SettingsWindow* open(StudyStore& store, Tab tab = Tab::reading,
                                const SettingsForm::KeyStore& keyStore = SettingsForm::KeyStore::standard());
    // The settings window over the store; null while none is open.
    static SettingsWindow* find(const StudyStore& store);

    StudyStore& store() const { return m_store; }
    void setCurrentTab(Tab tab) { setCurrentIndex(int(tab)); }
    // The tabs' contents as built now.
    SettingsForm* form() const;
    SourcesView* sources() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape closes it, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeTab(const std::function<QWidget*()>& make);
    void relabel();

    StudyStore& m_store;
};
