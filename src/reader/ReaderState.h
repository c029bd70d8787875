#pragma once

#include "reader/NoteDraft.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class StudyStore;

// A word being looked up in the word-study sheet; two selections of one word
// are the same sheet.
struct WordSelection {
    QString value;
    bool operator==(const WordSelection&) const = default;
};

// What the reading screen keeps beside the study store: the pinned panes
// (shared by every reader through the settings), the word being looked up,
// the highlighter mode, the text-settings popover and the note being written.
// The pinned list is read afresh on every call. When it changes, from this
// reader or another, the active pane goes back to the matn once it is no
// longer pinned.
class ReaderState : public QObject {
    Q_OBJECT
public:
    explicit ReaderState(StudyStore& store, QObject* parent = nullptr);

    StudyStore& store() const { return m_store; }

    // The stored text, or the edition's default panes when none is stored.
    QString panesRaw() const;
    QStringList panes() const;
    QStringList unpinned() const;
    void pin(const QString& id);
    void unpin(const QString& id);
    void switchPane(const QString& from, const QString& to);
    void makeFirst(const QString& id);

    std::optional<WordSelection> selectedWord() const { return m_selectedWord; }
    void setSelectedWord(const std::optional<WordSelection>& word);
    bool showTextSettings() const { return m_showTextSettings; }
    void setShowTextSettings(bool show);
    bool highlighting() const { return m_highlighting; }
    void setHighlighting(bool highlighting);
    // The note box is shown while a draft is set; a new draft replaces it.
    std::optional<NoteDraft> noteDraft() const { return m_noteDraft; }
    void setNoteDraft(const std::optional<NoteDraft>& draft);

Q_SIGNALS:
    void panesChanged();
    void selectedWordChanged();
    void showTextSettingsChanged();
    void highlightingChanged();
    void noteDraftChanged();

private:
    void storePanes(const QStringList& panes);
    void defaultsChanged(const QString& key);

    StudyStore& m_store;
    std::optional<WordSelection> m_selectedWord;
    bool m_showTextSettings = false;
    bool m_highlighting = false;
    std::optional<NoteDraft> m_noteDraft;
};
