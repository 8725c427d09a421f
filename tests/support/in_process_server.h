#pragma once
// The development server started inside a test process on a free port over a temporary store,
// with few password rounds and no request log (for tests that link dersova_devserver_lib).
//
//   InProcessServer server;  QVERIFY2(server.start(), qPrintable(server.error()));
//   AppHarness app(server.baseUrl());
#include "dev_server.h"

#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace dersova::test {

class InProcessServer {
public:
    bool start()
    {
        devserver::DevServerOptions o;
        o.port = 0;
        o.dbPath = m_dir.filePath(QStringLiteral("dev.sqlite"));
        o.passwordIterations = 5000;
        o.logRequests = false;
        m_server = std::make_unique<devserver::DevServer>(o);
        return m_server->start(&m_error);
    }
    void stop() { m_server.reset(); }
    QString error() const { return m_error; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server->port())); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<devserver::DevServer> m_server;
    QString m_error;
};

} // namespace dersova::test
