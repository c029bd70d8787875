#pragma once

#include <QString>
#include <QWidget>

class CommentarySteps;
class QMenu;
class QToolButton;
class ReaderState;
class StudyStore;

// The row above a pane in the side-by-side layout: the pane's page steps, an
// Unpin button while two or more panes are pinned, the menu that switches the
// pane to another commentary (swapping with a pane that shows it already),
// and the commentary's colour dot when it has a tone. The row carries its own
// padding (16 at the sides, 8 above and below).
class PaneHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int dotSize = 9;

    PaneHeader(StudyStore& store, ReaderState& state, QString paneID, QWidget* parent = nullptr);

    const QString& paneID() const { return m_paneID; }
    CommentarySteps* steps() const { return m_steps; }
    // "unpin-<id>"; hidden while a single pane is pinned.
    QToolButton* unpinButton() const { return m_unpin; }
    // "pane-<id>": the instant-popup menu button titled with the source's title.
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    // The source's title as the menu button draws it: cut at its own end where
    // the header is too narrow for it.
    QString shownTitle() const;
    // The tone dot; none for a commentary without a tone.
    QWidget* toneDot() const { return m_dot; }

private:
    void panesChanged();
    void rebuildMenu();

    StudyStore& m_store;
    ReaderState& m_state;
    QString m_paneID;
    CommentarySteps* m_steps;
    QToolButton* m_unpin;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QWidget* m_dot = nullptr;
};
