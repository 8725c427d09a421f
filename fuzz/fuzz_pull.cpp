// Feeds arbitrary bytes, read as a "/sync/pull" answer, to the pull engine's table-order scanner
// and to its apply step over an in-memory local database (every input is rolled back). The
// scanner must list exactly the tables of a well-formed answer; applying may refuse a table (by
// throwing) but must not crash or break the database.
#include "fuzz_check.h"

#include "data/local/app_database.h"
#include "sync/pull_engine.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <memory>

using namespace dersova;
using dersova::fuzz::check;

namespace {

AppDatabase &database()
{
    static std::unique_ptr<AppDatabase> db = [] {
        dersova::fuzz::ensureApplication();
        auto d = std::make_unique<AppDatabase>(QStringLiteral(":memory:"));
        QCoro::waitFor(d->open());
        return d;
    }();
    return *db;
}

void applyAll(const QJsonObject &tables, const QStringList &order)
{
    auto apply = [tables, order](DatabaseSession &session) {
        // Not committed: each input starts from the same empty database.
        SqliteTransaction guard(session.connection());
        for (const QString &name : order) {
            const QJsonObject table = tables.value(name).toObject();
            QStringList deleted;
            for (const QJsonValue &id : table.value(QStringLiteral("deleted")).toArray())
                deleted.append(id.toString());
            try {
                PullEngine::applyChanges(session, name, table.value(QStringLiteral("changed")).toArray(), deleted);
            } catch (const std::exception &) {
                // A refused table; the engine rolls back its transaction.
            }
        }
        const QList<QVariantMap> rows = session.select(QStringLiteral("PRAGMA integrity_check"));
        check(rows.size() == 1 && rows.first().first().toString() == QLatin1String("ok"));
    };
    QCoro::waitFor(database().run(std::move(apply)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList order = PullEngine::tableOrder(bytes);

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject() || !doc.object().value(QStringLiteral("tables")).isObject())
        return 0;
    const QJsonObject tables = doc.object().value(QStringLiteral("tables")).toObject();
    // On a well-formed answer without repeated keys (the same answer written out again) the scan
    // lists every table once, in the text's order.
    const QByteArray written = QJsonDocument(doc.object()).toJson(QJsonDocument::Compact);
    check(PullEngine::tableOrder(written) == tables.keys());
    applyAll(tables, tables.keys());
    return 0;
}
