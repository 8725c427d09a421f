// The development server over real sockets on 127.0.0.1, driven by QNetworkAccessManager.

#include "dev_server.h"
#include "faults.h"
#include "http_layer.h"
#include "multipart.h"
#include "validation.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>
#include <tuple>

using namespace dersova::devserver;

namespace {

// What a finished request leaves behind once its QNetworkReply is gone; wait() copies these values
// out before it schedules the reply for deletion. A status of 0 means no HTTP status was read: the
// connection dropped, or the wait ran out before a head arrived.
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray retryAfter;
    // Parses the body afresh on every call. A body that is not a JSON object gives an empty
    // object, and lookups in that give undefined values, empty strings and empty arrays. That is
    // why chained lookups on an unexpected answer fail a comparison instead of crashing the test.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The image the upload tests send. They compare what the server hands back with this array byte
// for byte, so it has to be a file the photo, logo and avatar routes accept as it stands. The CV
// test sends the same bytes as an example of a refused file.
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005000201a5d7c9b80000000049454e44ae426082");

// One row per call and caller (administrator, teacher, student, parent, then nobody: 401), in
// the columns who, method, path and status; `answers` are the signed-in callers' statuses.
void addRoleRows(const QList<std::tuple<QByteArray, QString, QList<int>>> &calls)
{
    // The order is tied to the answers in each table: index i picks both the login here and its
    // expected status, so a call must list exactly four numbers in this order. Adding a caller
    // means adding a number to each call in the tables that use this function.
    const QStringList callers = {QStringLiteral("admin@demo.dersova"), QStringLiteral("teacher1@demo.dersova"),
                                 QStringLiteral("student1@demo.dersova"), QStringLiteral("parent1@demo.dersova")};
    for (const auto &[method, path, answers] : calls) {
        // Runs one step past the last caller on purpose. With four callers, i = 4 leaves `who`
        // empty, which makes the row without a token; its status is the fixed 401, so answers[4]
        // is not read. One call therefore gives five rows, and the 18 calls of
        // groupAndScheduleRoles_data give 90.
        for (int i = 0; i <= callers.size(); ++i) {
            const QString who = i < callers.size() ? callers[i] : QString();
            // The part of the login before the @ goes into the row's tag, as in "POST /groups as
            // teacher1". Placeholders such as {own} are still unfilled here, so a tag names the
            // case and not a uuid that changes from run to run.
            QTest::addRow("%s %s as %s", method.constData(), qPrintable(path),
                          who.isEmpty() ? "nobody" : qPrintable(who.section(QLatin1Char('@'), 0, 0)))
                << who << method << path << (who.isEmpty() ? 401 : answers[i]);
        }
    }
}

}  // namespace

// Most slots share one running server and one database, and Qt Test calls them in the order they
// are declared, so a later slot sees what an earlier one stored. Slots that need other options or
// a restart start a server of their own on a separate file. Moving a slot can therefore change its
// result.
class TstDevServer : public QObject
{
    Q_OBJECT

private:
    // Declared before m_server and so destroyed after it: the directory with the database file is
    // still there while the server shuts down.
    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    // Serves requests to the shared server and to the servers single tests start, since the port
    // is part of each URL.
    QNetworkAccessManager m_nam;
    // Bearer tokens by login, filled by login(who). They belong to m_server's database; a server
    // on another file needs signInAt(), which signs in afresh each time.
    QHash<QString, QString> m_tokens;

    // Joins the path straight to the port, so it must begin with a slash. The API prefix is not
    // added here, because stored files are served from /storage outside it; call() and the upload
    // helpers put it in front themselves.
    QUrl url(const QString &path, const QUrlQuery &query = {}) const
    {
        QUrl u(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->port()).arg(path));
        // A path may already carry its own query, as the /pdf/financial row of paymentRoles_data
        // does, and QUrl has parsed it by now. Setting an empty query unconditionally would wipe
        // it, so the argument is applied only when it holds something.
        if (!query.isEmpty())
            u.setQuery(query);
        return u;
    }

    // Turns an asynchronous reply into a plain value. The nested event loop keeps this thread's
    // events running, which the network manager needs to deliver the answer at all. The function
    // takes the reply over: it is scheduled for deletion before returning, so whatever else a test
    // wants from it, such as another header or the error code, must be read beforehand.
    Reply wait(QNetworkReply *reply)
    {
        QEventLoop loop;
        // Upper bound for the wait. If the reply has not finished after 60 seconds the loop ends
        // anyway and the caller gets what is there, typically status 0, so a stuck server shows up
        // as a failed comparison and not as a test that hangs.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit the signal again, so entering the loop
        // would waste the full 60 seconds. keyedAnswersOutliveARestart relies on this when it
        // passes in a reply it has already seen finish.
        if (!reply->isFinished())
            loop.exec();
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.retryAfter = reply->rawHeader("Retry-After");
        reply->deleteLater();
        return r;
    }

    // Without a token the Authorization header is left out completely, not sent empty. That is the
    // request the "nobody" rows make when they expect 401.
    QNetworkRequest request(const QUrl &u, const QString &token)
    {
        QNetworkRequest req(u);
        req.setRawHeader("Accept", "application/json");
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return req;
    }

    // The usual way for a test to ask the shared server: adds the API prefix, the token and a JSON
    // body, then waits. The result carries just status, body and two headers; tests that need more
    // use the network manager directly.
    Reply call(const QByteArray &method, const QString &path, const QString &token = {},
               const QJsonObject &body = {}, const QUrlQuery &query = {})
    {
        QNetworkRequest req = request(url(QStringLiteral("/api/v1") + path, query), token);
        QByteArray payload;
        // A body goes out with POST and PUT alone; for GET and DELETE the argument is ignored. The
        // default body is an empty object, sent as the two characters {}, so the "empty create"
        // rows deliver valid JSON in which the required fields are missing and get 422.
        if (method == "POST" || method == "PUT") {
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        return wait(m_nam.sendCustomRequest(req, method, payload));
    }

    // Sends one form part under the given field name, labelled as a PNG whatever the bytes are.
    // uploadsAndStoredFiles uses that to send non-PNG bytes under the image label and still
    // expects 422, so the label alone must not get a file accepted.
    Reply upload(const QString &path, const QString &token, const QString &field, const QByteArray &bytes)
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"a.png\"").arg(field));
        part.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        part.setBody(bytes);
        multi->append(part);
        QNetworkReply *reply = m_nam.post(request(url(QStringLiteral("/api/v1") + path), token), multi);
        // The multipart object has to live until its bytes are sent, and post() does not take
        // ownership. Making it a child of the reply ties the two together: wait() deletes the
        // reply, and the form goes with it.
        multi->setParent(reply);
        return wait(reply);
    }

    // Signs a demo user in once and reuses the token for later calls, so the long role tables do
    // not pay for a password check per row. It overloads the test slot login(), which takes no
    // argument; Qt Test runs just private slots without parameters, so this helper is not mistaken
    // for a test.
    QString login(const QString &who)
    {
        if (m_tokens.contains(who))
            return m_tokens.value(who);
        const Reply r = call("POST", QStringLiteral("/auth/login"), {},
                             {{QStringLiteral("login"), who}, {QStringLiteral("password"), QStringLiteral("demo12345")},
                              {QStringLiteral("device_name"), QStringLiteral("Windows Desktop")}});
        const QString token = r.json().value(QStringLiteral("token")).toString();
        m_tokens.insert(who, token);
        return token;
    }

    // An error answer has no "data" and reads here as an empty array, just like a list with no
    // hits. Tests that must tell the two apart go through call() and look at the status.
    QJsonArray students(const QString &token, const QUrlQuery &query)
    {
        return call("GET", QStringLiteral("/students"), token, {}, query).json().value(QStringLiteral("data")).toArray();
    }

    // Keeps the server's order and any repeats, so a comparison with an expected list checks
    // sorting, paging and duplicates at once.
    static QStringList names(const QJsonArray &records)
    {
        QStringList out;
        for (const auto &r : records)
            out << r.toObject().value(QStringLiteral("name")).toString();
        return out;
    }

    // Used with a search, a sort or nothing as the query. Comparing the result with a one-element
    // list proves both that the subject is found and that no second record was made.
    QStringList subjectNames(const QString &token, const QUrlQuery &query)
    {
        return names(call("GET", QStringLiteral("/subjects"), token, {}, query).json().value(QStringLiteral("data")).toArray());
    }

    // Finds a record the given user must not reach: the first one in the administrator's list that
    // is missing from the user's own. parent1 reaches two students, so at most two rows are passed
    // over for him. An empty string means no such student was among the first 100.
    QString someStudentNotOwnedBy(const QString &who)
    {
        const QJsonArray own = students(login(who), QUrlQuery(QStringLiteral("per_page=100")));
        QStringList ownUuids;
        for (const auto &s : own)
            ownUuids << s.toObject().value(QStringLiteral("uuid")).toString();
        for (const auto &s : students(login(QStringLiteral("admin@demo.dersova")), QUrlQuery(QStringLiteral("per_page=100")))) {
            const QString uuid = s.toObject().value(QStringLiteral("uuid")).toString();
            if (!ownUuids.contains(uuid))
                return uuid;
        }
        return {};
    }

    // A server on a file of its own: any free port, few password rounds, no request log.
    static DevServerOptions quickOptions(const QString &dbPath)
    {
        DevServerOptions o;
        o.port = 0;
        o.dbPath = dbPath;
        // Each demo account's password is hashed when a new database is seeded, so a small count
        // keeps the start of every extra server short. The tests about slow checks raise it
        // afterwards, on a file already seeded this way.
        o.passwordIterations = 1000;
        o.logRequests = false;
        return o;
    }

    // Writes raw bytes to the port and reads until `answers` status lines came (or 5 s passed).
    static QByteArray exchange(quint16 port, const QByteArray &raw, int answers)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Blocks without running this thread's event loop. It can still succeed, because the
        // operating system completes a connection to a listening socket before the server's own
        // code has accepted it. A connected socket here is therefore no proof that the server has
        // taken notice of it.
        if (!socket.waitForConnected(3000))
            return {};
        socket.write(raw);
        QByteArray got;
        // At most 50 passes of up to 100 ms each, and an arriving piece or a disconnect ends its
        // pass early. The count looks for status lines only, so the last answer's body may still
        // be incomplete on return. Tests that need whole bodies use awaitAnswers() instead.
        for (int i = 0; i < 50 && got.count("HTTP/1.1 ") < answers; ++i) {
            QEventLoop loop;
            connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
            got += socket.readAll();
        }
        return got;
    }

    // The uuid of the demo teacher record linked to teacher1's account, and of another teacher.
    QPair<QString, QString> ownAndOtherTeacher()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // A teacher's list holds just his own record, which teacherRoles checks as well, so its
        // first entry is the one linked to the account.
        const QJsonArray own = call("GET", QStringLiteral("/teachers"), login(QStringLiteral("teacher1@demo.dersova")))
                                   .json().value(QStringLiteral("data")).toArray();
        const QString ownUuid = own.isEmpty() ? QString() : own.first()[QStringLiteral("uuid")].toString();
        // The loop runs over the array that toArray() returns by value, so it keeps that array
        // alive although the Reply and the JSON it came from are already gone. The first record
        // with a different uuid is taken; if there is none, the second half of the pair stays
        // empty and teacherRoles stops at its own check.
        for (const auto &t : call("GET", QStringLiteral("/teachers"), admin).json().value(QStringLiteral("data")).toArray()) {
            if (t[QStringLiteral("uuid")].toString() != ownUuid)
                return {ownUuid, t[QStringLiteral("uuid")].toString()};
        }
        return {ownUuid, {}};
    }

    // Groups of the demo: "Riyaziyyat A-1" is teacher1's and student1 is in it; "Fizika 10" is
    // neither's. Each has seeded exams.
    struct GroupAndExam {
        // Stays 0 when no group has the requested name, and examUuid stays empty when the group
        // has no exam. attendanceAndExamRoles checks both before it uses them.
        qint64 groupId = 0;
        QString examUuid;
    };
    // Looks the group up by its exact name among the first 100 the administrator sees, then asks
    // for that group's exams. Nothing is cached: the role rows that create exams lengthen these
    // lists, so each call sees the state at that moment.
    GroupAndExam demoGroup(const QString &name)
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        GroupAndExam out;
        for (const auto &g : call("GET", QStringLiteral("/groups"), admin, {}, QUrlQuery(QStringLiteral("per_page=100")))
                                 .json().value(QStringLiteral("data")).toArray()) {
            if (g[QStringLiteral("name")].toString() == name)
                out.groupId = g[QStringLiteral("id")].toInteger();
        }
        const QJsonArray exams = call("GET", QStringLiteral("/exams"), admin, {},
                                      QUrlQuery(QStringLiteral("group_id=%1&per_page=100").arg(out.groupId)))
                                     .json().value(QStringLiteral("data")).toArray();
        // Takes the last exam in the order the server lists them. Without this guard, last() on an
        // empty array would be invalid.
        if (!exams.isEmpty())
            out.examUuid = exams.last()[QStringLiteral("uuid")].toString();
        return out;
    }

    // Differs from upload() in two ways: the file name comes from the caller and the part carries
    // no content type. The CV test can thus send a picture under the name cv.pdf and expect a
    // refusal that neither the name nor a declared type explains.
    Reply uploadFile(const QString &path, const QString &token, const QString &field, const QByteArray &bytes,
                     const QString &fileName)
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(field, fileName));
        part.setBody(bytes);
        multi->append(part);
        QNetworkReply *reply = m_nam.post(request(url(QStringLiteral("/api/v1") + path), token), multi);
        multi->setParent(reply);
        return wait(reply);
    }

    // Two groups made for the role checks: "own" taught by teacher1's record with student1's record
    // as its member, "other" taught by another active teacher with nobody; each with a Sunday lesson.
    struct GroupFixture {
        // The uuids go into request paths, while the numeric ids below go into request bodies as
        // group_id, teacher_id, subject_id and student_id.
        QString own, other, ownLesson, otherLesson;
        qint64 ownId = 0, otherId = 0, ownTeacherId = 0, otherTeacherId = 0, subjectId = 0, studentId = 0;
    };
    // Filled by the first call of groupFixture() and kept for the rest of the run. Tests that use
    // it must leave the two groups, their lessons and the one membership as they found them;
    // groupAndLessonRules removes the member and adds him again for that reason.
    GroupFixture m_groups;
    const GroupFixture &groupFixture()
    {
        // A non-empty uuid marks the fixture as built. Without this check each row of the role
        // table would create two more groups and try to add the same lessons again.
        if (!m_groups.own.isEmpty())
            return m_groups;
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // The first record the given user sees in a list, or an empty object if there is none, in
        // which case the ids read from it are 0. For teacher1 and student1 the list holds their
        // own record alone, so "first" means "own".
        auto first = [&](const QString &path, const QString &who) {
            const QJsonArray list = call("GET", path, login(who)).json().value(QStringLiteral("data")).toArray();
            return list.isEmpty() ? QJsonObject() : list.first().toObject();
        };
        GroupFixture f;
        f.ownTeacherId = first(QStringLiteral("/teachers"), QStringLiteral("teacher1@demo.dersova"))[QStringLiteral("id")].toInteger();
        // Asks for active teachers because a new group may not take one who has left;
        // groupAndLessonRules expects 422 under teacher_id for that.
        for (const auto &t : call("GET", QStringLiteral("/teachers"), admin, {}, QUrlQuery(QStringLiteral("status=active")))
                                 .json().value(QStringLiteral("data")).toArray()) {
            if (t[QStringLiteral("id")].toInteger() != f.ownTeacherId) {
                f.otherTeacherId = t[QStringLiteral("id")].toInteger();
                break;
            }
        }
        f.studentId = first(QStringLiteral("/students"), QStringLiteral("student1@demo.dersova"))[QStringLiteral("id")].toInteger();
        f.subjectId = first(QStringLiteral("/subjects"), QStringLiteral("admin@demo.dersova"))[QStringLiteral("id")].toInteger();
        // Creates the group without a room, so lessons added to it cannot clash over one. A
        // refused create gives an empty object here and empty uuids in the fixture, which the role
        // test notices before it sends its own request.
        auto makeGroup = [&](const QString &name, qint64 teacher) {
            return call("POST", QStringLiteral("/groups"), admin,
                        {{QStringLiteral("name"), name}, {QStringLiteral("subject_id"), f.subjectId},
                         {QStringLiteral("teacher_id"), teacher}, {QStringLiteral("monthly_fee"), 50}})
                .json().value(QStringLiteral("data")).toObject();
        };
        const QJsonObject own = makeGroup(QStringLiteral("Rol yoxlaması A"), f.ownTeacherId);
        const QJsonObject other = makeGroup(QStringLiteral("Rol yoxlaması B"), f.otherTeacherId);
        f.own = own[QStringLiteral("uuid")].toString();
        f.other = other[QStringLiteral("uuid")].toString();
        f.ownId = own[QStringLiteral("id")].toInteger();
        f.otherId = other[QStringLiteral("id")].toInteger();
        // The membership is what lets student1 read this group and its lesson in the role table.
        // parent1 gets 403 for both, since this student is not one of his children.
        call("POST", QStringLiteral("/groups/") + f.own + QStringLiteral("/members"), admin, {{QStringLiteral("student_id"), f.studentId}});
        // Both lessons occupy the same hour on the same day. They are accepted because they share
        // neither group nor teacher nor room, the three things a lesson can clash over.
        auto lesson = [&](qint64 group) {
            return call("POST", QStringLiteral("/schedules"), admin,
                        {{QStringLiteral("group_id"), group}, {QStringLiteral("day_of_week"), 7},
                         {QStringLiteral("start_time"), QStringLiteral("08:00")}, {QStringLiteral("end_time"), QStringLiteral("09:00")}})
                .json().value(QStringLiteral("data")).toObject().value(QStringLiteral("uuid")).toString();
        };
        f.ownLesson = lesson(f.ownId);
        f.otherLesson = lesson(f.otherId);
        // Stored in one go at the end, so the "already built" check above cannot see a half-filled
        // fixture.
        m_groups = f;
        return m_groups;
    }
    // Payments made for the payment role checks: one for student1's record, one for parent1's
    // first child, one for a student neither of them reaches; the students' uuids with them.
    struct PaymentFixture {
        QString ownStudent, childStudent, otherStudent, ownPayment, childPayment, otherPayment;
    };
    // Filled once by paymentFixture(). The payments must stay uncancelled while paymentRoles runs,
    // and its cancel calls are chosen so that none of them gets through.
    PaymentFixture m_payments;
    const PaymentFixture &paymentFixture()
    {
        // Guards against paying again for the same students and month with each row of the table.
        if (!m_payments.ownPayment.isEmpty())
            return m_payments;
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // first() needs a non-empty list, so this is called just for users known to reach a
        // student: student1 has his own record, parent1 has two children.
        auto firstOf = [&](const QString &who) {
            return students(login(who), QUrlQuery(QStringLiteral("per_page=1"))).first().toObject();
        };
        const QJsonObject own = firstOf(QStringLiteral("student1@demo.dersova"));
        const QJsonObject child = firstOf(QStringLiteral("parent1@demo.dersova"));
        QJsonObject other;
        QStringList reached;
        // Collects what both users can reach, so the student picked below belongs to neither. With
        // one record for the student and two for the parent, at most three rows of the
        // administrator's list are skipped.
        for (const QString &who : {QStringLiteral("student1@demo.dersova"), QStringLiteral("parent1@demo.dersova")}) {
            for (const auto &s : students(login(who), QUrlQuery(QStringLiteral("per_page=100"))))
                reached << s[QStringLiteral("uuid")].toString();
        }
        for (const auto &s : students(admin, QUrlQuery(QStringLiteral("per_page=100")))) {
            if (!reached.contains(s[QStringLiteral("uuid")].toString())) {
                other = s.toObject();
                break;
            }
        }
        // Records a cash payment of 10 for the current month and returns its uuid. A refused
        // payment gives an empty uuid, and paymentRoles checks for that before it calls the route
        // under test.
        auto pay = [&](const QJsonObject &student) {
            return call("POST", QStringLiteral("/payments"), admin,
                        {{QStringLiteral("student_id"), student[QStringLiteral("id")].toInteger()},
                         {QStringLiteral("period_year"), QDate::currentDate().year()},
                         {QStringLiteral("period_month"), QDate::currentDate().month()},
                         {QStringLiteral("amount"), 10},
                         {QStringLiteral("method"), QStringLiteral("cash")}})
                .json().value(QStringLiteral("data")).toObject().value(QStringLiteral("uuid")).toString();
        };
        PaymentFixture f;
        f.ownStudent = own[QStringLiteral("uuid")].toString();
        f.childStudent = child[QStringLiteral("uuid")].toString();
        f.otherStudent = other[QStringLiteral("uuid")].toString();
        f.ownPayment = pay(own);
        f.childPayment = pay(child);
        f.otherPayment = pay(other);
        m_payments = f;
        return m_payments;
    }
    // The answers in `raw` that arrived whole: status and body (by Content-Length).
    struct RawAnswer {
        int status = 0;
        // Status line and headers without the blank line that ends them. The status is cut from
        // its start and the body's length is searched in it.
        QByteArray head;
        QByteArray body;
        // The text the server gives the user on a refusal; empty if the body is not a JSON object
        // or has no such member.
        QString message() const { return QJsonDocument::fromJson(body).object().value(QStringLiteral("message")).toString(); }
    };
    // Cuts a byte stream that may hold several answers, with the last one possibly unfinished. It
    // starts from the beginning on each call and drops whatever is incomplete, so awaitAnswers()
    // can call it again after every read with the same growing buffer.
    static QList<RawAnswer> rawAnswers(const QByteArray &raw)
    {
        QList<RawAnswer> out;
        qsizetype at = 0;
        while (true) {
            // The search starts where the previous body ended, so a body that happens to contain
            // the text of a status line is not taken for a new answer.
            const qsizetype start = raw.indexOf("HTTP/1.1 ", at);
            const qsizetype end = start < 0 ? -1 : raw.indexOf("\r\n\r\n", start);
            // Covers both ways of being finished for now: no further status line, or a head whose
            // closing blank line has not arrived yet.
            if (end < 0)
                return out;
            RawAnswer a;
            a.head = raw.mid(start, end - start);
            // "HTTP/1.1 " is nine characters long, so the three after it are the code: "HTTP/1.1
            // 503 Service Unavailable" gives 503.
            a.status = a.head.mid(9, 3).toInt();
            const QRegularExpression lengthRe(QStringLiteral("Content-Length: (\\d+)"));
            // A head without this header leaves the capture empty, which converts to 0, so such an
            // answer counts as complete with an empty body.
            const qsizetype length = lengthRe.match(QString::fromLatin1(a.head)).captured(1).toLongLong();
            // The 4 is the blank line, \r\n\r\n. With the head ending at byte 60 and a length of
            // 20, the answer is whole once 84 bytes are there; below that it is left for a later
            // call.
            if (raw.size() < end + 4 + length)
                return out;
            a.body = raw.mid(end + 4, length);
            // An interim "100 Continue" is stepped over, not returned, so the number of entries
            // matches the number of requests answered.
            if (a.status != 100)
                out << a;
            at = end + 4 + length;
        }
    }
    // A socket connected to `port` on 127.0.0.1, from the loopback address `from`.
    static std::unique_ptr<QTcpSocket> rawClient(quint16 port, const QHostAddress &from = QHostAddress::LocalHost)
    {
        auto socket = std::make_unique<QTcpSocket>();
        // Binding is needed just to appear as a different client. Port 0 leaves the choice of the
        // local port to the system.
        if (from != QHostAddress(QHostAddress::LocalHost))
            socket->bind(from, 0);
        socket->connectToHost(QHostAddress::LocalHost, port);
        return socket;
    }
    // Reads from `socket` into `got` until `n` whole answers came (or 10 s passed).
    static QList<RawAnswer> awaitAnswers(QTcpSocket &socket, QByteArray &got, int n)
    {
        QList<RawAnswer> answers;
        (void)QTest::qWaitFor([&] {
            got += socket.readAll();
            answers = rawAnswers(got);
            return answers.size() >= n;
        }, 10000);
        return answers;
    }
    // A request to any server of the test: method, path under /api/v1, token, raw body and more
    // headers.
    Reply send(quint16 port, const QByteArray &method, const QString &path, const QString &token,
               const QByteArray &body = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(port).arg(path)));
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        if (!body.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Applied after the defaults, so a header given here replaces the one set above.
        // bulkListsPagesAndMediaTypes depends on that to send its own spelling of the JSON content
        // type.
        for (const auto &h : headers)
            req.setRawHeader(h.first, h.second);
        return wait(m_nam.sendCustomRequest(req, method, body));
    }
    // Works while the account still has the demo password. Tests that change a password hold on to
    // the token they got before the change.
    QString signInAt(quint16 port, const QString &who)
    {
        const QJsonObject body{{QStringLiteral("login"), who}, {QStringLiteral("password"), QStringLiteral("demo12345")}};
        return send(port, "POST", QStringLiteral("/auth/login"), {}, QJsonDocument(body).toJson()).json()
            .value(QStringLiteral("token")).toString();
    }
private slots:
    // Qt Test runs this once before the other slots. If one of its checks fails, the remaining
    // tests are not run, so they need not check that m_server exists.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DevServerOptions o;
        o.port = 0;
        o.dbPath = m_dir.filePath(QStringLiteral("dev.sqlite"));
        o.passwordIterations = 5000;  // keeps sign-ins quick in tests
        o.logRequests = false;
        m_server = std::make_unique<DevServer>(o);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        // The database file is new, so this very start must have filled it. Later tests count on
        // the demo accounts, groups and at least 60 students being there.
        QVERIFY(m_server->seededNow());
    }

    // The rows mix readers, a writer and a report on purpose. The PUT sends an empty body and the
    // last path ends in something that is no uuid, yet both expect 401: the token is settled
    // before the body or the record is looked at.
    void refusesWithoutValidToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("token");
        QTest::newRow("me, no token") << QByteArray("GET") << QStringLiteral("/auth/me") << QString();
        QTest::newRow("students, no token") << QByteArray("GET") << QStringLiteral("/students") << QString();
        QTest::newRow("sync, bad token") << QByteArray("GET") << QStringLiteral("/sync/pull") << QStringLiteral("0123456789abcdef0123456789abcdef");
        QTest::newRow("settings put, bad token") << QByteArray("PUT") << QStringLiteral("/settings/center") << QStringLiteral("nonsense-token-nonsense");
        QTest::newRow("pdf, no token") << QByteArray("GET") << QStringLiteral("/pdf/student/x") << QString();
    }
    // Besides the status, a readable message is required, since an empty 401 would leave a client
    // with nothing to show.
    void refusesWithoutValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, token);
        const Reply r = call(method, path, token);
        QCOMPARE(r.status, 401);
        QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
    }

    // Must run before uploadsAndStoredFiles and settingsUpdates: it expects the seeded name of the
    // centre and no logo, and settingsUpdates renames the centre for the rest of the run.
    void publicEndpointsAndUnknownRoutes()
    {
        QCOMPARE(call("GET", QStringLiteral("/health")).json().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        const QJsonObject branding = call("GET", QStringLiteral("/branding")).json().value(QStringLiteral("data")).toObject();
        QCOMPARE(branding.value(QStringLiteral("center_name")).toString(), QStringLiteral("Dersova Təhsil Mərkəzi"));
        QCOMPARE(branding.value(QStringLiteral("has_logo")).toBool(), false);
        QCOMPARE(call("GET", QStringLiteral("/branding/logo")).status, 404);

        const QJsonObject latest = call("GET", QStringLiteral("/app/latest"), {}, {},
                                        QUrlQuery(QStringLiteral("platform=windows&current=1.0.0")))
                                       .json().value(QStringLiteral("data")).toObject();
        // Checked apart from the value, because a missing member also reads as false and the next
        // line alone would pass without it.
        QVERIFY(latest.contains(QStringLiteral("has_update")));
        QCOMPARE(latest.value(QStringLiteral("has_update")).toBool(), false);

        Reply r = call("GET", QStringLiteral("/no/such/route"));
        QCOMPARE(r.status, 404);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Tapılmadı"));
        // A known path with a wrong method is 405, while the unknown path above is 404; both carry
        // a message in the body.
        r = call("DELETE", QStringLiteral("/health"));
        QCOMPARE(r.status, 405);
        QVERIFY(r.json().contains(QStringLiteral("message")));
    }

    // Rows cover the two ways to name an account, e-mail and phone. Letter case in the e-mail and
    // spaces and a leading 0 in the phone must not matter. A missing login and password is a
    // malformed request, 422, not a failed sign-in, 401.
    void login_data()
    {
        QTest::addColumn<QString>("loginText");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("role");
        QTest::newRow("email") << QStringLiteral("admin@demo.dersova") << QStringLiteral("demo12345") << 200 << QStringLiteral("admin");
        QTest::newRow("email, other case") << QStringLiteral("Teacher1@Demo.Dersova") << QStringLiteral("demo12345") << 200 << QStringLiteral("teacher");
        QTest::newRow("phone") << QStringLiteral("+994501000031") << QStringLiteral("demo12345") << 200 << QStringLiteral("parent");
        QTest::newRow("phone, local form") << QStringLiteral("050 100 00 21") << QStringLiteral("demo12345") << 200 << QStringLiteral("student");
        // One character short of the right password, so a check that compared just a prefix would
        // let it through.
        QTest::newRow("wrong password") << QStringLiteral("admin@demo.dersova") << QStringLiteral("demo1234") << 401 << QString();
        QTest::newRow("unknown login") << QStringLiteral("nobody@demo.dersova") << QStringLiteral("demo12345") << 401 << QString();
        QTest::newRow("empty") << QString() << QString() << 422 << QString();
    }
    // The slot proper; it shares its name with the helper that takes a login. It posts by itself
    // and does not use the helper, because it needs the status and the whole answer, not merely a
    // token.
    void login()
    {
        QFETCH(QString, loginText);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, role);
        const Reply r = call("POST", QStringLiteral("/auth/login"), {},
                             {{QStringLiteral("login"), loginText}, {QStringLiteral("password"), password},
                              {QStringLiteral("device_name"), QStringLiteral("Windows Desktop")}});
        QCOMPARE(r.status, status);
        const QJsonObject j = r.json();
        if (status == 200) {
            QCOMPARE(j.value(QStringLiteral("token")).toString().size(), 64);
            const QJsonObject user = j.value(QStringLiteral("user")).toObject();
            QCOMPARE(user.value(QStringLiteral("role")).toString(), role);
            QCOMPARE(user.value(QStringLiteral("uuid")).toString().size(), 36);
            // Sign-in answers carry token and user at the top level, unlike the record routes,
            // which wrap their result in "data".
            QVERIFY(!j.contains(QStringLiteral("data")));
            const Reply me = call("GET", QStringLiteral("/auth/me"), j.value(QStringLiteral("token")).toString());
            // Uses the new token at once: /auth/me must name the same user id, which proves the
            // token belongs to the account that signed in.
            QCOMPARE(me.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")), user.value(QStringLiteral("id")));
        } else if (status == 401) {
            // The wrong password and the unknown login share this one text, so the answer does not
            // tell whether an account exists.
            QCOMPARE(j.value(QStringLiteral("message")).toString(), QStringLiteral("Giriş məlumatları yanlışdır."));
        } else {
            const QJsonObject errors = j.value(QStringLiteral("errors")).toObject();
            QVERIFY(errors.contains(QStringLiteral("login")));
            QVERIFY(errors.contains(QStringLiteral("password")));
        }
    }

    // Failed sign-ins are limited per login and per address; past a limit even the right
    // password is answered 429 with a text the user can read, and a success frees its login.
    void failedSignInsAreLimited()
    {
        QTemporaryDir dir;
        DevServerOptions o = quickOptions(dir.filePath(QStringLiteral("limits.sqlite")));
        // With 3 per login and 7 per address the steps below add up like this for the address: one
        // failure for the teacher, three for the administrator, then the unknown e-mail, the
        // unknown phone and the teacher again make seven. The next attempt, though its password is
        // right, is answered 429.
        o.maxFailedSignInsPerLogin = 3;
        o.maxFailedSignInsPerAddress = 7;
        DevServer server(o);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // Posts to this test's own server; call() and login(who) would go to the shared one and
        // count failures there.
        auto signIn = [&](const QString &who, const QString &password) {
            QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/auth/login").arg(server.port())));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            const QJsonObject body{{QStringLiteral("login"), who}, {QStringLiteral("password"), password}};
            return wait(m_nam.post(req, QJsonDocument(body).toJson()));
        };
        const QString admin = QStringLiteral("admin@demo.dersova"), teacher = QStringLiteral("teacher1@demo.dersova");
        const QString right = QStringLiteral("demo12345"), wrong = QStringLiteral("yanlis-sifre");
        QCOMPARE(signIn(teacher, wrong).status, 401);
        QCOMPARE(signIn(teacher, right).status, 200);  // a success clears the login's failures
        // Failures are made in capitals and the block is then met in small letters, so both
        // spellings must count as one login.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(signIn(QStringLiteral("ADMIN@demo.dersova"), wrong).status, 401);
        Reply r = signIn(admin, right);
        QCOMPARE(r.status, 429);
        QVERIFY2(r.json().value(QStringLiteral("message")).toString().contains(QStringLiteral("uğursuz giriş cəhdi")), r.body.constData());
        // The client is told in seconds how long to wait; a missing header would read as 0 and
        // fail here.
        QVERIFY(r.retryAfter.toInt() > 0);
        // Other logins go on until the address has used up its own limit.
        QCOMPARE(signIn(teacher, right).status, 200);
        // The two successes of the teacher cleared his own count but not the address's. Had the
        // refused administrator attempt been counted as well, the address would reach seven one
        // step earlier and the teacher's wrong password below would get 429 instead of 401.
        QCOMPARE(signIn(QStringLiteral("nobody@demo.dersova"), wrong).status, 401);
        QCOMPARE(signIn(QStringLiteral("+994 50 999 99 99"), wrong).status, 401);
        QCOMPARE(signIn(teacher, wrong).status, 401);
        QCOMPARE(signIn(QStringLiteral("parent1@demo.dersova"), right).status, 429);
    }

    // The password check runs off the network thread, and an unknown login costs a full check
    // (the rounds of this run): /health is answered while such a sign-in is still being checked.
    void signInCheckDoesNotHoldOtherRequests()
    {
        QTemporaryDir dir;
        DevServerOptions o = quickOptions(dir.filePath(QStringLiteral("slow.sqlite")));
        {
            // A separate start just for seeding. The accounts are hashed with the low count, and
            // the block ends before the next server opens the same file.
            DevServer seeding(o);  // seeds quickly with few rounds
            QString error;
            QVERIFY2(seeding.start(&error), qPrintable(error));
        }
        o.passwordIterations = 400000;  // each check now takes a good part of a second
        // Held by pointer because the last part of the test destroys the server while a request is
        // open.
        auto server = std::make_unique<DevServer>(o);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(server->port());
        const QNetworkRequest health(QUrl(base + QStringLiteral("/health")));
        QNetworkRequest req(QUrl(base + QStringLiteral("/auth/login")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // An unknown login is used because the demo accounts were hashed with the few rounds of
        // the seeding run, and checking one of them would be over too soon to observe.
        const QByteArray unknown = R"({"login":"nobody@demo.dersova","password":"demo12345"})";
        // The counter is read before the request goes out, so a higher value afterwards shows that
        // this request's check has started and not an earlier one's.
        int begun = server->offThreadWorkBegun();
        QNetworkReply *signIn = m_nam.post(req, unknown);
        QTRY_VERIFY_WITH_TIMEOUT(server->offThreadWorkBegun() > begun, 30000);  // its check has begun
        QCOMPARE(wait(m_nam.get(health)).status, 200);
        // The order matters: /health has been answered by now, and the sign-in sent before it must
        // still be open. If checks ran on the network thread, the sign-in would have finished
        // first and this would fail.
        QVERIFY2(!signIn->isFinished(), "the unknown login was answered before its password check could end");
        const Reply r = wait(signIn);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Giriş məlumatları yanlışdır."));

        // A client that goes away during its check: the answer that comes later finds no socket
        // and is dropped; the server goes on answering.
        begun = server->offThreadWorkBegun();
        QNetworkReply *gone = m_nam.post(req, unknown);
        QTRY_VERIFY_WITH_TIMEOUT(server->offThreadWorkBegun() > begun, 30000);
        // Aborting once the check is known to run creates the case in question: the result comes
        // back when its connection is already gone. The two requests after it show that the server
        // still works.
        gone->abort();
        gone->deleteLater();
        QCOMPARE(wait(m_nam.post(req, unknown)).status, 401);
        QCOMPARE(wait(m_nam.get(health)).status, 200);

        // The server destroyed during a check waits for it and answers nothing more.
        begun = server->offThreadWorkBegun();
        QNetworkReply *pending = m_nam.post(req, unknown);
        QTRY_VERIFY_WITH_TIMEOUT(server->offThreadWorkBegun() > begun, 30000);
        // Destroying the server with a check in progress must return normally. The client then
        // sees its connection close, so the reply below finishes with an error and not with an
        // answer.
        server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(pending->isFinished(), 10000);
        QVERIFY(pending->error() != QNetworkReply::NoError);
        pending->deleteLater();
    }

    // Access is tested on three levels: the list is narrowed to the student's own record, reading
    // a foreign one by uuid is 403, and so is its PDF, which is reached by a different route.
    void studentReachesOnlyOwnRecord()
    {
        const QString token = login(QStringLiteral("student1@demo.dersova"));
        const Reply list = call("GET", QStringLiteral("/students"), token);
        QCOMPARE(list.status, 200);
        const QJsonArray own = list.json().value(QStringLiteral("data")).toArray();
        QCOMPARE(own.size(), 1);
        // The total is narrowed as well; a total of 60 beside one visible record would mean the
        // filter was applied after counting.
        QCOMPARE(list.json().value(QStringLiteral("meta")).toObject().value(QStringLiteral("total")).toInt(), 1);
        const QString ownUuid = own.first().toObject().value(QStringLiteral("uuid")).toString();
        QCOMPARE(call("GET", QStringLiteral("/students/") + ownUuid, token).status, 200);

        // A real record of somebody else is needed here: an unknown uuid could be refused as not
        // found and would prove nothing about rights.
        const QString other = someStudentNotOwnedBy(QStringLiteral("student1@demo.dersova"));
        QVERIFY(!other.isEmpty());
        for (const QString &path : {QStringLiteral("/students/"), QStringLiteral("/pdf/student/")}) {
            const Reply r = call("GET", path + other, token);
            QCOMPARE(r.status, 403);
            QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
        }
        // Nor may a student change records.
        QCOMPARE(call("DELETE", QStringLiteral("/students/") + ownUuid, token).status, 403);
    }

    // Checks the same limit by three routes: the paged list, single reads and the sync pull, which
    // has no paging and selects its rows on its own.
    void parentReachesOnlyChildren()
    {
        const QString token = login(QStringLiteral("parent1@demo.dersova"));
        const QJsonArray children = students(token, QUrlQuery(QStringLiteral("per_page=50")));
        // The demo gives parent1 two children, and the pull at the end must carry the same number.
        // A changed seed needs both numbers changed.
        QCOMPARE(children.size(), 2);
        for (const auto &c : children)
            QCOMPARE(call("GET", QStringLiteral("/students/") + c.toObject().value(QStringLiteral("uuid")).toString(), token).status, 200);
        const QString other = someStudentNotOwnedBy(QStringLiteral("parent1@demo.dersova"));
        QCOMPARE(call("GET", QStringLiteral("/students/") + other, token).status, 403);
        const QJsonObject pulled = call("GET", QStringLiteral("/sync/pull"), token, {},
                                        QUrlQuery(QStringLiteral("since=1970-01-01T00:00:00.000Z")))
                                       .json()[QStringLiteral("tables")][QStringLiteral("students")].toObject();
        QCOMPARE(pulled.value(QStringLiteral("changed")).toArray().size(), 2);
    }

    void createStudentValidatesFields()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // One body with a missing first name, a bad e-mail, an unknown status and a good last
        // name. All three faults must be reported together, so a form can mark its fields in one
        // go, and the good field must not be listed.
        Reply r = call("POST", QStringLiteral("/students"), admin,
                       {{QStringLiteral("last_name"), QStringLiteral("Həsənli")},
                        {QStringLiteral("email"), QStringLiteral("not-an-email")},
                        {QStringLiteral("status"), QStringLiteral("sleeping")}});
        QCOMPARE(r.status, 422);
        const QJsonObject errors = r.json().value(QStringLiteral("errors")).toObject();
        QVERIFY(errors.value(QStringLiteral("first_name")).toArray().size() >= 1);
        QVERIFY(errors.contains(QStringLiteral("email")));
        QVERIFY(errors.contains(QStringLiteral("status")));
        QVERIFY(!errors.contains(QStringLiteral("last_name")));

        // Chosen by the client, so a create can be repeated under the same uuid if its answer gets
        // lost: the first gets 201, the repeat 200.
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject body{{QStringLiteral("uuid"), uuid}, {QStringLiteral("first_name"), QStringLiteral("Nərgiz")},
                               {QStringLiteral("last_name"), QStringLiteral("Həsənli")},
                               {QStringLiteral("birth_date"), QStringLiteral("2012-04-09")},
                               {QStringLiteral("discount_percent"), 12.5},
                               {QStringLiteral("callmebot_apikey"), QStringLiteral("1234567")}};
        // The body is valid, so the 403 can come from nothing but the teacher's role. It also must
        // not store the record: the administrator's create with the same uuid right after it has
        // to be a 201.
        QCOMPARE(call("POST", QStringLiteral("/students"), login(QStringLiteral("teacher1@demo.dersova")), body).status, 403);
        r = call("POST", QStringLiteral("/students"), admin, body);
        QCOMPARE(r.status, 201);
        const QJsonObject s = r.json().value(QStringLiteral("data")).toObject();
        QCOMPARE(s.value(QStringLiteral("uuid")).toString(), uuid);
        QCOMPARE(s.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
        QCOMPARE(s.value(QStringLiteral("discount_percent")).toDouble(), 12.5);
        QCOMPARE(s.value(QStringLiteral("has_callmebot_apikey")).toBool(), true);
        // The key can be written but is not handed back; the answer just says whether one is
        // stored.
        QVERIFY(!s.contains(QStringLiteral("callmebot_apikey")));
        // Sent again (the first answer was lost): still one record.
        QCOMPARE(call("POST", QStringLiteral("/students"), admin, body).status, 200);
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("search"), QStringLiteral("Nərgiz"));
        QCOMPARE(students(admin, q).size(), 1);
    }

    // Values that must be refused with 422 under their field, never stored or answered with 500.
    void refusedBodyValues_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        const QByteArray post("POST"), put("PUT");
        const QString students = QStringLiteral("/students"), settings = QStringLiteral("/settings/center");
        // Numbers are accepted as text too, as the teacher test shows with "12.5", so the words a
        // number parser may take for not-a-number or infinity have to be refused on purpose.
        QTest::newRow("discount nan") << post << students << QStringLiteral("discount_percent") << QJsonValue(QStringLiteral("nan"));
        QTest::newRow("discount inf") << post << students << QStringLiteral("discount_percent") << QJsonValue(QStringLiteral("inf"));
        QTest::newRow("discount -inf") << post << students << QStringLiteral("discount_percent") << QJsonValue(QStringLiteral("-inf"));
        // The front part is a valid date. The row makes sure that whatever follows it is checked
        // as well, while a proper time after the date is accepted in dateTimeValuesKeepTheirDate.
        QTest::newRow("date with a garbage time") << post << students << QStringLiteral("birth_date")
                                                  << QJsonValue(QStringLiteral("9999-12-31Tgarbage"));
        QTest::newRow("date with a space and garbage") << post << students << QStringLiteral("registration_date")
                                                       << QJsonValue(QStringLiteral("2024-01-01 x"));
        QJsonArray manyDates, manyPhones;
        // 1001 different, valid dates: one more than the 1000 values that
        // holidaysAreBoundedAndDeduplicated gets accepted. Nothing but their number can be the
        // reason for the refusal.
        for (int i = 0; i < 1001; ++i)
            manyDates.append(QDate(2000, 1, 1).addDays(i).toString(Qt::ISODate));
        // Pads the counter to four digits, so the 21 numbers end in 0000 to 0020 and have the form
        // of a phone number. The row then tests the length of the list, not the format.
        for (int i = 0; i < 21; ++i)
            manyPhones.append(QStringLiteral("+99450100%1").arg(i, 4, 10, QLatin1Char('0')));
        QJsonObject manyLinks;
        for (int i = 0; i < 51; ++i)
            manyLinks.insert(QStringLiteral("site%1").arg(i), QStringLiteral("https://example.az"));
        QTest::newRow("too many holidays") << put << settings << QStringLiteral("holidays") << QJsonValue(manyDates);
        QTest::newRow("too many phones") << put << settings << QStringLiteral("phones") << QJsonValue(manyPhones);
        QTest::newRow("too many links") << put << settings << QStringLiteral("social_links") << QJsonValue(manyLinks);
        QTest::newRow("holiday with a garbage time") << put << settings << QStringLiteral("holidays")
                                                     << QJsonValue(QJsonArray{QStringLiteral("2026-03-20Tnope")});
        // Computed from today, so the row stays true whenever the test runs.
        QTest::newRow("birth date in the future") << post << students << QStringLiteral("birth_date")
                                                  << QJsonValue(QDate::currentDate().addDays(1).toString(Qt::ISODate));
        QTest::newRow("NUL in an address") << post << students << QStringLiteral("address") << QJsonValue(QStringLiteral("Bakı") + QChar(0));
        // A well-formed day entry, so each of the rows about hours goes wrong in one respect: the
        // name of the day, an impossible time, or closing before opening.
        auto day = [](const QJsonValue &open, const QJsonValue &close) {
            return QJsonObject{{QStringLiteral("open"), open}, {QStringLiteral("close"), close}, {QStringLiteral("closed"), false}};
        };
        const QString hours = QStringLiteral("working_hours");
        QTest::newRow("hours of a made-up day") << put << settings << hours
                                                << QJsonValue(QJsonObject{{QStringLiteral("funday"), day(QStringLiteral("09:00"), QStringLiteral("18:00"))}});
        QTest::newRow("hours as a text") << put << settings << hours << QJsonValue(QJsonObject{{QStringLiteral("monday"), QStringLiteral("9-18")}});
        QTest::newRow("hours past midnight") << put << settings << hours
                                             << QJsonValue(QJsonObject{{QStringLiteral("monday"), day(QStringLiteral("09:00"), QStringLiteral("25:00"))}});
        QTest::newRow("hours closing before opening") << put << settings << hours
                                                      << QJsonValue(QJsonObject{{QStringLiteral("monday"), day(QStringLiteral("18:00"), QStringLiteral("09:00"))}});
        // An unknown member inside a day must be refused, not silently dropped.
        QTest::newRow("hours with an unknown member") << put << settings << hours
                                                      << QJsonValue(QJsonObject{{QStringLiteral("monday"), QJsonObject{{QStringLiteral("lunch"), 1}}}});
        QTest::newRow("hours closed flag not a yes/no") << put << settings << hours
                                                        << QJsonValue(QJsonObject{{QStringLiteral("monday"), QJsonObject{{QStringLiteral("closed"), QStringLiteral("bəli")}}}});
        QTest::newRow("link address with a control character") << put << settings << QStringLiteral("social_links")
                                                               << QJsonValue(QJsonObject{{QStringLiteral("site"), QStringLiteral("https://a.az") + QChar(0x1b)}});
        // The name consists of a single zero-width character: not empty as a string, but nothing a
        // person could see.
        QTest::newRow("link of an invisible name") << put << settings << QStringLiteral("social_links")
                                                   << QJsonValue(QJsonObject{{QString(QChar(0x200b)), QStringLiteral("https://a.az")}});
        QTest::newRow("phone that is no phone") << put << settings << QStringLiteral("phones") << QJsonValue(QJsonArray{QStringLiteral("zəng edin")});
        QTest::newRow("admin phone that is no phone") << put << settings << QStringLiteral("callmebot_admin_phone")
                                                      << QJsonValue(QStringLiteral("zəng edin"));
    }
    void refusedBodyValues()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        // One base body serves both routes. It holds the names a student needs and the centre's
        // name the settings need, so the value inserted next is what the 422 is about. For this to
        // work each route has to ignore the members meant for the other.
        QJsonObject body{{QStringLiteral("first_name"), QStringLiteral("Rəna")}, {QStringLiteral("last_name"), QStringLiteral("Qasımova")},
                         {QStringLiteral("center_name"), QStringLiteral("Dersova Təhsil Mərkəzi")}};
        body.insert(field, value);
        const Reply r = call(method, path, login(QStringLiteral("admin@demo.dersova")), body);
        QCOMPARE(r.status, 422);
        // The error must stand under the name of the field that was sent, since that is how a
        // client finds the input to mark.
        QVERIFY2(r.json().value(QStringLiteral("errors")).toObject().contains(field), r.body.constData());
    }

    // The largest list allowed, every date given twice: stored once each, in the order given.
    void holidaysAreBoundedAndDeduplicated()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // Starts from the stored settings because the update replaces the record and requires the
        // centre's name, as settingsUpdates shows.
        QJsonObject body = call("GET", QStringLiteral("/settings/center"), admin).json().value(QStringLiteral("data")).toObject();
        QJsonArray dates, expected;
        for (int i = 0; i < 500; ++i) {
            const QString d = QDate(2030, 1, 1).addDays(i).toString(Qt::ISODate);
            // Each day is given twice in different spellings, plain and with a midnight time. They
            // are equal only after the time has been cut off, so duplicates have to be compared as
            // dates. 500 days make 1000 values in and 500 out.
            dates << d << d + QStringLiteral("T00:00:00.000Z");
            expected << d;
        }
        body.insert(QStringLiteral("holidays"), dates);
        const Reply r = call("PUT", QStringLiteral("/settings/center"), admin, body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("holidays")].toArray(), expected);
        QCOMPARE(call("GET", QStringLiteral("/health")).status, 200);
    }

    // Two accepted spellings with a time, one with T and a zone, one with a space. The date must
    // come back as written, without being shifted by a time zone on the way.
    void dateTimeValuesKeepTheirDate()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const Reply r = call("POST", QStringLiteral("/students"), admin,
                             {{QStringLiteral("first_name"), QStringLiteral("Tural")}, {QStringLiteral("last_name"), QStringLiteral("Əliyev")},
                              {QStringLiteral("birth_date"), QStringLiteral("2011-05-06T00:00:00.000Z")},
                              {QStringLiteral("registration_date"), QStringLiteral("2024-09-01 10:30:00")}});
        QCOMPARE(r.status, 201);
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("birth_date")].toString(), QStringLiteral("2011-05-06"));
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("registration_date")].toString(), QStringLiteral("2024-09-01"));
        // Removes the student again, so the shared list is as it was for the tests after this one.
        QCOMPARE(call("DELETE", QStringLiteral("/students/") + r.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString(), admin).status, 200);
    }

    // A client that sends its own uuid in upper case finds the record by that uuid, and a repeat
    // of the create (its first answer lost) is answered as done without a second record.
    void upperCaseUuidFindsItsRecord()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // Upper case on purpose: the repeat, the update and the first delete must all find the
        // record by it, and the last line asks in lower case and gets 404 because it is the same,
        // now removed, record.
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QJsonObject body{{QStringLiteral("uuid"), uuid}, {QStringLiteral("name"), QStringLiteral("Sənət tarixi")}};
        QCOMPARE(call("POST", QStringLiteral("/subjects"), admin, body).status, 201);
        QCOMPARE(call("POST", QStringLiteral("/subjects"), admin, body).status, 200);
        QCOMPARE(subjectNames(admin, QUrlQuery(QStringLiteral("search=Sənət tarixi"))), QStringList{QStringLiteral("Sənət tarixi")});
        QCOMPARE(call("PUT", QStringLiteral("/subjects/") + uuid, admin, body).status, 200);
        QCOMPARE(call("DELETE", QStringLiteral("/subjects/") + uuid, admin).status, 200);
        QCOMPARE(call("DELETE", QStringLiteral("/subjects/") + uuid.toLower(), admin).status, 404);
    }

    // Works on the seeded students plus whatever earlier tests left, so it derives its
    // expectations from the total the server reports and demands just a minimum of 60.
    void pagingSearchAndFilters()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        Reply r = call("GET", QStringLiteral("/students"), admin, {}, QUrlQuery(QStringLiteral("per_page=25&page=1")));
        const QJsonObject meta = r.json().value(QStringLiteral("meta")).toObject();
        const int total = meta.value(QStringLiteral("total")).toInt();
        QVERIFY(total >= 60);
        QCOMPARE(meta.value(QStringLiteral("per_page")).toInt(), 25);
        // Rounds the division up: 61 students at 25 a page give 85 / 25 = 3 pages, and 50 give 74
        // / 25 = 2.
        QCOMPARE(meta.value(QStringLiteral("last_page")).toInt(), (total + 24) / 25);
        QCOMPARE(r.json().value(QStringLiteral("data")).toArray().size(), 25);
        r = call("GET", QStringLiteral("/students"), admin, {},
                 QUrlQuery(QStringLiteral("per_page=25&page=%1").arg(meta.value(QStringLiteral("last_page")).toInt())));
        // The last page holds what the full pages before it leave over: with 61 students and 3
        // pages, 61 - 25 * 2 = 11.
        QCOMPARE(r.json().value(QStringLiteral("data")).toArray().size(), total - 25 * (meta.value(QStringLiteral("last_page")).toInt() - 1));
        QCOMPARE(r.json().value(QStringLiteral("meta")).toObject().value(QStringLiteral("current_page")).toInt(),
                 meta.value(QStringLiteral("last_page")).toInt());

        // These three have a meaning in an SQL LIKE pattern. Taken as wildcards, the first two
        // would match the whole list; taken as plain text they match no student.
        for (const QString &wild : {QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\")}) {
            QUrlQuery q;
            // QUrlQuery reads a percent sign as the start of an encoded character, so a literal
            // one has to be given already encoded.
            q.addQueryItem(QStringLiteral("search"), QString(wild).replace(QLatin1Char('%'), QStringLiteral("%25")));
            QVERIFY2(students(admin, q).isEmpty(), qPrintable(wild));
        }
        QUrlQuery q;
        // Capitals with a letter outside ASCII, so folding the case of A to Z alone would find
        // nothing. The check on the results looks at the start of the surname, which admits the
        // feminine form with its extra ending.
        q.addQueryItem(QStringLiteral("search"), QStringLiteral("MƏMMƏDOV"));
        q.addQueryItem(QStringLiteral("per_page"), QStringLiteral("100"));
        const QJsonArray found = students(admin, q);
        QVERIFY(found.size() >= 3);
        for (const auto &s : found)
            QVERIFY(s.toObject().value(QStringLiteral("last_name")).toString().startsWith(QStringLiteral("Məmmədov")));

        const QJsonArray frozen = students(admin, QUrlQuery(QStringLiteral("status=frozen&per_page=100")));
        QVERIFY(!frozen.isEmpty());
        for (const auto &s : frozen)
            QCOMPARE(s.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("frozen"));

        // An unknown sort column falls back to the default order.
        r = call("GET", QStringLiteral("/students"), admin, {},
                 QUrlQuery(QStringLiteral("sort_by=id%3B%20DROP%20TABLE%20students&per_page=5")));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("data")).toArray().size(), 5);
        const QJsonArray byName = students(admin, QUrlQuery(QStringLiteral("sort_by=first_name&sort_dir=asc&per_page=100")));
        // Compares neighbours with QString's own order, which goes by code units, so the server
        // has to sort in a way that agrees with it. Equal names are allowed.
        for (int i = 1; i < byName.size(); ++i)
            QVERIFY(byName[i - 1].toObject().value(QStringLiteral("first_name")).toString()
                    <= byName[i].toObject().value(QStringLiteral("first_name")).toString());
    }

    void logoutRevokesToken()
    {
        // Signs in by itself rather than through the helper: the token is revoked below, and
        // revoking the cached one would make later teacher1 requests fail with 401.
        const Reply r = call("POST", QStringLiteral("/auth/login"), {},
                             {{QStringLiteral("login"), QStringLiteral("teacher1@demo.dersova")},
                              {QStringLiteral("password"), QStringLiteral("demo12345")}});
        const QString token = r.json().value(QStringLiteral("token")).toString();
        QCOMPARE(call("GET", QStringLiteral("/auth/me"), token).status, 200);
        QCOMPARE(call("POST", QStringLiteral("/auth/logout"), token).status, 200);
        QCOMPARE(call("GET", QStringLiteral("/auth/me"), token).status, 401);
        QCOMPARE(call("GET", QStringLiteral("/students"), token).status, 401);
    }

    // Follows a client through two pulls: a full one, then changes on the server, then one from
    // the time the first answer gave. The second must bring the changed student, name the deleted
    // one and leave the untouched settings out.
    void syncPullListsChangesAndDeletions()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const Reply first = call("GET", QStringLiteral("/sync/pull"), admin, {},
                                 QUrlQuery(QStringLiteral("since=1970-01-01T00:00:00.000Z")));
        QCOMPARE(first.status, 200);
        const QString serverTime = first.json().value(QStringLiteral("server_time")).toString();
        // The client sends this text back unchanged as `since`, so its form is fixed: UTC with
        // exactly three digits of milliseconds.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")).match(serverTime).hasMatch());
        QVERIFY(!first.json().contains(QStringLiteral("data")));
        QVERIFY(first.json()[QStringLiteral("tables")][QStringLiteral("students")][QStringLiteral("changed")].toArray().size() >= 60);
        QCOMPARE(first.json()[QStringLiteral("tables")][QStringLiteral("settings")][QStringLiteral("changed")].toArray().size(), 1);

        // Rows 3 and 4 of one list are two different students, one to change and one to delete.
        const QJsonArray list = students(admin, QUrlQuery(QStringLiteral("per_page=10&sort_by=first_name")));
        QJsonObject changed = list[3].toObject();
        const QString deletedUuid = list[4].toObject().value(QStringLiteral("uuid")).toString();
        // The changes must fall after the pull's time: the clock passes its millisecond first.
        const QDateTime pulledAt = QDateTime::fromString(serverTime, Qt::ISODateWithMs);
        QTRY_VERIFY(QDateTime::currentDateTimeUtc() > pulledAt);
        changed.insert(QStringLiteral("school_grade"), QStringLiteral("11"));
        // The record is sent back nearly whole, because an update replaces it. The numeric id is
        // left out: the uuid in the path says which student is meant.
        changed.remove(QStringLiteral("id"));
        QCOMPARE(call("PUT", QStringLiteral("/students/") + changed.value(QStringLiteral("uuid")).toString(), admin, changed).status, 200);
        QCOMPARE(call("DELETE", QStringLiteral("/students/") + deletedUuid, admin).status, 200);
        QCOMPARE(call("GET", QStringLiteral("/students/") + deletedUuid, admin).status, 404);

        QUrlQuery since;
        since.addQueryItem(QStringLiteral("since"), serverTime);
        const QJsonObject tables = call("GET", QStringLiteral("/sync/pull"), admin, {}, since).json().value(QStringLiteral("tables")).toObject();
        const QJsonObject st = tables.value(QStringLiteral("students")).toObject();
        QStringList changedUuids;
        for (const auto &s : st.value(QStringLiteral("changed")).toArray())
            changedUuids << s.toObject().value(QStringLiteral("uuid")).toString();
        QVERIFY(changedUuids.contains(changed.value(QStringLiteral("uuid")).toString()));
        // A deleted record must appear under "deleted" alone; listed as changed too, it could be
        // stored again by a client.
        QVERIFY(!changedUuids.contains(deletedUuid));
        QVERIFY(st.value(QStringLiteral("deleted")).toArray().contains(deletedUuid));
        QVERIFY(tables.value(QStringLiteral("settings")).toObject().value(QStringLiteral("changed")).toArray().isEmpty());

        // A student pulling sees only his own record.
        const QJsonArray own = call("GET", QStringLiteral("/sync/pull"), login(QStringLiteral("student1@demo.dersova")), {},
                                    QUrlQuery(QStringLiteral("since=1970-01-01T00:00:00.000Z")))
                                   .json()[QStringLiteral("tables")][QStringLiteral("students")][QStringLiteral("changed")].toArray();
        QCOMPARE(own.size(), 1);
        // A time that cannot be read is refused. Treating it as "from the beginning" would hide
        // the client's mistake behind a full download.
        QCOMPARE(call("GET", QStringLiteral("/sync/pull"), admin, {}, QUrlQuery(QStringLiteral("since=yesterday"))).status, 422);
    }

    // Every table a client keeps is answered, each with only its own changes since the time.
    void syncPullAnswersEveryTableIncrementally()
    {
        // The sequel to the test above for the other tables: the first pull shows that each is
        // present and in which order, the second that it carries just what happened in between.
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const QUrlQuery epoch(QStringLiteral("since=1970-01-01T00:00:00.000Z"));
        const Reply first = call("GET", QStringLiteral("/sync/pull"), admin, {}, epoch);
        QCOMPARE(first.status, 200);
        const QStringList order = {QStringLiteral("settings"), QStringLiteral("subjects"), QStringLiteral("rooms"),
                                   QStringLiteral("students"), QStringLiteral("teachers"), QStringLiteral("groups")};
        qsizetype at = 0;
        // Searched in the raw bytes because QJsonObject keeps its keys sorted and the order sent
        // is lost after parsing. Each search starts at the previous hit, so a table listed too
        // early is not found and the check fails.
        for (const QString &table : order) {  // listed in the order a client applies them
            at = first.body.indexOf('"' + table.toLatin1() + "\":{", at);
            QVERIFY2(at > 0, qPrintable(table));
        }
        const QJsonObject all = first.json().value(QStringLiteral("tables")).toObject();
        QVERIFY(all[QStringLiteral("subjects")][QStringLiteral("changed")].toArray().size() >= 11);
        QVERIFY(all[QStringLiteral("rooms")][QStringLiteral("changed")].toArray().size() >= 8);
        QVERIFY(all[QStringLiteral("teachers")][QStringLiteral("changed")].isArray());
        // Checks for an array and not for its size: an empty table must still be there with both
        // lists.
        QVERIFY(all[QStringLiteral("groups")][QStringLiteral("deleted")].isArray());

        const QDateTime pulledAt = QDateTime::fromString(first.json().value(QStringLiteral("server_time")).toString(), Qt::ISODateWithMs);
        QTRY_VERIFY(QDateTime::currentDateTimeUtc() > pulledAt);  // the changes fall after the pull's time
        const QString subject = call("POST", QStringLiteral("/subjects"), admin, {{QStringLiteral("name"), QStringLiteral("Astronomiya")}})
                                    .json()[QStringLiteral("data")][QStringLiteral("uuid")].toString();
        // The room is made and removed between the two pulls. The client has not heard of it
        // before, so it must come under "deleted" and not under "changed".
        const QString room = call("POST", QStringLiteral("/rooms"), admin, {{QStringLiteral("name"), QStringLiteral("Sınaq otağı")}})
                                 .json()[QStringLiteral("data")][QStringLiteral("uuid")].toString();
        QCOMPARE(call("DELETE", QStringLiteral("/rooms/") + room, admin).status, 200);
        QUrlQuery since;
        since.addQueryItem(QStringLiteral("since"), first.json().value(QStringLiteral("server_time")).toString());
        const QJsonObject tables = call("GET", QStringLiteral("/sync/pull"), admin, {}, since).json().value(QStringLiteral("tables")).toObject();
        const QJsonArray subjects = tables[QStringLiteral("subjects")][QStringLiteral("changed")].toArray();
        QCOMPARE(subjects.size(), 1);
        QCOMPARE(subjects[0][QStringLiteral("uuid")].toString(), subject);
        QCOMPARE(tables[QStringLiteral("rooms")][QStringLiteral("changed")].toArray().size(), 0);
        QCOMPARE(tables[QStringLiteral("rooms")][QStringLiteral("deleted")].toArray(), QJsonArray{room});
        QCOMPARE(tables[QStringLiteral("students")][QStringLiteral("changed")].toArray().size(), 0);

        // Subjects and rooms are staff lists: a student's pull carries them empty.
        const QJsonObject own = call("GET", QStringLiteral("/sync/pull"), login(QStringLiteral("student1@demo.dersova")), {}, epoch)
                                    .json().value(QStringLiteral("tables")).toObject();
        QCOMPARE(own[QStringLiteral("subjects")][QStringLiteral("changed")].toArray().size(), 0);
        QCOMPARE(own[QStringLiteral("rooms")][QStringLiteral("changed")].toArray().size(), 0);
        // Takes the subject out again; a later test compares complete lists of subject names.
        QCOMPARE(call("DELETE", QStringLiteral("/subjects/") + subject, admin).status, 200);
    }

    // A write sent again under the same "Idempotency-Key" gets the first answer and is not done
    // twice; the key belongs to its user and to its request.
    void repeatedWriteWithKeyGetsTheFirstAnswer()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // Like call(), but with the key in a header of its own and without a body on DELETE. The
        // key is bound to the request it was first used with, so repeats have to be built
        // identically.
        auto keyed = [&](const QByteArray &method, const QString &path, const QJsonObject &body, const QByteArray &key) {
            QNetworkRequest req = request(url(QStringLiteral("/api/v1") + path), admin);
            req.setRawHeader("Idempotency-Key", key);
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            return wait(m_nam.sendCustomRequest(req, method, method == "DELETE" ? QByteArray() : QJsonDocument(body).toJson()));
        };
        const QByteArray createKey = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("Xəttatlıq")}};
        const Reply first = keyed("POST", QStringLiteral("/subjects"), body, createKey);
        QCOMPARE(first.status, 201);
        const Reply again = keyed("POST", QStringLiteral("/subjects"), body, createKey);
        // 201 again, not 200: the stored first answer is returned as it was, down to the bytes. A
        // repeat recognised by its uuid alone is answered 200, as in createStudentValidatesFields.
        QCOMPARE(again.status, 201);
        QCOMPARE(again.body, first.body);
        QCOMPARE(subjectNames(admin, QUrlQuery(QStringLiteral("search=Xəttatlıq"))), QStringList{QStringLiteral("Xəttatlıq")});
        // The same key for another request is refused; without a key the create is checked anew.
        QCOMPARE(keyed("POST", QStringLiteral("/subjects"), {{QStringLiteral("name"), QStringLiteral("Xəttatlıq 2")}}, createKey).status, 422);
        // Without the key the server has no memory of the first request. The name is then taken,
        // so the same body is refused.
        QCOMPARE(call("POST", QStringLiteral("/subjects"), admin, body).status, 422);

        const QString path = QStringLiteral("/subjects/") + first.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString();
        const QByteArray removeKey = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QCOMPARE(keyed("DELETE", path, {}, removeKey).status, 200);
        // The second delete would be a 404 if it were carried out; it gets the first one's 200.
        // The next line shows what the same call without the key yields.
        QCOMPARE(keyed("DELETE", path, {}, removeKey).status, 200);
        QCOMPARE(call("DELETE", path, admin).status, 404);
    }

    // Looks at type, signature and a minimum size, so an empty file or an error text sent with
    // status 200 would not pass.
    void studentReportIsPdf()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const QString uuid = students(admin, QUrlQuery(QStringLiteral("per_page=1"))).first().toObject().value(QStringLiteral("uuid")).toString();
        const Reply r = call("GET", QStringLiteral("/pdf/student/") + uuid, admin);
        QCOMPARE(r.status, 200);
        QVERIFY(r.contentType.startsWith("application/pdf"));
        QVERIFY(r.body.startsWith("%PDF"));
        QVERIFY(r.body.size() > 1000);
        QCOMPARE(call("GET", QStringLiteral("/pdf/student/") + QUuid::createUuid().toString(QUuid::WithoutBraces), admin).status, 404);
    }

    // Calls the parser directly, without a server. The column `parts` doubles as the verdict: 0 or
    // more is the number of parts expected, and a negative number means the form must be refused
    // as a whole.
    void multipartParser_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("parts");  // -1: refused
        const QByteArray ct = "multipart/form-data; boundary=XyZ";
        // The semicolon in the file name stands inside quotes, so splitting the header at each
        // semicolon would cut the name short.
        QTest::newRow("one file") << ct << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"a;b.png\"\r\nContent-Type: image/png\r\n\r\nDATA\r\n--XyZ--\r\n") << 1;
        // Covers three freedoms in one row: a quoted boundary, a part with no data, and a closing
        // boundary with no line break after it.
        QTest::newRow("two parts, quoted boundary") << QByteArray("multipart/form-data; boundary=\"XyZ\"")
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XyZ\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n\r\n--XyZ--") << 2;
        QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray("--XyZ\r\n") << -1;
        QTest::newRow("not multipart") << QByteArray("application/json") << QByteArray("{}") << -1;
        QTest::newRow("empty body") << ct << QByteArray() << -1;
        QTest::newRow("no closing boundary") << ct << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nDATA") << -1;
        QTest::newRow("unnamed part") << ct << QByteArray("--XyZ\r\nContent-Disposition: form-data\r\n\r\nDATA\r\n--XyZ--") << -1;
        QTest::newRow("headers never end") << ct << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"") << -1;
        QTest::newRow("unterminated quote") << ct << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\r\n\r\nx\r\n--XyZ--") << -1;
        QTest::newRow("header without colon") << ct << QByteArray("--XyZ\r\nbogus\r\n\r\nx\r\n--XyZ--") << -1;
        // The length is given because the data starts with a zero byte. Built from the literal
        // alone, the array would end there and the row would repeat the empty body.
        QTest::newRow("garbage") << ct << QByteArray("\x00\xff--X\r\n\r\n--", 8) << -1;
    }
    void multipartParser()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, parts);
        const auto result = parseMultipart(contentType, body);
        QCOMPARE(result.has_value(), parts >= 0);
        if (parts >= 0) {
            QCOMPARE(result->size(), parts);
            // Just this row has its contents checked; the other accepted one is judged by its
            // number of parts.
            if (QByteArray(QTest::currentDataTag()) == "one file") {
                QCOMPARE(result->first().name, QStringLiteral("photo"));
                QCOMPARE(result->first().fileName, QStringLiteral("a;b.png"));
                QCOMPARE(result->first().data, QByteArray("DATA"));
            }
        }
        // Every prefix of the body is handled without reading past it.
        for (qsizetype n = 0; n < body.size(); ++n)
            parseMultipart(contentType, body.left(n));
    }

    // Takes a photo, the logo and an avatar through the same stages: upload, read or check the
    // stored path, remove. It ends without a logo, and settingsUpdates relies on that when it
    // expects logo_path to be null.
    void uploadsAndStoredFiles()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const QString uuid = students(admin, QUrlQuery(QStringLiteral("per_page=1"))).first().toObject().value(QStringLiteral("uuid")).toString();

        // A malformed form is refused and the server goes on answering.
        QNetworkRequest bad = request(url(QStringLiteral("/api/v1/students/") + uuid + QStringLiteral("/photo")), admin);
        bad.setRawHeader("Content-Type", "multipart/form-data; boundary=abc");
        // A form that cannot be parsed is 400; the next call sends a proper form with a file of
        // the wrong kind and gets 422. The first is a broken request, the second a refused value.
        QCOMPARE(wait(m_nam.post(bad, QByteArray("--abc\r\nnonsense"))).status, 400);
        QCOMPARE(upload(QStringLiteral("/students/") + uuid + QStringLiteral("/photo"), admin, QStringLiteral("photo"),
                        "GIF89a not an accepted image").status, 422);

        Reply r = upload(QStringLiteral("/students/") + uuid + QStringLiteral("/photo"), admin, QStringLiteral("photo"), kPng);
        QCOMPARE(r.status, 200);
        const QString photo = r.json()[QStringLiteral("data")][QStringLiteral("photo_path")].toString();
        QVERIFY(photo.startsWith(QStringLiteral("students/")));
        // Sent without a token and outside the API prefix: stored files are served to whoever has
        // the path.
        Reply file = wait(m_nam.get(QNetworkRequest(url(QStringLiteral("/storage/") + photo))));
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, kPng);
        QCOMPARE(file.contentType, QByteArray("image/png"));
        // Three spellings of a path that leads out of the storage directory: plain dots, encoded
        // dots and encoded slashes. The name at the end is that of the shared server's database,
        // and the answer has to be 404 for each.
        for (const QString &evil : {QStringLiteral("/storage/../dev.sqlite"), QStringLiteral("/storage/%2E%2E/dev.sqlite"),
                                    QStringLiteral("/storage/students/..%2F..%2Fdev.sqlite")})
            QCOMPARE(wait(m_nam.get(QNetworkRequest(QUrl(url(QString()).toString() + evil, QUrl::TolerantMode)))).status, 404);

        QCOMPARE(call("DELETE", QStringLiteral("/students/") + uuid + QStringLiteral("/photo"), admin).status, 200);
        // Deleting the photo must remove the stored file too, not merely clear the path in the
        // student's record.
        QCOMPARE(wait(m_nam.get(QNetworkRequest(url(QStringLiteral("/storage/") + photo)))).status, 404);

        r = upload(QStringLiteral("/settings/center/logo"), admin, QStringLiteral("logo"), kPng);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.json()[QStringLiteral("data")][QStringLiteral("logo_path")].toString().isEmpty());
        QCOMPARE(wait(m_nam.get(QNetworkRequest(url(QStringLiteral("/api/v1/branding/logo"))))).body, kPng);
        QCOMPARE(call("GET", QStringLiteral("/branding")).json()[QStringLiteral("data")][QStringLiteral("has_logo")].toBool(), true);
        QCOMPARE(call("DELETE", QStringLiteral("/settings/center/logo"), admin).status, 200);
        QCOMPARE(call("GET", QStringLiteral("/branding/logo")).status, 404);

        r = upload(QStringLiteral("/auth/me/avatar"), admin, QStringLiteral("avatar"), kPng);
        QCOMPARE(r.status, 200);
        QVERIFY(r.json()[QStringLiteral("user")][QStringLiteral("avatar_path")].toString().startsWith(QStringLiteral("avatars/")));
        // isNull() is true for a JSON null but not for a missing member, so the field has to stay
        // in the answer with an empty value.
        QCOMPARE(call("DELETE", QStringLiteral("/auth/me/avatar"), admin).json()[QStringLiteral("user")][QStringLiteral("avatar_path")].isNull(), true);
    }

    // Replaces the settings as a client would and leaves the centre renamed. Tests that expect the
    // seeded name have to come earlier.
    void settingsUpdates()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        QJsonObject s = call("GET", QStringLiteral("/settings/center"), admin).json().value(QStringLiteral("data")).toObject();
        const QString uuid = s.value(QStringLiteral("uuid")).toString();
        // Carries two members that must not be taken at face value: logo_path, which is ignored
        // because a logo is set through its upload route, and the administrator's key, which is
        // stored but not returned.
        QJsonObject body{{QStringLiteral("center_name"), QStringLiteral("Dersova Akademiya")},
                         {QStringLiteral("address"), QJsonValue::Null},
                         {QStringLiteral("phones"), QJsonArray{QStringLiteral("+994501112233")}},
                         {QStringLiteral("email"), QStringLiteral("info@dersova.az")},
                         {QStringLiteral("logo_path"), QStringLiteral("../../etc/passwd")},
                         {QStringLiteral("social_links"), s.value(QStringLiteral("social_links"))},
                         {QStringLiteral("working_hours"), s.value(QStringLiteral("working_hours"))},
                         {QStringLiteral("holidays"), QJsonArray{QStringLiteral("2026-03-20")}},
                         {QStringLiteral("currency"), QStringLiteral("AZN")},
                         {QStringLiteral("tax_id"), QJsonValue::Null},
                         {QStringLiteral("callmebot_admin_phone"), QJsonValue::Null},
                         {QStringLiteral("callmebot_admin_apikey"), QStringLiteral("7654321")}};
        QCOMPARE(call("PUT", QStringLiteral("/settings/center"), login(QStringLiteral("teacher1@demo.dersova")), body).status, 403);
        Reply r = call("PUT", QStringLiteral("/settings/center/") + uuid, admin, body);  // the queued replay form
        QCOMPARE(r.status, 200);
        s = r.json().value(QStringLiteral("data")).toObject();
        QCOMPARE(s.value(QStringLiteral("center_name")).toString(), QStringLiteral("Dersova Akademiya"));
        QCOMPARE(s.value(QStringLiteral("has_callmebot_apikey")).toBool(), true);
        QVERIFY(!s.contains(QStringLiteral("callmebot_admin_apikey")));
        QVERIFY(s.value(QStringLiteral("logo_path")).isNull());
        QCOMPARE(s.value(QStringLiteral("holidays")).toArray(), QJsonArray{QStringLiteral("2026-03-20")});
        // A uuid in the path has to be that of the settings record; any other is 404 even though
        // the server has just one such record.
        QCOMPARE(call("PUT", QStringLiteral("/settings/center/") + QUuid::createUuid().toString(QUuid::WithoutBraces), admin, body).status, 404);
        body.remove(QStringLiteral("center_name"));
        r = call("PUT", QStringLiteral("/settings/center"), admin, body);
        QCOMPARE(r.status, 422);
        QVERIFY(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("center_name")));
    }

    void accountsAndPasswords()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const QJsonArray list = students(admin, QUrlQuery(QStringLiteral("per_page=100&sort_by=first_name")));
        // The demo has students with and without an account. Two without are needed: one gets the
        // account, the other tries to take the same e-mail.
        QStringList withoutAccount;
        for (const auto &s : list)
            if (s.toObject().value(QStringLiteral("user_id")).isNull())
                withoutAccount << s.toObject().value(QStringLiteral("uuid")).toString();
        QVERIFY(withoutAccount.size() >= 2);
        const QString path = QStringLiteral("/students/") + withoutAccount[0] + QStringLiteral("/account");
        const QJsonObject body{{QStringLiteral("email"), QStringLiteral("yeni.telebe@demo.dersova")},
                               {QStringLiteral("password"), QStringLiteral("Abc234xy")}};
        Reply r = call("POST", path, admin, body);
        QCOMPARE(r.status, 201);
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("email")].toString(), QStringLiteral("yeni.telebe@demo.dersova"));
        // The same request twice hits "this student has an account already", and the next one, for
        // another student, hits "this e-mail is in use". Both are 422, so the message is what
        // tells them apart.
        r = call("POST", path, admin, body);
        QCOMPARE(r.status, 422);
        QVERIFY(r.json().value(QStringLiteral("message")).toString().contains(QStringLiteral("artıq hesabı var")));
        r = call("POST", QStringLiteral("/students/") + withoutAccount[1] + QStringLiteral("/account"), admin, body);
        QCOMPARE(r.status, 422);
        QVERIFY(r.json().value(QStringLiteral("message")).toString().contains(QStringLiteral("taken")));
        r = call("POST", QStringLiteral("/students/") + withoutAccount[1] + QStringLiteral("/account"), admin,
                 {{QStringLiteral("password"), QStringLiteral("Abc234xy")}});
        QCOMPARE(r.status, 422);

        // The new account signs in and reaches only its own record.
        r = call("POST", QStringLiteral("/auth/login"), {}, {{QStringLiteral("login"), QStringLiteral("yeni.telebe@demo.dersova")},
                                                           {QStringLiteral("password"), QStringLiteral("Abc234xy")}});
        QCOMPARE(r.status, 200);
        const QString token = r.json().value(QStringLiteral("token")).toString();
        // The list of the new account holds one record, so creating the account also linked it to
        // the student.
        QCOMPARE(students(token, {}).size(), 1);

        auto change = [&](const QString &current, const QString &next, const QString &confirmation) {
            return call("POST", QStringLiteral("/auth/change-password"), token,
                        {{QStringLiteral("current_password"), current}, {QStringLiteral("new_password"), next},
                         {QStringLiteral("new_password_confirmation"), confirmation}});
        };
        // Goes through the refusals first: a wrong current password, then a new one that is too
        // short, each reported under its own field. The password is still the old one when the
        // successful change follows.
        r = change(QStringLiteral("wrong-one"), QStringLiteral("NewPass99"), QStringLiteral("NewPass99"));
        QCOMPARE(r.status, 422);
        QVERIFY(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("current_password")));
        r = change(QStringLiteral("Abc234xy"), QStringLiteral("short"), QStringLiteral("short"));
        QVERIFY(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("new_password")));
        QCOMPARE(change(QStringLiteral("Abc234xy"), QStringLiteral("NewPass99"), QStringLiteral("NewPass99")).status, 200);
        QCOMPARE(call("POST", QStringLiteral("/auth/login"), {}, {{QStringLiteral("login"), QStringLiteral("yeni.telebe@demo.dersova")},
                                                                {QStringLiteral("password"), QStringLiteral("NewPass99")}}).status, 200);

        // Profile: a taken e-mail is refused per field; an absent phone keeps the stored one.
        r = call("PUT", QStringLiteral("/auth/me"), token, {{QStringLiteral("full_name"), QStringLiteral("Yeni Tələbə")},
                                                          {QStringLiteral("email"), QStringLiteral("admin@demo.dersova")}});
        QCOMPARE(r.status, 422);
        QVERIFY(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("email")));
        r = call("PUT", QStringLiteral("/auth/me"), token, {{QStringLiteral("full_name"), QStringLiteral("Yeni Tələbə")}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()[QStringLiteral("user")][QStringLiteral("full_name")].toString(), QStringLiteral("Yeni Tələbə"));
        QCOMPARE(r.json()[QStringLiteral("user")][QStringLiteral("email")].toString(), QStringLiteral("yeni.telebe@demo.dersova"));
    }

    // The roles of the subjects and rooms routes: administrators and teachers read, only
    // administrators write. An admitted request reaches its handler (an empty create answers
    // 422, an unknown uuid 404), so no row changes data.
    void referenceListRoles_data()
    {
        QTest::addColumn<QString>("who");  // a demo login, "" for no token, "bad" for a bogus one
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        const QString admin = QStringLiteral("admin@demo.dersova"), teacher = QStringLiteral("teacher1@demo.dersova"),
                      student = QStringLiteral("student1@demo.dersova"), parent = QStringLiteral("parent1@demo.dersova");
        // One random uuid for all rows. No record has it, so the updates and deletes that are let
        // through end in 404.
        const QString unknown = QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (const QString &list : {QStringLiteral("/subjects"), QStringLiteral("/rooms")}) {
            // The administrator's column. The PUT sends an empty body to an unknown uuid and
            // expects 404, so the record is looked up before the fields are checked.
            const QList<std::tuple<QByteArray, QString, int>> calls = {
                {"GET", list, 200}, {"POST", list, 422}, {"PUT", list + unknown, 404}, {"DELETE", list + unknown, 404}};
            for (const auto &[method, path, adminStatus] : calls) {
                const bool read = method == "GET";
                // Six callers for each of four methods on two lists: 48 rows. A teacher gets 200
                // for GET and 403 for the rest, whatever the administrator gets.
                const QList<QPair<QString, int>> callers = {{admin, adminStatus}, {teacher, read ? 200 : 403},
                                                           {student, 403}, {parent, 403}, {QString(), 401},
                                                           {QStringLiteral("bad"), 401}};
                for (const auto &[who, status] : callers)
                    QTest::addRow("%s %s as %s", method.constData(), qPrintable(list),
                                  who.isEmpty() ? "nobody" : qPrintable(who.section(QLatin1Char('@'), 0, 0)))
                        << who << method << path << status;
            }
        }
    }
    void referenceListRoles()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        // "bad" stands for a token that no sign-in has issued; it must end as 401, just like
        // having none. The other names are demo logins and get their cached tokens.
        const QString token = who == QLatin1String("bad") ? QStringLiteral("0123456789abcdef0123456789abcdef")
                              : who.isEmpty()              ? QString()
                                                           : login(who);
        const Reply r = call(method, path, token, {});
        QCOMPARE(r.status, status);
        if (status >= 400)
            QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
    }

    // One subject from its creation to its removal and the reuse of its name, with the refusals on
    // the way. It ends with the subject gone.
    void subjectsCreateUpdateRemove()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The uuid goes in as capitals and the name with blanks around it. The record must come
        // back with the uuid in small letters and the name trimmed.
        const QJsonObject body{{QStringLiteral("uuid"), uuid.toUpper()},
                               {QStringLiteral("name"), QStringLiteral("  Fəlsəfə ")},
                               {QStringLiteral("description"), QStringLiteral("Məntiq və etika")}};
        Reply r = call("POST", QStringLiteral("/subjects"), admin, body);
        QCOMPARE(r.status, 201);
        const QJsonObject created = r.json().value(QStringLiteral("data")).toObject();
        QCOMPARE(created.value(QStringLiteral("uuid")).toString(), uuid);
        QCOMPARE(created.value(QStringLiteral("name")).toString(), QStringLiteral("Fəlsəfə"));
        QVERIFY(created.value(QStringLiteral("id")).isDouble());
        // Sent again (its first answer was lost): the same record, not a second one, and its own
        // name is not "taken".
        r = call("POST", QStringLiteral("/subjects"), admin, body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("id")], created.value(QStringLiteral("id")));

        // A name another live subject has, in any case, is refused under "name".
        for (const QString &taken : {QStringLiteral("fƏlsƏfƏ"), QStringLiteral("riyaziyyat"), QStringLiteral("ingilis dili")}) {
            // The first spelling meets the subject just created, the others meet seeded ones. The
            // capital Ə and the dotted İ are why plain ASCII case folding is not enough here.
            r = call("POST", QStringLiteral("/subjects"), admin, {{QStringLiteral("name"), taken}});
            QCOMPARE(r.status, 422);
            QCOMPARE(r.json()[QStringLiteral("errors")][QStringLiteral("name")].toArray(),
                     QJsonArray{QStringLiteral("Bu adla fənn artıq mövcuddur")});
            QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Bu adla fənn artıq mövcuddur"));
        }
        // Too short after trimming (one letter), too long (101 letters), and nothing left after
        // trimming. The length therefore has to be measured on the trimmed text.
        for (const QString &bad : {QStringLiteral(" F "), QString(101, QLatin1Char('a')), QStringLiteral("   ")}) {
            r = call("POST", QStringLiteral("/subjects"), admin, {{QStringLiteral("name"), bad}});
            QCOMPARE(r.status, 422);
            QVERIFY(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("name")));
        }

        // An update replaces the record: a null (or absent) description clears it. The path's
        // uuid is matched in any case.
        const QString path = QStringLiteral("/subjects/") + uuid.toUpper();
        r = call("PUT", path, admin, {{QStringLiteral("name"), QStringLiteral("Fəlsəfə")}, {QStringLiteral("description"), QJsonValue::Null}});
        QCOMPARE(r.status, 200);
        QVERIFY(r.json()[QStringLiteral("data")][QStringLiteral("description")].isNull());
        // Renaming is checked like creating: the name belongs to another seeded subject. The call
        // after it tries to give the record a different uuid than the one in its path, which is
        // refused too.
        QCOMPARE(call("PUT", path, admin, {{QStringLiteral("name"), QStringLiteral("Kimya")}}).status, 422);
        QCOMPARE(call("PUT", path, admin, {{QStringLiteral("name"), QStringLiteral("Fəlsəfə")},
                                           {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)}}).status, 422);

        QCOMPARE(call("DELETE", path, admin).status, 200);
        QCOMPARE(call("DELETE", path, admin).status, 404);
        QCOMPARE(call("PUT", path, admin, {{QStringLiteral("name"), QStringLiteral("Fəlsəfə")}}).status, 404);
        QVERIFY(!subjectNames(admin, {}).contains(QStringLiteral("Fəlsəfə")));
        // The removed subject's name is free again; its uuid is not.
        QCOMPARE(call("POST", QStringLiteral("/subjects"), admin, body).status, 422);
        r = call("POST", QStringLiteral("/subjects"), admin, {{QStringLiteral("name"), QStringLiteral("Fəlsəfə")}});
        QCOMPARE(r.status, 201);
        // Removes the second subject as well; otherwise the name would remain in the shared list.
        QCOMPARE(call("DELETE", QStringLiteral("/subjects/") + r.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString(), admin).status, 200);
    }

    // Follows one room through create, update and delete, with the default values and the limits
    // of its capacity in between.
    void roomsCreateAndUpdate()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        Reply r = call("POST", QStringLiteral("/rooms"), admin,
                       {{QStringLiteral("name"), QStringLiteral("Kiçik zal")}, {QStringLiteral("capacity"), 12.0},
                        {QStringLiteral("description"), QStringLiteral("Lövhə")}, {QStringLiteral("is_active"), false}});
        QCOMPARE(r.status, 201);
        QJsonObject room = r.json().value(QStringLiteral("data")).toObject();
        QCOMPARE(room.value(QStringLiteral("capacity")).toInt(), 12);
        // Created inactive on purpose: the update below leaves the member out and must make the
        // room active, which shows that a missing member means its default and not "unchanged".
        QCOMPARE(room.value(QStringLiteral("is_active")).toBool(), false);
        const QString path = QStringLiteral("/rooms/") + room.value(QStringLiteral("uuid")).toString();

        // Absent members take their defaults: no description, active, 20 places.
        r = call("PUT", path, admin, {{QStringLiteral("name"), QStringLiteral("Kiçik zal")}});
        QCOMPARE(r.status, 200);
        room = r.json().value(QStringLiteral("data")).toObject();
        QVERIFY(room.value(QStringLiteral("description")).isNull());
        QCOMPARE(room.value(QStringLiteral("is_active")).toBool(), true);
        QCOMPARE(room.value(QStringLiteral("capacity")).toInt(), 20);

        // One value below the range, one above, one fraction and one text that is no number. A
        // whole number written as 12.0 was accepted above, so it is the fraction that counts and
        // not the JSON type.
        for (const QJsonValue &capacity : {QJsonValue(0), QJsonValue(201), QJsonValue(12.5), QJsonValue(QStringLiteral("abc"))}) {
            r = call("PUT", path, admin, {{QStringLiteral("name"), QStringLiteral("Kiçik zal")}, {QStringLiteral("capacity"), capacity}});
            QCOMPARE(r.status, 422);
            QVERIFY(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("capacity")));
        }
        // The whole list, inactive rooms included, without paging.
        r = call("GET", QStringLiteral("/rooms"), login(QStringLiteral("teacher1@demo.dersova")));
        QVERIFY(!r.json().contains(QStringLiteral("meta")));
        int inactive = 0;
        // Counts the inactive rooms. The test's own room is active by now, so the one demanded
        // below has to come from the demo data.
        for (const auto &v : r.json().value(QStringLiteral("data")).toArray())
            inactive += v.toObject().value(QStringLiteral("is_active")).toBool() ? 0 : 1;
        QVERIFY(inactive >= 1);
        QCOMPARE(call("DELETE", path, admin).status, 200);
    }

    // Who may do what with teachers: administrators everything; a teacher reads only his own
    // record (the list holds only it); students and parents nothing. An admitted request reaches
    // its handler (an empty create answers 422, an unknown uuid 404), so no row changes data.
    void teacherRoles_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");  // "{own}" / "{other}": teacher1's record / another one
        QTest::addColumn<int>("status");
        const QString admin = QStringLiteral("admin@demo.dersova"), teacher = QStringLiteral("teacher1@demo.dersova"),
                      student = QStringLiteral("student1@demo.dersova"), parent = QStringLiteral("parent1@demo.dersova");
        // Calls that would change something aim at this unknown uuid or lack what they need, so
        // even the administrator's rows leave the teachers as they are.
        const QString unknown = QStringLiteral("/teachers/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // method, path, admin's answer, teacher's answer
        const QList<std::tuple<QByteArray, QString, int, int>> calls = {
            {"GET", QStringLiteral("/teachers"), 200, 200},
            {"POST", QStringLiteral("/teachers"), 422, 403},
            {"GET", QStringLiteral("/teachers/{own}"), 200, 200},
            {"GET", QStringLiteral("/teachers/{other}"), 200, 403},
            {"PUT", QStringLiteral("/teachers/{own}"), 422, 403},
            {"DELETE", unknown, 404, 403},
            {"POST", unknown + QStringLiteral("/photo"), 404, 403},
            {"DELETE", unknown + QStringLiteral("/photo"), 404, 403},
            {"POST", QStringLiteral("/teachers/{own}/cv"), 400, 403},
            {"DELETE", unknown + QStringLiteral("/cv"), 404, 403},
            {"POST", QStringLiteral("/teachers/{own}/account"), 422, 403},
        };
        for (const auto &[method, path, adminStatus, teacherStatus] : calls) {
            // Five callers for 11 calls make 55 rows. The CV upload on an existing teacher expects
            // 400 for the administrator because call() sends JSON where the route wants a
            // multipart form; for an unknown teacher the photo upload already ends in 404.
            const QList<QPair<QString, int>> callers = {{admin, adminStatus}, {teacher, teacherStatus}, {student, 403},
                                                       {parent, 403}, {QString(), 401}};
            for (const auto &[who, status] : callers)
                QTest::addRow("%s %s as %s", method.constData(), qPrintable(path),
                              who.isEmpty() ? "nobody" : qPrintable(who.section(QLatin1Char('@'), 0, 0)))
                    << who << method << path << status;
        }
    }
    void teacherRoles()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        // Looked up again for each row. That costs two list requests, while the sign-ins behind
        // them are cached.
        const auto [own, other] = ownAndOtherTeacher();
        QVERIFY(!own.isEmpty() && !other.isEmpty());
        path.replace(QStringLiteral("{own}"), own).replace(QStringLiteral("{other}"), other);
        const Reply r = call(method, path, who.isEmpty() ? QString() : login(who), {});
        QCOMPARE(r.status, status);
        if (status >= 400)
            QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
        // Among the rows with status 200, this one needs more than its status: a teacher may call
        // the list, but it has to contain his own record alone.
        if (method == "GET" && path == QLatin1String("/teachers") && who.startsWith(QLatin1String("teacher"))) {
            const QJsonArray list = r.json().value(QStringLiteral("data")).toArray();
            QCOMPARE(list.size(), 1);
            QCOMPARE(list.first()[QStringLiteral("uuid")].toString(), own);
        }
    }

    void groupAndScheduleRoles_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");  // {own}/{other}: the fixture's groups, {ownLesson}/{otherLesson}: their lessons
        QTest::addColumn<int>("status");
        // Used where the administrator's request would otherwise delete something: an unknown
        // group or lesson gives him 404 and leaves the fixture intact.
        const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // method, path, then the answers of admin, teacher1, student1 and parent1
        const QList<std::tuple<QByteArray, QString, QList<int>>> calls = {
            {"GET", QStringLiteral("/groups"), {200, 200, 200, 200}},
            {"POST", QStringLiteral("/groups"), {422, 403, 403, 403}},
            {"GET", QStringLiteral("/groups/{own}"), {200, 200, 200, 403}},
            {"GET", QStringLiteral("/groups/{other}"), {200, 403, 403, 403}},
            {"PUT", QStringLiteral("/groups/{own}"), {422, 403, 403, 403}},
            {"DELETE", QStringLiteral("/groups/") + unknown, {404, 403, 403, 403}},
            {"GET", QStringLiteral("/groups/{own}/members"), {200, 200, 403, 403}},
            {"GET", QStringLiteral("/groups/{other}/members"), {200, 403, 403, 403}},
            {"POST", QStringLiteral("/groups/{own}/members"), {422, 403, 403, 403}},
            {"DELETE", QStringLiteral("/groups/{own}/members/999999"), {404, 403, 403, 403}},
            {"GET", QStringLiteral("/schedules"), {200, 200, 200, 200}},
            {"POST", QStringLiteral("/schedules"), {422, 403, 403, 403}},
            {"GET", QStringLiteral("/schedules/{ownLesson}"), {200, 200, 200, 403}},
            {"GET", QStringLiteral("/schedules/{otherLesson}"), {200, 403, 403, 403}},
            {"PUT", QStringLiteral("/schedules/{ownLesson}"), {422, 403, 403, 403}},
            {"DELETE", QStringLiteral("/schedules/") + unknown, {404, 403, 403, 403}},
            {"GET", QStringLiteral("/pdf/group-attendance/{own}"), {200, 200, 403, 403}},
            {"GET", QStringLiteral("/pdf/group-attendance/{other}"), {200, 403, 403, 403}},
        };
        addRoleRows(calls);
    }
    void groupAndScheduleRoles()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        // Built while the first row runs and reused by the others. It has to happen here and not
        // in the data function only in the sense that the rows carry placeholders, so their tags
        // stay readable.
        const GroupFixture &f = groupFixture();
        QVERIFY(!f.ownLesson.isEmpty() && !f.otherLesson.isEmpty());
        path.replace(QStringLiteral("{ownLesson}"), f.ownLesson).replace(QStringLiteral("{otherLesson}"), f.otherLesson);
        // The closing brace is part of each placeholder, so {own} does not match inside
        // {ownLesson} and the two replacement lines do not depend on their order.
        path.replace(QStringLiteral("{own}"), f.own).replace(QStringLiteral("{other}"), f.other);
        const Reply r = call(method, path, who.isEmpty() ? QString() : login(who), {});
        QCOMPARE(r.status, status);
        if (status >= 400)
            QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
        // The lists hold only what the caller may reach.
        if (method == "GET" && (path == QLatin1String("/groups") || path == QLatin1String("/schedules")) && !who.isEmpty()) {
            const bool lessons = path == QLatin1String("/schedules");
            QStringList uuids;
            for (const auto &item : r.json().value(QStringLiteral("data")).toArray()) {
                // A lesson carries its group nested inside, while an item of the group list is the
                // group itself. With that evened out, the teacher check below reads the same for
                // both lists.
                const QJsonObject group = lessons ? item[QStringLiteral("group")].toObject() : item.toObject();
                uuids << (lessons ? item[QStringLiteral("uuid")].toString() : group[QStringLiteral("uuid")].toString());
                if (who.startsWith(QLatin1String("teacher")))
                    QCOMPARE(group[QStringLiteral("teacher_id")].toInteger(), f.ownTeacherId);
            }
            const QString own = lessons ? f.ownLesson : f.own, other = lessons ? f.otherLesson : f.other;
            // Administrator, teacher1 and student1 must find the first group or lesson in their
            // list, parent1 must not. The second one is visible to the administrator alone.
            QCOMPARE(uuids.contains(own), !who.startsWith(QLatin1String("parent")));
            QCOMPARE(uuids.contains(other), who.startsWith(QLatin1String("admin")));
        }
    }

    // Changes the demo group's room and level for good and adds lessons to the fixture's groups,
    // so it comes after the role table that reads them.
    void groupAndLessonRules()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const GroupFixture &f = groupFixture();
        // Finds a group by its exact name and returns the record as the server gives it, with
        // teacher and room nested. An unknown name gives an empty object.
        auto group = [&](const QString &name) {
            for (const auto &g : call("GET", QStringLiteral("/groups"), admin, {}, QUrlQuery(QStringLiteral("per_page=100")))
                                     .json().value(QStringLiteral("data")).toArray()) {
                if (g[QStringLiteral("name")].toString() == name)
                    return g.toObject();
            }
            return QJsonObject();
        };
        // A finished demo group whose teacher has left and whose room is inactive saves unchanged,
        // with its room and level cleared by null; a new group may not take that teacher or room.
        QJsonObject old = group(QStringLiteral("Rus dili 8"));
        // Guards the premise: if the seeded teacher had not left, the following lines would pass
        // or fail for the wrong reason.
        QCOMPARE(old[QStringLiteral("teacher")][QStringLiteral("status")].toString(), QStringLiteral("left"));
        const QString oldPath = QStringLiteral("/groups/") + old[QStringLiteral("uuid")].toString();
        QCOMPARE(call("PUT", oldPath, admin, old).status, 200);
        QJsonObject cleared = old;
        cleared[QStringLiteral("room_id")] = QJsonValue::Null;
        cleared[QStringLiteral("level")] = QJsonValue::Null;
        const QJsonObject saved = call("PUT", oldPath, admin, cleared).json().value(QStringLiteral("data")).toObject();
        // The id and the nested room object must both turn null; checking the id alone would miss
        // an answer that still shows the old room.
        QVERIFY(saved[QStringLiteral("room_id")].isNull());
        QVERIFY(saved[QStringLiteral("room")].isNull());
        // Without its uuid the copy is a new group. With it, the create would be taken for a
        // repeat of the existing one and the rules for new groups would not be tested.
        QJsonObject copy = old;
        copy.remove(QStringLiteral("uuid"));
        const Reply refused = call("POST", QStringLiteral("/groups"), admin, copy);
        QCOMPARE(refused.status, 422);
        QVERIFY(refused.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("teacher_id")));
        QVERIFY(refused.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("room_id")));
        // Teacher and room are put right and two other things made wrong: an end one day before
        // the start, and a capacity that is too large. The comparison below then shows that the
        // first two errors are gone.
        copy[QStringLiteral("teacher_id")] = f.ownTeacherId;
        copy[QStringLiteral("room_id")] = QJsonValue::Null;
        copy[QStringLiteral("start_date")] = QStringLiteral("2026-09-01");
        copy[QStringLiteral("end_date")] = QStringLiteral("2026-08-31");
        copy[QStringLiteral("max_capacity")] = 500;
        const QJsonObject errors = call("POST", QStringLiteral("/groups"), admin, copy).json()[QStringLiteral("errors")].toObject();
        // keys() returns the names sorted, so the expected list has to be in alphabetical order.
        // It is compared whole: an additional error would fail the test too.
        QCOMPARE(errors.keys(), (QStringList{QStringLiteral("end_date"), QStringLiteral("max_capacity")}));

        // Lesson clashes, each said with the lesson in the way; an inactive lesson clashes with nothing.
        const QJsonObject maths = group(QStringLiteral("Riyaziyyat A-1"));  // Monday 16:00-17:30 in 101, Kamran
        // Tries to add a Monday lesson. Group, times and room vary, so each attempt below can be
        // aimed at one kind of clash with the existing 16:00–17:30 lesson.
        auto lesson = [&](qint64 groupId, const QString &start, const QString &end, const QJsonValue &room, bool active = true) {
            return call("POST", QStringLiteral("/schedules"), admin,
                        {{QStringLiteral("group_id"), groupId}, {QStringLiteral("day_of_week"), 1},
                         {QStringLiteral("start_time"), start}, {QStringLiteral("end_time"), end},
                         {QStringLiteral("room_id"), room}, {QStringLiteral("is_active"), active}});
        };
        const qint64 mathsId = maths[QStringLiteral("id")].toInteger();
        // Same group, no room, overlapping from 17:00 to 17:30: the group itself is what clashes.
        const Reply sameGroup = lesson(mathsId, QStringLiteral("17:00"), QStringLiteral("18:00"), QJsonValue::Null);
        QCOMPARE(sameGroup.status, 422);
        QCOMPARE(sameGroup.json()[QStringLiteral("message")].toString(), QStringLiteral("Bu qrupun Bazar ertəsi günü 16:00–17:30 dərsi artıq var."));
        // Another group with the same teacher, no room, inside the existing lesson. The message
        // must therefore speak of the teacher.
        const Reply sameTeacher = lesson(f.ownId, QStringLiteral("16:30"), QStringLiteral("17:00"), QJsonValue::Null);
        QVERIFY(sameTeacher.json()[QStringLiteral("message")].toString().startsWith(QStringLiteral("Müəllim Kamran Əlizadə Bazar ertəsi günü 16:00–17:30")));
        // Another group and another teacher in the same room, overlapping by a single minute from
        // 17:29. The next attempt starts at 17:30, exactly when the first lesson ends, and is
        // accepted: the end time does not belong to a lesson.
        const Reply sameRoom = lesson(f.otherId, QStringLiteral("17:29"), QStringLiteral("18:00"), maths[QStringLiteral("room_id")]);
        QCOMPARE(sameRoom.json()[QStringLiteral("message")].toString(),
                 QStringLiteral("Otaq 101 Bazar ertəsi günü 16:00–17:30 \"Riyaziyyat A-1\" qrupu ilə məşğuldur."));
        QCOMPARE(lesson(f.otherId, QStringLiteral("17:30"), QStringLiteral("18:00"), maths[QStringLiteral("room_id")]).status, 201);
        // The same group and times that were refused for the teacher's sake above, this time
        // inactive, and therefore accepted.
        QCOMPARE(lesson(f.ownId, QStringLiteral("16:30"), QStringLiteral("17:00"), QJsonValue::Null, false).status, 201);
        const Reply badTime = lesson(f.ownId, QStringLiteral("9:5"), QStringLiteral("08:00"), QJsonValue::Null);
        QVERIFY(badTime.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("start_time")));

        // A create sent again with its uuid is the same lesson; memberships are not doubled.
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A day and hour without other lessons, so the first create succeeds. Were the repeat
        // treated as a new lesson, it would clash with the first; 200 shows that it was recognised
        // by its uuid.
        const QJsonObject body{{QStringLiteral("uuid"), uuid}, {QStringLiteral("group_id"), f.otherId},
                               {QStringLiteral("day_of_week"), 6}, {QStringLiteral("start_time"), QStringLiteral("20:00")},
                               {QStringLiteral("end_time"), QStringLiteral("21:00")}};
        QCOMPARE(call("POST", QStringLiteral("/schedules"), admin, body).status, 201);
        QCOMPARE(call("POST", QStringLiteral("/schedules"), admin, body).status, 200);
        const QString members = QStringLiteral("/groups/") + f.own + QStringLiteral("/members");
        const Reply again = call("POST", members, admin, {{QStringLiteral("student_id"), f.studentId}});
        QCOMPARE(again.status, 422);
        QVERIFY(again.json()[QStringLiteral("message")].toString().contains(QStringLiteral("artıq bu qrupdadır")));
        QCOMPARE(call("GET", members, admin).json()[QStringLiteral("data")].toArray().size(), 1);
        // The member is addressed by his numeric id here. Removing him and adding him again also
        // restores the fixture for whatever runs later.
        QCOMPARE(call("DELETE", members + QStringLiteral("/") + QString::number(f.studentId), admin).status, 200);
        QCOMPARE(call("POST", members, admin, {{QStringLiteral("student_id"), f.studentId}}).status, 201);
    }

    void teacherSubjectsAndBodyRules()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // Subject ids are assigned by the server, so they are looked up by name and not written
        // into the test.
        QHash<QString, qint64> subjectIds;
        for (const auto &s : call("GET", QStringLiteral("/subjects"), admin).json().value(QStringLiteral("data")).toArray())
            subjectIds.insert(s[QStringLiteral("name")].toString(), s[QStringLiteral("id")].toInteger());
        const qint64 physics = subjectIds.value(QStringLiteral("Fizika")), maths = subjectIds.value(QStringLiteral("Riyaziyyat"));
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A body with traps: a rate given as text, a subject listed twice, a CV path that points
        // to somebody else's file and a key. The list of physics, maths, physics has to come back
        // as physics, maths.
        const QJsonObject body{{QStringLiteral("uuid"), uuid},
                               {QStringLiteral("first_name"), QStringLiteral("Samir")},
                               {QStringLiteral("last_name"), QStringLiteral("Nəbiyev")},
                               {QStringLiteral("salary_type"), QStringLiteral("mixed")},
                               {QStringLiteral("hourly_rate"), QStringLiteral("12.5")},
                               {QStringLiteral("monthly_salary"), 800},
                               {QStringLiteral("cv_path"), QStringLiteral("cv/someone-else.pdf")},
                               {QStringLiteral("callmebot_apikey"), QStringLiteral("1234567")},
                               {QStringLiteral("subject_ids"), QJsonArray{physics, maths, physics}}};
        Reply r = call("POST", QStringLiteral("/teachers"), admin, body);
        QCOMPARE(r.status, 201);
        QJsonObject t = r.json().value(QStringLiteral("data")).toObject();
        QCOMPARE(t.value(QStringLiteral("hourly_rate")).toDouble(), 12.5);
        QCOMPARE(t.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
        // The subjects once each, in the order given, with their names; the CV path of a body
        // is ignored; the key is never returned.
        QJsonArray subjects = t.value(QStringLiteral("subjects")).toArray();
        QCOMPARE(subjects.size(), 2);
        QCOMPARE(subjects[0][QStringLiteral("id")].toInteger(), physics);
        QCOMPARE(subjects[1][QStringLiteral("name")].toString(), QStringLiteral("Riyaziyyat"));
        QVERIFY(t.value(QStringLiteral("cv_path")).isNull());
        QVERIFY(t.value(QStringLiteral("has_callmebot_apikey")).toBool());
        QVERIFY(!t.contains(QStringLiteral("callmebot_apikey")));
        // Sent again (a lost answer): the same record.
        r = call("POST", QStringLiteral("/teachers"), admin, body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("id")], t.value(QStringLiteral("id")));

        // An update replaces the subjects (absent: none) and keeps the key it was not given.
        const QString path = QStringLiteral("/teachers/") + uuid;
        // Two members are left out with different results: missing subject_ids empties the list,
        // while a missing key keeps the stored one. The client can see the subjects but not the
        // key, so only the latter could get lost unnoticed.
        r = call("PUT", path, admin, {{QStringLiteral("first_name"), QStringLiteral("Samir")}, {QStringLiteral("last_name"), QStringLiteral("Nəbiyev")}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("subjects")].toArray().size(), 0);
        QVERIFY(r.json()[QStringLiteral("data")][QStringLiteral("has_callmebot_apikey")].toBool());

        // Bounded and checked input: each refused under its own key, nothing stored.
        QJsonArray tooMany;
        // The same valid subject 51 times. Once duplicates are removed a single one would remain,
        // so the refusal shows that the number is checked on the list as it was sent.
        for (int i = 0; i < 51; ++i)
            tooMany.append(maths);
        const QList<QPair<QString, QJsonValue>> refused = {
            {QStringLiteral("subject_ids"), QJsonArray{999999}},
            {QStringLiteral("subject_ids"), QJsonArray{QStringLiteral("Fizika")}},
            {QStringLiteral("subject_ids"), tooMany},
            {QStringLiteral("hourly_rate"), -5},
            {QStringLiteral("hourly_rate"), QStringLiteral("on iki")},
            {QStringLiteral("monthly_salary"), 1e9},
            {QStringLiteral("salary_type"), QStringLiteral("weekly")},
            {QStringLiteral("status"), QStringLiteral("fired")},
            {QStringLiteral("first_name"), QString(151, QLatin1Char('a'))},
            {QStringLiteral("phone"), QStringLiteral("telefon")},
        };
        for (const auto &[key, value] : refused) {
            // Valid names and one bad value. For the first_name row the insert replaces the good
            // name, so there too just one thing is wrong.
            QJsonObject bad{{QStringLiteral("first_name"), QStringLiteral("Samir")}, {QStringLiteral("last_name"), QStringLiteral("Nəbiyev")}};
            bad.insert(key, value);
            r = call("PUT", path, admin, bad);
            // A plain comparison would not say which of the values failed; this form puts the key
            // into the failure text.
            QVERIFY2(r.status == 422, qPrintable(key));
            QVERIFY2(r.json()[QStringLiteral("errors")].toObject().contains(key), qPrintable(key));
        }
        QCOMPARE(call("DELETE", path, admin).status, 200);
    }

    void teacherCvAccountAndRemoval()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        Reply r = call("POST", QStringLiteral("/teachers"), admin,
                       {{QStringLiteral("first_name"), QStringLiteral("Zaur")}, {QStringLiteral("last_name"), QStringLiteral("Hacıyev")}});
        QCOMPARE(r.status, 201);
        const QString uuid = r.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString();
        const QString cv = QStringLiteral("/teachers/") + uuid + QStringLiteral("/cv");

        // Only PDF and Word documents, up to 10 MB, each refusal in Azerbaijani under "cv".
        const QByteArray pdf = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
        // The first four bytes are the same as in the refused workbook below, and the entry name
        // is what differs. The beginning alone must therefore not decide whether a file is a Word
        // document.
        const QByteArray docx = QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0') + "word/document.xml";
        const QList<QPair<QByteArray, QString>> refused = {
            {kPng, QStringLiteral("Yalnız PDF, DOC və ya DOCX faylı yükləyin.")},
            {QByteArray("PK\x03\x04", 4) + "xl/workbook.xml", QStringLiteral("Yalnız PDF, DOC və ya DOCX faylı yükləyin.")},
            {pdf + QByteArray(10 * 1024 * 1024, ' '), QStringLiteral("CV faylı 10 MB-dan böyük ola bilməz.")},
        };
        // All three are sent under the name cv.pdf, so the name does not help. The last is a real
        // start of a PDF with 10 MiB of blanks behind it, which puts it over the limit by the few
        // bytes of the PDF itself.
        for (const auto &[bytes, text] : refused) {
            r = uploadFile(cv, admin, QStringLiteral("cv"), bytes, QStringLiteral("cv.pdf"));
            QCOMPARE(r.status, 422);
            QCOMPARE(r.json()[QStringLiteral("errors")][QStringLiteral("cv")].toArray(), QJsonArray{text});
        }
        r = uploadFile(cv, admin, QStringLiteral("cv"), docx, QStringLiteral("cv.docx"));
        QCOMPARE(r.status, 200);
        // Kept for later: after the next upload this path must be gone from /storage, so a
        // replaced file does not stay behind.
        const QString first = r.json()[QStringLiteral("data")][QStringLiteral("cv_path")].toString();
        QVERIFY(first.endsWith(QStringLiteral(".docx")));
        // A new CV replaces the old file.
        r = uploadFile(cv, admin, QStringLiteral("cv"), pdf, QStringLiteral("cv.pdf"));
        const QString second = r.json()[QStringLiteral("data")][QStringLiteral("cv_path")].toString();
        QVERIFY(second.startsWith(QStringLiteral("cv/")) && second.endsWith(QStringLiteral(".pdf")));
        QCOMPARE(wait(m_nam.get(QNetworkRequest(url(QStringLiteral("/storage/") + first)))).status, 404);
        Reply file = wait(m_nam.get(QNetworkRequest(url(QStringLiteral("/storage/") + second))));
        QCOMPARE(file.body, pdf);
        QCOMPARE(file.contentType, QByteArray("application/pdf"));
        // Returns the teacher with an empty path, and the request after it checks that the file
        // itself has gone too.
        r = call("DELETE", cv, admin);
        QCOMPARE(r.status, 200);
        QVERIFY(r.json()[QStringLiteral("data")][QStringLiteral("cv_path")].isNull());
        QCOMPARE(wait(m_nam.get(QNetworkRequest(url(QStringLiteral("/storage/") + second)))).status, 404);

        // The account: once, then its teacher reaches only this record.
        const QJsonObject account{{QStringLiteral("email"), QStringLiteral("zaur.haciyev@demo.dersova")},
                                  {QStringLiteral("password"), QStringLiteral("sirr12345")}};
        r = call("POST", QStringLiteral("/teachers/") + uuid + QStringLiteral("/account"), admin, account);
        QCOMPARE(r.status, 201);
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("role")].toString(), QStringLiteral("teacher"));
        QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("teacher_uuid")].toString(), uuid);
        // Refused because the teacher has an account, which the message says; that the e-mail is
        // now in use as well must not be the reason given.
        r = call("POST", QStringLiteral("/teachers/") + uuid + QStringLiteral("/account"), admin, account);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Bu müəllimin artıq hesabı var."));
        // Signs in by hand, since the helper uses the demo password and this account has another.
        const QString token = call("POST", QStringLiteral("/auth/login"), {},
                                   {{QStringLiteral("login"), QStringLiteral("zaur.haciyev@demo.dersova")},
                                    {QStringLiteral("password"), QStringLiteral("sirr12345")}})
                                  .json().value(QStringLiteral("token")).toString();
        QVERIFY(!token.isEmpty());
        const QJsonArray own = call("GET", QStringLiteral("/teachers"), token).json().value(QStringLiteral("data")).toArray();
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first()[QStringLiteral("uuid")].toString(), uuid);
        QVERIFY(own.first()[QStringLiteral("user_id")].isDouble());
        QCOMPARE(call("GET", QStringLiteral("/teachers/") + ownAndOtherTeacher().first, token).status, 403);

        // Removing the teacher stops his sign-in.
        QCOMPARE(call("DELETE", QStringLiteral("/teachers/") + uuid, admin).status, 200);
        // The token was valid a moment ago. Removing the teacher has to end existing sessions too,
        // not just prevent new sign-ins.
        QCOMPARE(call("GET", QStringLiteral("/auth/me"), token).status, 401);
        QCOMPARE(call("GET", QStringLiteral("/teachers/") + uuid, admin).status, 404);
    }

    // Who may call the attendance, exam and grade routes: administrators every group; a teacher
    // the groups he teaches; a student or parent reads exams (own groups) and nothing else.
    void attendanceAndExamRoles_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");  // "{own}"/"{other}": group ids, "{ownExam}"/"{otherExam}": exam uuids
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        // Short names for the table and its tags; the test adds the domain before signing in. The
        // default-constructed `nobody` is empty, which means no token.
        const QString admin = QStringLiteral("admin"), teacher = QStringLiteral("teacher1"), student = QStringLiteral("student1"),
                      parent = QStringLiteral("parent1"), nobody;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // A template with %1 for the group; the date is already in place. The group is filled with
        // a placeholder such as {own} first and with the real id when the row runs.
        const QString sheet = QStringLiteral("/attendance/sheet?group_id=%1&date=") + today;
        // An empty list of entries is a valid request that marks nobody, so the rows that are let
        // through get 200 and change no marks. A null in its place is refused, see
        // bulkListsPagesAndMediaTypes.
        const QString marks = QStringLiteral(R"({"group_id":%1,"date":"%2","entries":[]})");
        const QString exam = QStringLiteral(R"({"group_id":%1,"title":"Sınaq","type":"quiz","exam_date":"%2","max_score":20})");
        const QString grades = QStringLiteral(R"({"exam_uuid":"%1","grades":[]})");
        const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // who, method, path, body, status
        const QList<std::tuple<QString, QByteArray, QString, QString, int>> rows = {
            {admin, "GET", sheet.arg("{other}"), {}, 200},
            {teacher, "GET", sheet.arg("{own}"), {}, 200},
            {teacher, "GET", sheet.arg("{other}"), {}, 403},
            {student, "GET", sheet.arg("{own}"), {}, 403},
            {parent, "GET", sheet.arg("{own}"), {}, 403},
            {nobody, "GET", sheet.arg("{own}"), {}, 401},
            {admin, "POST", "/attendance/bulk", marks.arg("{other}", today), 200},
            {teacher, "POST", "/attendance/bulk", marks.arg("{own}", today), 200},
            {teacher, "POST", "/attendance/bulk", marks.arg("{other}", today), 403},
            {student, "POST", "/attendance/bulk", marks.arg("{own}", today), 403},
            {parent, "POST", "/attendance/bulk", marks.arg("{own}", today), 403},
            {admin, "GET", "/exams", {}, 200},
            {teacher, "GET", "/exams", {}, 200},
            {student, "GET", "/exams", {}, 200},
            {parent, "GET", "/exams", {}, 200},
            {nobody, "GET", "/exams", {}, 401},
            {admin, "POST", "/exams", exam.arg("{other}", today), 201},
            {teacher, "POST", "/exams", exam.arg("{own}", today), 201},
            {teacher, "POST", "/exams", exam.arg("{other}", today), 403},
            {student, "POST", "/exams", exam.arg("{own}", today), 403},
            {parent, "POST", "/exams", exam.arg("{own}", today), 403},
            {teacher, "PUT", "/exams/{otherExam}", exam.arg("{other}", today), 403},
            {student, "DELETE", "/exams/" + unknown, {}, 403},
            {admin, "DELETE", "/exams/" + unknown, {}, 404},
            {teacher, "DELETE", "/exams/{otherExam}", {}, 403},
            {admin, "GET", "/exams/{otherExam}/students", {}, 200},
            {teacher, "GET", "/exams/{ownExam}/students", {}, 200},
            {teacher, "GET", "/exams/{otherExam}/students", {}, 403},
            {student, "GET", "/exams/{ownExam}/students", {}, 200},
            {student, "GET", "/exams/{otherExam}/students", {}, 403},
            {admin, "POST", "/grades/bulk", grades.arg("{otherExam}"), 200},
            {teacher, "POST", "/grades/bulk", grades.arg("{ownExam}"), 200},
            {teacher, "POST", "/grades/bulk", grades.arg("{otherExam}"), 403},
            {student, "POST", "/grades/bulk", grades.arg("{ownExam}"), 403},
            {parent, "POST", "/grades/bulk", grades.arg("{ownExam}"), 403},
        };
        // The tags contain the placeholders and not ids, so a row can be picked by name from the
        // command line even though the ids are not fixed.
        for (const auto &[who, method, path, body, status] : rows)
            QTest::addRow("%s %s as %s", method.constData(), qPrintable(path), who.isEmpty() ? "nobody" : qPrintable(who))
                << who << method << path << body << status;
    }

    void attendanceAndExamRoles()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        // Fetched for each row, because some rows add exams to these two groups.
        const GroupAndExam own = demoGroup(QStringLiteral("Riyaziyyat A-1")), other = demoGroup(QStringLiteral("Fizika 10"));
        QVERIFY(own.groupId && other.groupId && !own.examUuid.isEmpty() && !other.examUuid.isEmpty());
        // Takes its text by value, so the replacements work on a copy. It is used for the path and
        // for the body, which share the same placeholders.
        auto fill = [&](QString text) {
            return text.replace(QStringLiteral("{ownExam}"), own.examUuid)
                .replace(QStringLiteral("{otherExam}"), other.examUuid)
                .replace(QStringLiteral("{own}"), QString::number(own.groupId))
                .replace(QStringLiteral("{other}"), QString::number(other.groupId));
        };
        path = fill(path);
        QUrlQuery query;
        // The sheet rows carry their query in the path. It is split off here and handed to call()
        // separately, so the path no longer contains a question mark.
        if (path.contains(QLatin1Char('?'))) {
            query = QUrlQuery(path.section(QLatin1Char('?'), 1));
            path = path.section(QLatin1Char('?'), 0, 0);
        }
        // An empty body text does not parse and yields an empty object, which call() sends for
        // POST and PUT and ignores for the other methods.
        const QJsonObject json = QJsonDocument::fromJson(fill(body).toUtf8()).object();
        const Reply r = call(method, path, who.isEmpty() ? QString() : login(who + QStringLiteral("@demo.dersova")), json, query);
        QCOMPARE(r.status, status);
        if (status >= 400)
            QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
    }

    // Bulk marks and grades: bounded, checked per entry, upserted (a repeat changes nothing); a
    // stored 87.5 comes back exactly; an exam with grades is deleted only when forced.
    void bulkMarksAndGrades()
    {
        const QString teacher = login(QStringLiteral("teacher1@demo.dersova"));
        const GroupAndExam own = demoGroup(QStringLiteral("Riyaziyyat A-1"));
        // A day on which the demo has no marks for this group; the check for a null status below
        // makes sure of that before anything is written.
        const QString day = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
        const QUrlQuery sheetQuery(QStringLiteral("group_id=%1&date=%2").arg(own.groupId).arg(day));
        const QJsonArray rows = call("GET", QStringLiteral("/attendance/sheet"), teacher, {}, sheetQuery)
                                    .json()[QStringLiteral("data")][QStringLiteral("students")].toArray();
        // Two students are needed so that a request can mix a good entry with a bad one.
        QVERIFY(rows.size() >= 2);
        const qint64 first = rows[0][QStringLiteral("student")][QStringLiteral("id")].toInteger();
        const qint64 second = rows[1][QStringLiteral("student")][QStringLiteral("id")].toInteger();
        QVERIFY(rows[0][QStringLiteral("status")].isNull());

        auto entry = [](qint64 id, const char *status) {
            return QJsonObject{{QStringLiteral("student_id"), id}, {QStringLiteral("status"), QString::fromLatin1(status)}};
        };
        auto marks = [&](const QJsonArray &entries) {
            return QJsonObject{{QStringLiteral("group_id"), own.groupId}, {QStringLiteral("date"), day}, {QStringLiteral("entries"), entries}};
        };
        const QJsonObject body = marks({entry(first, "late"), entry(second, "present")});
        QCOMPARE(call("POST", QStringLiteral("/attendance/bulk"), teacher, body).status, 200);
        // The whole sheet as bytes. Comparing it later shows in one step that neither a repeat nor
        // a refused request altered a single mark.
        const QByteArray before = call("GET", QStringLiteral("/attendance/sheet"), teacher, {}, sheetQuery).body;
        QCOMPARE(call("POST", QStringLiteral("/attendance/bulk"), teacher, body).status, 200);  // a replay
        QCOMPARE(call("GET", QStringLiteral("/attendance/sheet"), teacher, {}, sheetQuery).body, before);
        QCOMPARE(QJsonDocument::fromJson(before)[QStringLiteral("data")][QStringLiteral("students")][0][QStringLiteral("status")].toString(),
                 QStringLiteral("late"));
        // Refused whole: an unknown status, a student of another group, too many entries.
        QCOMPARE(call("POST", QStringLiteral("/attendance/bulk"), teacher, marks({entry(first, "present"), entry(second, "sick")})).status, 422);
        QCOMPARE(call("POST", QStringLiteral("/attendance/bulk"), teacher, marks({entry(999999, "present")})).status, 422);
        QJsonArray many;
        // The same valid entry 501 times, so the length of the list is what gets refused.
        for (int i = 0; i < 501; ++i)
            many.append(entry(first, "present"));
        QCOMPARE(call("POST", QStringLiteral("/attendance/bulk"), teacher, marks(many)).status, 422);
        // Among the refused requests, the first and the last held valid entries that would have
        // turned "late" into "present". The unchanged sheet shows that nothing was stored in part.
        QCOMPARE(call("GET", QStringLiteral("/attendance/sheet"), teacher, {}, sheetQuery).body, before);

        // Grades on a new exam of at most 100.
        Reply r = call("POST", QStringLiteral("/exams"), teacher,
                       {{QStringLiteral("group_id"), own.groupId}, {QStringLiteral("title"), QStringLiteral("Yoxlama")},
                        {QStringLiteral("type"), QStringLiteral("quiz")}, {QStringLiteral("exam_date"), day}});
        QCOMPARE(r.status, 201);
        const QString exam = r.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString();
        auto grade = [](qint64 id, const QJsonValue &score) {
            return QJsonObject{{QStringLiteral("student_id"), id}, {QStringLiteral("score"), score}};
        };
        auto grades = [&](const QJsonArray &lines) {
            return QJsonObject{{QStringLiteral("exam_uuid"), exam}, {QStringLiteral("grades"), lines}};
        };
        // The exam was created without a maximum, which then is 100, so 101 is just above it. The
        // two texts are the same non-numbers that refusedBodyValues_data tries on a discount.
        for (const QJsonValue &bad : {QJsonValue(101), QJsonValue(-1), QJsonValue(QStringLiteral("nan")), QJsonValue(QStringLiteral("inf"))})
            QCOMPARE(call("POST", QStringLiteral("/grades/bulk"), teacher, grades({grade(first, bad)})).status, 422);
        // A null score means "no grade", so one of the two lines leaves a grade behind. That is
        // why the count below is 1. The 87.5 also checks that halves are not rounded.
        const QJsonObject save = grades({grade(first, 87.5), grade(second, QJsonValue::Null)});
        QCOMPARE(call("POST", QStringLiteral("/grades/bulk"), teacher, save).status, 200);
        QCOMPARE(call("POST", QStringLiteral("/grades/bulk"), teacher, save).status, 200);  // a replay
        const QJsonArray graded = call("GET", QStringLiteral("/exams/%1/students").arg(exam), teacher)
                                      .json()[QStringLiteral("data")][QStringLiteral("students")].toArray();
        int withGrade = 0;
        for (const auto &row : graded) {
            if (row[QStringLiteral("student_id")].toInteger() == first)
                QCOMPARE(row[QStringLiteral("score")].toDouble(), 87.5);
            // Rows of students without a grade have no grade_id member, so its presence is what is
            // counted.
            withGrade += row.toObject().contains(QStringLiteral("grade_id")) ? 1 : 0;
        }
        QCOMPARE(withGrade, 1);

        // Deleting needs force while grades exist.
        QCOMPARE(call("DELETE", QStringLiteral("/exams/") + exam, teacher).status, 409);
        // The refusal just before was 409, a conflict the user can settle, and left the exam in
        // place; the same call with force=1 then succeeds.
        QCOMPARE(call("DELETE", QStringLiteral("/exams/") + exam, teacher, {}, QUrlQuery(QStringLiteral("force=1"))).status, 200);
        QCOMPARE(call("GET", QStringLiteral("/exams/%1/students").arg(exam), teacher).status, 404);
    }

    // The shared list helper, through the subjects list: search is literal and case-blind,
    // sort_by takes only its whitelist, paging is there when asked for.
    void listSearchSortAndPaging()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // The name contains both LIKE wildcards, and no other subject does. A literal search for
        // either must return this one subject, while a wildcard search would return the full list.
        const Reply made = call("POST", QStringLiteral("/subjects"), admin, {{QStringLiteral("name"), QStringLiteral("Riyaziyyat 100% _A")}});
        QCOMPARE(made.status, 201);
        auto search = [](const QString &text) {
            QUrlQuery q;
            q.addQueryItem(QStringLiteral("search"), QString(text).replace(QLatin1Char('%'), QStringLiteral("%25")));
            return q;
        };
        QCOMPARE(subjectNames(admin, search(QStringLiteral("%"))), QStringList{QStringLiteral("Riyaziyyat 100% _A")});
        QCOMPARE(subjectNames(admin, search(QStringLiteral("_"))), QStringList{QStringLiteral("Riyaziyyat 100% _A")});
        // As a pattern, this would match names like "Riyaziyyat", with an r and a z after it. As
        // plain text it occurs nowhere.
        QVERIFY(subjectNames(admin, search(QStringLiteral("r%z"))).isEmpty());
        // The dotted capital İ needs care: it has to match itself, the small i and the stored
        // spelling. Both directions are tried.
        QCOMPARE(subjectNames(admin, search(QStringLiteral("İNGİLİS"))), QStringList{QStringLiteral("İngilis dili")});
        QCOMPARE(subjectNames(admin, search(QStringLiteral("ingilis"))), QStringList{QStringLiteral("İngilis dili")});

        const QStringList all = subjectNames(admin, {});
        QVERIFY(all.size() >= 10);
        // Without parameters the list comes sorted by name. It serves as the reference for the
        // checks below: a rejected sort column must give the same order, and descending order its
        // exact reverse.
        QVERIFY(std::is_sorted(all.begin(), all.end()));
        QCOMPARE(subjectNames(admin, QUrlQuery(QStringLiteral("sort_by=id%3B%20DROP%20TABLE%20subjects"))), all);
        QStringList reversed = all;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(subjectNames(admin, QUrlQuery(QStringLiteral("sort_by=name&sort_dir=desc"))), reversed);
        // The subject made at the start of this test is the youngest, so it has to come first when
        // sorted by creation time from the newest.
        QCOMPARE(subjectNames(admin, QUrlQuery(QStringLiteral("sort_by=created_at&sort_dir=desc"))).first(),
                 QStringLiteral("Riyaziyyat 100% _A"));

        const Reply page = call("GET", QStringLiteral("/subjects"), admin, {}, QUrlQuery(QStringLiteral("per_page=4&page=2")));
        const QJsonObject meta = page.json().value(QStringLiteral("meta")).toObject();
        QCOMPARE(meta.value(QStringLiteral("total")).toInt(), all.size());
        QCOMPARE(meta.value(QStringLiteral("current_page")).toInt(), 2);
        // Rounds up: 12 subjects at 4 a page give 15 / 4 = 3 pages, and 13 give 16 / 4 = 4.
        QCOMPARE(meta.value(QStringLiteral("last_page")).toInt(), int((all.size() + 3) / 4));
        // Page 2 at 4 a page is made up of entries 4 to 7 counted from 0, in the same order as in
        // the unpaged list.
        QCOMPARE(names(page.json().value(QStringLiteral("data")).toArray()), all.mid(4, 4));
        QCOMPARE(call("DELETE", QStringLiteral("/subjects/") + made.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString(), admin).status, 200);
    }

    // Requests no network library would send, written to the socket as bytes. Each row lists the
    // status lines expected, in order.
    void rawHttpInput_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArrayList>("statusLines");
        QTest::newRow("two pipelined requests")
            << QByteArray("GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\nGET /api/v1/nope HTTP/1.1\r\nHost: x\r\n\r\n")
            << QByteArrayList{"HTTP/1.1 200", "HTTP/1.1 404"};
        QTest::newRow("bad request line") << QByteArray("HELLO\r\n\r\n") << QByteArrayList{"HTTP/1.1 400"};
        QTest::newRow("bad content length")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: -5\r\n\r\n") << QByteArrayList{"HTTP/1.1 400"};
        // A body without an announced length is not supported, and the client is told so with 411
        // instead of having its chunks read as a further request.
        QTest::newRow("chunked body")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << QByteArrayList{"HTTP/1.1 411"};
        // No body is sent at all: the answer has to come from the announced length alone.
        QTest::newRow("body too large")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n") << QByteArrayList{"HTTP/1.1 413"};
        QTest::newRow("bare LF line ends")
            << QByteArray("GET /api/v1/health HTTP/1.1\nHost: x\n\nGET /api/v1/nope HTTP/1.1\nHost: x\n\n")
            << QByteArrayList{"HTTP/1.1 200", "HTTP/1.1 404"};
        QTest::newRow("blank lines before a request")
            << QByteArray("\r\n\r\nGET /api/v1/health HTTP/1.1\r\n\r\n") << QByteArrayList{"HTTP/1.1 200"};
        // Two lengths that disagree leave open where the body ends and the next request begins, so
        // the request is refused as a whole.
        QTest::newRow("duplicated content length")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 40\r\n\r\n{}")
            << QByteArrayList{"HTTP/1.1 400"};
        // A header line of 70000 characters that does not end. The answer has to come while the
        // head is still incomplete, or the server would go on collecting it.
        QTest::newRow("endless header") << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(70000, 'a') << QByteArrayList{"HTTP/1.1 431"};
    }
    void rawHttpInput()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArrayList, statusLines);
        const QByteArray got = exchange(m_server->port(), raw, int(statusLines.size()));
        qsizetype from = 0;
        for (const QByteArray &line : statusLines) {
            // Each search starts behind the previous hit, so the answers must come in the order of
            // their requests, and two equal status lines would have to appear twice.
            from = got.indexOf(line, from);
            QVERIFY2(from >= 0, got.left(300).constData());
            ++from;
        }
        // The server still answers others.
        QCOMPARE(call("GET", QStringLiteral("/health")).status, 200);
    }

    // Every status the server or its fault mode sends goes out with its own reason phrase.
    void statusLinesCarryTheirReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("422") << 422 << QByteArray("HTTP/1.1 422 Unprocessable Entity\r\n");
        QTest::newRow("429") << 429 << QByteArray("HTTP/1.1 429 Too Many Requests\r\n");
        QTest::newRow("500") << 500 << QByteArray("HTTP/1.1 500 Internal Server Error\r\n");
        QTest::newRow("502") << 502 << QByteArray("HTTP/1.1 502 Bad Gateway\r\n");
        QTest::newRow("503") << 503 << QByteArray("HTTP/1.1 503 Service Unavailable\r\n");
        QTest::newRow("504") << 504 << QByteArray("HTTP/1.1 504 Gateway Timeout\r\n");
        // A code without a standard phrase keeps the space after the number and has nothing behind
        // it, which is the form HTTP/1.1 prescribes for an empty reason.
        QTest::newRow("no standard phrase") << 599 << QByteArray("HTTP/1.1 599 \r\n");
    }
    void statusLinesCarryTheirReason()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, line);
        // The HTTP layer on its own, without database or routes. The handler takes the status from
        // the path: "/422" without its first character is 422.
        HttpLayer layer([](const HttpRequest &req) {
            HttpResponse r;
            r.status = req.path.mid(1).toInt();
            return r;
        });
        layer.setLogging(false);
        QVERIFY(layer.listen(QHostAddress::LocalHost, 0));
        const QByteArray got = exchange(layer.port(), "GET /" + QByteArray::number(status) + " HTTP/1.1\r\n\r\n", 1);
        // The expected line includes its line break, so a longer or different phrase would not
        // pass as a matching start.
        QVERIFY2(got.startsWith(line), got.constData());
    }

    // Half-sent requests cannot hold the server: past the cap a client is answered 503, and an
    // idle connection is closed, which makes room again.
    void connectionsAreCappedAndIdleOnesClosed()
    {
        HttpLayer layer([](const HttpRequest &) { return HttpResponse{}; });
        layer.setLogging(false);
        // Short, so the test does not take long, but the third connection below has to arrive
        // while the two held ones are still open.
        layer.setIdleTimeout(300);
        layer.setMaxConnections(2);
        QVERIFY(layer.listen(QHostAddress::LocalHost, 0));
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 2; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, layer.port());
            QVERIFY(held.back()->waitForConnected(3000));
            // Announces 100 bytes and sends 3, so the request stays incomplete and the connection
            // stays taken until the idle time runs out.
            held.back()->write("POST /x HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
            QVERIFY(held.back()->waitForBytesWritten(3000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(layer.connectionCount(), 2, 10000);  // both taken before the third arrives
        QVERIFY2(exchange(layer.port(), "GET / HTTP/1.1\r\n\r\n", 1).startsWith("HTTP/1.1 503 "), "a third connection is refused");
        for (auto &socket : held)
            QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 10000);
        // After both idle connections were closed there is room again, and the default response of
        // the handler is 200.
        QVERIFY(exchange(layer.port(), "GET / HTTP/1.1\r\n\r\n", 1).startsWith("HTTP/1.1 200 OK"));
    }

    // The rows name shares between 0 and 1 for dropping or for a 5xx status, and a delay. Several
    // shares are added up, so 0.6 and 0.6 are refused at 1.2 although each is allowed by itself.
    void faultSpec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("all") << QStringLiteral("503=0.3,delay=500,drop=0.1") << true;
        QTest::newRow("two statuses") << QStringLiteral("500=0.2, 502=0.2") << true;
        QTest::newRow("not 5xx") << QStringLiteral("404=0.5") << false;
        QTest::newRow("share above 1") << QStringLiteral("drop=1.5") << false;
        QTest::newRow("shares add above 1") << QStringLiteral("503=0.6,500=0.6") << false;
        QTest::newRow("unknown key") << QStringLiteral("slow=1") << false;
        QTest::newRow("no value") << QStringLiteral("delay") << false;
        // Not-a-number compares false with everything, so a test such as "greater than 1" would
        // let it pass. It has to be refused explicitly.
        QTest::newRow("status share nan") << QStringLiteral("503=nan") << false;
        QTest::newRow("drop share nan") << QStringLiteral("drop=nan") << false;
        QTest::newRow("status share inf") << QStringLiteral("503=inf") << false;
    }
    void faultSpec()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Just tells valid from invalid; what the values do is shown by
        // faultModeAnswers503AndDrops.
        QCOMPARE(FaultSpec::parse(text).has_value(), valid);
    }

    void faultModeAnswers503AndDrops()
    {
        QTemporaryDir dir;
        DevServerOptions o = quickOptions(dir.filePath(QStringLiteral("f.sqlite")));
        // A share of 1 makes the fault certain, so a single request is enough and the test does
        // not depend on chance. parse() returns an optional, and the text has to be valid for the
        // value to be taken out directly.
        o.faults = *FaultSpec::parse(QStringLiteral("503=1,delay=50"));
        DevServer faulty(o);
        QString error;
        QVERIFY2(faulty.start(&error), qPrintable(error));
        const QUrl health(QStringLiteral("http://127.0.0.1:%1/api/v1/health").arg(faulty.port()));
        QCOMPARE(wait(m_nam.get(QNetworkRequest(health))).status, 503);

        // Starts as a copy of the first options and replaces the file and the faults, because the
        // first server is still running on its own database.
        DevServerOptions d = o;
        d.dbPath = dir.filePath(QStringLiteral("d.sqlite"));
        d.faults = *FaultSpec::parse(QStringLiteral("drop=1"));
        DevServer dropping(d);
        QVERIFY(dropping.start(&error));
        QNetworkReply *reply = m_nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/health").arg(dropping.port()))));
        // Waits by itself instead of calling wait(), which would give the reply up; the checks
        // below need its error as well.
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(reply->isFinished());
        QVERIFY(reply->error() != QNetworkReply::NoError);
        // No status line arrived at all: the attribute is missing and converts to 0. A fault
        // answered with an HTTP error would show its code here.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);
        reply->deleteLater();
    }

    // Runs the real program instead of the classes inside this test, so it covers the command
    // line, the start-up text and the request log. The path to the program comes from the
    // environment, and the test is skipped without it.
    void executableStartsAndAnswers()
    {
        const QString exe = qEnvironmentVariable("DERSOVA_DEVSERVER");
        if (exe.isEmpty())
            QSKIP("DERSOVA_DEVSERVER is not set");
        QTemporaryDir dir;
        QProcess proc;
        // Keeps the two outputs apart: the address and the demo password are expected on standard
        // output, the request log on standard error, where the password must not appear.
        proc.setProcessChannelMode(QProcess::SeparateChannels);
        proc.start(exe, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), dir.filePath(QStringLiteral("e.sqlite")),
                         QStringLiteral("--password-iterations"), QStringLiteral("1000"), QStringLiteral("--demo-password"),
                         QStringLiteral("sinaq-123"), QStringLiteral("--latest-version"), QStringLiteral("9.1.0")});
        QVERIFY(proc.waitForStarted(5000));
        QByteArray out;
        const QRegularExpression portRe(QStringLiteral(R"(127\.0\.0\.1:(\d+)/api/v1)"));
        QRegularExpressionMatch m;
        // Up to 100 waits of 100 ms. The output is collected because the line may come in pieces,
        // and the search runs over everything received so far. The port has to be read from it,
        // since port 0 let the system choose.
        for (int i = 0; i < 100 && !(m = portRe.match(QString::fromUtf8(out))).hasMatch(); ++i) {
            proc.waitForReadyRead(100);
            out += proc.readAllStandardOutput();
        }
        QVERIFY2(m.hasMatch(), out.constData());
        // The macro evaluates this again and again; each time it appends what has arrived and then
        // searches the whole text.
        QTRY_VERIFY_WITH_TIMEOUT((out += proc.readAllStandardOutput()).contains("password: sinaq-123"), 5000);
        QVERIFY(out.contains("DEMO ONLY"));
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m.captured(1));
        QCOMPARE(wait(m_nam.get(QNetworkRequest(QUrl(base + QStringLiteral("/health"))))).status, 200);
        QNetworkRequest req(QUrl(base + QStringLiteral("/auth/login")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QCOMPARE(wait(m_nam.post(req, R"({"login":"parent1@demo.dersova","password":"sinaq-123"})")).status, 200);
        const QJsonObject latest = wait(m_nam.get(QNetworkRequest(QUrl(base + QStringLiteral("/app/latest?platform=windows&current=1.2.0")))))
                                       .json().value(QStringLiteral("data")).toObject();
        // The program was started with a latest version above the 1.2.0 the client reports. The
        // shared server, which was given no such option, answered false in
        // publicEndpointsAndUnknownRoutes.
        QCOMPARE(latest.value(QStringLiteral("has_update")).toBool(), true);
        QCOMPARE(latest.value(QStringLiteral("latest")).toString(), QStringLiteral("9.1.0"));
        // A decoded line break in the path must not start a line of its own in the log.
        QCOMPARE(wait(m_nam.get(QNetworkRequest(QUrl(base + QStringLiteral("/x%0D%0AGET%20/forged%20200%200%20ms"))))).status, 404);
        proc.terminate();
        // Asks the program to end first and kills it if it has not done so after 3 seconds, so it
        // does not outlive the test. The log is read after that.
        if (!proc.waitForFinished(3000))
            proc.kill();
        const QByteArray log = proc.readAllStandardError();
        QVERIFY(log.contains("POST /api/v1/auth/login 200"));
        QVERIFY(!log.contains("sinaq-123"));
        // The encoded blanks appear decoded in the log, but the line break stays encoded. The
        // whole request is then one line with its true status 404 at the end, and the next check
        // makes sure no line starts with the made-up part.
        QVERIFY2(log.contains("GET /api/v1/x%0D%0AGET /forged 200 0 ms 404"), log.constData());
        QVERIFY(!log.contains("\nGET /forged"));
    }

    // Whole numbers over qint64's whole range: 2^63 does not fit and is refused, not converted.
    void bodyReaderWholeNumbers_data()
    {
        QTest::addColumn<QJsonValue>("given");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("refused");
        // The largest qint64 is one less than 2^63, and converted to double it becomes 2^63
        // itself. A comparison with the converted limit would accept this value, and converting it
        // back would be undefined.
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << qint64(-1) << true;
        // The lower end is a power of two and exact as a double, so it has to be accepted.
        QTest::newRow("-2^63") << QJsonValue(-9223372036854775808.0) << std::numeric_limits<qint64>::min() << false;
        QTest::newRow("1e300") << QJsonValue(1e300) << qint64(-1) << true;
        QTest::newRow("fraction") << QJsonValue(1.5) << qint64(-1) << true;
        // A number may come as text with blanks around it, as form fields do.
        QTest::newRow("text") << QJsonValue(QStringLiteral(" 42 ")) << qint64(42) << false;
    }
    void bodyReaderWholeNumbers()
    {
        QFETCH(QJsonValue, given);
        QFETCH(qint64, expected);
        QFETCH(bool, refused);
        BodyReader in(QJsonObject{{QStringLiteral("n"), given}});
        // The limits are the full range of the type, so nothing but the conversion itself can
        // refuse a value. -1 is what the reader returns for a refused one.
        const qint64 n = in.integer(QStringLiteral("n"), std::numeric_limits<qint64>::min(),
                                    std::numeric_limits<qint64>::max(), -1, QStringLiteral("wrong"));
        QCOMPARE(n, expected);
        // Checked besides the value because -1 is a legal number too; just the recorded failure
        // tells a refusal from a real -1.
        QCOMPARE(in.failed(QStringLiteral("n")), refused);
    }

    // Route, role and token are settled from the head alone: a refused request is answered
    // before its body comes (the body is then skipped unread), and a body longer than the
    // route takes is refused at its announced length.
    void headIsScreenedBeforeTheBody_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("status");
        // 6 MiB is above what /students takes, yet rows without a token, with a wrong role, path
        // or method expect their own status and not 413. Those checks come before the length is
        // compared.
        const qint64 big = 6 * 1024 * 1024;
        QTest::newRow("no token") << QByteArray("POST") << QStringLiteral("/students") << QString() << big << 401;
        QTest::newRow("a role the route refuses") << QByteArray("PUT") << QStringLiteral("/settings/center")
                                                  << QStringLiteral("student1@demo.dersova") << big << 403;
        QTest::newRow("unknown path") << QByteArray("POST") << QStringLiteral("/nowhere") << QString() << big << 404;
        QTest::newRow("another method") << QByteArray("POST") << QStringLiteral("/health") << QString() << big << 405;
        QTest::newRow("JSON body over its route's limit") << QByteArray("POST") << QStringLiteral("/students")
                                                          << QStringLiteral("admin@demo.dersova") << big << 413;
        // An upload route takes more than a JSON route, so its row needs a larger length to go
        // over the limit.
        QTest::newRow("upload over its route's limit") << QByteArray("POST") << QStringLiteral("/auth/me/avatar")
                                                       << QStringLiteral("admin@demo.dersova") << qint64(15 * 1024 * 1024) << 413;
    }
    void headIsScreenedBeforeTheBody()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(qint64, length);
        QFETCH(int, status);
        QByteArray head = method + " /api/v1" + path.toUtf8() + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                          + "Content-Length: " + QByteArray::number(length) + "\r\n";
        // Signing in happens before the raw socket is opened, so the two do not mix.
        if (!who.isEmpty())
            head += "Authorization: Bearer " + login(who).toLatin1() + "\r\n";
        const std::unique_ptr<QTcpSocket> socket = rawClient(m_server->port());
        // Just the head and the blank line that ends it. If the server waited for the announced
        // body, no answer would come and the next check would fail.
        socket->write(head + "\r\n");
        QByteArray got;
        QList<RawAnswer> answers = awaitAnswers(*socket, got, 1);
        QVERIFY2(!answers.isEmpty(), "no answer before the body was sent");
        QCOMPARE(answers.first().status, status);
        QVERIFY(!answers.first().message().isEmpty());
        if (status == 413)
            return;  // the connection is closed
        // The body is skipped, and the connection goes on with the next request.
        const QByteArray chunk(64 * 1024, ' ');
        // Sends exactly the announced number of bytes: 6 MiB are 96 pieces of 64 KiB, and the
        // minimum cuts a last shorter piece. One byte fewer and the server would swallow the first
        // character of the next request as body.
        for (qint64 sent = 0; sent < length; sent += chunk.size())
            socket->write(chunk.left(int(qMin<qint64>(chunk.size(), length - sent))));
        socket->write("GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
        // `got` still holds the first answer, so two are awaited in total; the second belongs to
        // the /health request sent behind the skipped body.
        answers = awaitAnswers(*socket, got, 2);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.at(1).status, 200);
    }

    // A wrong current password counts against the account as a failed sign-in does; past the
    // limit even the right one is answered 429. The check runs off the event thread: /health is
    // answered while it goes on.
    void passwordChangeIsLimitedAndChecksOffThread()
    {
        QTemporaryDir dir;
        DevServerOptions o = quickOptions(dir.filePath(QStringLiteral("pw.sqlite")));
        {
            // Seeds with the low count and closes the file again, as in
            // signInCheckDoesNotHoldOtherRequests.
            DevServer seeding(o);  // seeds quickly with few rounds
            QString error;
            QVERIFY2(seeding.start(&error), qPrintable(error));
        }
        o.passwordIterations = 200000;  // a password hashed now takes a good part of a second to check
        // A single wrong attempt is enough to reach the limit, so the test needs just one slow
        // check.
        o.maxFailedSignInsPerLogin = 1;
        DevServer server(o);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // Quick despite the raised count: the demo password was hashed with the few rounds of the
        // seeding run.
        const QString token = signInAt(server.port(), QStringLiteral("teacher1@demo.dersova"));
        QVERIFY(!token.isEmpty());
        // The counter for password changes is kept under the account's numeric id as text, which
        // the test needs below to look into it.
        const QString account = QString::number(
            send(server.port(), "GET", QStringLiteral("/auth/me"), token).json()[QStringLiteral("user")][QStringLiteral("id")].toInteger());
        auto body = [](const QString &current, const QString &next) {
            return QJsonDocument(QJsonObject{{QStringLiteral("current_password"), current}, {QStringLiteral("new_password"), next},
                                             {QStringLiteral("new_password_confirmation"), next}}).toJson();
        };
        auto change = [&](const QString &current, const QString &next) {
            return send(server.port(), "POST", QStringLiteral("/auth/change-password"), token, body(current, next));
        };
        // The current password is right and the new one too long. That gives 422 for the new
        // password and must not count as a failure: with a limit of 1, the change after it would
        // otherwise be refused with 429.
        Reply r = change(QStringLiteral("demo12345"), QString(201, QLatin1Char('a')));
        QCOMPARE(r.status, 422);
        QVERIFY2(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("new_password")), r.body.constData());
        // From here on the stored password is hashed with 200000 rounds. The wrong attempt below
        // is checked against that hash, which gives it the length the test needs.
        QCOMPARE(change(QStringLiteral("demo12345"), QStringLiteral("yeni-sifre-1")).status, 200);

        // Once the server has counted the wrong attempt, /health is asked while it is checked.
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/auth/change-password").arg(server.port())));
        req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Posted directly and kept open, because the test has to act while the check is running.
        QNetworkReply *checking = m_nam.post(req, body(QStringLiteral("yanlis-sifre"), QStringLiteral("yeni-sifre-2")));
        // A waiting time above 0 means the wrong attempt is already counted although its answer is
        // still due. Counting at the start keeps several attempts sent at once from all passing
        // the limit.
        QTRY_VERIFY_WITH_TIMEOUT(server.failedPasswordChecks().waitFor(account, QDateTime::currentMSecsSinceEpoch()) > 0, 10000);
        QCOMPARE(send(server.port(), "GET", QStringLiteral("/health"), {}).status, 200);
        // /health was asked later and has been answered; the check must still be going on.
        QVERIFY2(!checking->isFinished(), "the password check held /health until it ended");
        r = wait(checking);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.json()[QStringLiteral("errors")][QStringLiteral("current_password")].toArray(),
                 QJsonArray{QStringLiteral("Cari şifrə yanlışdır.")});
        // Past the limit: the right password is not even checked.
        r = change(QStringLiteral("yeni-sifre-1"), QStringLiteral("yeni-sifre-2"));
        QCOMPARE(r.status, 429);
        QVERIFY(r.retryAfter.toInt() > 0);
        QVERIFY2(r.json().value(QStringLiteral("message")).toString().contains(QStringLiteral("dəqiqə sonra")), r.body.constData());
    }

    // A keyed write sent again after the server restarted gets its first answer and changes
    // nothing; a key of another user is his own.
    void keyedAnswersOutliveARestart()
    {
        QTemporaryDir dir;
        // Both servers get these same options, above all the same file; the second finds what the
        // first stored.
        const DevServerOptions o = quickOptions(dir.filePath(QStringLiteral("keys.sqlite")));
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("Rəssamlıq")}}).toJson();
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "yaz-1"}};
        Reply first;
        {
            DevServer server(o);
            QString error;
            QVERIFY2(server.start(&error), qPrintable(error));
            first = send(server.port(), "POST", QStringLiteral("/subjects"), signInAt(server.port(), QStringLiteral("admin@demo.dersova")), body, key);
            QCOMPARE(first.status, 201);
        }
        DevServer server(o);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // A new sign-in gives a new token, and the replay still works: the key goes with the user
        // and not with the session.
        const QString admin = signInAt(server.port(), QStringLiteral("admin@demo.dersova"));
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/subjects").arg(server.port())));
        req.setRawHeader("Authorization", "Bearer " + admin.toLatin1());
        req.setRawHeader("Idempotency-Key", "yaz-1");
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *again = m_nam.post(req, body);
        // Waits without giving the reply away, since the header checked next is not part of Reply.
        // The wait() after it finds the reply finished and returns at once.
        QTRY_VERIFY_WITH_TIMEOUT(again->isFinished(), 10000);
        QCOMPARE(again->rawHeader("Idempotent-Replay"), QByteArray("true"));
        const Reply replay = wait(again);
        QCOMPARE(replay.status, 201);
        QCOMPARE(replay.body, first.body);
        // The subject's name in percent-encoded UTF-8, since the query is part of the path here.
        // One hit means the repeated write created nothing.
        const QJsonArray listed = send(server.port(), "GET", QStringLiteral("/subjects?search=R%C9%99ssaml%C4%B1q"), admin)
                                      .json().value(QStringLiteral("data")).toArray();
        QCOMPARE(listed.size(), 1);
    }

    // Texts are stored clean: control characters and half surrogate pairs are refused, invisible
    // characters at the ends go, and a required text left empty by that is refused.
    void textsAreStoredClean_data()
    {
        // Raw JSON including the quotes. The escapes have to reach the server as written here;
        // built through QJsonObject, the text would be re-encoded before sending.
        QTest::addColumn<QByteArray>("firstName");  // as written in the JSON body
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QByteArray("\"\\u00c6li\"") << 201 << QStringLiteral("Æli");
        // Invisible characters stand in front and behind, the last one followed by an ordinary
        // blank. All of them have to go, so trimming must continue across both kinds.
        QTest::newRow("invisible ends") << QByteArray("\"\\u200b\\ufeff\\u202eAysel\\u200f \"") << 201 << QStringLiteral("Aysel");
        // The two escapes form one character outside the basic plane. It is accepted, while each
        // half alone is refused in the last two rows.
        QTest::newRow("a pair kept whole") << QByteArray("\"Nur \\ud83c\\udf1f\"") << 201 << QStringLiteral("Nur 🌟");
        QTest::newRow("only invisible characters") << QByteArray("\"\\u200b\\u200b\\ufeff\"") << 422 << QString();
        QTest::newRow("NUL") << QByteArray("\"A\\u0000li\"") << 422 << QString();
        QTest::newRow("escape character") << QByteArray("\"Ali\\u001b[31m\"") << 422 << QString();
        QTest::newRow("C1 control") << QByteArray("\"Ali\\u0085x\"") << 422 << QString();
        QTest::newRow("lone high surrogate") << QByteArray("\"Ali\\ud800\"") << 422 << QString();
        QTest::newRow("lone low surrogate") << QByteArray("\"\\udc00Ali\"") << 422 << QString();
    }
    void textsAreStoredClean()
    {
        QFETCH(QByteArray, firstName);
        QFETCH(int, status);
        QFETCH(QString, stored);
        // Joined from pieces for the same reason: the column already contains finished JSON.
        const QByteArray body = "{\"first_name\":" + firstName + ",\"last_name\":\"Quliyev\"}";
        const Reply r = send(m_server->port(), "POST", QStringLiteral("/students"), login(QStringLiteral("admin@demo.dersova")), body);
        QCOMPARE(r.status, status);
        if (status == 201) {
            QCOMPARE(r.json()[QStringLiteral("data")][QStringLiteral("first_name")].toString(), stored);
            // Takes the accepted student out again, so the three rows that create one leave
            // nothing behind.
            call("DELETE", QStringLiteral("/students/") + r.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString(),
                 login(QStringLiteral("admin@demo.dersova")));
        } else {
            QVERIFY2(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("first_name")), r.body.constData());
            QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
        }
    }

    // The layer's own refusals carry their text in Azerbaijani in the usual error body.
    void layerRefusalsSpeakAzerbaijani_data()
    {
        // The same kinds of request as in rawHttpInput_data, this time with their messages. They
        // are refused before a route is chosen, so the text has to come from the layer itself.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("400") << QByteArray("HELLO\r\n\r\n") << 400 << QStringLiteral("Sorğu oxunmadı.");
        QTest::newRow("411") << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 411
                             << QStringLiteral("Sorğunun uzunluğu (Content-Length) göstərilməlidir.");
        QTest::newRow("413") << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n") << 413
                             << QStringLiteral("Sorğu çox böyükdür.");
        QTest::newRow("431") << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(70000, 'a') << 431
                             << QStringLiteral("Sorğunun başlıqları çox böyükdür.");
    }
    void layerRefusalsSpeakAzerbaijani()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        QFETCH(QString, text);
        const std::unique_ptr<QTcpSocket> socket = rawClient(m_server->port());
        socket->write(raw);
        QByteArray got;
        // Needs the complete body and therefore waits for a whole answer, not merely for the
        // status line that exchange() looks for.
        const QList<RawAnswer> answers = awaitAnswers(*socket, got, 1);
        QVERIFY2(!answers.isEmpty(), got.left(300).constData());
        QCOMPARE(answers.first().status, status);
        QCOMPARE(answers.first().message(), text);
    }

    // One client address cannot take every connection or the server's memory: past its share
    // of connections, or of body bytes on the way, it is answered 503 at once, while a client
    // from another address is served.
    void clientSharesOfConnectionsAndBodies()
    {
        HttpLayer layer([](const HttpRequest &req) {
            HttpResponse r;
            // The handler reports how many body bytes reached it, so the checks below can tell
            // that a body arrived in full.
            r.body = QByteArray::number(req.body.size());
            return r;
        });
        layer.setLogging(false);
        layer.setMaxConnectionsPerAddress(2);
        // The limit lies between one announced body and two: 800 fit into 1000, 1600 do not.
        layer.setMaxPendingBodyBytesPerAddress(1000);
        QVERIFY(layer.listen(QHostAddress::LocalHost, 0));
        const QHostAddress other(QStringLiteral("127.0.0.2"));

        // Bodies: 800 announced bytes on the way leave no room for 800 more from that address.
        std::unique_ptr<QTcpSocket> slow = rawClient(layer.port());
        // Announces 800 bytes and sends 100. If just the received bytes counted, the second
        // request would come to 100 + 800 = 900 and be let in; its refusal shows that the
        // announced length is what is reserved.
        slow->write("POST /a HTTP/1.1\r\nContent-Length: 800\r\n\r\n" + QByteArray(100, 'x'));
        std::unique_ptr<QTcpSocket> second = rawClient(layer.port());
        QByteArray got;
        // The second is sent once the first's head is in: it is refused once the server counts it.
        QTRY_VERIFY_WITH_TIMEOUT(slow->bytesToWrite() == 0, 10000);
        // Sends the head alone, so the 503 has to be given before any of this body arrives.
        second->write("POST /b HTTP/1.1\r\nContent-Length: 800\r\n\r\n");
        QList<RawAnswer> answers = awaitAnswers(*second, got, 1);
        QVERIFY2(!answers.isEmpty(), "a body past the address's share was not refused at its length");
        QCOMPARE(answers.first().status, 503);
        QVERIFY(!answers.first().message().isEmpty());
        // Another address has its own share; the first body, finished, is taken.
        std::unique_ptr<QTcpSocket> elsewhere = rawClient(layer.port(), other);
        // The same size again, this time complete and from another loopback address. It succeeds
        // while the first address still has its 800 bytes reserved.
        elsewhere->write("POST /c HTTP/1.1\r\nContent-Length: 800\r\n\r\n" + QByteArray(800, 'y'));
        QByteArray gotElsewhere;
        answers = awaitAnswers(*elsewhere, gotElsewhere, 1);
        QVERIFY(!answers.isEmpty());
        QCOMPARE(answers.first().body, QByteArray("800"));
        // The missing 700 bytes: 100 + 700 is the announced 800. The refusal of the second client
        // must not have harmed the first.
        slow->write(QByteArray(700, 'x'));
        QByteArray gotSlow;
        answers = awaitAnswers(*slow, gotSlow, 1);
        QVERIFY(!answers.isEmpty());
        QCOMPARE(answers.first().body, QByteArray("800"));

        // Connections: the slow one and one more are this address's share; a third is refused.
        std::unique_ptr<QTcpSocket> more = rawClient(layer.port());
        // This one is answered and stays connected. Together with the slow client that makes two,
        // the whole share of this address.
        more->write("GET /ok HTTP/1.1\r\n\r\n");
        QByteArray gotMore;
        // value(0) gives an empty answer with status 0 if none came, so a timeout fails the
        // comparison instead of reading past the end.
        QCOMPARE(awaitAnswers(*more, gotMore, 1).value(0).status, 200);
        // Sends nothing at all: the refusal has to come with the connection itself and not with a
        // request.
        std::unique_ptr<QTcpSocket> third = rawClient(layer.port());
        QByteArray gotThird;
        answers = awaitAnswers(*third, gotThird, 1);
        QVERIFY(!answers.isEmpty());
        QCOMPARE(answers.first().status, 503);
        QCOMPARE(answers.first().message(), statusMessage(503));
        // The second connection from the other address, which still holds the one from above. Two
        // are allowed per address, so it is served although the first address is full.
        std::unique_ptr<QTcpSocket> fromOther = rawClient(layer.port(), other);
        fromOther->write("GET /ok HTTP/1.1\r\n\r\n");
        QByteArray gotOther;
        QCOMPARE(awaitAnswers(*fromOther, gotOther, 1).value(0).status, 200);
    }

    // Smaller body and query rules: a missing list in a bulk write, a page past the last, a
    // media type in capitals.
    void bulkListsPagesAndMediaTypes()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        const GroupAndExam own = demoGroup(QStringLiteral("Riyaziyyat A-1"));
        // A null list is not an empty one: it may come from a client's mistake, so it is refused
        // under its field, while [] is accepted in the role table.
        Reply r = call("POST", QStringLiteral("/attendance/bulk"), admin,
                       {{QStringLiteral("group_id"), own.groupId}, {QStringLiteral("date"), QStringLiteral("2026-01-05")},
                        {QStringLiteral("entries"), QJsonValue::Null}});
        QCOMPARE(r.status, 422);
        QVERIFY2(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("entries")), r.body.constData());
        r = call("POST", QStringLiteral("/grades/bulk"), admin,
                 {{QStringLiteral("exam_uuid"), own.examUuid}, {QStringLiteral("grades"), QJsonValue::Null}});
        QCOMPARE(r.status, 422);
        QVERIFY2(r.json()[QStringLiteral("errors")].toObject().contains(QStringLiteral("grades")), r.body.constData());

        for (const QString &path : {QStringLiteral("/students"), QStringLiteral("/exams")}) {
            // The second number does not fit into 32 bits. Both are valid pages beyond the end and
            // get an empty list, with the requested page repeated unchanged and the true total.
            for (const QString &page : {QStringLiteral("500"), QStringLiteral("99999999999")}) {
                r = call("GET", path, admin, {}, QUrlQuery(QStringLiteral("page=") + page));
                QCOMPARE(r.status, 200);
                QVERIFY2(r.json().value(QStringLiteral("data")).toArray().isEmpty(), qPrintable(path + page));
                const QJsonObject meta = r.json().value(QStringLiteral("meta")).toObject();
                QCOMPARE(meta.value(QStringLiteral("current_page")).toInteger(), page.toLongLong());
                QVERIFY(meta.value(QStringLiteral("total")).toInteger() > 0);
            }
        }

        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("Şahmat")}}).toJson();
        // The header given here replaces the one send() sets. Media types are case-insensitive and
        // may carry parameters, so the body has to be read as JSON all the same.
        r = send(m_server->port(), "POST", QStringLiteral("/subjects"), admin, body,
                 {{"Content-Type", "Application/JSON; Charset=UTF-8"}});
        QCOMPARE(r.status, 201);
        QCOMPARE(call("DELETE", QStringLiteral("/subjects/") + r.json()[QStringLiteral("data")][QStringLiteral("uuid")].toString(), admin).status, 200);
    }

    // A subject or room still in use is not removed (their rows would lose its name); the
    // answer names the uses. Free again, it goes.
    void usedSubjectsAndRoomsStay()
    {
        const QString admin = login(QStringLiteral("admin@demo.dersova"));
        // Creates a record and returns it, or an empty object if it was refused. The checks on
        // teacher and group below catch that before their ids are used.
        auto made = [&](const QString &path, const QJsonObject &body) {
            const Reply r = call("POST", path, admin, body);
            return r.json().value(QStringLiteral("data")).toObject();
        };
        const QJsonObject subject = made(QStringLiteral("/subjects"), {{QStringLiteral("name"), QStringLiteral("Xoreoqrafiya")}});
        const QJsonObject room = made(QStringLiteral("/rooms"), {{QStringLiteral("name"), QStringLiteral("Rəqs zalı")}});
        // The teacher is linked to the new subject, and the group below uses subject, teacher and
        // room together. That leaves the subject with two uses and the room with one.
        const QJsonObject teacher = made(QStringLiteral("/teachers"),
                                         {{QStringLiteral("first_name"), QStringLiteral("Leyla")}, {QStringLiteral("last_name"), QStringLiteral("Rzayeva")},
                                          {QStringLiteral("subject_ids"), QJsonArray{subject[QStringLiteral("id")]}}});
        QVERIFY2(!teacher.isEmpty(), "teacher not made");
        const QJsonObject group = made(QStringLiteral("/groups"),
                                       {{QStringLiteral("name"), QStringLiteral("Rəqs 1")}, {QStringLiteral("subject_id"), subject[QStringLiteral("id")]},
                                        {QStringLiteral("teacher_id"), teacher[QStringLiteral("id")]}, {QStringLiteral("room_id"), room[QStringLiteral("id")]}});
        QVERIFY2(!group.isEmpty(), "group not made");
        const QString subjectPath = QStringLiteral("/subjects/") + subject[QStringLiteral("uuid")].toString();
        const QString roomPath = QStringLiteral("/rooms/") + room[QStringLiteral("uuid")].toString();
        Reply r = call("DELETE", subjectPath, admin);
        QCOMPARE(r.status, 422);
        // The text lists each kind of use with its number, so the user knows what to change first.
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Bu fənn 1 müəllim və 1 qrup tərəfindən istifadə olunur."));
        r = call("DELETE", roomPath, admin);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Bu otaq 1 qrup tərəfindən istifadə olunur."));

        // Removing the group frees the room completely but the subject just in part: the teacher
        // still has it, and the message now names him alone. The order of the deletes is what
        // brings out these steps.
        QCOMPARE(call("DELETE", QStringLiteral("/groups/") + group[QStringLiteral("uuid")].toString(), admin).status, 200);
        QCOMPARE(call("DELETE", roomPath, admin).status, 200);
        QCOMPARE(call("DELETE", subjectPath, admin).json().value(QStringLiteral("message")).toString(),
                 QStringLiteral("Bu fənn 1 müəllim tərəfindən istifadə olunur."));
        QCOMPARE(call("DELETE", QStringLiteral("/teachers/") + teacher[QStringLiteral("uuid")].toString(), admin).status, 200);
        QCOMPARE(call("DELETE", subjectPath, admin).status, 200);
    }

    // Who may reach the cash desk, the ledger and the salaries: administrators everything; teachers
    // nothing; a student his own status and receipts, a parent his children's; a malformed uuid is
    // not looked up.
    void paymentRoles_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");  // {ownStudent}, {childStudent}, ... : the payment fixture's uuids
        QTest::addColumn<int>("status");
        // For an unknown record the roles differ: a teacher is refused by his role with 403, while
        // students and parents may use the status and receipt routes and learn that there is
        // nothing to find, 404.
        const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // method, path, then the answers of admin, teacher1, student1 and parent1 (POST bodies are empty)
        const QList<std::tuple<QByteArray, QString, QList<int>>> calls = {
            {"GET", QStringLiteral("/payments"), {200, 403, 403, 403}},
            {"POST", QStringLiteral("/payments"), {422, 403, 403, 403}},
            {"POST", QStringLiteral("/payments/") + unknown + QStringLiteral("/cancel"), {404, 403, 403, 403}},
            {"POST", QStringLiteral("/payments/{otherPayment}/cancel"), {422, 403, 403, 403}},
            {"POST", QStringLiteral("/payments/no-uuid/cancel"), {404, 403, 403, 403}},
            {"GET", QStringLiteral("/payments/status/{ownStudent}"), {200, 403, 200, 403}},
            {"GET", QStringLiteral("/payments/status/{childStudent}"), {200, 403, 403, 200}},
            {"GET", QStringLiteral("/payments/status/{otherStudent}"), {200, 403, 403, 403}},
            {"GET", QStringLiteral("/payments/status/") + unknown, {404, 403, 404, 404}},
            {"POST", QStringLiteral("/invoices/generate"), {422, 403, 403, 403}},
            {"GET", QStringLiteral("/pdf/receipt/{ownPayment}"), {200, 403, 200, 403}},
            {"GET", QStringLiteral("/pdf/receipt/{childPayment}"), {200, 403, 403, 200}},
            {"GET", QStringLiteral("/pdf/receipt/{otherPayment}"), {200, 403, 403, 403}},
            {"GET", QStringLiteral("/pdf/receipt/") + unknown, {404, 403, 404, 404}},
            {"GET", QStringLiteral("/pdf/receipt/no-uuid"), {404, 403, 404, 404}},
            {"GET", QStringLiteral("/transactions"), {200, 403, 403, 403}},
            {"POST", QStringLiteral("/transactions"), {422, 403, 403, 403}},
            {"DELETE", QStringLiteral("/transactions/") + unknown, {404, 403, 403, 403}},
            {"GET", QStringLiteral("/reports/income-expense"), {200, 403, 403, 403}},
            {"GET", QStringLiteral("/salaries"), {200, 403, 403, 403}},
            {"POST", QStringLiteral("/salaries/calculate"), {422, 403, 403, 403}},
            {"POST", QStringLiteral("/salaries/calculate-all"), {422, 403, 403, 403}},
            {"PUT", QStringLiteral("/salaries/") + unknown, {404, 403, 403, 403}},
            {"POST", QStringLiteral("/salaries/") + unknown + QStringLiteral("/pay"), {404, 403, 403, 403}},
            {"DELETE", QStringLiteral("/salaries/") + unknown, {404, 403, 403, 403}},
            {"GET", QStringLiteral("/pdf/salary/") + unknown, {404, 403, 403, 403}},
            {"GET", QStringLiteral("/pdf/financial?from=2026-01-01&to=2026-01-31"), {200, 403, 403, 403}},
        };
        // 27 calls with five callers each make 135 rows.
        addRoleRows(calls);
    }
    void paymentRoles()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        const PaymentFixture &f = paymentFixture();
        // An empty uuid would turn a path like /payments/status/{ownStudent} into another route,
        // and the row would fail with a misleading status.
        QVERIFY(!f.ownPayment.isEmpty() && !f.childPayment.isEmpty() && !f.otherPayment.isEmpty() && !f.otherStudent.isEmpty());
        // Fills in the fixture's uuids. The cancel row on a real payment sends an empty body and
        // gets 422 even for the administrator, so the receipts of the other rows keep belonging to
        // valid payments.
        path.replace(QStringLiteral("{ownStudent}"), f.ownStudent).replace(QStringLiteral("{childStudent}"), f.childStudent)
            .replace(QStringLiteral("{otherStudent}"), f.otherStudent).replace(QStringLiteral("{ownPayment}"), f.ownPayment)
            .replace(QStringLiteral("{childPayment}"), f.childPayment).replace(QStringLiteral("{otherPayment}"), f.otherPayment);
        const Reply r = call(method, path, who.isEmpty() ? QString() : login(who), {});
        QCOMPARE(r.status, status);
        if (status >= 400)
            QVERIFY(!r.json().value(QStringLiteral("message")).toString().isEmpty());
        // For a report the status is not enough: the content must be a PDF and not a JSON text
        // sent with 200.
        if (path.startsWith(QLatin1String("/pdf/")) && status == 200)
            QVERIFY(r.body.startsWith("%PDF"));
    }

    // Ends the shared server while the application object and the temporary directory still exist,
    // instead of leaving it to the destruction of the test object.
    void cleanupTestCase() { m_server.reset(); }
};

QTEST_MAIN(TstDevServer)
#include "tst_devserver.moc"
