/*
 * Gives each test a whole application of its own, running against canned answers and files that
 * vanish with it. The constructor registers the routes a test is likely to touch, fills an
 * AppConfig with the server's address and paths inside `dir`, and builds the container from it
 * last. A test then adds its own routes through `server` and drives the container directly.
 * Signing in and out goes through the real AuthController, so whatever follows the sign-in state
 * reacts as in the application.
 */
#pragma once
// A container pointed at an in-process fake server, an in-memory credential store, a temporary
// database and temporary preferences; helpers to sign a user in.
#include "app/app_container.h"
#include "data/local/memory_secure_store.h"
#include "features/auth/auth_controller.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

namespace dersova::test {

inline QJsonObject userJson(const QString &role, const QString &name = QStringLiteral("Aysel Məmmədova"), int id = 7)
{
    return QJsonObject{{"id", id},
                       {"uuid", QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")},
                       {"email", "a@b.az"},
                       {"full_name", name},
                       {"role", role},
                       {"is_active", true}};
}

struct ShellEnv {
    FakeServer server;
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    // Declared last, so destroyed first: its services go while the server, the folder and the
    // store still exist.
    std::unique_ptr<AppContainer> container;

    ShellEnv()
    {
        // Process-wide defaults, set before the container so that a QSettings made without a path
        // also lands in `dir`.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        server.on("GET", "/health", FakeResponse::json(200, QJsonObject{{"status", "ok"}}));
        server.on("POST", "/auth/logout", FakeResponse::json(200, QJsonObject{}));
        server.on("GET", "/sync/pull", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}));
        AppConfig config;
        config.baseUrl = server.baseUrl();
        config.secureStore = store;
        config.databasePath = dir.filePath(QStringLiteral("local.sqlite"));
        config.pdfDirectory = dir.filePath(QStringLiteral("pdf"));
        config.settings = std::make_shared<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        container = std::make_unique<AppContainer>(config);
    }

    // Signs in through the controller with the server answering this user.
    bool signIn(const QString &role, const QString &name = QStringLiteral("Aysel Məmmədova"))
    {
        // The token carries the role, so "teacher" gives "tok-teacher" and a test can tell which
        // session loaded a value.
        server.enqueue("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "tok-" + role}, {"user", userJson(role, name)}}));
        auto r = await(container->authController()->login(QStringLiteral("aysel"), QStringLiteral("secret1")));
        // The value is read only after ok(), since a failed login has none.
        return r.ok() && *r.value;
    }
    bool signOut()
    {
        auto r = await(container->authController()->logout());
        return r.ok();
    }
    // Waits until the start-up restore (no token stored) has settled.
    bool settle()
    {
        return waitUntil([this] { return std::holds_alternative<AuthUnauthenticated>(container->authController()->state()); });
    }
};

} // namespace dersova::test
