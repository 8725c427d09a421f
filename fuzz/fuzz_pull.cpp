// Feeds arbitrary bytes, read as a "/sync/pull" answer, to the pull engine's table-order scanner
// and to the engine's own apply step (PullEngine::applyAnswer: the text check, the per-record
// decoding, the upserts) on the database worker of an in-memory local database, which is put back
// to its freshly opened state after every input. Applying may refuse an answer (by throwing) but
// must not crash or break the database, and an answer applied twice leaves what it left once.
#include "fuzz_check.h"

#include "data/local/app_database.h"
#include "data/local/sqlite_handle.h"
#include "sync/pull_engine.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <memory>

using namespace dersova;
using dersova::fuzz::check;

namespace {

void copyDatabase(sqlite3 *from, sqlite3 *to)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    check(backup != nullptr);
    check(sqlite3_backup_step(backup, -1) == SQLITE_DONE);
    check(sqlite3_backup_finish(backup) == SQLITE_OK);
}

struct Fixture {
    std::unique_ptr<AppDatabase> db;
    sqlite3 *fresh = nullptr;  // the database as opened, before any input
};

Fixture &fixture()
{
    static Fixture f = [] {
        dersova::fuzz::ensureApplication();
        Fixture made;
        made.db = std::make_unique<AppDatabase>(QStringLiteral(":memory:"));
        QCoro::waitFor(made.db->open());
        check(sqlite3_open(":memory:", &made.fresh) == SQLITE_OK);
        sqlite3 *fresh = made.fresh;
        QCoro::waitFor(made.db->run([fresh](DatabaseSession &s) { copyDatabase(s.connection().handle(), fresh); }));
        return made;
    }();
    return f;
}

// Every row of every table, without the columns a write stamps anew (row ids, the times a row
// was written and synchronised).
QString contents(DatabaseSession &session)
{
    static const QStringList stamped = {QStringLiteral("id"), QStringLiteral("created_at_ms"),
                                        QStringLiteral("updated_at_ms"), QStringLiteral("last_synced_at_ms")};
    QString out;
    const QList<QVariantMap> tables = session.select(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const QVariantMap &t : tables) {
        const QString table = t.value(QStringLiteral("name")).toString();
        QStringList rows;
        for (const QVariantMap &row : session.select(QStringLiteral("SELECT * FROM \"%1\"").arg(table))) {
            QString line;
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (stamped.contains(it.key()))
                    continue;
                line += it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString()) + u';';
            }
            rows.append(line);
        }
        rows.sort();
        out += table + u'\n' + rows.join(u'\n') + u'\n';
    }
    return out;
}

bool apply(DatabaseSession &session, const QByteArray &answer)
{
    try {
        PullEngine::applyAnswer(session, answer);
        return true;
    } catch (const std::exception &) {
        return false;  // a refused answer or table; its transaction is rolled back
    }
}

void applyTwice(const QByteArray &answer)
{
    sqlite3 *fresh = fixture().fresh;
    auto run = [answer, fresh](DatabaseSession &session) {
        if (apply(session, answer)) {
            const QString once = contents(session);
            check(apply(session, answer));
            check(contents(session) == once);
        }
        const QList<QVariantMap> rows = session.select(QStringLiteral("PRAGMA integrity_check"));
        check(rows.size() == 1 && rows.first().first().toString() == QLatin1String("ok"));
        copyDatabase(fresh, session.connection().handle());
    };
    QCoro::waitFor(fixture().db->run(std::move(run)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList order = PullEngine::tableOrder(bytes);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject() && doc.object().value(QStringLiteral("tables")).isObject()) {
        // On a well-formed answer without repeated keys (the same answer written out again) the
        // scan lists every table once, in the text's order.
        const QJsonObject tables = doc.object().value(QStringLiteral("tables")).toObject();
        const QByteArray written = QJsonDocument(doc.object()).toJson(QJsonDocument::Compact);
        check(PullEngine::tableOrder(written) == tables.keys());
        check(order.size() >= tables.size() || order.isEmpty());
    }
    applyTwice(bytes);
    return 0;
}
