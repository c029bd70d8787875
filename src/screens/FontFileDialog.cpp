#include "screens/FontFileDialog.h"

#include "settings/AppLanguage.h"
#include "settings/DirectionIsolates.h"
#include "views/InterfaceLanguage.h"
#include "views/RightToLeftIconButtons.h"
#include "views/WholeWordMnemonics.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QPainter>
#include <QProxyStyle>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// The columns of a file's size, kind and last change, as the file model lays
// its columns out.
constexpr int sizeColumn = 1;
constexpr int kindColumn = 2;
constexpr int modifiedColumn = 3;
// Between a button's words and its edges, above and below.
constexpr int buttonPadding = 5;
// Between a cell's text and the next column.
constexpr int cellPadding = 20;

// A file's size in the interface's language, digits and unit: Qt's own
// leaves "KiB" in English beside a translated "bytes".
QString sizeText(qint64 bytes)
{
    if (bytes < 1000)
        return L(QStringLiteral("%lld bytes"), bytes);
    const QLocale locale = interfaceLocale(AppLanguages::current());
    double value = double(bytes) / 1000;
    for (const QString& unit : {QStringLiteral("%@ KB"), QStringLiteral("%@ MB")}) {
        // Rounded as it is shown: 999.96 KB reads "1.0 MB", never "1,000.0 KB".
        if (std::round(value * 10) < 10000)
            return L(unit, locale.toString(value, 'f', 1));
        value /= 1000;
    }
    return L(QStringLiteral("%@ GB"), locale.toString(value, 'f', 1));
}

// The file model formats its sizes and dates in the system's locale, which
// need not be the interface's: an English date laid out right to left reads
// scrambled. Its kinds ("Folder", "ttf File") have no Arabic in Qt's
// translations.
class InterfaceColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        if (index.column() == modifiedColumn) {
            const QDateTime modified = files->lastModified(file);
            if (modified.isValid())
                return interfaceLocale(AppLanguages::current()).toString(modified, QLocale::ShortFormat);
        } else if (index.column() == sizeColumn && !files->isDir(file)) {
            return sizeText(files->size(file));
        } else if (index.column() == kindColumn) {
            const QFileInfo info = files->fileInfo(file);
            if (info.isDir())
                return L(QStringLiteral("Folder"));
            if (info.suffix().isEmpty())
                return L(QStringLiteral("File"));
            return L(QStringLiteral("%@ File"), DirectionIsolates::leftToRight(info.suffix()));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt paints the path of the folder shown with the application's direction,
// which lays "/tmp/x" out as "tmp/x/" in Arabic.
class LeftToRightText : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        painter->save();
        painter->setLayoutDirection(Qt::LeftToRight);
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
        painter->restore();
    }
};

} // namespace

QString fontFileFilter()
{
    // The dialog takes the patterns from the last parentheses, which must end
    // the filter and hold nothing else; it shows only what stands before them
    // (the filter's details hidden), which names the patterns once more,
    // isolated.
    const QString patterns = QStringLiteral("*.ttf *.otf");
    return L(QStringLiteral("Font Files")) + QStringLiteral(" (") + DirectionIsolates::leftToRight(patterns) + QStringLiteral(") (")
        + patterns + QLatin1Char(')');
}

QFileDialog* makeFontFileDialog(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent->window(), L(QStringLiteral("Import Font File…")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A desktop's own dialog would speak the desktop's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(fontFileFilter());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setProxyModel(new InterfaceColumns(dialog));
    // The size and date columns are as wide as their longest values, lest
    // they be cut short.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics = details->fontMetrics();
        int size = 0;
        for (const qint64 bytes : {qint64(999), qint64(999'900), qint64(999'900'000), qint64(999'900'000'000)})
            size = std::max(size, metrics.horizontalAdvance(sizeText(bytes)));
        details->header()->resizeSection(sizeColumn, size + cellPadding);
        const QString longest = interfaceLocale(AppLanguages::current())
                                    .toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
        details->header()->resizeSection(modifiedColumn, metrics.horizontalAdvance(longest) + cellPadding);
    }
    // A path reads left to right, whatever the dialog's direction.
    if (auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
        auto* leftToRight = new LeftToRightText;
        leftToRight->setParent(dialog);
        lookIn->setStyle(leftToRight);
        lookIn->setLayoutDirection(Qt::LeftToRight);
    }
    // Qt's Arabic marks a letter inside the buttons' words, and sets those
    // words away from their icons; and their letters come from a fallback
    // font whose marks reach further above and below than the interface
    // font's, by which a button takes its height.
    auto* buttonStyle = new RightToLeftIconButtonStyle(new WholeWordMnemonicStyle);
    buttonStyle->setParent(dialog);
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        for (QAbstractButton* button : buttons->buttons()) {
            button->setStyle(buttonStyle);
            const int words = button->fontMetrics().boundingRect(button->text()).height();
            button->setMinimumHeight(std::max(button->sizeHint().height(), words + 2 * buttonPadding));
        }
    return dialog;
}
