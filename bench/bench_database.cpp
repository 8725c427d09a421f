// Local database throughput: 10,000 student rows upserted in one transaction, one by one
// (RecordTable::upsertByUuid: the checks and the uuid lookup, as a single save does) and through
// the many-row writer (RecordTable::UpsertWriter, as the pull and the cache do), an insert pass and
// an update pass each, against the floor: the same rows inserted into the same schema by one plain
// sqlite3 prepared INSERT per row in one transaction. Then LIKE searches over them.
#include "bench_support.h"

#include "data/local/app_database.h"
#include "data/local/record_table.h"
#include "data/remote/dto/student_dto.h"
#include "data/repositories/students_repository_impl.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace dersova;

namespace {

// The uuid depends on i alone, so calls with different suffixes give the same 10,000 uuids with
// different first names. That is what turns the second pass into updates: row 42 has a uuid ending
// in 000000000042 both times, but is named Ad42insert first and Ad42update after.
QList<Columns> makeRows(int n, const QString &suffix)
{
    QList<Columns> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        Student s;
        s.uuid = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        s.firstName = QStringLiteral("Ad%1%2").arg(i).arg(suffix);
        s.lastName = QStringLiteral("Soyad%1").arg(i % 97);
        s.phone = QStringLiteral("+99450%1").arg(1000000 + i);
        s.email = QStringLiteral("s%1@example.az").arg(i);
        s.parentName = QStringLiteral("Valideyn %1").arg(i);
        s.schoolName = QStringLiteral("Məktəb %1").arg(i % 40);
        s.createdAt = s.updatedAt = QDateTime::fromMSecsSinceEpoch(1700000000000 + i);
        // Rows are built through the program's own record description, so the floor and both
        // upsert paths store the same columns.
        rows.append(RecordCache<Student>::rowOf(StudentDto::record(), s));
    }
    return rows;
}

QCoro::Task<int> runBench()
{
    QTemporaryDir dir;
    const int n = 10000;

    // The floor: the rows' values bound in a fixed column order, nothing else.
    const QList<Columns> floorRows = makeRows(n, QStringLiteral("floor"));
    double floorSeconds = 0;
    {
        // The program creates the schema in a scope of its own, so this object is gone before the
        // plain sqlite3 handle opens the file, and its set-up stays outside the timed part.
        AppDatabase schema(dir.filePath(QStringLiteral("floor.sqlite")));
        co_await schema.open();
    }
    {
        QElapsedTimer timer;
        timer.start();
        sqlite3 *raw = nullptr;
        sqlite3_open(dir.filePath(QStringLiteral("floor.sqlite")).toUtf8().constData(), &raw);
        sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // The column names are taken from the first row, and the loop below binds values by
        // position while walking each row's map. This holds only while every row has the same keys
        // in the same order.
        const QStringList columns = floorRows.first().keys();
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        const QByteArray sql = QStringLiteral("INSERT INTO students (%1) VALUES (%2)")
                                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))).toUtf8();
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(raw, sql.constData(), -1, &insert, nullptr);
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Columns &row : floorRows) {
            // sqlite3 numbers statement parameters from 1, not 0.
            int i = 1;
            for (auto it = row.cbegin(); it != row.cend(); ++it, ++i) {
                const QVariant &v = it.value();
                if (v.isNull())
                    sqlite3_bind_null(insert, i);
                else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool)
                    sqlite3_bind_int64(insert, i, v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(insert, i, v.toDouble());
                else {
                    const QByteArray t = v.toString().toUtf8();
                    // SQLITE_TRANSIENT makes sqlite3 copy the text at once. This is needed because
                    // t is destroyed at the end of this branch, before the statement is stepped.
                    sqlite3_bind_text(insert, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(insert);
            // A statement must be reset before it can be bound and run again. The old bindings
            // survive the reset, but the next row overwrites each of them.
            sqlite3_reset(insert);
        }
        // The commit belongs to the timed part, as synchronous=FULL makes it wait for the disk.
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_close(raw);
        floorSeconds = timer.nsecsElapsed() / 1e9;
        std::printf("floor: plain prepared INSERT, %d rows, one transaction: %.3f s, %.0f rows/s\n", n, floorSeconds,
                    n / floorSeconds);
    }

    // Each way of writing gets a database file of its own, so its insert pass starts without the
    // other's rows. The file writer.sqlite is opened again for the searches.
    for (const bool writer : {false, true}) {
        AppDatabase target(dir.filePath(writer ? QStringLiteral("writer.sqlite") : QStringLiteral("single.sqlite")));
        co_await target.open();
        // The order matters: the insert pass stores the uuids that the update pass then finds.
        for (const QString &pass : {QStringLiteral("insert"), QStringLiteral("update")}) {
            // Rows are made before the timer starts, so building them is not counted.
            QList<Columns> rows = makeRows(n, pass);
            QElapsedTimer timer;
            timer.start();
            // The rows are captured by value, so the work owns what it reads after being moved
            // into the transaction. Copying a QList only shares its data until one side changes
            // it.
            auto work = [rows, writer](DatabaseSession &s) {
                const RecordTable &students = RecordTable::of(QStringLiteral("students"));
                RecordTable::UpsertWriter many(students, s, RecordTable::UpsertWriter::Pending::overwrite);
                for (const Columns &row : rows) {
                    if (writer)
                        many.write(row);
                    else
                        students.upsertByUuid(s, row);
                }
            };
            co_await target.transaction(std::move(work));
            const double seconds = timer.nsecsElapsed() / 1e9;
            const char *how = writer ? "writer" : "one by one";
            std::printf("upsert %s (%s) %d rows, one transaction: %.3f s, %.0f rows/s, %.2fx the floor\n", how,
                        qPrintable(pass), n, seconds, n / seconds, seconds / floorSeconds);
            const QByteArray name = QByteArray("db-upsert-") + (writer ? "writer-" : "single-") + pass.toLatin1();
            // The ratio is time over floor time, so 2.00x means twice as slow as the plain
            // inserts. The last field is a dash because no target is set here.
            bench::result(name.constData(), QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 0),
                          QStringLiteral("%1 ms").arg(floorSeconds * 1000, 0, 'f', 0),
                          QStringLiteral("%1x").arg(seconds / floorSeconds, 0, 'f', 2), QStringLiteral("-"));
        }
    }

    AppDatabase db(dir.filePath(QStringLiteral("writer.sqlite")));  // the rows written above
    // The terms go from matching everything to matching nothing: @example is in every email,
    // Soyad5 begins the last names with remainder 5 or 50 to 59, Ad12 begins 111 first names (12,
    // 120 to 129, 1200 to 1299), and no row contains the word nothing.
    const QStringList searches = {QStringLiteral("Ad12"), QStringLiteral("Soyad5"), QStringLiteral("@example"), QStringLiteral("nothing")};
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    const int rounds = 50;
    for (int r = 0; r < rounds; ++r)
        for (const QString &s : searches) {
            StudentsQuery query;
            query.search = s;
            const CacheQuery local = StudentsRepositoryImpl::localQuery(query);
            auto select = [local](DatabaseSession &session) {
                return RecordTable::of(QStringLiteral("students")).select(session, local);
            };
            // The sum runs over all 200 queries (50 rounds of 4 terms), so a row counts once for
            // each query that returns it.
            found += int((co_await db.run(std::move(select))).size());
        }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The time per query is the mean over the four terms together, not a figure for one of them.
    std::printf("LIKE search over %d rows: %d queries in %.3f s, %.2f ms per query (%d rows returned)\n", n,
                rounds * int(searches.size()), seconds, seconds * 1000 / (rounds * searches.size()), found);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // waitFor spins the event loop until the coroutine ends and hands back its co_return value,
    // which becomes the exit code.
    return QCoro::waitFor(runBench());
}
