#include "settings/AppLanguage.h"
#include "support/widgets/TextPlacement.h"
#include "views/ContentUnavailableView.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

// The query keeps the order it is read in inside the sentence of either
// language: "2 الماء" reads from the right, its digit first, not pulled to
// the left by the English around it.
TEST(ContentUnavailableViewTest, NoResultsNamesTheQueryInItsOwnDirection)
{
    const QString query = QStringLiteral("2 الماء");
    for (AppLanguage language : AppLanguages::allCases()) {
        SCOPED_TRACE(AppLanguages::rawValue(language).toStdString());
        AppLanguages::setCurrent(language);
        const Qt::LayoutDirection direction = language == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight;
        const std::unique_ptr<ContentUnavailableView> view(ContentUnavailableView::noResults(query));
        const auto* title = view->findChild<QLabel*>(QStringLiteral("unavailableTitle"));
        ASSERT_TRUE(title);
        const QString text = title->text();
        const qsizetype start = text.indexOf(query);
        ASSERT_GE(start, 0);
        const QList<qreal> carets = caretPositions(text, title->font(), direction);
        EXPECT_GT(carets[start], carets[start + 2]) << text.toStdString();
    }
    AppLanguages::setCurrent(AppLanguage::english);
}
