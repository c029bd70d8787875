/*
 * Checks the privacy policy dialog in both interface languages. In English it compares the labels
 * in order with the expected headings and bodies, then clicks the support link and the Done
 * button. For Arabic it first makes sure that each text is a key of the string table, then builds
 * the dialog and looks for labels left in English. The language is shared by the whole program, so
 * the fixture puts it back to English after each test.
 */
#include "views/ExternalLinks.h"
#include "screens/PrivacyPolicyView.h"
#include "settings/AppLanguage.h"
#include "settings/StringTable.h"
#include "support/widgets/Screenshots.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Compares the whole text exactly, so a changed comma or space in a heading or body counts as
// missing.
bool inTable(const QString& english)
{
    for (const StringTable::Entry& entry : StringTable::entries()) {
        if (entry.english == english)
            return true;
    }
    return false;
}

class PrivacyPolicyViewTest : public ::testing::Test {
protected:
    // Runs also when an assertion ends a test early, so Arabic does not carry over into the next
    // one.
    void TearDown() override { AppLanguages::setCurrent(AppLanguage::english); }
};

TEST_F(PrivacyPolicyViewTest, ShowsTheSectionsInOrderWithTheirLinks)
{
    PrivacyPolicyView view;
    EXPECT_EQ(view.size(), QSize(600, 620));
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << label->text().toStdString();
        texts.append(label->text());
    }
    // Headings and bodies alternate after the title and the date. Comparing the whole list also
    // catches a label that is missing, added or out of place.
    const QStringList bodies = PrivacyPolicyView::sectionBodies();
    const QStringList expected{QStringLiteral("Privacy Policy"), QStringLiteral("Updated November 23, 2026"),
                               QStringLiteral("Reading and Study Data"), bodies[0],
                               QStringLiteral("Optional Meaning Search"), bodies[1],
                               QStringLiteral("Optional Study Chat"), bodies[2],
                               QStringLiteral("Your Choices"), bodies[3],
                               QStringLiteral("Analytics and External Links"), bodies[4],
                               QStringLiteral("Data Retention and Contact"), bodies[5]};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(bodies[3].contains(QStringLiteral("Study Chat")));
    EXPECT_TRUE(bodies[5].contains(StringTable::supportEmail));

    const QList<LinkButton*> links = view.findChildren<LinkButton*>();
    // Asserted, since the lines below index both links.
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0]->text(), QStringLiteral("OpenAI Privacy Policy"));
    EXPECT_EQ(links[0]->url().scheme(), QStringLiteral("https"));
    EXPECT_EQ(links[1]->text(), QStringLiteral("Contact Support"));
    EXPECT_EQ(links[1]->url(), QUrl(QStringLiteral("mailto:") + StringTable::supportEmail));

    QList<QUrl> opened;
    // Takes the place of the real opener, so the click starts no mail program and its address
    // lands in the list. Returning true reports the address as opened.
    ExternalLinks::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    QTest::mouseClick(links[1], Qt::LeftButton);
    // The opener refers to the local list, so it has to be taken out before the test returns.
    ExternalLinks::setOpenerForTesting({});
    EXPECT_EQ(opened, QList<QUrl>{links[1]->url()});

    view.show();
    QPushButton* done = nullptr;
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Done"))
            done = button;
    }
    ASSERT_NE(done, nullptr);
    // Attached just before the click, so it counts what Done causes, which must be one acceptance.
    QSignalSpy accepted(&view, &QDialog::accepted);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(view.isVisible());
}

// Each heading and body is looked up whole, so each must be a key of the table.
TEST_F(PrivacyPolicyViewTest, InArabicEveryTextComesFromTheTable)
{
    const QStringList headings{QStringLiteral("Privacy Policy"), QStringLiteral("Updated November 23, 2026"),
                               QStringLiteral("Reading and Study Data"), QStringLiteral("Optional Meaning Search"),
                               QStringLiteral("Optional Study Chat"), QStringLiteral("Your Choices"),
                               QStringLiteral("Analytics and External Links"), QStringLiteral("Data Retention and Contact"),
                               QStringLiteral("OpenAI Privacy Policy"), QStringLiteral("Contact Support"),
                               QStringLiteral("Done")};
    for (const QString& text : headings + PrivacyPolicyView::sectionBodies())
        EXPECT_TRUE(inTable(text)) << text.toStdString();

    // Set before the view is built, so its texts are looked up in Arabic from the start.
    AppLanguages::setCurrent(AppLanguage::arabic);
    PrivacyPolicyView view;
    // The comparison needs sectionBodies to give the English keys in Arabic too; translated ones
    // would match their own labels and fail. Only labels are compared here, while link and button
    // texts are covered by the table check above.
    for (const QLabel* label : view.findChildren<QLabel*>())
        EXPECT_FALSE(headings.contains(label->text()) || PrivacyPolicyView::sectionBodies().contains(label->text()))
            << label->text().toStdString();
}

TEST_F(PrivacyPolicyViewTest, Screenshots)
{
    const QList<Screenshot> shots =
        takeScreenshots(QStringLiteral("PrivacyPolicyView"), [] { return std::make_unique<PrivacyPolicyView>(); }, QSize(600, 620));
    ASSERT_EQ(shots.size(), 4);
    EXPECT_EQ(shots[0].image.size(), QSize(600, 620));
    // A point near the bottom edge has to be lighter in the first shot than in the second.
    EXPECT_GT(pixelAt(shots[0].image, {300, 610}).lightness(), pixelAt(shots[1].image, {300, 610}).lightness());
}

} // namespace
