/*
 * Tests the update check in two layers: the ReleaseFeed functions that compare versions, read a
 * feed's body and decide which addresses may be fetched, then UpdateController against a local
 * FeedServer. A test sets the server's reply first and then calls checkForUpdates(), which opens
 * the dialog; where a request is sent, finish() waits for the outcome before the state and the
 * dialog's text are read. The server's list of requests shows whether and how often the feed was
 * asked. Later tests run the whole application, switch the language under an open dialog and take
 * screenshots.
 */
#include "AppTest.h"
#include "FeedServer.h"

#include "app/MainWindow.h"
#include "app/ReleaseFeed.h"
#include "app/UpdateController.h"
#include "screens/ReleaseInformation.h"
#include "support/AwaitTask.h"
#include "support/FloodServer.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/TextPlacement.h"

#include "views/InterfaceLanguage.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

QVersionNumber version(const char* text) { return QVersionNumber::fromString(QString::fromLatin1(text)); }

TEST(ReleaseFeedTest, VersionsCompareByNumberWithTrailingZerosIgnored)
{
    struct Case {
        const char* listed;
        const char* running;
        bool newer;
    };
    // 1.10 is newer than 1.9 because 10 is more than 9, though as text it would sort lower. 1.2
    // and 1.2.0 are equal, so neither is newer, whichever of them is running.
    const Case cases[] = {
        {"1.10", "1.9", true},  {"1.9", "1.10", false}, {"1.2", "1.2.0", false}, {"1.2.0", "1.2", false},
        {"1.2.1", "1.2", true}, {"2", "1.99.99", true}, {"1.0.0", "1.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReleaseFeed::isNewer(version(c.listed), version(c.running)), c.newer) << c.listed << " vs " << c.running;
}

TEST(ReleaseFeedTest, ABodyListsAVersionOnlyAsTextThatIsNothingElse)
{
    struct Case {
        QByteArray body;
        // Empty when the body lists no usable version.
        std::optional<QVersionNumber> listed;
    };
    // Unknown keys are ignored and spaces around the version are trimmed. A JSON number, a suffix
    // such as "-beta", a missing key, an array at the top and cut-off JSON each give nothing;
    // "1.2-beta" is refused whole, not shortened to 1.2.
    const Case cases[] = {
        {R"({"version": "1.10.2"})", version("1.10.2")},
        {R"({"version": "2", "notes": "<b>x</b>"})", version("2")},
        {R"({"version": 1.1})", std::nullopt},
        {R"({"version": "1.2-beta"})", std::nullopt},
        {R"({"version": " 1.2 "})", version("1.2")},
        {R"({"version": ""})", std::nullopt},
        {R"({"name": "1.2"})", std::nullopt},
        {R"(["1.2"])", std::nullopt},
        {R"({"version": "1.2")", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReleaseFeed::listedVersion(c.body), c.listed) << c.body.toStdString();
}

TEST(ReleaseFeedTest, OnlyHttpsOrPlainHttpToTheLoopbackIsFetched)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://releases.example.org/feed.json", true},
        {"http://127.0.0.1:8080/feed", true},
        {"http://[::1]:8080/feed", true},
        {"http://releases.example.org/feed.json", false},
        {"http://localhost/feed", false},
        {"http://127.0.0.1.example.org/feed", false},
        {"ftp://releases.example.org/feed", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"not a url", false},
    };
    for (const auto& [text, fetched] : cases)
        EXPECT_EQ(ReleaseFeed::fetchableAddress(QString::fromLatin1(text)).has_value(), fetched) << text;
}

// A feed sent as fast as the connection takes it, with no true length to
// refuse it by ahead, is stopped at the feed's cap and counts as a failure.
TEST(ReleaseFeedTest, AFloodingFeedIsStoppedAtItsCapWithLittleMemory)
{
    for (const FloodServer::Framing framing : FloodServer::framings) {
        SCOPED_TRACE(FloodServer::name(framing));
        FloodServer flood(framing);
        QUrl address = flood.address();
        address.setPath(QStringLiteral("/feed"));
        QNetworkAccessManager network;
        expectFloodStopped(flood, ReleaseFeed::maximumBytes, [&] {
            // The 60 second limit is generous so that the size cap, and not the clock, is what
            // ends the fetch.
            EXPECT_EQ(awaitTask(ReleaseFeed::fetch(network, address, 60s)), std::nullopt);
        });
    }
}

class UpdateControllerTest : public AppTest {
protected:
    FeedServer feed;

    // Waits until the check has an outcome, whichever it is; returns at once when none is running.
    static void finish(UpdateController& updater)
    {
        waitFor([&] { return updater.state() != UpdateController::State::checking; });
    }

    // The dialog's text, or an empty string while there is no dialog.
    static QString shown(const UpdateController& updater)
    {
        return updater.dialog() != nullptr ? updater.dialog()->text() : QString();
    }
};

TEST_F(UpdateControllerTest, TheFeedsAnswerDecidesAndEveryFailureSaysSo)
{
    using State = UpdateController::State;
    // The expected states below are worked out against 1.0.0, so a change of the program's version
    // has to be followed in the table.
    ASSERT_EQ(ReleaseFeed::runningVersion(), version("1.0.0"));
    struct Case {
        const char* name;
        FeedServer::Reply reply;
        State state;
    };
    // Well-formed JSON that names a newer version, so its size of more than 70 KiB is the only
    // reason for it to fail.
    const QByteArray oversized = R"({"version": "9.0", "padding": ")" + QByteArray(70 * 1024, 'x') + R"("})";
    // A reply is a status, a body, a redirect target and a flag that holds the answer back.
    // Several of the failing replies name version 9.0: were such a body read in spite of its
    // fault, the case would end as newer and not as failed.
    const Case cases[] = {
        {"newer", {200, R"({"version": "1.0.1"})"}, State::newer},
        {"newer by number, not text", {200, R"({"version": "1.10"})"}, State::newer},
        {"equal with fewer zeros", {200, R"({"version": "1.0"})"}, State::current},
        {"equal", {200, R"({"version": "1.0.0"})"}, State::current},
        {"older", {200, R"({"version": "0.9.12"})"}, State::current},
        {"not found", {404, R"({"version": "9.0"})"}, State::failed},
        {"server error", {500, R"({"version": "9.0"})"}, State::failed},
        {"malformed", {200, R"({"version": "9.0")"}, State::failed},
        {"no version", {200, R"({"latest": "9.0"})"}, State::failed},
        {"redirect", {302, "", feed.address(QStringLiteral("/moved")).toUtf8()}, State::failed},
        {"slow", {200, "", "", true}, State::failed},
        {"oversized", {200, oversized}, State::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed.reply = c.reply;
        // One server serves all the cases, so the requests of the case before are dropped.
        feed.requests.clear();
        // The short timeout is what ends the slow case, whose answer never comes.
        UpdateController updater({feed.address(), 300ms});
        updater.checkForUpdates();
        // The dialog is there as soon as the check begins, before any answer.
        ASSERT_NE(updater.dialog(), nullptr);
        finish(updater);
        EXPECT_EQ(updater.state(), c.state);
        // The redirect is never followed.
        EXPECT_EQ(feed.requests, QStringList{QStringLiteral("/feed")});
        const QString text = shown(updater);
        // U+2066 and U+2069 isolate the version as left-to-right text, so its digits keep their
        // order inside a right-to-left sentence.
        EXPECT_TRUE(text.contains(QStringLiteral("Installed version: ") + QChar(0x2066) + ReleaseInformation::version() + QChar(0x2069)))
            << text.toStdString();
        // The word "failed" belongs to the failed state alone and "latest" to the current one; a
        // newer version shows neither.
        EXPECT_EQ(text.contains(QStringLiteral("failed")), c.state == State::failed) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("latest")), c.state == State::current) << text.toStdString();
        // As plain text, nothing in the message can be taken for markup.
        EXPECT_EQ(updater.dialog()->textFormat(), Qt::PlainText);
    }
}

TEST_F(UpdateControllerTest, TheNewerVersionIsNamedAsNumbersNotAsTheFeedWroteIt)
{
    // Read as the numbers 2, 0 and 1 and written out again, this becomes 2.0.1; the feed's own
    // spelling never reaches the dialog.
    feed.reply = {200, R"({"version": "2.00.1"})"};
    UpdateController updater({feed.address()});
    updater.checkForUpdates();
    finish(updater);
    EXPECT_TRUE(shown(updater).startsWith(QStringLiteral("Version \u20662.0.1\u2069 is available."))) << shown(updater).toStdString();
}

TEST_F(UpdateControllerTest, WithoutAFeedItPointsAtThePackageManagerAndAskNobody)
{
    // An empty address means there is no feed. The outcome is settled within the call, so there is
    // nothing to wait for.
    UpdateController updater({QString()});
    updater.checkForUpdates();
    EXPECT_EQ(updater.state(), UpdateController::State::noFeed);
    EXPECT_TRUE(shown(updater).startsWith(QStringLiteral("Updates come from your system’s package manager.")));
    // No network manager among the controller's children shows that no request was prepared.
    EXPECT_FALSE(updater.findChild<QNetworkAccessManager*>());
}

TEST_F(UpdateControllerTest, PlainHttpOffTheLoopbackIsRefusedWithoutARequest)
{
    // A host that resolves nowhere: any attempt would show as a network error, not as a refusal.
    UpdateController updater({QStringLiteral("http://releases.invalid/feed.json")});
    QSignalSpy checked(&updater, &UpdateController::checked);
    updater.checkForUpdates();
    // The refusal is reported before checkForUpdates() returns, exactly once and without the event
    // loop running.
    EXPECT_EQ(checked.size(), 1);
    EXPECT_EQ(updater.state(), UpdateController::State::failed);
    EXPECT_TRUE(shown(updater).startsWith(QStringLiteral("The check for updates failed.")));
    EXPECT_FALSE(updater.findChild<QNetworkAccessManager*>());
}

TEST_F(UpdateControllerTest, AClickWhileCheckingRaisesTheSameDialogAndAsksOnce)
{
    // The answer is held back, so the check is still running at the second click and ends only by
    // the 400 ms timeout.
    feed.reply = {200, "", "", true};
    UpdateController updater({feed.address(), 400ms});
    updater.checkForUpdates();
    // A QPointer turns null when its object is deleted, so the comparisons below would fail if the
    // dialog had been replaced.
    const QPointer<QMessageBox> dialog = updater.dialog();
    // The first request has to have arrived before the second click; otherwise the later count of
    // one would prove less.
    waitFor([&] { return !feed.requests.isEmpty(); });
    updater.checkForUpdates();
    EXPECT_EQ(updater.dialog(), dialog);
    EXPECT_EQ(updater.state(), UpdateController::State::checking);
    finish(updater);
    EXPECT_EQ(feed.requests.size(), 1);
    EXPECT_EQ(updater.dialog(), dialog);

    // Once the answer is in, another click checks again.
    feed.reply = {200, R"({"version": "3"})"};
    // A finished check no longer blocks a new one: the count of requests rises from 1 to 2.
    updater.checkForUpdates();
    finish(updater);
    EXPECT_EQ(feed.requests.size(), 2);
    EXPECT_EQ(updater.state(), UpdateController::State::newer);
}

TEST_F(UpdateControllerTest, ControllerGoneMidCheckEndsTheCheckQuietly)
{
    feed.reply = {200, "", "", true};
    auto updater = std::make_unique<UpdateController>(UpdateController::Feed{feed.address()});
    updater->checkForUpdates();
    // Makes sure the request is under way when the controller is destroyed.
    waitFor([&] { return !feed.requests.isEmpty(); });
    const QPointer<QMessageBox> dialog = updater->dialog();
    updater.reset();
    // Lets whatever is still pending from the broken-off check run, so that trouble after the
    // controller's end would show here.
    settle();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(UpdateControllerTest, TheApplicationAsksNothingAtLaunchAndTheCommandChecks)
{
    feed.reply = {200, R"({"version": "1.0.0"})"};
    SorvikApp::Services services;
    // The application gets its feed through its services, so a request at launch would reach the
    // test's server.
    services.releaseFeed = {feed.address()};
    SorvikApp app(makeStore(), services);
    app.newWindow();
    // Launch counts as complete only when the store has loaded; a check begun during loading would
    // be noticed too.
    waitFor([&] { return !app.store().loading(); });
    settle();
    // Launched, and no check begun: one would leave the controller past idle.
    EXPECT_EQ(app.updater().state(), UpdateController::State::idle);
    EXPECT_EQ(app.updater().dialog(), nullptr);

    app.updater().checkForUpdates();
    finish(app.updater());
    EXPECT_EQ(feed.requests.size(), 1);
    EXPECT_EQ(app.updater().state(), UpdateController::State::current);

    // The open dialog speaks the new language.
    app.store().setLanguage(AppLanguage::arabic);
    // The title and text change in place, with no second check.
    EXPECT_EQ(app.updater().dialog()->windowTitle(), QStringLiteral("تحديث البرنامج"));
    EXPECT_TRUE(shown(app.updater()).startsWith(QStringLiteral("لديك أحدث إصدار.")));
}

TEST_F(UpdateControllerTest, TheVersionKeepsItsOrderAndOkFitsWhenTheLanguageChangesWhileShown)
{
    feed.reply = {200, R"({"version": "1.2.0"})"};
    UpdateController updater({feed.address()});
    updater.checkForUpdates();
    finish(updater);
    QMessageBox* dialog = updater.dialog();
    ASSERT_TRUE(dialog);
    // The name Qt gives the text label inside a message box.
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(label);
    const QString version = ReleaseInformation::version();
    // The brackets are what right-to-left layout would move, so without them the order check below
    // would prove little.
    ASSERT_TRUE(version.contains(QLatin1Char('(')));
    // Switches each way twice, so that a change back to a language already shown is covered too.
    for (AppLanguage language : {AppLanguage::arabic, AppLanguage::english, AppLanguage::arabic, AppLanguage::english}) {
        SCOPED_TRACE(AppLanguages::rawValue(language).toStdString());
        // No application stands behind this controller, so the test sets the language, applies it
        // and relabels the dialog by hand, in that order.
        AppLanguages::setCurrent(language);
        applyInterfaceLanguage(language);
        updater.relabel();
        // Lets the pending layout run, so that the sizes measured below belong to the new texts.
        QCoreApplication::processEvents();
        // "1.0.0 (1)" from left to right, never "(1) 1.0.0". The caret before its
        // first digit stands where the sentence's direction meets the version's.
        const QString line = label->text().section(QLatin1Char('\n'), -1);
        // For "1.0.0 (1)", nine characters long, this takes the eight caret positions from the
        // second character on. They must not fall from one to the next, which means the text runs
        // from left to right.
        const QList<qreal> edges = caretPositions(line, label->font(), label->layoutDirection())
                                       .sliced(line.indexOf(version) + 1, version.size() - 1);
        EXPECT_TRUE(std::is_sorted(edges.cbegin(), edges.cend())) << line.toStdString();
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        QPushButton* ok = buttons.first();
        EXPECT_EQ(ok->text(), L(QStringLiteral("OK")));
        // The button must have grown with its new text, or the label would be cut off.
        EXPECT_GE(ok->width(), ok->sizeHint().width());
        // The button's rectangle is moved into the dialog's coordinates, and the whole of it must
        // lie inside.
        EXPECT_TRUE(dialog->rect().contains(QRect(ok->mapTo(dialog, QPoint(0, 0)), ok->size())));
    }
    // The language is shared by the whole process, so English is put back for the tests that
    // follow.
    AppLanguages::setCurrent(AppLanguage::english);
    applyInterfaceLanguage(AppLanguage::english);
}

TEST_F(UpdateControllerTest, Screenshots)
{
    feed.reply = {200, R"({"version": "1.2.0"})"};
    // Kept outside the lambda so that each controller outlives the picture taken of its dialog.
    std::vector<std::unique_ptr<UpdateController>> updaters;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("update-box"), [&] {
        // A new controller for each picture, so its dialog is built under the language and
        // appearance in force at that moment.
        updaters.push_back(std::make_unique<UpdateController>(UpdateController::Feed{feed.address()}));
        UpdateController& updater = *updaters.back();
        updater.checkForUpdates();
        finish(updater);
        QMessageBox* dialog = updater.dialog();
        // The check has already shown the dialog as a window of its own; it is hidden before being
        // handed over.
        dialog->hide();
        // The screenshot owns it now; the controller's pointer follows its deletion.
        return std::unique_ptr<QWidget>(dialog);
    });
    ASSERT_EQ(shots.size(), 4);
    // A pixel near the top left corner tells whether the dialog was drawn in the appearance the
    // shot is labelled with.
    for (const Screenshot& shot : shots)
        EXPECT_EQ(AppAppearances::isDark(QPalette(pixelAt(shot.image, {4, 4}))), shot.dark) << shot.suffix().toStdString();
}

} // namespace
