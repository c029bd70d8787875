#include "library/SorvikEdition.h"

#include <gtest/gtest.h>

TEST(SorvikEdition, DerivesStorageFolderAndDefaultPanes)
{
    EXPECT_EQ(SorvikEdition::ostrane().storageDirectory(), QStringLiteral("OstraneSorvik"));
    EXPECT_EQ(SorvikEdition::talvera().storageDirectory(), QStringLiteral("TalveraSorvik"));
    EXPECT_EQ(SorvikEdition::quillane().storageDirectory(), QStringLiteral("QuillaneSorvik"));
    EXPECT_EQ(SorvikEdition::talvera().defaultPanes(), QStringLiteral("quenor,lumask"));
    EXPECT_EQ(SorvikEdition::ostrane().defaultPanes(), QStringLiteral("varnek,melcot"));

    SorvikEdition single = SorvikEdition::current();
    single.commentaryIDs = {QStringLiteral("quenor")};
    EXPECT_EQ(single.defaultPanes(), QStringLiteral("quenor"));
    single.commentaryIDs.clear();
    EXPECT_EQ(single.defaultPanes(), QString());
}

TEST(SorvikEdition, CurrentIsTalveraAndCopiesAreIndependent)
{
    SorvikEdition copy = SorvikEdition::current();
    EXPECT_EQ(copy.id, QStringLiteral("talvera"));
    copy.name = QStringLiteral("changed");
    EXPECT_EQ(SorvikEdition::current().name, QStringLiteral("Talvera Sorvik"));
}

TEST(SorvikEdition, EveryCommentaryHasOneShortName)
{
    for (const SorvikEdition& edition : {SorvikEdition::ostrane(), SorvikEdition::talvera(), SorvikEdition::quillane()}) {
        EXPECT_EQ(edition.shortNames.size(), edition.commentaryIDs.size()) << edition.id.toStdString();
        for (const QString& id : edition.commentaryIDs)
            EXPECT_FALSE(edition.shortNames.value(id).isEmpty()) << id.toStdString();
    }
    EXPECT_EQ(SorvikEdition::ostrane().glossBases.value(QStringLiteral("tovrin")), QStringLiteral("sodvell"));
    EXPECT_EQ(SorvikEdition::quillane().glossBases.value(QStringLiteral("tovrin")), QStringLiteral("delvash"));
}
