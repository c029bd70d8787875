#pragma once

#include "chat/ChatEvidence.h"
#include "chat/StudyChatClient.h"
#include "chat/views/ChatEvidenceSelection.h"
#include "library/LibraryRecords.h"
#include "views/ElidedLabel.h"
#include "views/LimitNotice.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class ChatComposer;
class ChatTurnView;
class QAbstractButton;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class StudyStore;

// The reader's study chat: a header bar that expands into the reading
// position it follows, the transcript of questions and cited answers, the
// consent card while chat consent is off, the running question's activity
// with "Stop", and the composer. All chat state lives in the store's chat, so
// the panel can be rebuilt at any time; it follows the store's signals and
// the chat consent in the settings, and re-renders nothing by itself.
class StudyChatPanel : public QWidget {
    Q_OBJECT
public:
    // Makes what the settings sheet shows (in a scroll area) for the store.
    // The sheet opens on the study chat's part of it: the descendants named
    // SettingsSections::studyChat down to SettingsSections::key are scrolled into view.
    using SettingsContent = std::function<QWidget*(StudyStore& store)>;

    static constexpr qsizetype questionLimit = StudyChatClient::questionLimit;

    explicit StudyChatPanel(StudyStore& store, QWidget* parent = nullptr);
    ~StudyChatPanel() override;

    // The settings sheet's content for panels that are given none of their
    // own: the application hands in its settings form once at start.
    static void setDefaultSettingsContent(SettingsContent content);
    void setSettingsContent(SettingsContent content);

    // The commentary panes the reader shows, in display order; a question
    // asks about them.
    void setPanes(const QStringList& panes);
    QStringList panes() const { return m_panes; }
    // The height of the part below the header while expanded, as the reader
    // asks for it; the part is never lower than its own rows need
    // (leastExpandedHeight() at the panel's width).
    void setExpandedHeight(int height);
    int expandedHeight() const { return m_expandedHeight; }
    // Its context line, consent card, running bar, composer and limit notice
    // as they show now, whole at the width, and the transcript at its least.
    int leastExpandedHeight(int width) const;

    // The reading position the chat follows: the passage, and the unit the
    // active pane is on when that pane shows it.
    QString contextLabel(const Passage& passage) const;
    // Sends the composed question, or opens the settings sheet without consent.
    void send();
    // The chat consent as last read from the settings.
    bool consent() const { return m_consent; }

    QAbstractButton* toggleButton() const { return m_toggle; }
    QProgressBar* busyIndicator() const { return m_busy; }
    QToolButton* newChatButton() const { return m_newChat; }
    QToolButton* settingsButton() const { return m_settings; }
    QWidget* expandedPart() const { return m_expandedPart; }
    // Shown only with an open passage; its text is elided to one line.
    QLabel* contextLine() const { return m_contextLine; }
    QString contextLineText() const { return m_contextText; }
    QScrollArea* transcript() const { return m_transcript; }
    QWidget* emptyState() const { return m_emptyState; }
    QPushButton* suggestionButton() const { return m_suggestion; }
    QWidget* consentCard() const { return m_consentCard; }
    QPushButton* setUpButton() const { return m_setUp; }
    QWidget* runningBar() const { return m_runningBar; }
    QLabel* activityLabel() const { return m_activity; }
    QToolButton* stopButton() const { return m_stop; }
    ChatComposer* composer() const { return m_composer; }
    QToolButton* sendButton() const { return m_send; }
    LimitNotice* limitLabel() const { return m_limit; }
    // The views of the turns, in transcript order.
    QList<ChatTurnView*> turnViews() const { return m_turnViews; }
    ChatTurnView* turnView(const QUuid& id) const;
    QDialog* settingsSheet() const { return m_settingsSheet; }
    QDialog* evidenceSheet() const { return m_evidenceSheet; }
    // The citation tap whose sheet is open; every tap makes a new one.
    const std::optional<ChatEvidenceSelection>& selectedEvidence() const { return m_selectedEvidence; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader(QVBoxLayout* panel);
    void buildExpandedPart(QVBoxLayout* panel);
    void retranslate();
    void fitExpandedPart();
    void showExpansion();
    void showRunning();
    void showContext();
    void showDraft();
    void showSendState();
    void showConsent();
    void showTurns(bool rebuildAll = false);
    void followConsent(const QString& key);
    void newChat();
    void openSettings();
    static void scrollToStudyChat(QScrollArea* scroll);
    void showEvidence(const ChatEvidence& evidence, const QString& quote);
    void scrollToBottomSoon();
    void updateIcons();

    StudyStore& m_store;
    SettingsContent m_settingsContent;
    QStringList m_panes;
    int m_expandedHeight = 300;
    bool m_consent = false;

    QAbstractButton* m_toggle = nullptr;
    QLabel* m_toggleIcon = nullptr;
    QLabel* m_toggleTitle = nullptr;
    QLabel* m_chevron = nullptr;
    QProgressBar* m_busy = nullptr;
    QToolButton* m_newChat = nullptr;
    QToolButton* m_settings = nullptr;

    QWidget* m_expandedPart = nullptr;
    QWidget* m_contextHolder = nullptr;
    ElidedLabel* m_contextLine = nullptr;
    QString m_contextText;
    QScrollArea* m_transcript = nullptr;
    QVBoxLayout* m_transcriptLayout = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_suggestion = nullptr;
    QWidget* m_consentCard = nullptr;
    QLabel* m_consentText = nullptr;
    QPushButton* m_setUp = nullptr;
    QWidget* m_runningBar = nullptr;
    QLabel* m_activity = nullptr;
    QToolButton* m_stop = nullptr;
    ChatComposer* m_composer = nullptr;
    QToolButton* m_send = nullptr;
    QWidget* m_limitHolder = nullptr;
    LimitNotice* m_limit = nullptr;

    QList<ChatTurnView*> m_turnViews;
    qsizetype m_shownTurnCount = 0;
    // The transcript follows its end until the layout has settled.
    bool m_scrollPending = false;

    QPointer<QDialog> m_settingsSheet;
    QPointer<QDialog> m_evidenceSheet;
    std::optional<ChatEvidenceSelection> m_selectedEvidence;
};
