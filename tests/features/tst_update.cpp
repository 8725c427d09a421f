// The update check, its badge and its dialog.
#include "app/shell_env.h"
#include "data/remote/api_client.h"
#include "features/update/app_update_service.h"

#include <QJsonArray>
#include "features/update/update_badge.h"
#include "features/update/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

// Checks the path of an update check: the request the service sends, how it reads the answer, and
// what the badge and the dialog make of the result. checkAgainst() covers the first two by running
// one check against a given answer, with a running version of v1.4.2. The other tests use a closed
// port, a whole shell environment or a dialog built by hand. The dialog's address opener is static
// and is emptied again by the test that sets it.
class TestUpdate : public QObject {
    Q_OBJECT

    static AppUpdateInfo checkAgainst(FakeServer &server, const QJsonValue &answer, int status = 200)
    {
        server.on("GET", "/app/latest", FakeResponse::json(status, answer));
        VantoroClient client(server.baseUrl());
        AppUpdateService service(&client, QStringLiteral("v1.4.2"));
        auto r = await(service.check());
        // check() is meant to succeed whatever the server does. If it ever failed, this made-up
        // update, unlike AppUpdateInfo::none(), would make the calling test's comparison fail.
        return r.ok() ? *r.value : AppUpdateInfo{true, "failed", {}, {}, {}, true};
    }

private slots:
    void sendsPlatformAndVersionWithoutV()
    {
        FakeServer server;
        checkAgainst(server, QJsonObject{{"data", QJsonObject{}}});
        const FakeRequest &req = server.lastRequest();
        QCOMPARE(req.query.queryItemValue(QStringLiteral("platform")), QStringLiteral("windows"));
        QCOMPARE(req.query.queryItemValue(QStringLiteral("current")), QStringLiteral("1.4.2"));
        // The check is made without a signed-in user, so no authorization may be sent along.
        QVERIFY(!req.hasHeader("Authorization"));
        QVERIFY(!AppUpdateService::runningVersion().startsWith(QLatin1Char('v')));
    }

    // Rows with an update vary the version's type, the download address and the critical flag. The
    // last three have no usable has_update, as it is missing, null, or inside something that is no
    // object, and each must read as no update.
    void readsTheAnswer_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<bool>("canDownload");
        const QJsonObject two{{"has_update", true}, {"latest", 2}, {"download_url", "https://example.org/d.exe"}};
        QTest::newRow("latest as a number") << QJsonValue(QJsonObject{{"data", two}}) << true << "Yenilənmə var (v2)" << false << true;
        // 2.1 has no exact binary form, so the badge must print the shortest text that stands for
        // it and not a long row of digits.
        QTest::newRow("latest as a fraction: its shortest text")
            << QJsonValue(QJsonObject{{"data", QJsonObject{{"has_update", true}, {"latest", 2.1}}}}) << true
            << "Yenilənmə var (v2.1)" << false << false;
        QTest::newRow("no download address")
            << QJsonValue(QJsonObject{{"data", QJsonObject{{"has_update", true}, {"latest", "1.5.0"}}}}) << true
            << "Yenilənmə var (v1.5.0)" << false << false;
        QTest::newRow("critical")
            << QJsonValue(QJsonObject{{"data", QJsonObject{{"has_update", true}, {"latest", "2.0"}, {"is_critical", true}}}})
            << true << "Vacib yenilənmə!" << true << false;
        QTest::newRow("has_update missing") << QJsonValue(QJsonObject{{"data", QJsonObject{{"latest", "9"}}}}) << false << "" << false << false;
        QTest::newRow("has_update null") << QJsonValue(QJsonObject{{"data", QJsonObject{{"has_update", QJsonValue()}}}}) << false << ""
                                         << false << false;
        QTest::newRow("no data object") << QJsonValue(QJsonObject{{"data", QJsonArray{}}}) << false << "" << false << false;
    }
    void readsTheAnswer()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, hasUpdate);
        QFETCH(QString, badge);
        QFETCH(bool, critical);
        QFETCH(bool, canDownload);
        FakeServer server;
        const AppUpdateInfo info = checkAgainst(server, answer);
        QCOMPARE(info.hasUpdate, hasUpdate);
        // Without an update there is nothing to show, so the badge and dialog columns of such rows
        // are not compared.
        if (!hasUpdate)
            return;
        QCOMPARE(UpdateBadge::badgeText(info), badge);
        UpdateDialog dialog(info);
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("updateDownloadButton"))->isEnabled(), canDownload);
        // The box exists only for a critical update, so its presence is compared and not its
        // visibility.
        QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("updateCriticalBox")) != nullptr, critical);
        // The "v" dropped for the request is back in the text shown to the user.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("updateCurrentChipVersion"))->text(), QStringLiteral("v1.4.2"));
    }

    // Covers two kinds of failure, a 500 answer and a port where nobody listens. Both must end in
    // a successful result that says there is no update.
    void neverFails()
    {
        FakeServer server;
        QCOMPARE(checkAgainst(server, QJsonObject{{"message", "x"}}, 500), AppUpdateInfo::none());
        VantoroClient closed(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())));
        AppUpdateService service(&closed, QStringLiteral("1.0.0"));
        auto r = await(service.check());
        QVERIFY(r.ok());
        QCOMPARE(*r.value, AppUpdateInfo::none());
    }

    void badgeFollowsTheCheck()
    {
        ShellEnv env;
        // The 100 ms delay leaves time to see the badge while the check is still running.
        env.server.on("GET", "/app/latest",
                      FakeResponse::json(200, QJsonObject{{"data", QJsonObject{{"has_update", true}, {"latest", 2}}}}).withDelay(100));
        QWidget bar;
        auto *layout = new QHBoxLayout(&bar);
        // The layout hands the badge to bar, which deletes it. bar is declared after env, so the
        // badge is gone before the service it follows.
        auto &badge = *new UpdateBadge(env.container->appUpdate());
        layout->addWidget(&badge);
        bar.show();
        QVERIFY(!badge.isVisible());  // nothing while the check runs
        // An empty size hint keeps the hidden badge from claiming room in the bar.
        QCOMPARE(badge.sizeHint(), QSize(0, 0));
        QVERIFY(waitUntil([&] { return badge.isVisible(); }));
        QCOMPARE(badge.text(), QStringLiteral("Yenilənmə var (v2)"));
    }

    void downloadOpensOnlyWebAddresses()
    {
        QList<QUrl> opened;
        // Records the address in place of opening it and reports success. It refers to the local
        // list, so it has to be removed before the test returns.
        UpdateDialog::setUrlOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        AppUpdateInfo info{true, "1.0.0", QStringLiteral("2"), QStringLiteral("https://example.org/setup.exe"), {}, false};
        UpdateDialog ok(info);
        ok.show();
        ok.downloadButton()->click();
        QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/setup.exe"))}));
        // A download that was opened closes the dialog.
        QVERIFY(!ok.isVisible());

        info.downloadUrl = QStringLiteral("file:///C:/Windows/system32/calc.exe");
        UpdateDialog local(info);
        local.show();
        local.downloadButton()->click();
        // The count is still 1, from the first dialog: the file: address never reached the opener.
        QCOMPARE(opened.size(), 1);
        QVERIFY(local.isVisible());  // an address that is not a web address does nothing
        UpdateDialog::setUrlOpener({});
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
