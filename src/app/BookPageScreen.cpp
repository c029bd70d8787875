/*
 * Frames a book page view with a bar holding two lines of text and two page-turn buttons. The page
 * view is the source of everything shown: its title and subtitle signals run one function that
 * copies both texts into the labels and the title into this widget's own window title.
 */
#include "app/BookPageScreen.h"

#include "screens/BookPageView.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

BookPageScreen::BookPageScreen(StudyStore& store, const BookHit& hit, QWidget* parent)
    : QWidget(parent)
    , m_page(new BookPageView(store, hit))
    , m_title(plainTextLabel(QString()))
    , m_subtitle(plainTextLabel(QString()))
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("pageToolbar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 4, 8, 4);
    barLayout->setSpacing(2);
    // The work's title with the page's volume:page under it, at the
    // interface's leading side whatever the title's script.
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    for (QLabel* line : {m_title, m_subtitle}) {
        line->setAlignment(leadingEdge(layoutDirection()) | Qt::AlignVCenter);
        titles->addWidget(line);
    }
    m_title->setWordWrap(true);
    TextStyles::apply(m_title, TextStyle::headline);
    TextStyles::apply(m_subtitle, TextStyle::caption, true);
    barLayout->addLayout(titles, 1);
    for (QAction* turn : {m_page->previousAction(), m_page->nextAction()}) {
        auto* button = new QToolButton;
        // The button takes its icon, tooltip and enabled state from the page's action and follows
        // them, so no separate updating is needed here.
        button->setDefaultAction(turn);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        barLayout->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_page, 1);
    const auto follow = [this] {
        setWindowTitle(m_page->windowTitle());
        m_title->setText(m_page->windowTitle());
        m_subtitle->setText(m_page->subtitle());
    };
    connect(m_page, &QWidget::windowTitleChanged, this, follow);
    connect(m_page, &BookPageView::subtitleChanged, this, follow);
    // Called once by hand, since whatever the page set in its constructor was signalled before
    // these connections existed.
    follow();
}
