#pragma once
// A push/pull test bench: a temporary database, the fake server, an in-memory secure store and
// the real HTTP client, with the connectivity service checked against the fake server.
#include "support/quick_retries.h"
#include "data/local/app_database.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "sync/connectivity_service.h"

#include <QTemporaryDir>
#include <memory>

namespace dersova::test {

struct SyncBench {
    QTemporaryDir dir;
    FakeServer server;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    dersova::test::QuickRetryApiClient api{server.baseUrl(), &tokens};
    std::unique_ptr<AppDatabase> db{std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("local.sqlite")))};
    ConnectivityService connectivity{&api};
    bool network = true;

    // Signed in unless a test removes the token.
    SyncBench()
    {
        store.setValue(QString::fromLatin1(TokenStorage::kTokenKey), QStringLiteral("tok"));
        connectivity.setNetworkProbe([this] { return network; });
        server.on("GET", "/health", FakeResponse::json(200, QJsonObject{{"status", "ok"}}));
    }

    // Brings the connectivity status to online (health 200) or offline (no network).
    bool goOnline()
    {
        network = true;
        auto r = await(connectivity.checkNow());
        return r.ok() && *r.value == ConnectivityStatus::online;
    }
    bool goOffline()
    {
        network = false;
        auto r = await(connectivity.checkNow());
        return r.ok() && *r.value == ConnectivityStatus::offline;
    }
};

} // namespace dersova::test
