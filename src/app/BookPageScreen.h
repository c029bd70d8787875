#pragma once

#include "library/LibraryRecords.h"

#include <QWidget>

class BookPageView;
class StudyStore;

// The main window's page destination: a commentary book page (no matn text,
// no open action) under a bar with its two page turns, named after the
// page's work.
class BookPageScreen : public QWidget {
    Q_OBJECT
public:
    BookPageScreen(StudyStore& store, const BookHit& hit, QWidget* parent = nullptr);

    BookPageView* page() const { return m_page; }

private:
    BookPageView* m_page;
};
