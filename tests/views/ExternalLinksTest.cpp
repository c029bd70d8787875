#include "settings/AppLanguage.h"
#include "views/ExternalLinks.h"
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Takes every address of its scheme, as a browser registered for it would.
class Handler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

struct LinkCase {
    const char* name;
    AppLanguage language;
    QUrl url;
    // The scheme a handler is registered for; none: this system has none.
    QString handled;
    // What the user is told; empty: nothing.
    QString told;
};

const QUrl page(QStringLiteral("https://openiti.org/terms-of-use.html"));
const QUrl mail(QStringLiteral("mailto:support@example.org?body=%D8%A7%D9%84%D8%B7%D9%87%D8%A7%D8%B1%D8%A9"));

QString leftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

// A link that nothing on the system opens is told in an alert over the window
// it was clicked in, in the interface's language; one that opens is not.
TEST(ExternalLinks, ALinkNothingOpensIsToldOverItsWindow)
{
    const QList<LinkCase> cases = {
        {"a page with a browser", AppLanguage::english, page, QStringLiteral("https"), {}},
        {"a page without a browser", AppLanguage::english, page, {},
         QStringLiteral("No application on this system could open ") + leftToRight(page.toString()) + u'.'},
        {"a page without a browser, in Arabic", AppLanguage::arabic, page, {},
         QStringLiteral("لم يتمكّن أي تطبيق على هذا النظام من فتح ") + leftToRight(page.toString()) + u'.'},
        {"a message with a mail program", AppLanguage::english, mail, QStringLiteral("mailto"), {}},
        {"a message without a mail program", AppLanguage::english, mail, QStringLiteral("https"),
         QStringLiteral("No mail application on this system could start the message.")},
        {"a message without a mail program, in Arabic", AppLanguage::arabic, mail, {},
         QStringLiteral("لم يتمكّن أي تطبيق بريد على هذا النظام من بدء الرسالة.")},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppLanguages::setCurrent(c.language);
        applyInterfaceLanguage(c.language);
        Handler handler;
        if (!c.handled.isEmpty())
            QDesktopServices::setUrlHandler(c.handled, &handler, "open");
        QWidget window;
        auto* link = new LinkButton(QStringLiteral("Terms"), c.url, &window);
        (new QVBoxLayout(&window))->addWidget(link);
        window.show();

        QTest::mouseClick(link, Qt::LeftButton);
        QCoreApplication::processEvents();
        QMessageBox* alert = ExternalLinks::failureAlert(&window);
        if (c.told.isEmpty()) {
            EXPECT_EQ(alert, nullptr);
            EXPECT_EQ(handler.opened, QList<QUrl>{c.url});
        } else {
            ASSERT_NE(alert, nullptr);
            EXPECT_TRUE(alert->isVisible());
            EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
            EXPECT_EQ(alert->text(), c.told);
            EXPECT_EQ(alert->windowTitle(),
                      c.language == AppLanguage::arabic ? QStringLiteral("تعذّر فتح الرابط") : QStringLiteral("Link Not Opened"));
            EXPECT_TRUE(handler.opened.isEmpty());
            // Clicked again while it is up: still one alert.
            link->click();
            EXPECT_EQ(window.findChildren<QMessageBox*>().size(), 1);
        }
        if (!c.handled.isEmpty())
            QDesktopServices::unsetUrlHandler(c.handled);
    }
    AppLanguages::setCurrent(AppLanguage::english);
    applyInterfaceLanguage(AppLanguage::english);
}

} // namespace

#include "ExternalLinksTest.moc"
