/*
 * Switches the interface language back and forth and checks that the texts Qt supplies for its own
 * widgets change with it. qtTexts collects those texts in a fixed order, which lets a list taken
 * in English be compared whole with a later one. The language is application-wide, so the fixture
 * sets English again after each test.
 */
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool hasArabicLetter(const QString& text)
{
    static const QRegularExpression letter(QStringLiteral("[\\x{0621}-\\x{064A}]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return letter.match(text).hasMatch();
}

// The texts Qt itself puts on widgets: the standard buttons of a button box
// and of a file dialog, and a text field's context menu.
QStringList qtTexts(const QDialogButtonBox& buttons, const QFileDialog& files)
{
    QStringList texts;
    for (QAbstractButton* button : buttons.buttons())
        texts.append(button->text());
    if (const auto* box = files.findChild<QDialogButtonBox*>())
        texts.append(box->button(QDialogButtonBox::Cancel)->text());
    QLineEdit field;
    // The caller owns this menu. Field and menu are made on each call, so they carry the language
    // in force at that moment, even when the dialogs passed in are older.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    return texts;
}

class QtTranslationsTest : public ::testing::Test {
protected:
    void TearDown() override { applyInterfaceLanguage(AppLanguage::english); }
};

} // namespace

// Made before the switch or after it, Qt's widgets speak the interface's
// language, and English again once it is English.
TEST_F(QtTranslationsTest, QtsOwnTextsFollowTheLanguage)
{
    QDialogButtonBox madeBefore(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QFileDialog filesBefore;
    filesBefore.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList english = qtTexts(madeBefore, filesBefore);
    // Two standard buttons and the file dialog's Cancel make three, so five also requires entries
    // from the context menu.
    ASSERT_GE(english.size(), 5);
    for (const QString& text : english)
        EXPECT_FALSE(hasArabicLetter(text)) << text.toStdString();

    // The second round starts from widgets that have been Arabic once, so a switch that works only
    // the first time fails here.
    for (int round = 0; round < 2; ++round) {
        applyInterfaceLanguage(AppLanguage::arabic);
        // Existing widgets relabel themselves when language change events reach them, so those are
        // delivered before the texts are read.
        QCoreApplication::processEvents();
        QDialogButtonBox madeAfter(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QFileDialog filesAfter;
        filesAfter.setOption(QFileDialog::DontUseNativeDialog);
        for (const QStringList& texts : {qtTexts(madeBefore, filesBefore), qtTexts(madeAfter, filesAfter)}) {
            EXPECT_EQ(texts.size(), english.size());
            for (const QString& text : texts)
                EXPECT_TRUE(hasArabicLetter(text)) << text.toStdString();
        }
        applyInterfaceLanguage(AppLanguage::english);
        QCoreApplication::processEvents();
        EXPECT_EQ(qtTexts(madeBefore, filesBefore), english);
    }
}
