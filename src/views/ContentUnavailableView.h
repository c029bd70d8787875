#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// What stands where results would be when there are none: a symbol, a title
// and a line of description, centred. The texts are shown as given (the
// caller has looked them up), never as rich text.
class ContentUnavailableView : public QWidget {
    Q_OBJECT
public:
    ContentUnavailableView(const QString& symbol, const QString& title, const QString& description,
                           QWidget* parent = nullptr);

    // The standard view for a search that found nothing, naming the query as
    // typed: its first 80 characters at most, in its own direction.
    static ContentUnavailableView* noResults(const QString& query, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const;
    QString description() const;

protected:
    // The symbol is drawn again from the other theme when the appearance changes.
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();

    QString m_symbol;
    QLabel* m_image;
    QLabel* m_title;
    QLabel* m_description;
};
