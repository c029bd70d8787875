#pragma once

#include "app/TourPages.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class StudyStore;
class TourDots;

// The welcome sheet's content: the choice of interface language while none is
// chosen, else the six-page tour. The tour starts at its first page whenever
// the view is built; ending it clears the store's tutorial request and closes
// the sheet through `dismiss`.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{520, 440};

    WelcomeView(StudyStore& store, std::function<void()> dismiss, QWidget* parent = nullptr);

    // The tour page shown; 0 while the language choice is shown.
    int page() const { return m_page; }

private:
    void rebuild();
    QWidget* languageChoice();
    QWidget* tour();
    void showPage(int page);
    void finish();

    StudyStore& m_store;
    std::function<void()> m_dismiss;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    int m_page = 0;
    QList<TourPage> m_pages;

    // The tour's parts, refreshed for each page.
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    TourDots* m_dots = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
};
