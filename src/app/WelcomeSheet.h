#pragma once

#include <QDialog>

class RelabelHost;
class StudyStore;

// The window-modal sheet around the welcome view, built anew in the new
// language when the language changes. Until a language is chosen it cannot be
// put aside (Escape, reject and close do nothing), but the program can always
// be left: closing it from the window manager (its close button, Alt+F4)
// quits, and so does Quit. Afterwards closing it ends the tour as Skip does.
class WelcomeSheet : public QDialog {
    Q_OBJECT
public:
    WelcomeSheet(StudyStore& store, QWidget* parent);

    RelabelHost* host() const { return m_host; }

public Q_SLOTS:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void retitle();

    StudyStore& m_store;
    RelabelHost* m_host;
};
