#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include "views/Layouts.h"

class QFormLayout;
class QLabel;
class QVBoxLayout;

// A label for text that is shown as it is: plain text always, never guessed
// rich text, so a title holding "<b>" shows the characters. It sits at the
// leading edge of the interface, whatever the direction of its own text (an
// Arabic title in the English interface starts at the left like the rest).
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// Moves a label's text to the trailing edge of the interface.
void alignTrailing(QLabel* label);

// One group of a grouped form: an optional header above a box of rows and an
// optional footer below it, both in the smaller secondary text.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    // A row with a title at the leading edge and its control at the trailing edge.
    void addRow(const QString& title, QWidget* field);
    // A row of its own width.
    void addWidget(QWidget* widget);
    void setFooter(const QString& footer);

    QString header() const;
    QString footer() const;
    int rowCount() const;
    // The box that holds the rows.
    QFrame* box() const { return m_box; }

private:
    QLabel* m_header = nullptr;
    QLabel* m_footer = nullptr;
    QFrame* m_box;
    QFormLayout* m_rows;
};

// Sections one under the other, as the settings and the sources screens show them.
class GroupedForm : public QWidget {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);

    FormSection* addSection(const QString& header = {});
    QList<FormSection*> sections() const { return m_sections; }
    // Removes every section.
    void clear();

private:
    QVBoxLayout* m_layout;
    QList<FormSection*> m_sections;
};
