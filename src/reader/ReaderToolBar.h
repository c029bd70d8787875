#pragma once

#include "library/LibraryRecords.h"

#include <QPointer>
#include <QToolBar>
#include <QUrl>

class AppearanceMenu;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class ReaderState;
class StudyStore;
class TextControls;

// What sharing a passage hands on: its text, a line break, the base book's
// title and its printed place, the numbers written plainly.
QString sharedText(const Passage& passage, const QString& bookTitle);
// A new e-mail message with the text as its body.
QUrl sharedMailURL(const QString& text);

// The reader's toolbar for the open passage: Previous and Next in the active
// text, the highlighter switch, the menu that pins a further commentary, the
// bookmark, the text settings, the appearance and sharing, then the passage's
// place. It shows only while it sits in a window and a passage is open. Its
// buttons take no shortcuts: the menu bar owns them.
class ReaderToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int textPopupWidth = 300;

    ReaderToolBar(StudyStore& store, ReaderState& state, QWidget* parent = nullptr);

    QAction* previousAction() const { return m_previous; }
    QAction* nextAction() const { return m_next; }
    QAction* highlighterAction() const { return m_highlighter; }
    QToolButton* pinButton() const { return m_pin; }
    QMenu* pinMenu() const { return m_pinMenu; }
    QAction* bookmarkAction() const { return m_bookmark; }
    QToolButton* textButton() const { return m_text; }
    // Present while shown.
    QFrame* textPopup() const { return m_textPopup; }
    TextControls* textControls() const;
    AppearanceMenu* appearanceMenu() const { return m_appearance; }
    QToolButton* shareButton() const { return m_share; }
    QMenu* shareMenu() const { return m_shareMenu; }
    QLabel* subtitle() const { return m_subtitle; }
    // The symbol the bookmark shows now.
    QString bookmarkSymbol() const { return m_bookmarkSymbol; }

    // Rebuilds the pin menu's items, as opening it does.
    void rebuildPinMenu();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followVisibility();
    void followSteps();
    void followPins();
    void followBookmark();
    void followSubtitle();
    void followTextSettings();
    void relabel();
    void copyShared();
    void mailShared();

    StudyStore& m_store;
    ReaderState& m_state;
    QAction* m_previous;
    QAction* m_next;
    QAction* m_highlighter;
    QToolButton* m_pin;
    QMenu* m_pinMenu;
    QAction* m_bookmark;
    QString m_bookmarkSymbol;
    QToolButton* m_text;
    QPointer<QFrame> m_textPopup;
    AppearanceMenu* m_appearance;
    QToolButton* m_share;
    QMenu* m_shareMenu;
    QAction* m_copy;
    QAction* m_mail;
    QLabel* m_subtitle;
};
