// The local database: schema as written to disk, the data-layer rules, the record tables and the
// record cache, the queue and pull bookkeeping, transactions, injected faults and durability across
// a killed process.
#include "data/local/app_database.h"
#include "data/local/record_cache.h"
#include "data/local/record_table.h"
#include "data/remote/dto/student_dto.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sqlite3.h>
#include <cstdio>

using namespace dersova;
using dersova::test::await;

namespace {

// A well-formed UUID of 36 characters. uuidRule cuts it to 35 and stretches it to 37, so its
// length must stay as it is.
const QString kUuid = QStringLiteral("123e4567-e89b-42d3-a456-426614174000");

// Builds a distinct UUID that is the same on each run. The fixed prefix has 24 characters and the
// number is zero-padded to 12, which gives the 36 the data layer demands: uuidN(51) ends in
// 000000000051. A number of more than 12 digits would break the length.
QString uuidN(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Gives just the students columns that are NOT NULL without a default. requiredColumnsAndDefaults
// takes them away one at a time, and tests of optional columns add to this set.
Columns student(const QString &uuid, const QString &first, const QString &last)
{
    return Columns{{"uuid", uuid}, {"first_name", first}, {"last_name", last},
                   {"created_at_ms", 1000}, {"updated_at_ms", 1000}};
}

// One column as PRAGMA table_info reports it: name|type|notnull|default|pk.
QStringList common()
{
    // The schema test compares ordered lists, so this order matters too: the shared columns come
    // first, id closes them, and the table's own columns follow.
    return {"server_id|INTEGER|0||0", "uuid|TEXT|1||0", "created_at_ms|INTEGER|1||0",
            "updated_at_ms|INTEGER|1||0", "deleted_at_ms|INTEGER|0||0",
            "sync_status|TEXT|1|'synced'|0", "last_synced_at_ms|INTEGER|0||0", "id|INTEGER|1||1"};
}

const RecordTable &students()
{
    return RecordTable::of(QStringLiteral("students"));
}

// A plain function that hands on the task of db.transaction, so its parameters end when it
// returns. The lambda therefore captures the columns by value; a reference could dangle while the
// task is still pending.
QCoro::Task<qint64> upsertStudent(AppDatabase &db, Columns c)
{
    return db.transaction([c](DatabaseSession &s) { return students().upsertByUuid(s, c); });
}

QCoro::Task<std::optional<QVariantMap>> studentByUuid(AppDatabase &db, QString uuid)
{
    return db.run([uuid](DatabaseSession &s) { return students().findByUuid(s, uuid); });
}

// The optional delete and all upserts share one transaction, so a failure at any row also brings
// back what deleteAll removed. injectedFaultRecovers depends on this being a single unit.
QCoro::Task<void> cacheStudents(AppDatabase &db, QList<Columns> rows, bool replaceAll)
{
    return db.transaction([rows, replaceAll](DatabaseSession &s) {
        if (replaceAll)
            students().deleteAll(s);
        for (const Columns &row : rows)
            students().upsertByUuid(s, row);
    });
}

QCoro::Task<int> countStudents(AppDatabase &db)
{
    // COUNT yields one row even for an empty table, so first() has something to return here.
    return db.run([](DatabaseSession &s) { return s.select("SELECT COUNT(*) AS n FROM students").first()["n"].toInt(); });
}

// Goes through db.run, not db.transaction. When settingsReplace expects a rejected row to leave
// the old one in place, that guarantee has to come from replaceWith itself.
QCoro::Task<void> replaceSettings(AppDatabase &db, Columns c)
{
    return db.run([c](DatabaseSession &s) { RecordTable::of(QStringLiteral("settings")).replaceWith(s, c); });
}

QCoro::Task<std::optional<QVariantMap>> settingsRow(AppDatabase &db)
{
    return db.run([](DatabaseSession &s) { return RecordTable::of(QStringLiteral("settings")).latest(s); });
}

// Each record gets the same last name, which contains none of the texts cacheSelect searches for.
// A search over both name columns therefore matches by first name alone, and updatedMs decides the
// default order.
Student cached(int n, const QString &first, const QString &status, qint64 updatedMs)
{
    Student s;
    s.uuid = uuidN(n);
    s.firstName = first;
    s.lastName = QStringLiteral("Family");
    s.status = studentStatusFromString(status);
    s.updatedAt = QDateTime::fromMSecsSinceEpoch(updatedMs);
    return s;
}

bool setUserVersion(const QString &path, int version)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray sql = QByteArray("PRAGMA user_version = ") + QByteArray::number(version);
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

// Lets addColumn and QFETCH carry a CacheQuery inside the test table. The macro specializes a Qt
// template, so it must stand at global scope and use the qualified name.
Q_DECLARE_METATYPE(dersova::CacheQuery)

class TestAppDatabase : public QObject {
    Q_OBJECT

private:
    // Removes the directory with all its databases when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_counter = 0;
    // Each call returns a new name, starting with db1.sqlite, so tests don't see each other's
    // data. A test that opens the same file twice must call this once and keep the path.
    QString freshPath() { return m_dir.filePath(QStringLiteral("db%1.sqlite").arg(++m_counter)); }

private slots:
    // Each row holds a table's complete column list, so an added, dropped, renamed or reordered
    // column fails the test. Changing the schema means changing the matching row here.
    void schema_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // The default is the SQL text from the table definition, not its value. That is why 'AZN'
        // keeps its quotes, and why a default written as 0 differs from one written as 0.0.
        QTest::newRow("settings") << "settings" << (common() + QStringList{
            "center_name|TEXT|1||0", "address|TEXT|0||0", "phones_json|TEXT|0||0", "email|TEXT|0||0",
            "logo_path|TEXT|0||0", "social_links_json|TEXT|0||0", "working_hours_json|TEXT|0||0",
            "holidays_json|TEXT|0||0", "currency|TEXT|1|'AZN'|0", "tax_id|TEXT|0||0",
            "callmebot_admin_phone|TEXT|0||0", "has_callmebot_apikey|INTEGER|1|0|0"});
        QTest::newRow("students") << "students" << (common() + QStringList{
            "user_id|INTEGER|0||0", "first_name|TEXT|1||0", "last_name|TEXT|1||0", "father_name|TEXT|0||0",
            "birth_date|TEXT|0||0", "gender|TEXT|0||0", "phone|TEXT|0||0", "email|TEXT|0||0",
            "address|TEXT|0||0", "photo_path|TEXT|0||0", "parent_name|TEXT|0||0", "parent_phone|TEXT|0||0",
            "parent_relation|TEXT|0||0", "school_name|TEXT|0||0", "school_grade|TEXT|0||0",
            "status|TEXT|1|'active'|0", "registration_date|TEXT|0||0", "leave_date|TEXT|0||0",
            "leave_reason|TEXT|0||0", "id_card_number|TEXT|0||0", "discount_percent|REAL|1|0.0|0",
            "discount_reason|TEXT|0||0", "whatsapp_phone|TEXT|0||0", "notify_parent|INTEGER|1|1|0"});
        QTest::newRow("teachers") << "teachers" << (common() + QStringList{
            "user_id|INTEGER|0||0", "first_name|TEXT|1||0", "last_name|TEXT|1||0", "father_name|TEXT|0||0",
            "birth_date|TEXT|0||0", "gender|TEXT|0||0", "phone|TEXT|0||0", "email|TEXT|0||0",
            "address|TEXT|0||0", "photo_path|TEXT|0||0", "hire_date|TEXT|0||0", "status|TEXT|1|'active'|0",
            "leave_date|TEXT|0||0", "salary_type|TEXT|1|'hourly'|0", "hourly_rate|REAL|1|0.0|0",
            "monthly_salary|REAL|1|0.0|0", "bank_card|TEXT|0||0", "id_card_number|TEXT|0||0",
            "cv_path|TEXT|0||0", "whatsapp_phone|TEXT|0||0", "rating|REAL|0||0", "subject_ids_json|TEXT|0||0"});
        QTest::newRow("groups") << "groups" << (common() + QStringList{
            "name|TEXT|1||0", "subject_id|INTEGER|1||0", "teacher_id|INTEGER|1||0", "room_id|INTEGER|0||0",
            "level|TEXT|0||0", "max_capacity|INTEGER|1|15|0", "start_date|TEXT|0||0", "end_date|TEXT|0||0",
            "monthly_fee|REAL|1||0", "status|TEXT|1|'active'|0", "description|TEXT|0||0"});
        QTest::newRow("subjects") << "subjects" << (common() + QStringList{"name|TEXT|1||0", "description|TEXT|0||0"});
        QTest::newRow("rooms") << "rooms" << (common() + QStringList{
            "name|TEXT|1||0", "capacity|INTEGER|1|20|0", "description|TEXT|0||0", "is_active|INTEGER|1|1|0"});
        // The two bookkeeping tables don't start with common(): a queue row points to a record by
        // table name and UUID, and sync_metadata is keyed by the table name itself.
        QTest::newRow("sync_queue") << "sync_queue" << QStringList{
            "id|INTEGER|1||1", "table_name|TEXT|1||0", "record_uuid|TEXT|1||0", "operation|TEXT|1||0",
            "payload|TEXT|1||0", "retry_count|INTEGER|1|0|0", "max_retries|INTEGER|1|5|0",
            "last_attempt_at_ms|INTEGER|0||0", "last_error|TEXT|0||0", "status|TEXT|1|'pending'|0",
            "created_at_ms|INTEGER|1||0"};
        QTest::newRow("sync_metadata") << "sync_metadata" << QStringList{
            "table_name|TEXT|1||1", "last_pull_at_ms|INTEGER|1|0|0", "last_push_at_ms|INTEGER|1|0|0",
            "pending_count|INTEGER|1|0|0"};
    }

    void schema()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        AppDatabase db(freshPath());
        auto info = await(db.run([table](DatabaseSession &s) {
            QStringList out;
            for (const QVariantMap &c : s.select(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
                out.append(QStringList{c["name"].toString(), c["type"].toString(), c["notnull"].toString(),
                                       c["dflt_value"].toString(), c["pk"].toString()}.join('|'));
            return out;
        }));
        QVERIFY(info.ok());
        QCOMPARE(*info.value, columns);
    }

    // Opens one file three times. The inner blocks destroy each AppDatabase before the next step,
    // so the second open reads what really reached the disk, and the version is changed with no
    // other connection open.
    void versionAndReopen()
    {
        const QString path = freshPath();
        {
            AppDatabase db(path);
            auto v = await(db.run([](DatabaseSession &s) { return s.select("PRAGMA user_version").first().first(); }));
            QVERIFY(v.ok());
            QCOMPARE(v.value->toInt(), 1);
            // This row is the marker for the next open: if the schema were created afresh, the
            // count there would be 0 instead of 1.
            QVERIFY(await(db.queueOperation("settings", "x", "update", "{}")).ok());
        }
        {
            AppDatabase db(path);  // a second open keeps what is there
            auto count = await(db.pendingCount());
            QVERIFY(count.ok());
            QCOMPARE(*count.value, 1);
            auto tablesRead = await(db.run([](DatabaseSession &s) {
                // The name filter leaves out SQLite's internal tables, such as sqlite_sequence.
                // The expected 8 matches the eight tables listed in schema_data, so a new table
                // needs a change in both places.
                return s.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid").size();
            }));
            QCOMPARE(*tablesRead.value, 8);
        }
        // Stamps the file with 2, one above the version 1 checked earlier. Opening must now fail
        // instead of working on a schema this code does not know.
        QVERIFY(setUserVersion(path, 2));
        AppDatabase db(path);
        auto opened = await(db.open());
        QVERIFY(!opened.ok());
        // errorAs tells whether the stored error has the given type and passes it to the lambda. A
        // QVERIFY failing in there returns from the lambda alone, but the test is still recorded
        // as failed.
        QVERIFY(opened.errorAs<DatabaseError>([](const DatabaseError &e) { QVERIFY(e.message().contains("sxem versiyası")); }));
        // The failure repeats on every use; nothing is created over the foreign file.
        QVERIFY(!await(db.pendingCount()).ok());
    }

    void uuidRule_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("36") << kUuid << true;
        QTest::newRow("35") << kUuid.left(35) << false;
        QTest::newRow("37") << (kUuid + "0") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void uuidRule()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, accepted);
        AppDatabase db(freshPath());
        // The UUID goes through three different write paths, upsertByUuid, replaceWith and a plain
        // insert. Each uses its own table, so a refusal can't come from a duplicate.
        QCOMPARE(await(upsertStudent(db, student(uuid, "A", "B"))).ok(), accepted);
        QCOMPARE(await(replaceSettings(db, Columns{{"uuid", uuid}, {"center_name", "C"}, {"created_at_ms", 1}, {"updated_at_ms", 1}})).ok(), accepted);
        QCOMPARE(await(db.run([uuid](DatabaseSession &s) {
                     return s.insert("rooms", Columns{{"uuid", uuid}, {"name", "R"}, {"created_at_ms", 1}, {"updated_at_ms", 1}});
                 })).ok(), accepted);
        // An update that sets uuid obeys the same rule.
        QVERIFY(await(db.run([](DatabaseSession &s) {
                    return s.insert("subjects", Columns{{"uuid", kUuid}, {"name", "S"}, {"created_at_ms", 1}, {"updated_at_ms", 1}});
                })).ok());
        // The condition matches the subjects row inserted just before. Without a row to change, a
        // rule applied per row would have nothing to refuse.
        QCOMPARE(await(db.run([uuid](DatabaseSession &s) { return s.update("subjects", Columns{{"uuid", uuid}}, "1 = 1", {}); })).ok(), accepted);
        // The queue's record_uuid has no length rule.
        QVERIFY(await(db.queueOperation("settings", uuid, "update", "{}")).ok());
        auto rows = await(db.run([](DatabaseSession &s) {
            // Counts the three tables that were given the tested UUID: 3 when it is accepted, 0
            // when it is refused, which shows that no refused write left a row. subjects is left
            // out because it holds a valid row in either case.
            return s.select("SELECT (SELECT COUNT(*) FROM students) + (SELECT COUNT(*) FROM settings) + (SELECT COUNT(*) FROM rooms)").first().first().toInt();
        }));
        QCOMPARE(*rows.value, accepted ? 3 : 0);
    }

    void requiredColumnsAndDefaults()
    {
        AppDatabase db(freshPath());
        // Since every one of these inserts has to fail, kUuid is still free for the valid student
        // written after the loop.
        for (const char *missing : {"first_name", "last_name", "created_at_ms", "updated_at_ms", "uuid"}) {
            Columns c = student(kUuid, "A", "B");
            c.remove(missing);
            QVERIFY2(!await(db.run([c](DatabaseSession &s) { return s.insert("students", c); })).ok(), missing);
        }
        QVERIFY(await(upsertStudent(db, student(kUuid, "A", "B"))).ok());
        auto row = await(studentByUuid(db, kUuid));
        // Two layers need checking: the result holds a value when the query ran, and that value is
        // itself an optional, empty when no row matched. Only then may the double dereference
        // below be used.
        QVERIFY(row.ok() && row.value->has_value());
        const QVariantMap s = **row.value;
        QCOMPARE(s["status"].toString(), QString("active"));
        QCOMPARE(s["discount_percent"].toDouble(), 0.0);
        QCOMPARE(s["notify_parent"].toInt(), 1);
        QCOMPARE(s["sync_status"].toString(), QString("synced"));
        QVERIFY(s["server_id"].isNull() && s["phone"].isNull() && s["deleted_at_ms"].isNull());
        // Unknown columns are refused before any SQL is built from them.
        QVERIFY(!await(db.run([](DatabaseSession &s) { return s.insert("students", Columns{{"uuid\" TEXT); DROP TABLE students; --", 1}}); })).ok());
    }

    // These columns are integers that stand for yes or no, so 0 and 1 pass while 2, -1 and text
    // must be refused.
    void booleanChecks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("notify_parent 0") << "students" << "notify_parent" << QVariant(0) << true;
        QTest::newRow("notify_parent 2") << "students" << "notify_parent" << QVariant(2) << false;
        QTest::newRow("notify_parent -1") << "students" << "notify_parent" << QVariant(-1) << false;
        QTest::newRow("has_key 1") << "settings" << "has_callmebot_apikey" << QVariant(1) << true;
        QTest::newRow("has_key 2") << "settings" << "has_callmebot_apikey" << QVariant(2) << false;
        QTest::newRow("is_active text") << "rooms" << "is_active" << QVariant("yes") << false;
        QTest::newRow("is_active 1") << "rooms" << "is_active" << QVariant(1) << true;
    }

    void booleanChecks()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        AppDatabase db(freshPath());
        Columns c{{"uuid", kUuid}, {"created_at_ms", 1}, {"updated_at_ms", 1}, {column, value}};
        // Fills in the columns the chosen table requires, so that a refused insert can be put down
        // to the tested value and not to a missing name.
        if (table == "students") { c["first_name"] = "A"; c["last_name"] = "B"; }
        if (table == "settings") c["center_name"] = "C";
        if (table == "rooms") c["name"] = "R";
        QCOMPARE(await(db.run([table, c](DatabaseSession &s) { return s.insert(table, c); })).ok(), accepted);
    }

    void studentUpsertKeepsLocalId()
    {
        AppDatabase db(freshPath());
        // With a second student present, the upsert has to find its row by UUID and can't just
        // change the only one there is.
        QVERIFY(await(upsertStudent(db, student(uuidN(1), "Other", "Row"))).ok());
        Columns first = student(kUuid, "Aysel", "Məmmədova");
        first["phone"] = "+994501112233";
        auto id1 = await(upsertStudent(db, first));
        QVERIFY(id1.ok());
        // Leaves out phone and created_at_ms and passes a different id. created_at_ms is NOT NULL
        // without a default, so these columns would not do for a new row; they suffice only
        // because the existing row is updated. The 999 must be ignored, since the local id belongs
        // to the stored row.
        Columns second{{"uuid", kUuid}, {"first_name", "Aysel"}, {"last_name", "Əliyeva"}, {"updated_at_ms", 2000}, {"id", 999}};
        auto id2 = await(upsertStudent(db, second));
        QVERIFY(id2.ok());
        QCOMPARE(*id2.value, *id1.value);
        auto rows = await(db.run([](DatabaseSession &s) {
            return s.select("SELECT id, last_name, phone, updated_at_ms FROM students WHERE uuid = ?", {kUuid});
        }));
        QCOMPARE(rows.value->size(), 1);
        const QVariantMap r = rows.value->first();
        QCOMPARE(r["id"].toLongLong(), *id1.value);
        QCOMPARE(r["last_name"].toString(), QString("Əliyeva"));
        QCOMPARE(r["phone"].toString(), QString("+994501112233"));  // not given: kept
        QCOMPARE(r["updated_at_ms"].toLongLong(), 2000);
    }

    // The record cache's read: filters and the search are bound, the search text matches only
    // itself, deleted rows stay hidden unless asked for, and the order is a column of the table.
    void cacheSelect_data()
    {
        QTest::addColumn<CacheQuery>("query");
        QTest::addColumn<QStringList>("expected");
        auto search = [](const QString &text) {
            CacheQuery q;
            q.search = text;
            q.searchColumns = {"first_name", "last_name"};
            return q;
        };
        // The records carry update times 1001 to 1005, so newest first runs from a\b with 1005
        // down to Anar with 1001. The sixth, deleted record is missing.
        QTest::newRow("newest first, deleted hidden") << CacheQuery{} << QStringList{"a\\b", "50%_x", "Leyla", "O'Brien", "Anar"};
        QTest::newRow("quote is bound") << search("O'B") << QStringList{"O'Brien"};
        // As a LIKE wildcard, the percent sign would match all five live rows, and the underscore
        // in the next case would too. Getting one row back proves that the text was escaped.
        QTest::newRow("percent is literal") << search("%") << QStringList{"50%_x"};
        QTest::newRow("underscore is literal") << search("_") << QStringList{"50%_x"};
        QTest::newRow("backslash is literal") << search("\\") << QStringList{"a\\b"};
        QTest::newRow("injection text finds nothing") << search("') OR 1=1 --") << QStringList{};
        QTest::newRow("empty search is no search") << search("") << QStringList{"a\\b", "50%_x", "Leyla", "O'Brien", "Anar"};
        // The search is for lower-case "an" and finds "Anar", so ASCII case is ignored. The
        // deleted "Anarə" meets both the search and the status but stays hidden, because
        // includeDeleted is not set.
        CacheQuery active = search("an");
        active.equal = {{"status", "active"}};
        QTest::newRow("status and search") << active << QStringList{"Anar"};
        // The limit applies after sorting, so the two rows kept are the newest, 1005 and 1004.
        CacheQuery two;
        two.limit = 2;
        QTest::newRow("limit") << two << QStringList{"a\\b", "50%_x"};
        // Names sort by character code, not by alphabet: the digit 5 comes before the capitals A,
        // L and O, and the small a comes last. "Anar" precedes "Anarə" because it is a prefix of
        // it.
        CacheQuery all;
        all.includeDeleted = true;
        all.orderBy = "first_name";
        all.descending = false;
        QTest::newRow("by name, deleted included") << all << QStringList{"50%_x", "Anar", "Anarə", "Leyla", "O'Brien", "a\\b"};
    }

    void cacheSelect()
    {
        QFETCH(CacheQuery, query);
        QFETCH(QStringList, expected);
        AppDatabase db(freshPath());
        RecordCache<Student> cache(&db, StudentDto::record());
        // The deletion time is what marks this record as deleted. Its value, 5 ms after the epoch,
        // is arbitrary; being set is what counts.
        Student gone = cached(9, "Anarə", "active", 900);
        gone.deletedAt = QDateTime::fromMSecsSinceEpoch(5);
        QVERIFY(await(cache.replaceAll({cached(1, "Anar", "active", 1001), cached(2, "O'Brien", "active", 1002),
                                        cached(3, "Leyla", "frozen", 1003), cached(4, "50%_x", "active", 1004),
                                        cached(5, "a\\b", "active", 1005), gone})).ok());
        auto found = await(cache.select(query));
        QVERIFY(found.ok());
        QStringList names;
        for (const Student &s : *found.value)
            names.append(s.firstName);
        QCOMPARE(names, expected);
    }

    // Column names can't be bound like values, so the cache has to accept only names its table
    // has. The sort column, the filter key and the search column are tried in turn, each in an
    // otherwise usable query.
    void cacheSelectRefusesForeignColumns()
    {
        AppDatabase db(freshPath());
        RecordCache<Student> cache(&db, StudentDto::record());
        CacheQuery order;
        order.orderBy = "updated_at_ms; DROP TABLE students";
        QVERIFY(!await(cache.select(order)).ok());
        CacheQuery filter;
        filter.equal = {{"1 = 1 OR status", "x"}};
        QVERIFY(!await(cache.select(filter)).ok());
        CacheQuery search;
        // The text must not be empty here: an empty search counts as no search, and the unknown
        // column might then go unnoticed.
        search.search = "a";
        search.searchColumns = {"password"};
        QVERIFY(!await(cache.select(search)).ok());
        // Writes and deletes go by uuid; a record without a 36-character uuid is left out.
        Student bad = cached(1, "Short", "active", 1);
        bad.uuid = "short";
        // The call succeeds although one record is unusable. Unlike students().upsertByUuid, which
        // fails on a short UUID, the cache skips that record and still stores the rest, so one row
        // is expected.
        QVERIFY(await(cache.upsertByUuid({cached(2, "Kept", "active", 2), bad})).ok());
        QCOMPARE(*await(countStudents(db)).value, 1);
        QVERIFY(await(cache.deleteByUuid(uuidN(2))).ok());
        QCOMPARE(*await(countStudents(db)).value, 0);
    }

    void settingsReplace()
    {
        AppDatabase db(freshPath());
        // An empty table is not an error: the read succeeds and the inner optional is empty.
        QVERIFY(!(*await(settingsRow(db)).value).has_value());
        Columns row{{"uuid", kUuid}, {"center_name", "Mərkəz"}, {"phones_json", "[\"+994\"]"},
                    {"created_at_ms", 7}, {"updated_at_ms", 7}};
        QVERIFY(await(replaceSettings(db, row)).ok());
        row["center_name"] = "Yeni";
        QVERIFY(await(replaceSettings(db, row)).ok());
        // A rejected row leaves the previous one in place.
        Columns bad = row;
        bad["uuid"] = "short";
        QVERIFY(!await(replaceSettings(db, bad)).ok());
        auto count = await(db.run([](DatabaseSession &s) { return s.select("SELECT COUNT(*) AS n FROM settings").first()["n"].toInt(); }));
        QCOMPARE(*count.value, 1);
        // The count of 1 checked above ends the test early if the row is missing, so both
        // optionals are expected to hold a value here. The map is copied out before the temporary
        // result goes away.
        const QVariantMap stored = **await(settingsRow(db)).value;
        QCOMPARE(stored["center_name"].toString(), QString("Yeni"));
        QCOMPARE(stored["phones_json"].toString(), QString("[\"+994\"]"));
        QCOMPARE(stored["currency"].toString(), QString("AZN"));
    }

    void queueOperations()
    {
        AppDatabase db(freshPath());
        QCOMPARE(*await(db.pendingCount()).value, 0);
        // Sixty rows exceed the batch of 50 that pendingOperations returns, so both the limit and
        // the oldest-first order become visible: the batch runs from 0 to 49.
        for (int i = 0; i < 60; ++i)
            QVERIFY(await(db.queueOperation("settings", uuidN(i), "update", QString("{\"n\":%1}").arg(i))).ok());
        auto pending = await(db.pendingOperations());
        QCOMPARE(pending.value->size(), 50);
        QCOMPARE(pending.value->first().recordUuid, uuidN(0));
        QCOMPARE(pending.value->last().recordUuid, uuidN(49));
        const SyncQueueRow first = pending.value->first();
        QCOMPARE(first.retryCount, 0);
        QCOMPARE(first.maxRetries, 5);
        QCOMPARE(first.status, QString("pending"));
        QVERIFY(!first.lastError && !first.lastAttemptAtMs);

        // Marking a row as failed raises its retry count from 0 to 1 and records the attempt time
        // and the error. Row 0 leaves the pending batch but stays in the table, whereas row 1 is
        // removed altogether.
        QVERIFY(await(db.markSyncQueueItem(first.id, "failed", QString("boom"))).ok());
        QVERIFY(await(db.removeSyncQueueItem(pending.value->at(1).id)).ok());
        QCOMPARE(*await(db.pendingCount()).value, 59);  // the failed row still counts
        auto all = await(db.allQueueRows());
        const SyncQueueRow marked = all.value->first();
        QCOMPARE(marked.status, QString("failed"));
        QCOMPARE(marked.lastError, std::optional<QString>("boom"));
        QCOMPARE(marked.retryCount, 1);
        QVERIFY(marked.lastAttemptAtMs.has_value());
        QCOMPARE(marked.payload, QString("{\"n\":0}"));
        // Row 0 is failed and row 1 is gone, so the next batch of 50 starts at 2 and ends at 51.
        // pendingCount and pendingOperations thus differ on purpose: a failed row is counted but
        // not handed out.
        pending = await(db.pendingOperations());
        QCOMPARE(pending.value->first().recordUuid, uuidN(2));
        QCOMPARE(pending.value->last().recordUuid, uuidN(51));
    }

    void filesAreReadableByTheOwnerOnly_data()
    {
        QTest::addColumn<bool>("olderWiderFile");
        QTest::newRow("new file") << false;
        QTest::newRow("older file readable by all") << true;
    }

    void filesAreReadableByTheOwnerOnly()
    {
        QFETCH(bool, olderWiderFile);
        constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
        const QString path = freshPath();
        // An empty file is a valid start for SQLite, which treats it as a new database. The
        // permissions are set explicitly so that the case doesn't depend on the umask, and opening
        // the database must then narrow them.
        if (olderWiderFile) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(f.setPermissions(kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        AppDatabase db(path);
        // The journal exists while a write transaction is open.
        auto journalPermissions = [path](DatabaseSession &s) {
            // The write has to come before the permissions are read, because SQLite creates the
            // rollback journal at the first change and removes or resets it at commit. The check
            // relies on the journal being a file named after the database with "-journal" added.
            s.queueOperation(QStringLiteral("settings"), uuidN(1), QStringLiteral("update"), QStringLiteral("{}"));
            return QFile::permissions(path + QStringLiteral("-journal"));
        };
        auto journal = await(db.transaction(journalPermissions));
        QVERIFY(journal.ok());
        // A missing file reports no permissions at all and would pass the next comparison.
        // Requiring the owner's read bit first proves that the journal was there.
        QVERIFY(*journal.value & QFileDevice::ReadOwner);
        QCOMPARE(*journal.value & kOthers, QFileDevice::Permissions{});
        // The mask drops the bits Qt reports for the current user, which would otherwise upset an
        // exact comparison.
        QCOMPARE(QFile::permissions(path) & (kOwnerOnly | kOthers), kOwnerOnly);
    }

    void pullBookkeeping()
    {
        AppDatabase db(freshPath());
        // A table that has not been pulled yet reads as 0 instead of failing.
        QCOMPARE(*await(db.getLastPullAt("students")).value, 0);
        QVERIFY(await(db.setLastPullAt("students", 1234)).ok());
        // Sets a value that setLastPullAt must not touch. If the second call replaced the whole
        // row instead of updating it, pending_count would fall back to its default of 0.
        QVERIFY(await(db.run([](DatabaseSession &s) { s.execute("UPDATE sync_metadata SET pending_count = 3"); })).ok());
        QVERIFY(await(db.setLastPullAt("students", 5678)).ok());
        QCOMPARE(*await(db.getLastPullAt("students")).value, 5678);
        QCOMPARE(*await(db.getLastPullAt("groups")).value, 0);
        auto rows = await(db.run([](DatabaseSession &s) { return s.select("SELECT * FROM sync_metadata"); }));
        // One row also shows that asking for the pull time of groups did not create an entry.
        QCOMPARE(rows.value->size(), 1);
        QCOMPARE(rows.value->first()["pending_count"].toInt(), 3);  // other columns unchanged
    }

    void transactionRollsBackOnThrow()
    {
        AppDatabase db(freshPath());
        auto failed = await(db.transaction([](DatabaseSession &s) {
            // This write and the queue entry are valid by themselves; the third statement throws
            // because "bad" is no 36-character UUID. Both earlier changes must vanish with it,
            // across two tables.
            students().upsertByUuid(s, student(uuidN(1), "A", "B"));
            s.queueOperation("settings", "u", "update", "{}");
            students().upsertByUuid(s, student("bad", "C", "D"));
        }));
        QVERIFY(!failed.ok());
        QVERIFY(failed.errorAs<DatabaseError>([](const DatabaseError &) {}));
        QCOMPARE(*await(db.pendingCount()).value, 0);
        QVERIFY(!(*await(studentByUuid(db, uuidN(1))).value).has_value());
        // A foreign exception rolls back too and reaches the caller unchanged.
        auto thrown = await(db.transaction([](DatabaseSession &s) -> int {
            s.queueOperation("settings", "u", "update", "{}");
            throw std::logic_error("caller's own");
        }));
        // The exception must arrive with its own type and text, not wrapped in a DatabaseError, so
        // that callers can tell their own failures from those of the database.
        QVERIFY(thrown.errorAs<std::logic_error>([](const std::logic_error &e) { QCOMPARE(QString(e.what()), QString("caller's own")); }));
        QCOMPARE(*await(db.pendingCount()).value, 0);
    }

    // The i-th statement of a multi-row write fails: nothing of it stays, and the same write
    // succeeds afterwards with the same end state as a run without the fault.
    void injectedFaultRecovers_data()
    {
        QTest::addColumn<int>("failAt");
        // Each number must fall within the statements that the write in injectedFaultRecovers
        // runs. Beyond the last one the fault would not strike, the write would succeed, and the
        // test would fail. Check the range when upsertByUuid or deleteAll changes its statements.
        for (int i = 1; i <= 8; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void injectedFaultRecovers()
    {
        QFETCH(int, failAt);
        AppDatabase db(freshPath());
        // Opens the database before the fault is armed, so that creating the schema doesn't use up
        // the statement count.
        QVERIFY(await(db.open()).ok());
        QList<Columns> rows{student(uuidN(1), "A", "B"), student(uuidN(2), "C", "D"), student(uuidN(3), "E", "F")};
        QVERIFY(await(db.injectFaultAtStatement(failAt)).ok());
        QVERIFY(!await(cacheStudents(db, rows, true)).ok());
        QCOMPARE(*await(countStudents(db)).value, 0);
        // Runs the same write without arming anything, so the fault must strike once and then be
        // spent. It also shows that the failed transaction was closed, leaving the connection
        // usable.
        QVERIFY(await(cacheStudents(db, rows, true)).ok());
        QCOMPARE(*await(countStudents(db)).value, 3);
    }

    void queueSurvivesKilledProcess()
    {
        const QString path = freshPath();
        QProcess child;
        // Starts this same test program again; main sees the option and runs durabilityChild
        // instead of the tests. A separate process is needed because the kill must skip every
        // destructor and orderly close.
        child.start(QCoreApplication::applicationFilePath(), {"--durability-child", path});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Output may arrive in pieces, so it is collected until the word is complete. The wait
        // matters: killing the child earlier could hit it before its first row is committed.
        QVERIFY(dersova::test::waitUntil([&] {
            child.waitForReadyRead(20);
            out += child.readAllStandardOutput();
            return out.contains("ready");
        }, 20000));
        child.kill();
        // Waits until the process has really ended, since its lock on the database is released
        // only then.
        QVERIFY(child.waitForFinished());

        // Opening and reading the file makes SQLite undo what the killed transaction may have left
        // behind, using the journal.
        AppDatabase db(path);
        auto rows = await(db.allQueueRows());
        QVERIFY(rows.ok());
        QCOMPARE(rows.value->size(), 1);  // the committed row; the open transaction is gone
        QCOMPARE(rows.value->first().recordUuid, QString("committed"));
        auto check = await(db.run([](DatabaseSession &s) { return s.select("PRAGMA integrity_check").first().first().toString(); }));
        QCOMPARE(*check.value, QString("ok"));
        // A further write shows that the dead process left no lock in the way.
        QVERIFY(await(db.queueOperation("settings", "after", "update", "{}")).ok());
    }
};

// Child half of queueSurvivesKilledProcess: commits one queue row, leaves a second one in an
// open transaction, says "ready" and waits to be killed.
static int durabilityChild(const QString &path)
{
    AppDatabase db(path);
    // An early return ends the child without "ready", so the parent's wait runs out instead of
    // testing a half-prepared file.
    if (!await(db.queueOperation("settings", "committed", "update", "{}")).ok())
        return 2;
    if (!await(db.run([](DatabaseSession &s) {
            // Begins the transaction by hand because db.transaction would commit when the lambda
            // returns. Nothing here ends it, so it stays open on the connection after the task is
            // done. IMMEDIATE takes the write lock at once.
            s.connection().exec("BEGIN IMMEDIATE");
            s.queueOperation("settings", "uncommitted", "update", "{}");
        })).ok())
        return 3;
    std::fputs("ready\n", stdout);
    // Output to a pipe is normally buffered in full. Without the flush the word would stay in this
    // process, which goes on to sleep for good.
    std::fflush(stdout);
    // Must not return: leaving the function would destroy db and close the connection in an
    // orderly way, and the parent wants to test a sudden death.
    for (;;)
        QThread::sleep(1);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before qExec, which would otherwise try to read the option as one of its own. The
    // application object already exists, as both branches need it.
    if (argc == 3 && QByteArray(argv[1]) == "--durability-child")
        return durabilityChild(QString::fromLocal8Bit(argv[2]));
    TestAppDatabase test;
    // qExec returns the number of failed tests, so the exit code is zero when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_database.moc"
