/*
 * Drives language changes through the store and checks what follows: the application's direction
 * and locale, and the rebuilding of a RelabelHost's child. labelledChild is the factory given to
 * the host; it counts its calls and fixes its text when built, so a new text proves a new child.
 * The host rebuilds from a queued call, so settle() has to run before a new child can be expected.
 */
#include "ViewStore.h"

#include "views/RelabelHost.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using InterfaceLanguageTest = ViewStoreTest;

// A child whose text is looked up when it is made, with a button that
// switches the language from inside it.
QWidget* labelledChild(StudyStore& store, int& made)
{
    ++made;
    auto* child = new QWidget;
    auto* layout = new QVBoxLayout(child);
    auto* label = new QLabel(L(QStringLiteral("Appearance")));
    label->setObjectName(QStringLiteral("title"));
    label->setTextFormat(Qt::PlainText);
    auto* button = new QPushButton(QStringLiteral("switch"));
    button->setObjectName(QStringLiteral("switch"));
    // The click handler runs inside the child that the switch will replace, so that child has to
    // outlive this call.
    QObject::connect(button, &QPushButton::clicked, &store, [&store] {
        store.setLanguage(store.language() == AppLanguage::arabic ? AppLanguage::english : AppLanguage::arabic);
    });
    layout->addWidget(label);
    layout->addWidget(button);
    return child;
}

QString title(const RelabelHost& host) { return host.child()->findChild<QLabel*>(QStringLiteral("title"))->text(); }

} // namespace

TEST_F(InterfaceLanguageTest, TheApplicationMirrorsAndFormatsInTheChosenLanguage)
{
    followInterfaceLanguage(*store);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight) << "no language chosen counts as English";
    const QLocale processDefault;

    store->setLanguage(AppLanguage::arabic);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QWidget window;
    // Polishing normally waits until a widget is shown; forcing it lets direction and locale be
    // read from a window that stays hidden.
    window.ensurePolished();
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft) << "a new top-level window";
    EXPECT_EQ(window.locale().language(), QLocale::Arabic);
    EXPECT_EQ(QLocale(), processDefault) << "worker threads read the default locale: it never changes";

    store->setLanguage(std::nullopt);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight) << "an open window follows";
    EXPECT_EQ(window.locale().language(), QLocale::English);
}

TEST_F(InterfaceLanguageTest, AChangeOfLanguageRebuildsTheChildLater)
{
    int made = 0;
    RelabelHost host(*store, [&] { return labelledChild(*store, made); });
    QSignalSpy rebuilt(&host, &RelabelHost::rebuilt);
    QPointer<QWidget> first = host.child();
    EXPECT_EQ(title(host), QStringLiteral("Appearance"));

    // The store goes from no language to English, but the language in effect stays the same, so
    // the count stays at 1.
    store->setLanguage(AppLanguage::english);
    settle();
    EXPECT_EQ(made, 1) << "English was already in effect";

    store->setLanguage(AppLanguage::arabic);
    EXPECT_EQ(host.child(), first) << "not while the change is being announced";
    settle();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_TRUE(first.isNull()) << "the old child is gone";
    EXPECT_EQ(host.builtFor(), AppLanguage::arabic);
    EXPECT_EQ(title(host), L(QStringLiteral("Appearance")));
    // Without this, the check above would also pass if L returned the English text in both
    // languages.
    EXPECT_NE(title(host), QStringLiteral("Appearance"));

    // There and back before the queued call runs: nothing to rebuild.
    store->setLanguage(AppLanguage::english);
    // By the time the queued call runs the language is Arabic again, which is what the child was
    // built for, so the count stays at 2.
    store->setLanguage(AppLanguage::arabic);
    settle();
    EXPECT_EQ(made, 2);
}

TEST_F(InterfaceLanguageTest, AButtonInsideTheChildCanSwitchTheLanguage)
{
    int made = 0;
    RelabelHost host(*store, [&] { return labelledChild(*store, made); });
    host.resize(300, 200);
    host.show();
    for (const AppLanguage expected : {AppLanguage::arabic, AppLanguage::english, AppLanguage::arabic}) {
        QPointer<QWidget> before = host.child();
        auto* button = host.child()->findChild<QPushButton*>(QStringLiteral("switch"));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        EXPECT_EQ(store->language(), expected);
        EXPECT_TRUE(before.isNull());
        EXPECT_TRUE(host.child()->isVisible());
    }
    // One child from the host's construction and one for each of the three clicks.
    EXPECT_EQ(made, 4);
}
