#include "app/BookPageScreen.h"

#include "screens/BookPageView.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

BookPageScreen::BookPageScreen(StudyStore& store, const BookHit& hit, QWidget* parent)
    : QWidget(parent)
    , m_page(new BookPageView(store, hit))
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("pageToolbar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    barLayout->setSpacing(2);
    barLayout->addStretch(1);
    for (QAction* turn : {m_page->previousAction(), m_page->nextAction()}) {
        auto* button = new QToolButton;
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
    setWindowTitle(m_page->windowTitle());
    connect(m_page, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
}
