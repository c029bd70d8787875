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
    return dialog;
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

// In either language: the filter is titled and lists the fonts alone, dates
// and kinds read in the interface's language, and every button shows its
// whole word. The screenshots are looked at as well.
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
        const auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QList<QStringList> rows = shownRows(*dialog);
        EXPECT_EQ(rows.size(), 3) << "the folder and the two fonts";
        for (const QStringList& row : rows) {
            SCOPED_TRACE(row.join(u'|').toStdString());
            EXPECT_FALSE(row[0].endsWith(u".txt"));
            const bool isFolder = row[0] == QStringLiteral("More");
            EXPECT_LT(details->fontMetrics().horizontalAdvance(row[3]), details->header()->sectionSize(3))
                << "the date is shown whole";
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
