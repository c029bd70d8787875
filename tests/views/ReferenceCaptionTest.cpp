#include "views/ReferenceCaption.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <optional>

// The caption is cut again whenever what it is drawn in changes, in any
// order: a width it had before, a larger font at the same width.
TEST(ReferenceCaption, CutAgainAtEachWidthAndFont)
{
    ReferenceCaption caption(QStringLiteral("شرح كوينور على متن تالفيرا"), QStringLiteral("2:114"), std::nullopt);
    const auto fits = [&caption] {
        return caption.fontMetrics().horizontalAdvance(caption.shownText()) <= caption.textRect().width();
    };
    const int whole = caption.sizeHint().width();
    const int narrow = caption.minimumSizeHint().width() + 10;
    for (const int width : {whole, narrow, whole, narrow}) {
        caption.resize(width, caption.sizeHint().height());
        EXPECT_EQ(caption.shownText() == caption.text(), width == whole) << width;
        EXPECT_TRUE(fits()) << width;
    }

    caption.resize(whole, caption.sizeHint().height());
    ASSERT_EQ(caption.shownText(), caption.text());
    QFont larger = caption.font();
    larger.setPixelSize(QFontMetrics(larger).height() * 2);
    caption.setFont(larger);
    EXPECT_NE(caption.shownText(), caption.text()) << "the old width is too narrow for the larger font";
    EXPECT_TRUE(caption.shownText().endsWith(QStringLiteral(" 2:114")));
    EXPECT_TRUE(fits());
}
