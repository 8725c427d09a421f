// The centre's settings saved while the server is down: the change waits in the local queue
// (the messaging key in the credential store, never in the queue), the screen says it was
// saved, and once the same server is back on the same port the change reaches it by itself.
#include "app/app_container.h"
#include "data/local/app_database.h"
#include "data/local/memory_secure_store.h"
#include "data/local/tables.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/sync_indicator.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "sync/sync_engine.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::DevServerProcess;
using dersova::test::lastSnack;
using dersova::test::snackShows;
using dersova::test::waitUntil;

namespace {

QList<SyncQueueRow> queueRows(AppHarness &app)
{
    auto rows = test::await(app.container().appDatabase()->allQueueRows());
    return rows.ok() ? *rows.value : QList<SyncQueueRow>{};
}

} // namespace

class TestE2eSettingsOffline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void savedOfflineArrivesWhenServerIsBack();
    void cleanupTestCase();

private:
    std::unique_ptr<DevServerProcess> m_server;
    QString m_token;
};

void TestE2eSettingsOffline::initTestCase()
{
    if (DevServerProcess::executable().isEmpty())
        QSKIP("DERSOVA_DEVSERVER is not set");
    m_server = std::make_unique<DevServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
    m_token = m_server->signIn(QStringLiteral("admin@demo.dersova"));
    QVERIFY(!m_token.isEmpty());
}

void TestE2eSettingsOffline::cleanupTestCase()
{
    m_server.reset();
}

void TestE2eSettingsOffline::savedOfflineArrivesWhenServerIsBack()
{
    const QJsonObject before = m_server->getSettings(m_token);
    QCOMPARE(before.value("center_name").toString(), QStringLiteral("Dersova Təhsil Mərkəzi"));
    QVERIFY(!before.value("has_callmebot_apikey").toBool());

    AppHarness app(m_server->baseUrl());
    app.speedUpSync();
    QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), DevServerProcess::demoPassword()));
    QVERIFY(app.openSection(QStringLiteral("Tənzimləmələr")));
    QWidget *screen = app.section();
    QCOMPARE(screen->objectName(), QStringLiteral("settingsScreen"));
    auto *name = screen->findChild<FormField *>(QStringLiteral("centerNameField"));
    auto *taxId = screen->findChild<FormField *>(QStringLiteral("taxIdField"));
    auto *apiKey = screen->findChild<FormField *>(QStringLiteral("apiKeyField"));
    auto *currency = screen->findChild<FormComboField *>(QStringLiteral("currencyField"));
    auto *save = screen->findChild<QPushButton *>(QStringLiteral("saveButton"));
    QVERIFY(name && taxId && apiKey && currency && save);
    QVERIFY(waitUntil([&] { return name->isVisible() && name->text() == before.value("center_name").toString(); }));
    // Let the first synchronisation cycle of the signed-in session finish.
    QVERIFY(waitUntil([&] { return app.container().connectivityService()->status() == ConnectivityStatus::online; }));
    QVERIFY(queueRows(app).isEmpty());

    // ---- The server goes away; the program notices.
    const quint16 port = m_server->port();
    m_server->stop();
    QVERIFY(waitUntil([&] { return app.container().connectivityService()->status() != ConnectivityStatus::online; }));

    const QString newName = QStringLiteral("Dersova Təhsil Mərkəzi — Yasamal filialı");
    const QString secretKey = QStringLiteral("7306421");
    AppHarness::retype(name->lineEdit(), newName);
    AppHarness::retype(taxId->lineEdit(), QStringLiteral("1403958271"));
    AppHarness::retype(apiKey->lineEdit(), secretKey);
    auto *combo = currency->findChild<QComboBox *>();
    combo->setCurrentIndex(combo->findData(QStringLiteral("EUR")));
    QTest::mouseClick(save, Qt::LeftButton);

    // The screen says it was saved; one queued update waits, without the key.
    QVERIFY2(waitUntil([] { return snackShows(QStringLiteral("Mərkəz məlumatları yenilədi")); }, 20000), qPrintable(lastSnack()));
    QCOMPARE(name->text(), newName);
    const QList<SyncQueueRow> rows = queueRows(app);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().tableName, QStringLiteral("settings"));
    QCOMPARE(rows.first().recordUuid, before.value("uuid").toString());
    QVERIFY(rows.first().payload.contains(QStringLiteral("Yasamal")));
    QVERIFY(!rows.first().payload.contains(secretKey));
    QCOMPARE(app.secureStore().value(SyncEngine::pendingApiKeyKey()), std::optional<QString>(secretKey));
    // The top bar shows a change waiting.
    auto *indicator = app.dashboard()->findChild<SyncIndicator *>(QStringLiteral("syncIndicator"));
    QVERIFY(indicator);
    QVERIFY(waitUntil([&] { return indicator->shown() == SyncIndicator::Shown::push; }));

    // ---- The same server is back on the same port: the queued change arrives by itself.
    QVERIFY2(m_server->start(port), qPrintable(m_server->lastError()));
    QVERIFY(waitUntil([&] { return m_server->getSettings(m_token).value("center_name").toString() == newName; }, 20000));
    const QJsonObject after = m_server->getSettings(m_token);
    QCOMPARE(after.value("uuid").toString(), before.value("uuid").toString());
    QCOMPARE(after.value("tax_id").toString(), QStringLiteral("1403958271"));
    QCOMPARE(after.value("currency").toString(), QStringLiteral("EUR"));
    QVERIFY(after.value("has_callmebot_apikey").toBool());
    // What the form did not touch survived the replay.
    QCOMPARE(after.value("address").toString(), before.value("address").toString());
    QCOMPARE(after.value("working_hours").toObject(), before.value("working_hours").toObject());
    QCOMPARE(after.value("holidays").toArray(), before.value("holidays").toArray());
    // Nothing is left behind: no queued row, no pending key, nothing shown as waiting.
    QVERIFY(waitUntil([&] { return queueRows(app).isEmpty(); }));
    QVERIFY(!app.secureStore().contains(SyncEngine::pendingApiKeyKey()));
    QVERIFY(waitUntil([&] { return indicator->shown() != SyncIndicator::Shown::push; }));
    // The key never comes back from the server, and the branding others see has the new name.
    QVERIFY(!m_server->request("GET", QStringLiteral("/settings/center"), m_token).body.contains(secretKey.toUtf8()));
    QCOMPARE(m_server->request("GET", QStringLiteral("/branding")).dataObject().value("center_name").toString(), newName);
    QCOMPARE(name->text(), newName);
}

QTEST_MAIN(TestE2eSettingsOffline)
#include "tst_e2e_settings_offline.moc"
