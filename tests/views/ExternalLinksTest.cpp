#include "settings/AppLanguage.h"
#include "views/ExternalLinks.h"
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A stand-in for the desktop's opener, first on PATH: it records its
// arguments, waits until the test lets it go (a minute at the most, should
// the test stop first), and ends with the given status (or is killed). With no status it is absent, and nothing on PATH opens links.
class StandInOpener {
public:
    explicit StandInOpener(std::optional<int> status)
        : m_path(qgetenv("PATH"))
    {
        if (status) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            const QByteArray end = *status < 0 ? QByteArray("kill -9 $$") : "exit " + QByteArray::number(*status);
            script.write("#!/bin/sh\nhere=$(dirname \"$0\")\nprintf '%s|' \"$#\" \"$@\" > \"$here/arguments\"\n"
                         "i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n" + end + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
        } else {
            qputenv("PATH", QFile::encodeName(m_dir.path()));
        }
    }
    ~StandInOpener() { qputenv("PATH", m_path); }

    void letGo()
    {
        QFile go(m_dir.filePath(QStringLiteral("go")));
        EXPECT_TRUE(go.open(QIODevice::WriteOnly));
    }

    // What it was given, as "count|argument|…"; empty before it ran.
    QString arguments() const
    {
        QFile file(m_dir.filePath(QStringLiteral("arguments")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

struct LinkCase {
    const char* name;
    AppLanguage language;
    QUrl url;
    // How the opener ends: its exit status, -1 killed; none: there is no opener.
    std::optional<int> status;
    // What the user is told; empty: nothing.
    QString told;
};

const QUrl page(QStringLiteral("https://openiti.org/terms-of-use.html"));
const QUrl mail(QStringLiteral("mailto:support@example.org?body=%D8%A7%D9%84%D8%B7%D9%87%D8%A7%D8%B1%D8%A9"));

QString leftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

const QString pageNotOpened = QStringLiteral("No application on this system could open ") + leftToRight(page.toString()) + u'.';

// A link whose opener is missing, or ends in failure (no handler for the
// address: status 3), is told in an alert over the window it was clicked in,
// in the interface's language, once the opener has ended; until then the
// window goes on. One that opens is not told.
TEST(ExternalLinks, ALinkNothingOpensIsToldOverItsWindow)
{
    const QList<LinkCase> cases = {
        {"a page with a browser", AppLanguage::english, page, 0, {}},
        {"a page without a browser", AppLanguage::english, page, 3, pageNotOpened},
        {"a page whose opener is killed", AppLanguage::english, page, -1, pageNotOpened},
        {"a page with no opener at all", AppLanguage::english, page, std::nullopt, pageNotOpened},
        {"a page without a browser, in Arabic", AppLanguage::arabic, page, 3,
         QStringLiteral("لم يتمكّن أي تطبيق على هذا النظام من فتح ") + leftToRight(page.toString()) + u'.'},
        {"a message with a mail program", AppLanguage::english, mail, 0, {}},
        {"a message without a mail program", AppLanguage::english, mail, 3,
         QStringLiteral("No mail application on this system could start the message.")},
        {"a message without a mail program, in Arabic", AppLanguage::arabic, mail, std::nullopt,
         QStringLiteral("لم يتمكّن أي تطبيق بريد على هذا النظام من بدء الرسالة.")},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppLanguages::setCurrent(c.language);
        applyInterfaceLanguage(c.language);
        StandInOpener opener(c.status);
        QWidget window;
        auto* link = new LinkButton(QStringLiteral("Terms"), c.url, &window);
        (new QVBoxLayout(&window))->addWidget(link);
        window.show();

        QTest::mouseClick(link, Qt::LeftButton);
        if (c.status) {
            // Running, held by the test: the click has returned and nothing is told yet.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.arguments().isEmpty(); }, 10000));
            EXPECT_EQ(ExternalLinks::openersRunning(), 1);
            EXPECT_EQ(ExternalLinks::failureAlert(&window), nullptr);
            // The address whole, as one argument.
            EXPECT_EQ(opener.arguments(), QStringLiteral("1|") + QString::fromLatin1(c.url.toEncoded()) + u'|');
            opener.letGo();
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return ExternalLinks::openersRunning() == 0; }, 10000));
        QCoreApplication::processEvents();
        QMessageBox* alert = ExternalLinks::failureAlert(&window);
        if (c.told.isEmpty()) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->text(), c.told);
        EXPECT_EQ(alert->windowTitle(),
                  c.language == AppLanguage::arabic ? QStringLiteral("تعذّر فتح الرابط") : QStringLiteral("Link Not Opened"));
        // Clicked again while it is up: still one alert.
        link->click();
        opener.letGo();
        ASSERT_TRUE(QTest::qWaitFor([] { return ExternalLinks::openersRunning() == 0; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.findChildren<QMessageBox*>().size(), 1);
    }
    AppLanguages::setCurrent(AppLanguage::english);
    applyInterfaceLanguage(AppLanguage::english);
}

} // namespace
