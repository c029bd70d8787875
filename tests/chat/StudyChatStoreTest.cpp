#include "chat/StudyChatStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(StudyChatStore, NotifiesDraftAndExpansionOnlyOnChangeButTurnsOnEveryAssignment)
{
    StudyChatStore chat;
    QSignalSpy expanded(&chat, &StudyChatStore::expandedChanged);
    QSignalSpy draft(&chat, &StudyChatStore::draftChanged);
    QSignalSpy turns(&chat, &StudyChatStore::turnsChanged);

    chat.setExpanded(false);
    chat.setDraft(QString());
    EXPECT_EQ(expanded.count() + draft.count(), 0);

    chat.setExpanded(true);
    chat.setExpanded(true);
    chat.setDraft(QStringLiteral("ما معنى الطهور؟"));
    chat.setDraft(QStringLiteral("ما معنى الطهور؟"));
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_EQ(draft.count(), 1);

    chat.setTurns({});
    chat.setTurns({});
    EXPECT_EQ(turns.count(), 2);
}
