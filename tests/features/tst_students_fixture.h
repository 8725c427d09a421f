/*
 * Gives each test its own fake server, temporary directory and service container, and builds the
 * JSON bodies the server answers with. The constructor wires the container to the server's address
 * and to files in the directory, the static builders make students and list pages, and
 * listRequests() reads back what the code under test asked for.
 */
#pragma once
// A service container over the fake server, an in-memory credential store and a temporary
// database and preferences file, for the students and settings screen tests.
#include "app/app_container.h"
#include "data/local/memory_secure_store.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

namespace dersova::test {

struct ContainerFixture {
    FakeServer server;
    QTemporaryDir dir;
    // Declared last, so it is destroyed first, while the server and the directory it uses still
    // exist.
    std::unique_ptr<AppContainer> container;

    ContainerFixture()
    {
        AppConfig config;
        config.baseUrl = server.baseUrl();
        config.secureStore = std::make_shared<MemorySecureStore>();
        config.databasePath = dir.filePath(QStringLiteral("local.sqlite"));
        config.settings = std::make_shared<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        container = std::make_unique<AppContainer>(config);
    }

    // Pads n to 12 digits: uuidN(3) ends in 000000000003.
    static QString uuidN(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

    static QJsonObject student(int n, const QString &first = QStringLiteral("Ali"), const QJsonObject &extra = {})
    {
        QJsonObject o{{"id", n}, {"uuid", uuidN(n)}, {"first_name", first}, {"last_name", QStringLiteral("Soy%1").arg(n)}};
        // insert() replaces an existing key, so extra can override a default such as last_name.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    // total is independent of count: page(50, 120) holds 50 rows but reports 120.
    static QJsonObject page(int count, int total)
    {
        QJsonArray items;
        for (int i = 1; i <= count; ++i)
            items.append(student(i, QStringLiteral("Tələbə%1").arg(i)));
        return {{"data", items}, {"meta", QJsonObject{{"total", total}, {"current_page", 1}, {"last_page", 3}}}};
    }
    QList<FakeRequest> listRequests() const { return server.requests("GET", QStringLiteral("/students")); }
};

} // namespace dersova::test
