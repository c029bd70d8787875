#pragma once

#include "library/LibraryRecords.h"

#include <QWidget>

class BookPageView;
class QLabel;
class StudyStore;

// The main window's page destination: a commentary book page (no matn text,
// no open action) under a bar with its work's title, its volume:page and its
// two page turns, named after the page's work.
class BookPageScreen : public QWidget {
    Q_OBJECT
public:
    BookPageScreen(StudyStore& store, const BookHit& hit, QWidget* parent = nullptr);

    BookPageView* page() const { return m_page; }
    QLabel* subtitle() const { return m_subtitle; }

private:
    BookPageView* m_page;
    QLabel* m_title;
    QLabel* m_subtitle;
};
