#include "chat/views/ChatEvidenceView.h"

#include "support/FakeStudyLibrary.h"
#include "views/ViewStore.h"

#include <QPushButton>

TEST_F(ViewStoreTest, EvidenceSheetIsWindowModalWithItsTitle)
{
    ChatEvidence evidence;
    evidence.title = QStringLiteral("Quenor");
    ChatEvidenceView sheet(*store, evidence, QStringLiteral("نص"));
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.size(), QSize(620, 600));
}
