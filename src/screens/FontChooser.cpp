/*
 * Lists the font families with a sample of each and stores the one picked in the preferences. The
 * dialog reads the names once, and each change of the search text puts the matching ones into the
 * model. The delegate asks that model for a row's name and for whether it is the font in use, then
 * divides the row from the trailing edge inwards: checkmark, sample, name. The two free functions
 * hold the width arithmetic, apart from the painting. A click or activation ends in choose(),
 * which acts once per dialog.
 */
#include "screens/FontChooser.h"

#include "library/SorvikEdition.h"
#include "settings/AppLanguage.h"
#include "state/ReaderPreferences.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Used by both paint() and sizeHint(); the two must agree, or a row would be measured for another
// size than it draws.
constexpr int samplePixels = 20;
constexpr int checkSize = 16;
constexpr int chooserPadding = 8;

// Name at the leading edge; the sample and a checkmark at the trailing edge.
// The checkmark is painted only for the font in use, but its place is kept in
// every row so the samples line up.
class FontRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // In a left-to-right row 400 wide starting at 0, the padded area spans 8 to 391, the checkmark
    // 376 to 391 and the rest 8 to 368. A sample 120 wide then takes 249 to 368, which leaves 8 to
    // 241 for the name.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style draws the background and selection only. initStyleOption() fills in the row's
        // text, so the text has to be cleared after it, or the name would be drawn twice.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const QString name = index.data(Qt::DisplayRole).toString();
        const bool rightToLeft = option.direction == Qt::RightToLeft;
        const QRect area = option.rect.adjusted(chooserPadding, 0, -chooserPadding, 0);
        const QPalette::ColorRole textRole =
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        // Pen, font and layout direction are changed below; the painter is shared with the other
        // rows, so they are restored at the end.
        painter->save();
        painter->setPen(option.palette.color(textRole));

        // The checkmark's place at the trailing edge.
        const QRect check = QStyle::alignedRect(option.direction, Qt::AlignTrailing | Qt::AlignVCenter,
                                                QSize(checkSize, checkSize), area);
        if (index.data(FontChooser::currentRole).toBool()) {
            const QIcon icon = QIcon::fromTheme(QStringLiteral("checkmark"),
                                                QIcon::fromTheme(QStringLiteral("dialog-ok")));
            if (!icon.isNull())
                icon.paint(painter, check);
            else
                painter->drawText(check, Qt::AlignCenter, QStringLiteral("✓"));
        }

        // The place is taken off whether or not a checkmark was drawn. Right to left, the trailing
        // edge is the left one, so the left side moves instead.
        QRect rest = area;
        if (rightToLeft)
            rest.setLeft(check.right() + chooserPadding);
        else
            rest.setRight(check.left() - chooserPadding);

        QFont sampleFont(name);
        sampleFont.setPixelSize(samplePixels);
        // The name is measured in the list's font, in which it is drawn, not in the sample's.
        const FontSample shown = fontRowSample(sampleFont, SorvikEdition::current().bookTitle,
                                               option.fontMetrics.horizontalAdvance(name), rest.width(), chooserPadding);
        const QRect sampleRect = QStyle::alignedRect(option.direction, Qt::AlignTrailing | Qt::AlignVCenter,
                                                     QSize(shown.width, rest.height()), rest);
        QRect nameRect = rest;
        if (rightToLeft)
            nameRect.setLeft(sampleRect.right() + chooserPadding);
        else
            nameRect.setRight(sampleRect.left() - chooserPadding);

        painter->setFont(option.font);
        // Shortened with "…" when the sample's guaranteed share leaves the name too little room.
        painter->drawText(nameRect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));
        painter->setFont(sampleFont);
        // Set only after the name is drawn, so it affects the sample alone. AlignAbsolute is
        // needed with it: in a right-to-left painter a plain AlignRight would be mirrored to the
        // left.
        painter->setLayoutDirection(Qt::RightToLeft);
        painter->drawText(sampleRect, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                          shown.text);
        painter->restore();
    }

    // The tallest of the sample, the name and the checkmark decides. With heights of 34, 17 and 16
    // the row is 34 + 8 = 42 high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QFont sampleFont(index.data(Qt::DisplayRole).toString());
        sampleFont.setPixelSize(samplePixels);
        const int height = std::max({QFontMetrics(sampleFont).height(), option.fontMetrics.height(), checkSize});
        return QSize(200, height + chooserPadding);
    }
};

// The names with a flag on the one in use.
class FontNamesModel : public QStringListModel {
public:
    // Keeps a reference to the preferences, which must outlive the model.
    FontNamesModel(const ReaderPreferences& preferences, QObject* parent)
        : QStringListModel(parent)
        , m_preferences(preferences)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Compared at each request instead of being stored, so the flag follows the configuration
        // without the list being rebuilt.
        if (role == FontChooser::currentRole)
            return QStringListModel::data(index, Qt::DisplayRole).toString() == m_preferences.configuration().fontName;
        return QStringListModel::data(index, role);
    }

    // QStringListModel makes its rows editable; without this a name could be overwritten in place.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QStringListModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    const ReaderPreferences& m_preferences;
};

} // namespace

// With 300 available and a gap of 8, a name of 100 leaves 192, so a sample of 150 is drawn whole.
// A name of 200 leaves only 92, but the sample may still take 180. The outer maximum turns a
// negative width, from a row narrower than its padding, into 0.
int fontSampleWidth(int nameWidth, int sampleWidth, int available, int gap)
{
    // A long name is shortened before the sample is, down to three fifths of the row.
    const int room = std::max(available - nameWidth - gap, available * 3 / 5);
    return std::max(0, std::min(sampleWidth, room));
}

FontSample fontRowSample(const QFont& font, const QString& sample, int nameWidth, int available, int gap)
{
    // Rounded up: a width rounded to the nearest pixel can fall short of the
    // text's own, and the sample would lose its last letters to "…".
    const QFontMetricsF metrics(font);
    const int width = fontSampleWidth(nameWidth, int(std::ceil(metrics.horizontalAdvance(sample))), available, gap);
    // The text is shortened to the very width that is returned, so the caller's rectangle and the
    // text match.
    return {metrics.elidedText(sample, Qt::ElideRight, width), width};
}

FontChooser::FontChooser(ReaderPreferences& preferences, QWidget* parent)
    : QDialog(parent)
    , m_preferences(preferences)
    , m_names(preferences.fontNames())
    , m_search(new QLineEdit(this))
    , m_list(new QListView(this))
    , m_model(new FontNamesModel(preferences, this))
{
    setWindowTitle(L("Font"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(460, 560);

    m_search->setPlaceholderText(L("Search Fonts"));
    m_search->setClearButtonEnabled(true);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FontRowDelegate(m_list));
    // Row heights differ from family to family, so the view must not apply the first row's height
    // to all of them.
    m_list->setUniformItemSizes(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(L("Cancel"), QDialogButtonBox::RejectRole);
    // A push button in a dialog is auto-default, so Return in the search field would otherwise
    // press Cancel.
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &FontChooser::filter);
    connect(m_list, &QListView::clicked, this, &FontChooser::choose);
    // Activation adds the keyboard's way of choosing to the click above.
    connect(m_list, &QListView::activated, this, &FontChooser::choose);
    // The model starts empty; an empty query fills it with all the names.
    filter(QString());
}

QStringList FontChooser::shownNames() const { return m_model->stringList(); }

// Searches m_names each time, not the names now shown, so deleting a letter brings earlier names
// back. Matches may stand anywhere in the name, whatever the case, and keep their order.
void FontChooser::filter(const QString& query)
{
    if (query.isEmpty()) {
        m_model->setStringList(m_names);
        return;
    }
    QStringList shown;
    for (const QString& name : std::as_const(m_names)) {
        if (name.contains(query, Qt::CaseInsensitive))
            shown.append(name);
    }
    m_model->setStringList(shown);
}

void FontChooser::choose(const QModelIndex& index)
{
    // A double click also activates the row; the first choice closes the sheet.
    if (!index.isValid() || m_chosen)
        return;
    m_chosen = true;
    // The whole configuration is copied and one field changed, so the reader's other settings are
    // written back as they were.
    ReaderConfiguration configuration = m_preferences.configuration();
    configuration.fontName = index.data(Qt::DisplayRole).toString();
    m_preferences.setConfiguration(configuration);
    accept();
}
