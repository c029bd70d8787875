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
    static constexpr int minimumHeight = 320;

    explicit SettingsWindow(StudyStore& store, SettingsForm::KeyStore keyStore = SettingsForm::KeyStore::standard(),
                            QWidget* parent = nullptr);

    // The one settings window over the store, made when none is open, shown
    // on the tab and brought to the front. The key store serves a new window,
    // which opens centred over the window it was opened from, inside the
    // screen's available area.
    static SettingsWindow* open(StudyStore& store, Tab tab = Tab::reading,
                                const SettingsForm::KeyStore& keyStore = SettingsForm::KeyStore::standard(),
                                const QWidget* openedFrom = nullptr);
    // The frame a new settings window opens in, with the window manager's
    // frame of these margins around it: centred over the window it was opened
    // from, inside the available area, lower only where the area is lower.
    static QRect openingFrame(const QRect& available, const QMargins& frame, const QRect& openedFrom);
    // The settings window over the store; null while none is open.
    static SettingsWindow* find(const StudyStore& store);

    StudyStore& store() const { return m_store; }
    QSize sizeHint() const override { return windowSize; }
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
