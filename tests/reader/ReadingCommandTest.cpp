/*
 * Checks how the target of a reading command is found from the focused widget: the search starts
 * at that widget itself, climbs its parents and stops at the window's edge.
 */
#include "reader/ReadingCommand.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Target : public QWidget, public ReadingCommandTarget {
public:
    using QWidget::QWidget;
    bool canPerform(ReadingCommand) const override { return true; }
    void perform(ReadingCommand) override {}
};

} // namespace

TEST(ReadingCommandTarget, IsTheNearestTargetAboveTheFocusWithinItsWindow)
{
    QWidget window;
    auto* outer = new Target(&window);
    auto* inner = new Target(outer);
    auto* field = new QLineEdit(inner);
    auto* aside = new QLineEdit(&window);
    // The dialog is a child of inner but a window of its own, which ends the climb from
    // sheetField. Declared after window, it is destroyed first, so window never deletes a stack
    // object.
    QDialog sheet(inner);
    auto* sheetField = new QLineEdit(&sheet);

    EXPECT_EQ(ReadingCommandTarget::nearest(field), inner);
    EXPECT_EQ(ReadingCommandTarget::nearest(inner), inner);
    EXPECT_EQ(ReadingCommandTarget::nearest(aside), nullptr);
    // A sheet's commands never reach the text under it.
    EXPECT_EQ(ReadingCommandTarget::nearest(sheetField), nullptr);
    EXPECT_EQ(ReadingCommandTarget::nearest(nullptr), nullptr);
}
