/*
 * Builds forms out of sections set one under the other, where a section is a framed box of rows
 * between an optional header and an optional footer. GroupedForm keeps a stretch as the last item
 * of its layout and inserts new sections before it, so they gather at the top and spare height
 * falls below them. A caller adds a section, then fills the returned pointer with rows; the form
 * owns the section, and clear() ends it. The texts made here go through plainLabel, which takes
 * its side from the direction of the interface.
 */
#include "screens/GroupedForm.h"

#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Qt places a label's text by the direction of the text itself unless the
// alignment is absolute.
Qt::Alignment edge(const QWidget* widget, bool leading)
{
    // In a right-to-left interface the leading edge gives (false == true), so false and the right
    // side; the trailing edge gives (false == false), so true and the left side.
    const bool left = (widget->layoutDirection() == Qt::LeftToRight) == leading;
    return leadingEdge(left ? Qt::LeftToRight : Qt::RightToLeft) | Qt::AlignVCenter;
}

} // namespace

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // The side is worked out once, from the direction the label has now. After a later change of
    // direction the alignment has to be set again.
    label->setAlignment(edge(label, true));
    return label;
}

void alignTrailing(QLabel* label) { label->setAlignment(edge(label, false)); }

FormSection::FormSection(const QString& header, QWidget* parent)
    : QWidget(parent)
    , m_box(new QFrame(this))
    , m_rows(new QFormLayout(m_box))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.isEmpty()) {
        m_header = plainLabel(header, this);
        TextStyles::apply(m_header, TextStyle::headline);
        layout->addWidget(m_header);
    }
    // Drawn on the window's own colour: fields and switches, which are drawn on
    // the base colour, must stand out from the box in the dark palette too.
    m_box->setFrameShape(QFrame::StyledPanel);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setHorizontalSpacing(16);
    m_rows->setVerticalSpacing(10);
    m_rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_rows->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(m_box);
}

void FormSection::addRow(const QString& title, QWidget* field)
{
    QLabel* label = plainLabel(title, m_box);
    m_rows->addRow(label, field);
}

void FormSection::addWidget(QWidget* widget) { m_rows->addRow(widget); }

void FormSection::setFooter(const QString& footer)
{
    // The label is made at the first call, so a section without a footer has no empty line below
    // its box. Later calls just replace the text. The constructor has already added the box, so
    // appending puts the footer under it.
    if (!m_footer) {
        m_footer = plainLabel(footer, this);
        m_footer->setWordWrap(true);
        TextStyles::apply(m_footer, TextStyle::caption, true);
        layout()->addWidget(m_footer);
    }
    m_footer->setText(footer);
}

QString FormSection::header() const { return m_header ? m_header->text() : QString(); }

int FormSection::rowCount() const { return m_rows->rowCount(); }

QString FormSection::footer() const { return m_footer ? m_footer->text() : QString(); }

GroupedForm::GroupedForm(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(22);
    m_layout->addStretch(1);
}

FormSection* GroupedForm::addSection(const QString& header)
{
    auto* section = new FormSection(header, this);
    // The stretch sits at count() - 1. With two sections the count is 3, so the new section goes
    // in at index 2 and pushes the stretch to index 3.
    m_layout->insertWidget(m_layout->count() - 1, section);
    m_sections.append(section);
    return section;
}

void GroupedForm::clear()
{
    // Deleting a widget also takes it out of its parent's layout, so the stretch is left alone
    // there and the index in addSection stays right. Pointers handed out earlier by addSection or
    // sections() dangle from here on.
    for (FormSection* section : std::as_const(m_sections))
        delete section;
    m_sections.clear();
}
