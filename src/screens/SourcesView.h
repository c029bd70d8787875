#pragma once

#include <QLocale>
#include <QWidget>

class GroupedForm;
class StudyStore;

// What the offline library holds: its counts with a note on how far the links
// can be trusted, every source text with its author and a link to its source,
// and the text project's terms. Follows the store's statistics and sources.
class SourcesView : public QWidget {
    Q_OBJECT
public:
    // Counts are written with the grouping of numberLocale (the system's);
    // the words around them follow the interface language.
    explicit SourcesView(StudyStore& store, const QLocale& numberLocale = QLocale::system(),
                         QWidget* parent = nullptr);

    GroupedForm* form() const { return m_form; }

private:
    void rebuild();

    StudyStore& m_store;
    QLocale m_numberLocale;
    GroupedForm* m_form;
};
