// Local database throughput: 10,000 student rows upserted in one transaction (through the
// data layer's checks and the uuid lookup), a second pass updating the same rows, and LIKE
// searches over them. Prints rows per second.
#include "data/local/app_database.h"
#include "data/local/record_table.h"
#include "data/remote/dto/student_dto.h"
#include "data/repositories/students_repository_impl.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace dersova;

namespace {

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
        rows.append(RecordCache<Student>::rowOf(StudentDto::record(), s));
    }
    return rows;
}

QCoro::Task<int> runBench()
{
    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("bench.sqlite")));
    co_await db.open();
    const int n = 10000;

    for (const QString &pass : {QStringLiteral("insert"), QStringLiteral("update")}) {
        QList<Columns> rows = makeRows(n, pass);
        QElapsedTimer timer;
        timer.start();
        auto work = [rows](DatabaseSession &s) {
            const RecordTable &students = RecordTable::of(QStringLiteral("students"));
            for (const Columns &row : rows)
                students.upsertByUuid(s, row);
        };
        co_await db.transaction(std::move(work));
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("upsert (%s) %d rows, one transaction: %.3f s, %.0f rows/s\n", qPrintable(pass), n, seconds, n / seconds);
    }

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
            found += int((co_await db.run(std::move(select))).size());
        }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("LIKE search over %d rows: %d queries in %.3f s, %.2f ms per query (%d rows returned)\n", n,
                rounds * int(searches.size()), seconds, seconds * 1000 / (rounds * searches.size()), found);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return QCoro::waitFor(runBench());
}
