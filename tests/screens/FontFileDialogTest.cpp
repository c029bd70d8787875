#include "screens/FontFileDialog.h"
#include "state/AppAppearance.h"
#include "support/widgets/Screenshots.h"
#include "views/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QDateTime changed(QDate(2026, 12, 17), QTime(16, 55, 16));

// A folder of fonts, another file and a subfolder, all last changed at one time.
struct FontFolder {
    QTemporaryDir dir;

    FontFolder()
    {
        for (const char* name : {"Amiri Quran.ttf", "Scheherazade.otf", "read me.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            if (file.fileName().endsWith(QStringLiteral(".ttf"))) {
                EXPECT_TRUE(file.resize(741'900));
            }
            EXPECT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("More")));
    }
};

// The rows the dialog shows, each as its cells' texts.
QList<QStringList> shownRows(const QFileDialog& dialog)
{
    const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = view->model();
    QList<QStringList> rows;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(root); ++column)
            cells.append(model->index(row, column, root).data().toString());
        rows.append(cells);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The dialog as the user meets it: its folder read and shown in the detail view.
std::unique_ptr<QFileDialog> openIn(QWidget& parent, const QString& folder)
{
    std::unique_ptr<QFileDialog> dialog(makeFontFileDialog(&parent));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setDirectory(folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRows(*dialog).size() >= 3; }, 5000));
    // A desktop's theme gives the buttons their icons; the offscreen platform has none.
    auto* box = dialog->findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : box->buttons()) {
        const bool cancel = box->standardButton(button) == QDialogButtonBox::Cancel;
        button->setIcon(button->style()->standardIcon(cancel ? QStyle::SP_DialogCancelButton : QStyle::SP_DialogOpenButton));
    }
    return dialog;
}

// The smallest rectangle holding every pixel in which two images differ.
QRect differing(const QImage& one, const QImage& other)
{
    QRect found;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y))
                found = found.united(QRect(x, y, 1, 1));
    return found;
}

// Where a button draws its title and its icon: what changes when the title is
// drawn in no colour, and then when the icon goes as well.
struct ButtonInk {
    QRect title;
    QRect icon;
};

ButtonInk inkOf(QAbstractButton& button)
{
    const QImage drawn = button.grab().toImage();
    const QPalette palette = button.palette();
    QPalette titleless = palette;
    titleless.setColor(QPalette::ButtonText, Qt::transparent);
    button.setPalette(titleless);
    const QImage withoutTitle = button.grab().toImage();
    const QIcon icon = button.icon();
    button.setIcon(QIcon());
    const QImage bare = button.grab().toImage();
    button.setIcon(icon);
    button.setPalette(palette);
    return {differing(drawn, withoutTitle), differing(withoutTitle, bare)};
}

// Each button's title inside its frame, beside its icon (on the icon's left
// in a right-to-left dialog), the pair in the middle.
void expectTitlesBesideIcons(const QDialogButtonBox& box, bool rightToLeft)
{
    for (QAbstractButton* button : box.buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        const ButtonInk ink = inkOf(*button);
        ASSERT_FALSE(ink.title.isEmpty());
        ASSERT_FALSE(ink.icon.isEmpty());
        const QRect inside = button->rect().adjusted(3, 3, -3, -3);
        EXPECT_TRUE(inside.contains(ink.title)) << "the title runs over the frame";
        EXPECT_TRUE(inside.contains(ink.icon)) << "the icon runs over the frame";
        const int gap = rightToLeft ? ink.icon.left() - ink.title.right() : ink.title.left() - ink.icon.right();
        EXPECT_GE(gap, 2) << "the title is not on the " << (rightToLeft ? "left" : "right") << " of its icon";
        EXPECT_LE(gap, 10) << "the title stands away from its icon";
        const QRect pair = ink.title.united(ink.icon);
        EXPECT_LE(std::abs(pair.left() - (button->width() - 1 - pair.right())), 6) << "off the middle";
    }
}

bool hasLatinDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool hasArabicIndicDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'\u0660' && c <= u'\u0669'; });
}

} // namespace

// In either language: the filter is titled and lists the fonts alone, sizes,
// dates and kinds read whole in the interface's language, and every button
// shows its whole word beside its icon. The screenshots are looked at as well.
TEST(FontFileDialog, SpeaksTheInterfaceLanguageAndShowsEveryWordWhole)
{
    FontFolder folder;
    QWidget parent;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("font-import-dialog"), [&] {
        // Qt's own texts in the language, as the program gives them.
        applyInterfaceLanguage(AppLanguages::current());
        std::unique_ptr<QFileDialog> dialog = openIn(parent, folder.dir.path());
        const bool arabic = AppLanguages::current() == AppLanguage::arabic;
        SCOPED_TRACE(arabic ? "ar" : "en");

        const QString filter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        EXPECT_EQ(filter, (arabic ? QStringLiteral("ملفات الخطوط") : QStringLiteral("Font Files"))
                              + QStringLiteral(" (\u2066*.ttf *.otf\u2069)"));
        // The patterns read left to right between their brackets, also in a
        // right-to-left line.
        QTextLayout line(filter, QGuiApplication::font());
        QTextOption option;
        option.setTextDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        line.setTextOption(option);
        line.beginLayout();
        line.createLine();
        line.endLayout();
        const QTextLine laidOut = line.lineAt(0);
        const qreal opening = laidOut.cursorToX(filter.indexOf(u'('));
        const qreal closing = laidOut.cursorToX(filter.indexOf(u')'));
        const qreal ttf = laidOut.cursorToX(filter.indexOf(u"ttf"));
        const qreal otf = laidOut.cursorToX(filter.indexOf(u"otf"));
        EXPECT_LT(std::min(opening, closing), ttf);
        EXPECT_LT(ttf, otf);
        EXPECT_LT(otf, std::max(opening, closing));
        dialog->resize(640, 420);
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->show();
        QCoreApplication::processEvents();
        expectTitlesBesideIcons(*dialog->findChild<QDialogButtonBox*>(), arabic);
        const auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QList<QStringList> rows = shownRows(*dialog);
        EXPECT_EQ(rows.size(), 3) << "the folder and the two fonts";
        for (const QStringList& row : rows) {
            SCOPED_TRACE(row.join(u'|').toStdString());
            EXPECT_FALSE(row[0].endsWith(u".txt"));
            const bool isFolder = row[0] == QStringLiteral("More");
            EXPECT_LT(details->fontMetrics().horizontalAdvance(row[3]), details->header()->sectionSize(3))
                << "the date is shown whole";
            EXPECT_LT(details->fontMetrics().horizontalAdvance(row[1]), details->header()->sectionSize(1))
                << "the size is shown whole";
            const QString size = isFolder              ? QString()
                                 : !row[0].endsWith(u".ttf") ? (arabic ? QStringLiteral("٠ بايت") : QStringLiteral("0 bytes"))
                                 : arabic                  ? QStringLiteral("٧٤١٫٩ ك.ب")
                                                           : QStringLiteral("741.9 KB");
            EXPECT_EQ(row[1], size);
            if (arabic) {
                EXPECT_EQ(row[2], isFolder ? QStringLiteral("مجلد") : QStringLiteral("ملف \u2066") + row[0].section(u'.', -1) + QStringLiteral("\u2069"));
                if (!isFolder) {
                    EXPECT_TRUE(hasArabicIndicDigit(row[3]));
                    EXPECT_FALSE(hasLatinDigit(row[3]));
                }
            } else {
                EXPECT_EQ(row[2].contains(QStringLiteral("Folder")), isFolder);
                if (!isFolder) {
                    EXPECT_TRUE(row[3].contains(QStringLiteral("17")) && row[3].contains(QStringLiteral("12")));
                }
            }
        }
        return std::unique_ptr<QWidget>(dialog.release());
    }, QSize(640, 420));
    applyInterfaceLanguage(AppLanguages::current());
    ASSERT_EQ(shots.size(), 4);
    for (const Screenshot& shot : shots) {
        SCOPED_TRACE(shot.suffix().toStdString());
        EXPECT_EQ(AppAppearances::isDark(QPalette(shot.image.pixelColor(4, shot.image.height() - 4))), shot.dark);
    }
}

// Each button is as wide and as tall as its word needs, in either language,
// and draws it whole, though Qt's translation marks a letter inside it.
TEST(FontFileDialog, ButtonsAreWideEnoughForTheirWords)
{
    FontFolder folder;
    QWidget parent;
    const AppLanguage before = AppLanguages::current();
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        SCOPED_TRACE(AppLanguages::rawValue(language).toStdString());
        AppLanguages::setCurrent(language);
        applyInterfaceLanguage(language);
        std::unique_ptr<QFileDialog> dialog = openIn(parent, folder.dir.path());
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->show();
        QCoreApplication::processEvents();
        auto* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            SCOPED_TRACE(button->text().toStdString());
            const QRect words = button->fontMetrics().boundingRect(button->text());
            EXPECT_GE(button->width(), words.width() + 8);
            EXPECT_GE(button->height(), words.height() + 8);
            EXPECT_GE(button->width(), button->sizeHint().width());
            if (language == AppLanguage::english)
                continue; // a Latin letter stands apart and is underlined
            const QImage marked = button->grab().toImage();
            const QString text = button->text();
            button->setText(QString(text).remove(u'&'));
            EXPECT_EQ(button->grab().toImage(), marked) << "drawn as the word without a marked letter";
            button->setText(text);
        }
    }
    AppLanguages::setCurrent(before);
    applyInterfaceLanguage(before);
}
