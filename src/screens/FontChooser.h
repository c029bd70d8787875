#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListView;
class QStringListModel;
class ReaderPreferences;

// How wide a row of the font chooser draws its sample, in a row `available`
// wide whose name needs `nameWidth` and `gap` before the sample: the whole
// sample whenever the name still fits beside it; otherwise what the name
// leaves, but at least three fifths of the row.
int fontSampleWidth(int nameWidth, int sampleWidth, int available, int gap);

// What such a row draws of its sample in the font, and how wide.
struct FontSample {
    QString text;
    int width = 0;
};
FontSample fontRowSample(const QFont& font, const QString& sample, int nameWidth, int available, int gap);

// The sheet in which the reader picks the reading font by name: every family,
// filtered by a search text, each with a sample of the base book's title in
// that family and a checkmark on the one in use. A choice becomes the reading
// font and closes the sheet; "Cancel" changes nothing.
class FontChooser : public QDialog {
    Q_OBJECT
public:
    explicit FontChooser(ReaderPreferences& preferences, QWidget* parent = nullptr);

    // The names listed now, in order.
    QStringList shownNames() const;
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }

    // The role under which a row says whether it is the font in use.
    static constexpr int currentRole = Qt::UserRole + 1;

private:
    void filter(const QString& query);
    void choose(const QModelIndex& index);

    ReaderPreferences& m_preferences;
    // Read once per opening: asking the font database is not free.
    QStringList m_names;
    QLineEdit* m_search;
    QListView* m_list;
    QStringListModel* m_model;
    bool m_chosen = false;
};
