// The development server's ledger and teacher salaries over real sockets on 127.0.0.1: the pay
// computed from the lessons held, a salary's way from draft to paid with its one ledger line,
// manual lines, the income-expense report, pages of lines and the refusals of bad input.

#include "dev_server.h"

#include <QDate>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace dersova::devserver;

namespace {

// One HTTP answer copied out of its QNetworkReply, so it outlives the reply. Each accessor parses
// the body again and falls back to an empty object, array or string when the body is no JSON or
// lacks the key, so an unexpected answer shows up as a failed comparison and not as a crash.
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray replayHeader;
    QByteArray disposition;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonObject dataObject() const { return json().value(QStringLiteral("data")).toObject(); }
    QJsonArray dataArray() const { return json().value(QStringLiteral("data")).toArray(); }
    QJsonObject meta() const { return json().value(QStringLiteral("meta")).toObject(); }
    QJsonObject errors() const { return json().value(QStringLiteral("errors")).toObject(); }
    QString text() const { return json().value(QStringLiteral("message")).toString(); }
};

// Turns the asynchronous reply into a blocking call: a local event loop runs until the reply
// finishes or a minute has passed. It takes over the reply and deletes it, so callers must not
// touch the pointer afterwards.
Reply take(QNetworkReply *reply)
{
    // A reply that has already finished will not emit finished() again, so waiting for the signal
    // would only end with the timer.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when the reply arrives
        // is dropped together with the loop at the end of this block.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Reply r;
    // Without an HTTP answer, as after a timeout or a refused connection, the attribute is invalid
    // and reads as 0, which equals none of the statuses the tests expect.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.replayHeader = reply->rawHeader("Idempotent-Replay");
    r.disposition = reply->rawHeader("Content-Disposition");
    // Body and headers are copied by now. Deletion is left to the event loop, as Qt asks for
    // replies.
    reply->deleteLater();
    return r;
}

// Converts a JSON amount to whole hundredths so that sums and differences compare exactly.
// Rounding matters: 0.29 * 100 is slightly below 29 in binary and a plain cast would give 28. A
// null or absent amount reads as 0.
qint64 qepik(const QJsonValue &amount) { return std::llround(amount.toDouble() * 100.0); }

// Gives YYYY-MM-DD, the form in which dates go into queries and bodies here.
QString day(const QDate &d) { return d.toString(Qt::ISODate); }

}  // namespace

// All cases share one server, one database and one admin session, and Qt Test runs the slots in
// the order they are declared. Data left by one case is seen by the next, so cases keep apart by
// making their own teachers, using distant dates or comparing a value before and after.
class TstDevServerFinance : public QObject
{
    Q_OBJECT

private:
    // Declared before m_server, so it is destroyed after it: the folder with the database file
    // must outlast the server that has the file open.
    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    QNetworkAccessManager m_nam;
    // Bearer token from the login in initTestCase; call() sends it with each request, so nothing
    // can go through call() usefully before that login.
    QString m_admin;
    // A subject found in the seeded data; each group made by teacherWithLessons is put under it.
    qint64 m_subjectId = 0;
    int m_made = 0;  // teachers made so far, for unique names

    // Sends one request as the admin and waits for the answer. Empty arguments leave their part
    // out: no body means no payload and no content type, no query means no question mark, and no
    // key means no Idempotency-Key header. An empty JSON object therefore cannot be sent as "{}"
    // through here.
    Reply call(const QByteArray &method, const QString &path, const QJsonObject &body = {}, const QString &query = {},
               const QByteArray &key = {})
    {
        // The port is asked from the server each time, because it is started with port 0 and gets
        // its number only when it listens.
        QUrl u(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(m_server->port()).arg(path));
        if (!query.isEmpty())
            u.setQuery(QUrlQuery(query));
        QNetworkRequest req(u);
        req.setRawHeader("Authorization", "Bearer " + m_admin.toLatin1());
        if (!key.isEmpty())
            req.setRawHeader("Idempotency-Key", key);
        QByteArray payload;
        if (!body.isEmpty()) {
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        // The custom request takes the verb as text, so GET, POST, PUT and DELETE all share this
        // one path.
        return take(m_nam.sendCustomRequest(req, method, payload));
    }

    // A new teacher on those terms teaching a new group of one student; each lesson is
    // "weekday HH:MM HH:MM [valid_from valid_until]", each sheet a date marked for that student.
    // Answers the teacher's id.
    qint64 teacherWithLessons(const QString &type, double rate, double monthly, const QStringList &lessons,
                              const QStringList &sheets)
    {
        // The number goes into the names of the teacher, the group and the student, so repeated
        // calls, such as one for each data row, do not produce equal names.
        const int n = ++m_made;
        // Both the rate and the monthly salary are sent whatever the type; callers pass 0 for the
        // one that their type does not use.
        const QJsonObject teacher = call("POST", QStringLiteral("/teachers"),
                                         {{QStringLiteral("first_name"), QStringLiteral("Maaş")},
                                          {QStringLiteral("last_name"), QStringLiteral("Müəllim%1").arg(n)},
                                          {QStringLiteral("salary_type"), type},
                                          {QStringLiteral("hourly_rate"), rate},
                                          {QStringLiteral("monthly_salary"), monthly}})
                                        .dataObject();
        // If the teacher was refused, the id is absent and reads as 0, the same value this helper
        // gives for its other failures.
        const qint64 teacherId = teacher.value(QStringLiteral("id")).toInteger();
        const QJsonObject group = call("POST", QStringLiteral("/groups"),
                                       {{QStringLiteral("name"), QStringLiteral("Maaş qrupu %1").arg(n)},
                                        {QStringLiteral("subject_id"), m_subjectId},
                                        {QStringLiteral("teacher_id"), teacherId}})
                                      .dataObject();
        const qint64 groupId = group.value(QStringLiteral("id")).toInteger();
        const qint64 studentId = call("POST", QStringLiteral("/students"),
                                      {{QStringLiteral("first_name"), QStringLiteral("Dərs")},
                                       {QStringLiteral("last_name"), QStringLiteral("Tələbə%1").arg(n)}})
                                     .dataObject().value(QStringLiteral("id")).toInteger();
        // Helpers that return a value cannot use QVERIFY, which returns nothing from the enclosing
        // function. A failed step answers 0 instead, and a caller checks for an id above 0.
        // Membership is addressed by the group's uuid, while lessons and sheets below take its
        // numeric id.
        if (call("POST", QStringLiteral("/groups/%1/members").arg(group.value(QStringLiteral("uuid")).toString()),
                 {{QStringLiteral("student_id"), studentId}}).status != 201)
            return 0;
        for (const QString &lesson : lessons) {
            // "1 16:00 17:30" gives three parts: day 1, which is Monday, then start and end. At
            // least three parts are needed, since they are read by index without a check.
            const QStringList parts = lesson.split(QLatin1Char(' '));
            QJsonObject body{{QStringLiteral("group_id"), groupId},
                             {QStringLiteral("day_of_week"), parts[0].toInt()},
                             {QStringLiteral("start_time"), parts[1]},
                             {QStringLiteral("end_time"), parts[2]}};
            // Only exactly five parts carry valid dates, as in "1 16:00 17:30 2025-03-15
            // 2025-03-25"; with any other count the lesson is sent without limits.
            if (parts.size() == 5) {
                body.insert(QStringLiteral("valid_from"), parts[3]);
                body.insert(QStringLiteral("valid_until"), parts[4]);
            }
            if (call("POST", QStringLiteral("/schedules"), body).status != 201)
                return 0;
        }
        // A sheet belongs to a group and a date, not to a lesson, so a date on which the timetable
        // has nothing is accepted too; one computation case depends on that.
        for (const QString &date : sheets) {
            const QJsonArray entries{QJsonObject{{QStringLiteral("student_id"), studentId}, {QStringLiteral("status"), QStringLiteral("present")}}};
            if (call("POST", QStringLiteral("/attendance/bulk"),
                     {{QStringLiteral("group_id"), groupId}, {QStringLiteral("date"), date}, {QStringLiteral("entries"), entries}})
                    .status != 200)
                return 0;
        }
        return teacherId;
    }

    // Both ends are included: asking for a single day as from and to gives that day's figures. A
    // refused request yields an empty object, whose amounts all read as 0.
    QJsonObject report(const QDate &from, const QDate &to)
    {
        return call("GET", QStringLiteral("/reports/income-expense"), {},
                    QStringLiteral("from=%1&to=%2").arg(day(from), day(to)))
            .dataObject();
    }

    // The ledger's lines of a period, every page of 200.
    QJsonArray ledger(const QDate &from, const QDate &to)
    {
        QJsonArray all;
        // The page count is known only from an answer, so the end is tested after each fetch. With
        // 205 lines, last_page is 2 and the second round returns. A refused request has no meta,
        // last_page reads as 0, and the loop stops after page 1 with nothing added.
        for (int page = 1;; ++page) {
            const Reply r = call("GET", QStringLiteral("/transactions"), {},
                                 QStringLiteral("from=%1&to=%2&per_page=200&page=%3").arg(day(from), day(to)).arg(page));
            for (const QJsonValue &line : r.dataArray())
                all.append(line);
            if (page >= r.meta().value(QStringLiteral("last_page")).toInt())
                return all;
        }
    }

    // Finds a teacher's salary of one month by scanning the list, and answers an empty object when
    // there is none, which a test uses to prove a removal. It reads a single page, so the month
    // must hold no more than 100 salaries.
    QJsonObject salaryOf(qint64 teacherId, int year, int month)
    {
        for (const QJsonValue &s : call("GET", QStringLiteral("/salaries"), {},
                                        QStringLiteral("period_year=%1&period_month=%2&per_page=100").arg(year).arg(month))
                                       .dataArray()) {
            if (s[QStringLiteral("teacher_id")].toInteger() == teacherId)
                return s.toObject();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DevServerOptions o;
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        o.port = 0;
        o.dbPath = m_dir.filePath(QStringLiteral("finance.sqlite"));
        o.passwordIterations = 1000;
        o.logRequests = false;
        // The database file is new, and the accounts, subjects and salaries that the tests rely on
        // come from the server's own seed; nothing here creates them.
        m_server = std::make_unique<DevServer>(o);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        QUrl u(QStringLiteral("http://127.0.0.1:%1/api/v1/auth/login").arg(m_server->port()));
        QNetworkRequest req(u);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The login is posted directly and not through call(), which would attach a token that
        // does not exist yet.
        m_admin = take(m_nam.post(req, QJsonDocument(QJsonObject{{QStringLiteral("login"), QStringLiteral("admin@demo.dersova")},
                                                                 {QStringLiteral("password"), QStringLiteral("demo12345")}})
                                           .toJson()))
                      .json().value(QStringLiteral("token")).toString();
        QVERIFY(!m_admin.isEmpty());
        // first() needs a non-empty array, so the seed has to contain at least one subject.
        m_subjectId = call("GET", QStringLiteral("/subjects")).dataArray().first()[QStringLiteral("id")].toInteger();
        QVERIFY(m_subjectId > 0);
    }

    // The seed: last month's salaries in every status, each paid one with its one ledger line of
    // its total, hourly pay from real sheets, and this month's ledger with hand-entered lines.
    void seedHasSalariesAndLedger()
    {
        // addMonths cuts the day to the length of the target month, so from 31 March it gives the
        // end of February and not a date in March; in January it also steps back a year.
        const QDate last = QDate::currentDate().addMonths(-1);
        const QJsonArray salaries = call("GET", QStringLiteral("/salaries"), {},
                                         QStringLiteral("period_year=%1&period_month=%2").arg(last.year()).arg(last.month()))
                                        .dataArray();
        QSet<QString> statuses;
        bool hourlyPaidForLessons = false;
        const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // Salaries of last month are paid in this one, so their ledger lines are looked for from
        // the 1st of the current month up to today.
        const QJsonArray lines = ledger(thisMonth, QDate::currentDate());
        for (const QJsonValue &s : salaries) {
            statuses.insert(s[QStringLiteral("status")].toString());
            // Gathered over all salaries: one hourly teacher with both hours and pay is enough,
            // and the others may have none.
            if (s[QStringLiteral("teacher")][QStringLiteral("salary_type")].toString() == QLatin1String("hourly"))
                hourlyPaidForLessons |= s[QStringLiteral("total_hours")].toDouble() > 0 && qepik(s[QStringLiteral("hourly_amount")]) > 0;
            int ledgerLines = 0;
            for (const QJsonValue &l : lines) {
                if (l[QStringLiteral("salary_id")].toInteger() == s[QStringLiteral("id")].toInteger()) {
                    ++ledgerLines;
                    QCOMPARE(qepik(l[QStringLiteral("amount")]), qepik(s[QStringLiteral("total_amount")]));
                }
            }
            // Checked for each salary: a paid one needs exactly one line, so a doubled line fails
            // as much as an absent one, and a draft or an approved one must have no line yet.
            QCOMPARE(ledgerLines, s[QStringLiteral("status")].toString() == QLatin1String("paid") ? 1 : 0);
        }
        // The sets must be equal, so a status that is absent fails and so does an unknown fourth
        // one.
        QCOMPARE(statuses, (QSet<QString>{QStringLiteral("draft"), QStringLiteral("approved"), QStringLiteral("paid")}));
        QVERIFY(hourlyPaidForLessons);
        // A hand-entered line has neither source. isNull() holds only for a JSON null, not for an
        // absent key, so the server must send both ids explicitly as null.
        const bool manual = std::any_of(lines.begin(), lines.end(), [](const QJsonValue &l) {
            return l[QStringLiteral("payment_id")].isNull() && l[QStringLiteral("salary_id")].isNull();
        });
        QVERIFY(manual);
    }

    // The pay of a month from the lessons held: a timetable date counts only when its sheet was
    // kept, within the lesson's valid dates; hourly pays the hours, monthly the salary, mixed both.
    // March 2025: Mondays 3, 10, 17, 24, 31; Wednesdays 5, 12, 19, 26.
    void computation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("monthly");
        QTest::addColumn<QStringList>("lessons");
        QTest::addColumn<QStringList>("sheets");
        // This and the next two columns are the expected results: lessons counted, their hours,
        // and the pay before any bonus or deduction.
        QTest::addColumn<int>("held");
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("base");
        const QStringList mondays = {"2025-03-03", "2025-03-10", "2025-03-17", "2025-03-24", "2025-03-31"};
        const QStringList wednesdays = {"2025-03-05", "2025-03-12", "2025-03-19", "2025-03-26"};
        // Five Mondays of 1.5 hours make 7.5 hours, and at 20 an hour that is 150.00.
        QTest::newRow("hourly") << "hourly" << 20.0 << 0.0 << QStringList{"1 16:00 17:30"} << mondays << 5 << 7.5 << 150.0;
        // Only two of the five Mondays have a sheet. The lessons and hours are still reported, 2
        // and 3.0, but the pay stays at the full 900.00.
        QTest::newRow("monthly whatever the lessons") << "monthly" << 0.0 << 900.0 << QStringList{"1 16:00 17:30"}
                                                      << mondays.mid(0, 2) << 2 << 3.0 << 900.0;
        // Five lessons of 1.5 hours and four of 1 hour make 11.5 hours; 11.5 * 12.5 = 143.75, and
        // with the salary of 800 that is 943.75.
        QTest::newRow("mixed") << "mixed" << 12.5 << 800.0 << QStringList{"1 16:00 17:30", "3 10:00 11:00"}
                               << mondays + wednesdays << 9 << 11.5 << 943.75;
        // The timetable has five dates in the month, but without a sheet none of them counts, so
        // the pay is 0.
        QTest::newRow("no lessons") << "hourly" << 20.0 << 0.0 << QStringList{"1 16:00 17:30"} << QStringList() << 0 << 0.0 << 0.0;
        // 31 March has no sheet and drops out, and 4 March is a Tuesday without a lesson, so its
        // sheet adds nothing. Four lessons make 6 hours, and 6 * 18.5 = 111.00.
        QTest::newRow("a lesson cancelled, a sheet off the timetable")
            << "hourly" << 18.5 << 0.0 << QStringList{"1 16:00 17:30"}
            << QStringList{"2025-03-03", "2025-03-10", "2025-03-17", "2025-03-24", "2025-03-04"} << 4 << 6.0 << 111.0;
        // Sheets exist for all five Mondays, but only the 17th and the 24th fall between 15 and 25
        // March: 3 hours, 60.00.
        QTest::newRow("valid part of the month") << "hourly" << 20.0 << 0.0 << QStringList{"1 16:00 17:30 2025-03-15 2025-03-25"}
                                                 << mondays << 2 << 3.0 << 60.0;
        // 80 minutes are 1.333... hours, reported as 1.33. The pay must come from the unrounded
        // time: 18.33 * 80 / 60 = 24.44, whereas 18.33 * 1.33 would give 24.38.
        QTest::newRow("a rate rounded to the qəpik") << "hourly" << 18.33 << 0.0 << QStringList{"3 10:00 11:20"}
                                                     << wednesdays.mid(0, 1) << 1 << 1.33 << 24.44;
    }
    void computation()
    {
        QFETCH(QString, type);
        QFETCH(double, rate);
        QFETCH(double, monthly);
        QFETCH(QStringList, lessons);
        QFETCH(QStringList, sheets);
        QFETCH(int, held);
        QFETCH(double, hours);
        QFETCH(double, base);
        // Each row gets its own teacher, group and student, so sheets of one row cannot count in
        // another although all use the same month.
        const qint64 teacherId = teacherWithLessons(type, rate, monthly, lessons, sheets);
        QVERIFY(teacherId > 0);
        const Reply r = call("POST", QStringLiteral("/salaries/calculate"),
                             {{QStringLiteral("teacher_id"), teacherId}, {QStringLiteral("period_year"), 2025}, {QStringLiteral("period_month"), 3}});
        QCOMPARE(r.status, 200);
        // The details of the calculation stand beside "data" in the answer, not inside it.
        const QJsonObject calc = r.json().value(QStringLiteral("calculation")).toObject();
        QCOMPARE(calc[QStringLiteral("lessons_count")].toInt(), held);
        QCOMPARE(calc[QStringLiteral("total_hours")].toDouble(), hours);
        QCOMPARE(calc[QStringLiteral("salary_type")].toString(), type);
        const QJsonObject salary = r.dataObject();
        // hourly_amount carries the base pay for each salary type, the monthly one included. A new
        // draft has no bonus or deduction, so the total is the same figure.
        QCOMPARE(qepik(salary[QStringLiteral("hourly_amount")]), std::llround(base * 100));
        QCOMPARE(qepik(salary[QStringLiteral("total_amount")]), std::llround(base * 100));
        QCOMPARE(salary[QStringLiteral("status")].toString(), QStringLiteral("draft"));
        QCOMPARE(salary[QStringLiteral("teacher")][QStringLiteral("id")].toInteger(), teacherId);
    }

    // Calculate-all computes every active teacher; bonus, approval, payment: one ledger line of the
    // total, the report moved by exactly that; a replay of the payment and a second one write
    // nothing; the status never goes back; a draft computed again keeps its bonus.
    void salaryLifecycle()
    {
        const int year = 2025, month = 3;  // the month the computation cases filled
        const QJsonObject period{{QStringLiteral("period_year"), year}, {QStringLiteral("period_month"), month}};
        // One row a page is enough, since meta.total counts all active teachers. The number is
        // taken before this case adds its own teacher, which matters for the last calculate-all
        // below.
        const int active = call("GET", QStringLiteral("/teachers"), {}, QStringLiteral("status=active&per_page=1"))
                               .meta().value(QStringLiteral("total")).toInt();
        const Reply all = call("POST", QStringLiteral("/salaries/calculate-all"), period);
        QCOMPARE(all.status, 200);
        // Teachers whose March salary is already a draft from the computation cases are computed
        // again and counted too.
        QCOMPARE(all.json().value(QStringLiteral("count")).toInt(), active);
        QCOMPARE(all.dataArray().size(), active);

        // Two Mondays of 1.5 hours at 20 make the base of 60.00 that the amounts below build on.
        const qint64 teacherId = teacherWithLessons(QStringLiteral("hourly"), 20, 0, {QStringLiteral("1 16:00 17:30")},
                                                    {QStringLiteral("2025-03-03"), QStringLiteral("2025-03-10")});
        QVERIFY(teacherId > 0);
        const QJsonObject body{{QStringLiteral("teacher_id"), teacherId}, {QStringLiteral("period_year"), year},
                               {QStringLiteral("period_month"), month}};
        const QString uuid = call("POST", QStringLiteral("/salaries/calculate"), body).dataObject()[QStringLiteral("uuid")].toString();
        const QString path = QStringLiteral("/salaries/") + uuid;
        // 60.00 base, a bonus and a deduction; computed again the draft keeps both and its note.
        const QJsonObject edit{{QStringLiteral("bonus"), 50.5}, {QStringLiteral("deduction"), 10}, {QStringLiteral("note"), QStringLiteral("Əlavə dərs")}};
        // 60.00 + 50.50 - 10.00 = 100.50, which is 10050 in hundredths.
        QCOMPARE(qepik(call("PUT", path, edit).dataObject()[QStringLiteral("total_amount")]), 10050);
        const QJsonObject again = call("POST", QStringLiteral("/salaries/calculate"), body).dataObject();
        // The same uuid shows that the existing draft was updated and no second salary was made
        // for the month.
        QCOMPARE(again[QStringLiteral("uuid")].toString(), uuid);
        QCOMPARE(qepik(again[QStringLiteral("total_amount")]), 10050);
        QCOMPARE(again[QStringLiteral("note")].toString(), QStringLiteral("Əlavə dərs"));

        // The approval sends the same bonus, deduction and note along with the status, so the
        // total to be paid remains 100.50.
        QJsonObject approve = edit;
        approve.insert(QStringLiteral("status"), QStringLiteral("approved"));
        QCOMPARE(call("PUT", path, approve).dataObject()[QStringLiteral("status")].toString(), QStringLiteral("approved"));

        const QDate today = QDate::currentDate();
        // Today's ledger may already hold other lines, so the report is taken before the payment
        // and only the difference is checked.
        const QJsonObject before = report(today, today);
        // One key serves both payment requests below: the second counts as a repeat of the first
        // and gets the first answer again, byte for byte and marked by a header, not an error.
        const QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const Reply paid = call("POST", path + QStringLiteral("/pay"), {}, {}, key);
        QCOMPARE(paid.status, 200);
        QCOMPARE(paid.dataObject()[QStringLiteral("status")].toString(), QStringLiteral("paid"));
        QVERIFY(!paid.dataObject()[QStringLiteral("paid_at")].isNull());
        const Reply replay = call("POST", path + QStringLiteral("/pay"), {}, {}, key);
        QCOMPARE(replay.status, 200);
        QCOMPARE(replay.replayHeader, QByteArray("true"));
        QCOMPARE(replay.body, paid.body);
        // Without the key this is a new attempt to pay, and it meets the salary's paid status.
        const Reply second = call("POST", path + QStringLiteral("/pay"));
        QCOMPARE(second.status, 422);
        QCOMPARE(second.text(), QStringLiteral("Bu maaş artıq ödənilib"));

        const qint64 salaryId = paid.dataObject()[QStringLiteral("id")].toInteger();
        QJsonArray own;
        // The line is dated on the day of payment, not in the month the salary is for; that month
        // appears only in the description.
        for (const QJsonValue &l : ledger(today, today)) {
            if (l[QStringLiteral("salary_id")].toInteger() == salaryId)
                own.append(l);
        }
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0][QStringLiteral("type")].toString(), QStringLiteral("expense"));
        QCOMPARE(own[0][QStringLiteral("category")].toString(), QStringLiteral("Əmək haqqı"));
        QCOMPARE(qepik(own[0][QStringLiteral("amount")]), 10050);
        QVERIFY(own[0][QStringLiteral("description")].toString().contains(QStringLiteral("Mart 2025")));
        const QJsonObject after = report(today, today);
        // Expense rises and profit falls by the same 100.50, hence the swapped order in the next
        // comparison; income must not move.
        QCOMPARE(qepik(after[QStringLiteral("expense")]) - qepik(before[QStringLiteral("expense")]), 10050);
        QCOMPARE(qepik(before[QStringLiteral("profit")]) - qepik(after[QStringLiteral("profit")]), 10050);
        QCOMPARE(qepik(after[QStringLiteral("income")]), qepik(before[QStringLiteral("income")]));

        // An automatic line stays.
        const Reply removal = call("DELETE", QStringLiteral("/transactions/") + own[0][QStringLiteral("uuid")].toString());
        QCOMPARE(removal.status, 422);
        QCOMPARE(removal.text(), QStringLiteral("Avtomatik sətir silinə bilməz"));

        // Nothing moves a paid salary, and calculate-all passes it by.
        QJsonObject backToDraft = edit;
        backToDraft.insert(QStringLiteral("status"), QStringLiteral("draft"));
        const Reply changed = call("PUT", path, backToDraft);
        QCOMPARE(changed.status, 422);
        QCOMPARE(changed.text(), QStringLiteral("Ödənilmiş maaş dəyişdirilə bilməz"));
        // Computing this one salary is refused, while calculate-all leaves it out silently and
        // still succeeds.
        QCOMPARE(call("POST", QStringLiteral("/salaries/calculate"), body).status, 422);
        QCOMPARE(call("DELETE", path).status, 422);
        // There is now one active teacher more than when the number was taken, but that teacher's
        // salary is paid and skipped, so the count is the same as before.
        QCOMPARE(call("POST", QStringLiteral("/salaries/calculate-all"), period).json().value(QStringLiteral("count")).toInt(), active);
        QCOMPARE(salaryOf(teacherId, year, month)[QStringLiteral("status")].toString(), QStringLiteral("paid"));
    }

    // Status moves only forward: draft -> approved by an update, to paid only by paying; an
    // approved salary is not a draft again nor removed; a total of nothing is not paid.
    void statusNeverGoesBack()
    {
        // The lesson is in the timetable but has no sheet, so the computed total is 0, the
        // starting point for the refused payment.
        const qint64 teacherId = teacherWithLessons(QStringLiteral("hourly"), 20, 0, {QStringLiteral("2 09:00 10:00")}, {});
        QVERIFY(teacherId > 0);
        const QJsonObject body{{QStringLiteral("teacher_id"), teacherId}, {QStringLiteral("period_year"), 2025},
                               {QStringLiteral("period_month"), 3}};
        const QString path = QStringLiteral("/salaries/")
                             + call("POST", QStringLiteral("/salaries/calculate"), body).dataObject()[QStringLiteral("uuid")].toString();
        const Reply nothing = call("POST", path + QStringLiteral("/pay"));
        QCOMPARE(nothing.status, 422);
        QCOMPARE(salaryOf(teacherId, 2025, 3)[QStringLiteral("status")].toString(), QStringLiteral("draft"));
        // The bonus of 5 is sent with each status, so the total would be 5.00 and an empty total
        // cannot be what decides these answers.
        auto put = [&](const char *status) {
            return call("PUT", path, {{QStringLiteral("bonus"), 5}, {QStringLiteral("deduction"), 0},
                                      {QStringLiteral("status"), QString::fromLatin1(status)}});
        };
        // The order of these calls matters: the jump to paid is tried on a draft, and the return
        // to draft only after the approval has succeeded.
        QCOMPARE(put("paid").status, 422);
        QCOMPARE(put("approved").status, 200);
        QCOMPARE(put("draft").status, 422);
        QCOMPARE(call("DELETE", path).status, 422);
        // Only a draft may be computed again; an approved salary is refused just like a paid one.
        QCOMPARE(call("POST", QStringLiteral("/salaries/calculate"), body).status, 422);
        QCOMPARE(salaryOf(teacherId, 2025, 3)[QStringLiteral("status")].toString(), QStringLiteral("approved"));
        // A draft is removed, and the month is computed afresh.
        const qint64 other = teacherWithLessons(QStringLiteral("monthly"), 0, 700, {}, {});
        const QJsonObject otherBody{{QStringLiteral("teacher_id"), other}, {QStringLiteral("period_year"), 2025},
                                    {QStringLiteral("period_month"), 3}};
        const QString draft = call("POST", QStringLiteral("/salaries/calculate"), otherBody).dataObject()[QStringLiteral("uuid")].toString();
        QCOMPARE(call("DELETE", QStringLiteral("/salaries/") + draft).status, 200);
        QVERIFY(salaryOf(other, 2025, 3).isEmpty());
        // A different uuid shows that a new salary was made and the removed one was not brought
        // back.
        QVERIFY(call("POST", QStringLiteral("/salaries/calculate"), otherBody).dataObject()[QStringLiteral("uuid")].toString() != draft);
    }

    // Manual lines: made once under their uuid, removed from the list and the report; a payment's
    // line is not removed. The list's sums over all pages, the salary slip and the summary PDFs.
    void manualLinesAndDocuments()
    {
        // A day far from the other data, so the list and the report for it contain this one line
        // only.
        const QDate d(2031, 1, 15);
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The client picks the uuid, which makes the request repeatable: the first answers 201,
        // the same line again answers 200 with the same id, and the ledger still holds one line.
        const QJsonObject line{{QStringLiteral("uuid"), uuid}, {QStringLiteral("type"), QStringLiteral("expense")},
                               {QStringLiteral("category"), QStringLiteral("İcarə")}, {QStringLiteral("amount"), 1800},
                               {QStringLiteral("description"), QJsonValue::Null}, {QStringLiteral("transaction_date"), day(d)}};
        const Reply made = call("POST", QStringLiteral("/transactions"), line);
        QCOMPARE(made.status, 201);
        QVERIFY(made.dataObject()[QStringLiteral("payment_id")].isNull());
        QVERIFY(made.dataObject()[QStringLiteral("salary_id")].isNull());
        const Reply again = call("POST", QStringLiteral("/transactions"), line);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.dataObject()[QStringLiteral("id")], made.dataObject()[QStringLiteral("id")]);
        QCOMPARE(ledger(d, d).size(), 1);
        // An expense of 1800.00 with no income gives a profit of -1800.00, so the sign is checked
        // too.
        QCOMPARE(qepik(report(d, d)[QStringLiteral("profit")]), -180000);
        // The uuid is sent in capitals to check that it is matched without regard to case; the
        // second removal then finds nothing and gets 404.
        QCOMPARE(call("DELETE", QStringLiteral("/transactions/") + uuid.toUpper()).status, 200);
        QCOMPARE(ledger(d, d).size(), 0);
        QCOMPARE(qepik(report(d, d)[QStringLiteral("expense")]), 0);
        QCOMPARE(call("DELETE", QStringLiteral("/transactions/") + uuid).status, 404);

        const QDate today = QDate::currentDate();
        const QDate monthStart(today.year(), today.month(), 1);
        QString paymentLine;
        // Any line that came from a payment will do; the loop keeps the last one it meets between
        // the start of last month and today.
        for (const QJsonValue &l : ledger(monthStart.addMonths(-1), today)) {
            if (!l[QStringLiteral("payment_id")].isNull())
                paymentLine = l[QStringLiteral("uuid")].toString();
        }
        QVERIFY(!paymentLine.isEmpty());
        QCOMPARE(call("DELETE", QStringLiteral("/transactions/") + paymentLine).status, 422);

        // This page carries a single salary, so its sums can only match the totals added up below
        // if the server sums over all pages.
        const QJsonObject salaries = call("GET", QStringLiteral("/salaries"), {}, QStringLiteral("per_page=1")).json();
        qint64 total = 0, paid = 0;
        const QJsonArray every = call("GET", QStringLiteral("/salaries"), {}, QStringLiteral("per_page=100")).dataArray();
        // Makes sure the page of 100 really holds all salaries; otherwise the sums added up here
        // would be too small to compare.
        QCOMPARE(every.size(), salaries[QStringLiteral("meta")][QStringLiteral("total")].toInt());
        for (const QJsonValue &s : every) {
            total += qepik(s[QStringLiteral("total_amount")]);
            if (s[QStringLiteral("status")].toString() == QLatin1String("paid"))
                paid += qepik(s[QStringLiteral("total_amount")]);
        }
        QCOMPARE(qepik(salaries[QStringLiteral("meta")][QStringLiteral("sum_total")]), total);
        QCOMPARE(qepik(salaries[QStringLiteral("meta")][QStringLiteral("sum_paid")]), paid);

        const QString salaryUuid = every.first()[QStringLiteral("uuid")].toString();
        const Reply slip = call("GET", QStringLiteral("/pdf/salary/") + salaryUuid.toUpper());
        QCOMPARE(slip.status, 200);
        QVERIFY(slip.body.startsWith("%PDF"));
        // The slip was asked for with the uuid in capitals, yet the file name must carry it in its
        // stored spelling.
        QVERIFY(slip.disposition.contains("maas-bordrosu-" + salaryUuid.toLatin1() + ".pdf"));
        const Reply summary = call("GET", QStringLiteral("/pdf/financial"), {},
                                   QStringLiteral("from=%1&to=%2").arg(day(monthStart), day(today)));
        QCOMPARE(summary.status, 200);
        QVERIFY(summary.body.startsWith("%PDF"));
        // The summary's file is named after the first day of the period.
        QVERIFY(summary.disposition.contains("maliyye-" + day(monthStart).toLatin1() + ".pdf"));
    }

    // More than a page of lines: pages of at most 200, newest day first and within a day the last
    // written first, every line once; the meta says so.
    void linesComeInPages()
    {
        // Dates that no other case writes to, so the counts below are exact.
        const QDate first(2032, 2, 1);
        // 205 lines over seven days put 29 or 30 on each, enough to test the order within a day.
        // Each third line is income. Amounts go as text with two decimals, so i = 7 sends "1.07".
        for (int i = 0; i < 205; ++i) {
            const Reply r = call("POST", QStringLiteral("/transactions"),
                                 {{QStringLiteral("type"), i % 3 ? QStringLiteral("expense") : QStringLiteral("income")},
                                  {QStringLiteral("category"), QStringLiteral("Digər")},
                                  {QStringLiteral("amount"), QStringLiteral("1.%1").arg(i % 100, 2, 10, QLatin1Char('0'))},
                                  {QStringLiteral("transaction_date"), day(first.addDays(i % 7))}});
            QCOMPARE(r.status, 201);
        }
        const QString range = QStringLiteral("from=%1&to=%2").arg(day(first), day(first.addDays(6)));
        // A page size of 1000 is cut to 200 and not refused; the meta reports the size actually
        // used, and 205 lines then make two pages.
        const Reply one = call("GET", QStringLiteral("/transactions"), {}, range + QStringLiteral("&per_page=1000&page=1"));
        QCOMPARE(one.dataArray().size(), 200);
        QCOMPARE(one.meta()[QStringLiteral("per_page")].toInt(), 200);
        QCOMPARE(one.meta()[QStringLiteral("total")].toInt(), 205);
        QCOMPARE(one.meta()[QStringLiteral("last_page")].toInt(), 2);
        const Reply two = call("GET", QStringLiteral("/transactions"), {}, range + QStringLiteral("&per_page=200&page=2"));
        QCOMPARE(two.dataArray().size(), 5);
        QCOMPARE(two.meta()[QStringLiteral("current_page")].toInt(), 2);
        // The pages are joined as they came, so the order check below also covers the step from
        // the last line of page 1 to the first of page 2.
        QJsonArray all = one.dataArray();
        for (const QJsonValue &l : two.dataArray())
            all.append(l);
        QSet<qint64> ids;
        for (int i = 0; i < all.size(); ++i) {
            ids.insert(all[i][QStringLiteral("id")].toInteger());
            if (i > 0) {
                const QString prevDay = all[i - 1][QStringLiteral("transaction_date")].toString();
                const QString thisDay = all[i][QStringLiteral("transaction_date")].toString();
                // ISO dates sort as text in calendar order, so strings can be compared directly.
                // Within a day the larger id, the later written, comes first.
                QVERIFY(prevDay > thisDay
                        || (prevDay == thisDay && all[i - 1][QStringLiteral("id")].toInteger() > all[i][QStringLiteral("id")].toInteger()));
            }
        }
        // 205 distinct ids in 205 entries mean that no line was repeated or lost between the
        // pages.
        QCOMPARE(ids.size(), 205);
    }

    // Bad input is refused with 422 under its field, and changes nothing.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");  // {draft}: a draft salary's uuid
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("field");
        // A valid line with room for one more member at the end. An override repeats a key, and
        // Qt's parser keeps the last value, so only the field under test is bad. The %1 must be
        // filled each time, or the text is not valid JSON.
        const QString line = QStringLiteral(R"({"type":"expense","category":"İcarə","amount":10,"transaction_date":"2030-05-05",%1})");
        // Fills the columns in their declared order; an empty query or body means the request goes
        // without one.
        auto add = [](const char *name, const char *method, const QString &path, const QString &query, const QString &body, const char *field) {
            QTest::newRow(name) << QByteArray(method) << path << query << body << QString::fromLatin1(field);
        };
        add("line type", "POST", "/transactions", {}, line.arg(R"("type":"transfer")"), "type");
        // Written out in full, because the template always has a type and could only replace it,
        // not drop it.
        add("line without type", "POST", "/transactions", {}, R"({"amount":10,"transaction_date":"2030-05-05"})", "type");
        add("line amount 0", "POST", "/transactions", {}, line.arg(R"("amount":0)"), "amount");
        add("line amount negative", "POST", "/transactions", {}, line.arg(R"("amount":-5)"), "amount");
        // Amounts have at most two decimals; 10.005 must be refused and not rounded.
        add("line amount third decimal", "POST", "/transactions", {}, line.arg(R"("amount":10.005)"), "amount");
        add("line amount too large", "POST", "/transactions", {}, line.arg(R"("amount":1000000.01)"), "amount");
        add("line amount text", "POST", "/transactions", {}, line.arg(R"("amount":"on")"), "amount");
        add("line category long", "POST", "/transactions", {}, line.arg(QStringLiteral(R"("category":"%1")").arg(QString(101, QLatin1Char('x')))), "category");
        add("line description long", "POST", "/transactions", {}, line.arg(QStringLiteral(R"("description":"%1")").arg(QString(1001, QLatin1Char('x')))), "description");
        // Well formed, but February has no 30th day: the calendar is checked, not only the
        // pattern.
        add("line date that does not exist", "POST", "/transactions", {}, line.arg(R"("transaction_date":"2030-02-30")"), "transaction_date");
        add("line date missing", "POST", "/transactions", {}, line.arg(R"("transaction_date":null)"), "transaction_date");
        add("line date too old", "POST", "/transactions", {}, line.arg(R"("transaction_date":"1999-12-31")"), "transaction_date");
        add("list from", "GET", "/transactions", "from=2030-13-01", {}, "from");
        add("report to", "GET", "/reports/income-expense", "from=2030-01-01&to=yesterday", {}, "to");
        // Both dates are absent, and the error is expected under the first of them.
        add("summary without dates", "GET", "/pdf/financial", {}, {}, "from");
        add("salaries month", "GET", "/salaries", "period_month=0", {}, "period_month");
        add("salaries status", "GET", "/salaries", "status=lost", {}, "status");
        // Relies on no teacher having this id.
        add("calculate unknown teacher", "POST", "/salaries/calculate", {}, R"({"teacher_id":999999,"period_year":2025,"period_month":3})", "teacher_id");
        add("calculate month 13", "POST", "/salaries/calculate", {}, R"({"teacher_id":1,"period_year":2025,"period_month":13})", "period_month");
        // Goes to calculate-all, so the period is checked there as well as in the calculation for
        // a single teacher.
        add("calculate year 1999", "POST", "/salaries/calculate-all", {}, R"({"period_year":1999,"period_month":3})", "period_year");
        // The deduction is valid in this row, as the other field is in its neighbours, so the
        // error can come only from the field named. refusals() puts the uuid of a real draft in
        // place of {draft}.
        add("bonus negative", "PUT", "/salaries/{draft}", {}, R"({"bonus":-1,"deduction":0})", "bonus");
        add("deduction third decimal", "PUT", "/salaries/{draft}", {}, R"({"bonus":0,"deduction":0.001})", "deduction");
        add("bonus too large", "PUT", "/salaries/{draft}", {}, R"({"bonus":1000000.01,"deduction":0})", "bonus");
        add("status unknown", "PUT", "/salaries/{draft}", {}, R"({"bonus":0,"deduction":0,"status":"done"})", "status");
        add("note long", "PUT", "/salaries/{draft}", {}, QStringLiteral(R"({"note":"%1"})").arg(QString(1001, QLatin1Char('x'))), "note");
    }
    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, body);
        QFETCH(QString, field);
        // Each row makes its own teacher and January 2030 draft, also when the request is about
        // something else, so there is a known salary to compare afterwards.
        const qint64 teacherId = teacherWithLessons(QStringLiteral("monthly"), 0, 500, {}, {});
        const QJsonObject draft = call("POST", QStringLiteral("/salaries/calculate"),
                                       {{QStringLiteral("teacher_id"), teacherId}, {QStringLiteral("period_year"), 2030},
                                        {QStringLiteral("period_month"), 1}})
                                      .dataObject();
        // Does nothing for the paths without the placeholder.
        path.replace(QStringLiteral("{draft}"), draft[QStringLiteral("uuid")].toString());
        // The wide range takes in the 2030 dates used by most rows, so a line written in spite of
        // the refusal would raise the count.
        const int linesBefore = int(ledger(QDate(2000, 1, 1), QDate(2100, 12, 31)).size());
        // Parsing the text here merges the repeated keys before sending, so the server receives
        // just the overriding value.
        const Reply r = call(method, path, QJsonDocument::fromJson(body.toUtf8()).object(), query);
        QCOMPARE(r.status, 422);
        // On failure the raw answer is printed, which shows the field that was reported instead.
        QVERIFY2(r.errors().contains(field), r.body.constData());
        QVERIFY(!r.text().isEmpty());
        QCOMPARE(int(ledger(QDate(2000, 1, 1), QDate(2100, 12, 31)).size()), linesBefore);
        // The whole object is compared, so a change to any field of the draft fails, not just one
        // to the amounts.
        QCOMPARE(salaryOf(teacherId, 2030, 1), draft);
    }

    // Stops the server while its database folder still exists; m_dir removes the folder later,
    // when the test object is destroyed.
    void cleanupTestCase() { m_server.reset(); }
};

// The class with Q_OBJECT is defined in this source, so its generated moc code has to be included
// below, or the program will not link.
QTEST_MAIN(TstDevServerFinance)
#include "tst_devserver_finance.moc"
