// The development server's cash desk over real sockets on 127.0.0.1: payments, receipt numbers,
// cancellation, the yearly status, the invoice run and the ledger lines of payments.

#include "dev_server.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <memory>
#include <vector>

using namespace dersova::devserver;

namespace {

// Holds copies of what the tests need from an answer, so it outlives the QNetworkReply it came
// from. The body is parsed anew on each json() call. A body that is not a JSON object parses to an
// empty one, so missing members read as 0, false or an empty string and the comparison in the test
// fails instead of the helper.
struct Reply {
    int status = 0;
    QByteArray body;
    // Stays empty when the answer has no such header. replayByKeyOutlivesARestart() reads it to
    // tell a repeated answer from a fresh one.
    QByteArray replayHeader;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonObject dataObject() const { return json().value(QStringLiteral("data")).toObject(); }
    QJsonObject errors() const { return json().value(QStringLiteral("errors")).toObject(); }
};

// Turns an asynchronous reply into a plain value by running a local event loop until it finishes.
// It also takes over the reply's disposal, so a caller must not touch the pointer afterwards.
Reply take(QNetworkReply *reply)
{
    // A reply that has already finished does not emit finished() again, so waiting for it would
    // sit out the whole timeout. This happens in the parallel test, where later replies can finish
    // while an earlier one is awaited.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait after a minute, so a silent server fails the test instead of hanging it.
        // The status attribute is unset then and reads as 0, which matches no status expected
        // here. The loop is the timer's context, so a timer left over after a quick answer dies
        // with it.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.replayHeader = reply->rawHeader("Idempotent-Replay");
    // Deletion is left to the event loop, as Qt asks for replies. Everything needed has been
    // copied into r by now.
    reply->deleteLater();
    return r;
}

// The number within its year of a receipt "Q-2026-000017" (17), or -1.
int receiptSerial(const QString &receipt, int year)
{
    // The serial has at least six digits and may grow longer: "Q-2026-1234567" gives 1234567. The
    // whole && expression is the condition of the ?:, so a malformed receipt and one of another
    // year both give -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Q-(\\d{4})-(\\d{6,})$")).match(receipt);
    return m.hasMatch() && m.captured(1).toInt() == year ? m.captured(2).toInt() : -1;
}

}  // namespace

// Starts one server on a fresh database, signs in as the admin and drives the HTTP API through
// call(), looking into the server's database where the API does not show enough. Qt Test runs the
// slots in the order they are declared, and nothing is reset between them, so payments, receipt
// numbers and invoices add up. The tests keep apart by creating their own student with a surname
// of his own and searching for it. They compare receipt numbers with one another, not with fixed
// values.
class TstDevServerPayments : public QObject
{
    Q_OBJECT

private:
    // Declared before m_server, so it is destroyed after it and the database file is not removed
    // under a running server.
    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    QNetworkAccessManager m_nam;
    QString m_admin;
    // Read once, so all tests of a run agree on the year. receiptSerial() is given this year
    // because receipts carry the current one, whatever period the payment is for.
    const int m_year = QDate::currentDate().year();

    // Shared by the main server and the two short-lived ones of the restart test, which pass the
    // same path to reopen the same database.
    static DevServerOptions options(const QString &dbPath)
    {
        DevServerOptions o;
        // No fixed port is asked for, so servers do not compete for one. The tests ask port() for
        // the real number after start().
        o.port = 0;
        o.dbPath = dbPath;
        o.passwordIterations = 1000;
        o.logRequests = false;
        return o;
    }

    // The path must begin with a slash, as it is joined straight to the API prefix. An empty token
    // leaves out the Authorization header, which is how the sign-in request is sent.
    QNetworkRequest request(quint16 port, const QString &path, const QString &token, const QUrlQuery &query = {})
    {
        QUrl u(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(port).arg(path));
        if (!query.isEmpty())
            u.setQuery(query);
        QNetworkRequest req(u);
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return req;
    }

    // Takes the port and token explicitly, so that a test can talk to a server of its own. An
    // empty key sends no Idempotency-Key header.
    Reply callAt(quint16 port, const QByteArray &method, const QString &path, const QString &token,
                 const QJsonObject &body = {}, const QUrlQuery &query = {}, const QByteArray &key = {})
    {
        QNetworkRequest req = request(port, path, token, query);
        if (!key.isEmpty())
            req.setRawHeader("Idempotency-Key", key);
        // A GET goes out without a body. Any other method sends a JSON object even when the caller
        // gave none, in which case the body is "{}".
        const QByteArray payload = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return take(m_nam.sendCustomRequest(req, method, payload));
    }

    // Goes to the shared server as the admin, so it works only once initTestCase() has filled
    // m_server and m_admin.
    Reply call(const QByteArray &method, const QString &path, const QJsonObject &body = {}, const QUrlQuery &query = {})
    {
        return callAt(m_server->port(), method, path, m_admin, body, query);
    }

    // Returns an empty string when the sign-in fails, since a missing token reads as one. Requests
    // made with that result would then go out unauthenticated.
    QString signInAt(quint16 port, const QString &who)
    {
        return callAt(port, "POST", QStringLiteral("/auth/login"), {},
                      {{QStringLiteral("login"), who}, {QStringLiteral("password"), QStringLiteral("demo12345")}})
            .json().value(QStringLiteral("token")).toString();
    }

    // A new student of the admin's making, with that discount; his id and uuid.
    QPair<qint64, QString> newStudent(const QString &lastName, double discountPercent = 0)
    {
        // The status is not checked here: a refused creation gives id 0 and an empty uuid, and the
        // test fails at its next step. The surname should be unique in the run, because the tests
        // later find the student's payments by searching for it.
        const QJsonObject s = call("POST", QStringLiteral("/students"),
                                   {{QStringLiteral("first_name"), QStringLiteral("Kassa")},
                                    {QStringLiteral("last_name"), lastName},
                                    {QStringLiteral("discount_percent"), discountPercent}})
                                  .dataObject();
        return {s.value(QStringLiteral("id")).toInteger(), s.value(QStringLiteral("uuid")).toString()};
    }

    // Builds a complete body that the server accepts, which tests then change in one place. The
    // amount is a QJsonValue so that it can be sent as a number or as text.
    static QJsonObject paymentBody(qint64 studentId, const QJsonValue &amount, int year, int month)
    {
        // The payment time is midnight at the start of today, written without a zone because a
        // zoned time is refused. Midnight has always passed already, so it cannot count as a date
        // ahead.
        return {{QStringLiteral("student_id"), studentId}, {QStringLiteral("period_year"), year},
                {QStringLiteral("period_month"), month},   {QStringLiteral("amount"), amount},
                {QStringLiteral("method"), QStringLiteral("cash")},
                {QStringLiteral("paid_at"), QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")}};
    }

    // Members of more replace those of the same name in the standard body, or are added to it.
    // This is how tests set a discount, a group or another payment time.
    QJsonObject pay(qint64 studentId, const QJsonValue &amount, int year, int month, const QJsonObject &more = {})
    {
        QJsonObject body = paymentBody(studentId, amount, year, month);
        for (auto it = more.begin(); it != more.end(); ++it)
            body.insert(it.key(), it.value());
        const Reply r = call("POST", QStringLiteral("/payments"), body);
        // A refusal is printed but does not stop the test here, as a QCOMPARE in a helper would
        // return only from the helper. The caller gets an object without the expected members and
        // fails on its own comparison.
        if (r.status != 201)
            qWarning() << r.status << r.body;
        return r.dataObject();
    }

    // The payments list narrowed by a search text.
    QJsonObject listed(const QString &search, const QString &more = {})
    {
        // The text is pasted into a query string, so more must begin with "&". When more has its
        // own per_page, that one stands before the 100 added here, and listPagesNewestFirst()
        // relies on the server honouring the first of the two.
        return call("GET", QStringLiteral("/payments"), {},
                    QUrlQuery(QStringLiteral("search=%1").arg(search) + more + QStringLiteral("&per_page=100")))
            .json();
    }

private slots:
    // If a check fails here, Qt Test skips the remaining tests, so they may rely on a running
    // server and a valid admin token.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<DevServer>(options(m_dir.filePath(QStringLiteral("pay.sqlite"))));
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        // The sign-in has to follow start(), as the port is not known before.
        m_admin = signInAt(m_server->port(), QStringLiteral("admin@demo.dersova"));
        QVERIFY(!m_admin.isEmpty());
    }

    // The seed: this month's and earlier payments with receipts that follow each other, a few
    // cancelled with their reason, and an income line for every payment.
    void seedHasAWorthwhileDesk()
    {
        // Reads the database directly and runs before any test has made a payment, so the rows are
        // the seed's alone. For the receipt check further down, "Q-2026-000017" has its year at
        // positions 3 to 6 and its serial from position 8, cast to 17. With distinct serials from
        // 1 upwards, a highest serial equal to the row count means there is no gap.
        SqliteDb &db = m_server->db();
        const QDate today = QDate::currentDate();
        const QVariantMap thisMonth = db.one(QStringLiteral("SELECT COUNT(*) AS n FROM payments WHERE period_year = ? AND "
                                                            "period_month = ? AND received_by IS NOT NULL"),
                                             {today.year(), today.month()});
        QVERIFY(thisMonth.value(QStringLiteral("n")).toInt() >= 10);
        // The server has only just started, so a row created more than a minute ago is one that
        // the seed dated back. This shows that the cancelled payments are given a past and are not
        // all stamped with the start time.
        const QVariantMap cancelled = db.one(QStringLiteral("SELECT COUNT(*) AS n FROM payments WHERE is_cancelled = 1 "
                                                            "AND cancel_reason IS NOT NULL AND created_at < ?"),
                                             {QDateTime::currentMSecsSinceEpoch() - 60000});
        QVERIFY(cancelled.value(QStringLiteral("n")).toInt() >= 2);
        // Each payment worth something has its income line of the same amount.
        QCOMPARE(db.one(QStringLiteral("SELECT COUNT(*) AS n FROM payments p WHERE final_amount > 0 AND NOT EXISTS (SELECT 1 FROM "
                                       "transactions t WHERE t.payment_id = p.id AND t.type = 'income' AND t.amount = p.final_amount)"))
                     .value(QStringLiteral("n")).toInt(), 0);
        // The receipt numbers of each year are 1..N without a gap.
        for (const QVariantMap &y : db.query(QStringLiteral("SELECT substr(receipt_no, 3, 4) AS year, COUNT(*) AS n, "
                                                            "MAX(CAST(substr(receipt_no, 8) AS INTEGER)) AS last FROM payments GROUP BY 1")))
            QCOMPARE(y.value(QStringLiteral("last")).toInt(), y.value(QStringLiteral("n")).toInt());
    }

    // Amounts are whole qəpik: three payments of 33.33 sum to 99.99 exactly, a cancelled one is
    // left out of the sum, and the list says each payment with its student and final amount.
    void sumsAreExact()
    {
        const QPair<qint64, QString> student = newStudent(QStringLiteral("Dəqiqov"));
        const qint64 studentId = student.first;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pay(studentId, 33.33, 2031, 5).value(QStringLiteral("final_amount")).toDouble(), 33.33);
        // The amount goes as text and the discount as a number, so both forms are covered: 10.10
        // less 0.10 leaves 10.00. This payment is cancelled next, so its 10.00 must not show up in
        // the sum.
        const QJsonObject discounted = pay(studentId, QStringLiteral("10.10"), 2031, 5, {{QStringLiteral("discount"), 0.1}});
        QCOMPARE(discounted.value(QStringLiteral("final_amount")).toDouble(), 10.0);
        QCOMPARE(call("POST", QStringLiteral("/payments/") + discounted.value(QStringLiteral("uuid")).toString() + QStringLiteral("/cancel"),
                      {{QStringLiteral("reason"), QStringLiteral("Səhv")}}).status, 200);

        // The search text is percent-encoded UTF-8, where %C9%99 is the letter "ə" of the surname.
        const Reply r = call("GET", QStringLiteral("/payments"), {}, QUrlQuery(QStringLiteral("search=D%C9%99qiqov&period_year=2031&period_month=5")));
        // Looks at the raw text because QCOMPARE on doubles is fuzzy and would let a tiny rounding
        // error pass. The comma or brace after the number rules out further digits, such as
        // 99.990000000000009, and allows for the member standing last in its object.
        QVERIFY2(r.body.contains("\"sum_amount\":99.99,") || r.body.contains("\"sum_amount\":99.99}"), r.body.right(200).constData());
        const QJsonObject meta = r.json().value(QStringLiteral("meta")).toObject();
        // The total counts the cancelled payment too, hence 4, while the sum covers the three that
        // stand: 3 × 33.33 = 99.99.
        QCOMPARE(meta.value(QStringLiteral("total")).toInt(), 4);
        QCOMPARE(meta.value(QStringLiteral("sum_amount")).toDouble(), 99.99);
        const QJsonObject nested = r.json().value(QStringLiteral("data")).toArray().first()[QStringLiteral("student")].toObject();
        QCOMPARE(nested.value(QStringLiteral("uuid")).toString(), student.second);
        QCOMPARE(nested.value(QStringLiteral("last_name")).toString(), QStringLiteral("Dəqiqov"));
        // Another month is summed apart, and 0.10 + 0.20 is 0.30 (a sum of floating numbers is not).
        pay(studentId, 0.1, 2031, 6);
        pay(studentId, 0.2, 2031, 6);
        const Reply june = call("GET", QStringLiteral("/payments"), {}, QUrlQuery(QStringLiteral("search=D%C9%99qiqov&period_year=2031&period_month=6")));
        // Added up as doubles, 0.1 and 0.2 would be written 0.30000000000000004, which neither
        // pattern matches. In whole qəpik it is 10 + 20 = 30.
        QVERIFY2(june.body.contains("\"sum_amount\":0.3,") || june.body.contains("\"sum_amount\":0.3}"), june.body.right(200).constData());
    }

    // Twenty payments posted at once by twenty clients get twenty distinct receipt numbers that
    // follow each other.
    void parallelPaymentsGetConsecutiveReceipts()
    {
        const qint64 studentId = newStudent(QStringLiteral("Paralelov")).first;
        // Each client has its own manager, because one QNetworkAccessManager opens just a few
        // connections to a host at a time and would queue the rest. The managers own their
        // replies, so they have to live until all replies have been taken.
        std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
        QList<QNetworkReply *> replies;
        // All twenty requests are issued before the first answer is awaited. Waiting for one in
        // take() runs the event loop, which moves the others along as well.
        for (int i = 0; i < 20; ++i) {
            clients.push_back(std::make_unique<QNetworkAccessManager>());
            replies << clients.back()->post(request(m_server->port(), QStringLiteral("/payments"), m_admin),
                                            QJsonDocument(paymentBody(studentId, 5 + i, 2031, 1)).toJson());
        }
        QList<int> serials;
        for (QNetworkReply *reply : std::as_const(replies)) {
            const Reply r = take(reply);
            QCOMPARE(r.status, 201);
            // The period is in 2031, yet the receipt is expected to carry the current year: its
            // numbering does not follow the period paid for.
            serials << receiptSerial(r.dataObject().value(QStringLiteral("receipt_no")).toString(), m_year);
        }
        // Which client gets which number is left open, as the requests may be served in any order.
        // Only the set of numbers matters, so it is sorted first.
        std::sort(serials.begin(), serials.end());
        // A receipt that receiptSerial() could not read gives -1, and sorting brings it to the
        // front, so checking the lowest one covers all twenty.
        QVERIFY2(serials.first() > 0, qPrintable(QString::number(serials.first())));
        // If the first serial is 51, the list must run 51, 52 and so on to 70. A number given out
        // twice fails just as a gap does: 51, 51 breaks at i = 1, where 52 is expected.
        for (int i = 1; i < serials.size(); ++i)
            QCOMPARE(serials[i], serials[0] + i);
    }

    // A cancelled payment keeps its number, and the next payment takes the next one.
    void cancelledPaymentKeepsItsReceipt()
    {
        const qint64 studentId = newStudent(QStringLiteral("Ləğvov")).first;
        const QJsonObject first = pay(studentId, 40, m_year, 1);
        const QString receipt = first.value(QStringLiteral("receipt_no")).toString();
        const QString cancelPath = QStringLiteral("/payments/") + first.value(QStringLiteral("uuid")).toString() + QStringLiteral("/cancel");
        // The reason is sent with blanks around it and must be stored without them. The receipt
        // number in the answer must be the one given at payment.
        const Reply cancelled = call("POST", cancelPath, {{QStringLiteral("reason"), QStringLiteral("  Təkrar qeyd  ")}});
        QCOMPARE(cancelled.status, 200);
        QCOMPARE(cancelled.dataObject().value(QStringLiteral("is_cancelled")).toBool(), true);
        QCOMPARE(cancelled.dataObject().value(QStringLiteral("cancel_reason")).toString(), QStringLiteral("Təkrar qeyd"));
        QCOMPARE(cancelled.dataObject().value(QStringLiteral("receipt_no")).toString(), receipt);
        // A second cancellation is an error, not a silent success, even though the payment is
        // already in the state asked for.
        const Reply again = call("POST", cancelPath, {{QStringLiteral("reason"), QStringLiteral("Yenə")}});
        QCOMPARE(again.status, 422);
        QVERIFY(again.json().value(QStringLiteral("message")).toString().contains(QStringLiteral("artıq ləğv edilib")));

        // The numbering is shared by the whole server, so this holds only while nothing else takes
        // a payment between the two calls. Had the cancelled number been freed, this payment would
        // get it again.
        const QString next = pay(studentId, 40, m_year, 1).value(QStringLiteral("receipt_no")).toString();
        QCOMPARE(receiptSerial(next, m_year), receiptSerial(receipt, m_year) + 1);
        // The list keeps cancelled payments. Both rows have the same payment time, midnight today,
        // so their order must come from which was taken later.
        const QJsonArray rows = listed(QStringLiteral("Ləğvov")).value(QStringLiteral("data")).toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][QStringLiteral("receipt_no")].toString(), receipt);  // newest first
        QCOMPARE(rows[1][QStringLiteral("is_cancelled")].toBool(), true);
    }

    // The cancellation writes the line that reverses the payment's income line in the ledger.
    void cancellationReversesTheLedgerLine()
    {
        const qint64 studentId = newStudent(QStringLiteral("Kitabov")).first;
        // 72.50 less the discount of 2.50 leaves 70.00, which the ledger holds as 7000 qəpik. The
        // line is thus written for the final amount, not for the amount before the discount.
        const QJsonObject payment = pay(studentId, 72.5, m_year, 2, {{QStringLiteral("discount"), 2.5}});
        const qint64 id = payment.value(QStringLiteral("id")).toInteger();
        // Runs the query anew on each call, so the same lambda shows the ledger before and after
        // the cancellation. Ordering by id puts the income line first and its reversal second.
        auto lines = [&] {
            return m_server->db().query(QStringLiteral("SELECT id, type, amount, payment_id, reverses_id, transaction_date FROM "
                                                       "transactions WHERE payment_id = ? ORDER BY id"),
                                        {id});
        };
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].value(QStringLiteral("type")).toString(), QStringLiteral("income"));
        QCOMPARE(lines()[0].value(QStringLiteral("amount")).toLongLong(), 7000);
        QCOMPARE(call("POST", QStringLiteral("/payments/") + payment.value(QStringLiteral("uuid")).toString() + QStringLiteral("/cancel"),
                      {{QStringLiteral("reason"), QStringLiteral("Geri qaytarıldı")}}).status, 200);
        // The income line stays as it was and a second line is added. The reversal is an expense
        // of the same positive amount, not a negative income, and reverses_id ties it to the line
        // it undoes.
        const QList<QVariantMap> after = lines();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[1].value(QStringLiteral("type")).toString(), QStringLiteral("expense"));
        QCOMPARE(after[1].value(QStringLiteral("amount")).toLongLong(), 7000);
        QCOMPARE(after[1].value(QStringLiteral("reverses_id")), after[0].value(QStringLiteral("id")));
        // The reversal is dated on the day of the cancellation, which here is also the day of the
        // payment.
        QCOMPARE(after[1].value(QStringLiteral("transaction_date")).toString(), QDate::currentDate().toString(Qt::ISODate));
    }

    // A create sent again with its uuid answers the stored payment and takes no second one.
    void replayByUuidTakesOnePayment()
    {
        const qint64 studentId = newStudent(QStringLiteral("Təkrarov")).first;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject body = [&] {
            QJsonObject b = paymentBody(studentId, 25, m_year, 3);
            // The uuid is sent in upper case, while the answer must hold it in lower case, as
            // QUuid writes it. A replay is thus recognised by the normalised value.
            b.insert(QStringLiteral("uuid"), uuid.toUpper());
            return b;
        }();
        const Reply first = call("POST", QStringLiteral("/payments"), body);
        QCOMPARE(first.status, 201);
        const Reply again = call("POST", QStringLiteral("/payments"), body);
        // The status tells the two cases apart: 201 for a payment that was taken, 200 for one that
        // was already there. The data is equal as a whole, receipt number included.
        QCOMPARE(again.status, 200);
        QCOMPARE(again.dataObject(), first.dataObject());
        QCOMPARE(first.dataObject().value(QStringLiteral("uuid")).toString(), uuid);
        QCOMPARE(listed(QStringLiteral("Təkrarov")).value(QStringLiteral("meta")).toObject().value(QStringLiteral("total")).toInt(), 1);
    }

    // A create sent again under its Idempotency-Key after the server restarted gets the first
    // answer and takes no second payment (nor a second receipt number).
    void replayByKeyOutlivesARestart()
    {
        // Works on its own directory and database, so its restart and its payment do not touch the
        // shared server or its receipt numbers.
        QTemporaryDir dir;
        const DevServerOptions o = options(dir.filePath(QStringLiteral("keys.sqlite")));
        // Kept outside the block below, so that the same body can be sent to the second server and
        // the first answer compared with the second.
        QJsonObject body;
        Reply first;
        {
            // The block ends the first server's life before the second opens the same file, so
            // whatever the second one knows must have come from the database.
            DevServer server(o);
            QString error;
            QVERIFY2(server.start(&error), qPrintable(error));
            const QString admin = signInAt(server.port(), QStringLiteral("admin@demo.dersova"));
            const QJsonObject student = callAt(server.port(), "POST", QStringLiteral("/students"), admin,
                                               {{QStringLiteral("first_name"), QStringLiteral("Açar")},
                                                {QStringLiteral("last_name"), QStringLiteral("Açarov")}})
                                            .dataObject();
            // The body has no uuid, so the server can recognise the repetition by the
            // Idempotency-Key alone.
            body = paymentBody(student.value(QStringLiteral("id")).toInteger(), 30, m_year, 4);
            first = callAt(server.port(), "POST", QStringLiteral("/payments"), admin, body, {}, "kassa-1");
            QCOMPARE(first.status, 201);
        }
        DevServer server(o);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // The second server is signed in to afresh, so the key has to be honoured across separate
        // sign-ins of the same user.
        const QString admin = signInAt(server.port(), QStringLiteral("admin@demo.dersova"));
        const Reply again = callAt(server.port(), "POST", QStringLiteral("/payments"), admin, body, {}, "kassa-1");
        // Unlike a replay by uuid, which answers 200, a replay by key repeats the first answer as
        // it was: status 201 and the same bytes. The Idempotent-Replay header is what marks it as
        // a repetition.
        QCOMPARE(again.status, 201);
        QCOMPARE(again.replayHeader, QByteArray("true"));
        QCOMPARE(again.body, first.body);
        const QJsonObject meta = callAt(server.port(), "GET", QStringLiteral("/payments"), admin, {},
                                        QUrlQuery(QStringLiteral("search=A%C3%A7arov")))
                                     .json().value(QStringLiteral("meta")).toObject();
        // The student has paid once, so one payment and a sum of 30.00 show that the second
        // request took nothing.
        QCOMPARE(meta.value(QStringLiteral("total")).toInt(), 1);
        QCOMPARE(meta.value(QStringLiteral("sum_amount")).toDouble(), 30.0);
    }

    // Out-of-bounds payment bodies are refused with 422 under the field, and take nothing.
    void paymentBodiesAreBounded_data()
    {
        QTest::addColumn<QJsonObject>("change");  // members put over a valid body; null removes one
        QTest::addColumn<QString>("field");
        // Two days ahead of now, in the local format without a zone that the server accepts, so
        // that being in the future is the sole reason to refuse it.
        const QString tomorrowPlus = QDateTime::currentDateTime().addDays(2).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        // The rows change a body for 50.00 that is otherwise valid, so each has one cause for its
        // refusal. Several sit just past a limit: a discount of 50.01 is one qəpik above the
        // amount, and 1000000.01 is one qəpik above a million. The name is a const char * because
        // QTest::newRow() takes one.
        const QList<std::tuple<const char *, QJsonObject, QString>> rows = {
            {"no amount", {{QStringLiteral("amount"), QJsonValue()}}, QStringLiteral("amount")},
            {"zero amount", {{QStringLiteral("amount"), 0}}, QStringLiteral("amount")},
            {"negative amount", {{QStringLiteral("amount"), -5}}, QStringLiteral("amount")},
            {"three decimals", {{QStringLiteral("amount"), 10.005}}, QStringLiteral("amount")},
            {"three decimals as text", {{QStringLiteral("amount"), QStringLiteral("10.001")}}, QStringLiteral("amount")},
            {"amount past a million", {{QStringLiteral("amount"), 1000000.01}}, QStringLiteral("amount")},
            {"amount as a word", {{QStringLiteral("amount"), QStringLiteral("on")}}, QStringLiteral("amount")},
            {"amount as a list", {{QStringLiteral("amount"), QJsonArray{1}}}, QStringLiteral("amount")},
            {"negative discount", {{QStringLiteral("discount"), -1}}, QStringLiteral("discount")},
            {"discount above the amount", {{QStringLiteral("discount"), 50.01}}, QStringLiteral("discount")},
            {"discount of three decimals", {{QStringLiteral("discount"), 1.001}}, QStringLiteral("discount")},
            {"no student", {{QStringLiteral("student_id"), QJsonValue()}}, QStringLiteral("student_id")},
            {"unknown student", {{QStringLiteral("student_id"), 99999999}}, QStringLiteral("student_id")},
            {"unknown group", {{QStringLiteral("group_id"), 99999999}}, QStringLiteral("group_id")},
            {"year 1999", {{QStringLiteral("period_year"), 1999}}, QStringLiteral("period_year")},
            {"month 13", {{QStringLiteral("period_month"), 13}}, QStringLiteral("period_month")},
            {"month 2.5", {{QStringLiteral("period_month"), 2.5}}, QStringLiteral("period_month")},
            {"no method", {{QStringLiteral("method"), QJsonValue()}}, QStringLiteral("method")},
            {"unknown method", {{QStringLiteral("method"), QStringLiteral("bank_transfer")}}, QStringLiteral("method")},
            {"date that does not exist", {{QStringLiteral("paid_at"), QStringLiteral("2026-02-30T10:00:00.000")}}, QStringLiteral("paid_at")},
            {"date with a zone", {{QStringLiteral("paid_at"), QStringLiteral("2026-02-03T10:00:00.000Z")}}, QStringLiteral("paid_at")},
            {"date two days ahead", {{QStringLiteral("paid_at"), tomorrowPlus}}, QStringLiteral("paid_at")},
            {"long note", {{QStringLiteral("note"), QString(501, QLatin1Char('a'))}}, QStringLiteral("note")},
            {"note with a control character", {{QStringLiteral("note"), QStringLiteral("a\x1b b")}}, QStringLiteral("note")},
            {"malformed uuid", {{QStringLiteral("uuid"), QStringLiteral("1234")}}, QStringLiteral("uuid")},
        };
        for (const auto &[name, change, field] : rows)
            QTest::newRow(name) << change << field;
    }
    void paymentBodiesAreBounded()
    {
        QFETCH(QJsonObject, change);
        QFETCH(QString, field);
        // The function runs once per row, and static makes the student on the first run and keeps
        // him for the rest. Without it each row would add another student with the same surname.
        static const qint64 studentId = newStudent(QStringLiteral("Sərhədov")).first;
        QJsonObject body = paymentBody(studentId, 50, m_year, 6);
        for (auto it = change.begin(); it != change.end(); ++it) {
            // A null stands for "leave this member out", so the "no amount" row tests a missing
            // member, not one sent as null.
            if (it.value().isNull())
                body.remove(it.key());
            else
                body.insert(it.key(), it.value());
        }
        const Reply r = call("POST", QStringLiteral("/payments"), body);
        QCOMPARE(r.status, 422);
        // Errors are grouped by field, each with a list of messages, and the first message must
        // have some text. Other fields may be named as well without failing the row.
        QVERIFY2(r.errors().contains(field), r.body.constData());
        QVERIFY(!r.errors().value(field).toArray().first().toString().isEmpty());
        // The student is shared by all rows, so this must stay 0 throughout. A payment wrongly
        // taken in one row would also fail the rows after it.
        QCOMPARE(listed(QStringLiteral("Sərhədov")).value(QStringLiteral("meta")).toObject().value(QStringLiteral("total")).toInt(), 0);
    }

    // A group given must be one the student is in; other bounded requests of the desk.
    void otherRequestsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");  // empty: a 422 with a message only
        // Words in braces, such as {student}, are placeholders that the test function fills in,
        // since the records are made there. Day 29 is refused while statusPerMonth() uses 28, the
        // last day that every month has.
        QTest::newRow("invoice due day 29") << QByteArray("POST") << QStringLiteral("/invoices/generate")
                                            << QJsonObject{{QStringLiteral("period_year"), 2030}, {QStringLiteral("period_month"), 1},
                                                           {QStringLiteral("due_day"), 29}}
                                            << QString() << QStringLiteral("due_day");
        QTest::newRow("invoice month 0") << QByteArray("POST") << QStringLiteral("/invoices/generate")
                                         << QJsonObject{{QStringLiteral("period_year"), 2030}, {QStringLiteral("period_month"), 0},
                                                        {QStringLiteral("due_day"), 10}}
                                         << QString() << QStringLiteral("period_month");
        QTest::newRow("invoice without a year") << QByteArray("POST") << QStringLiteral("/invoices/generate")
                                                << QJsonObject{{QStringLiteral("period_month"), 1}, {QStringLiteral("due_day"), 10}}
                                                << QString() << QStringLiteral("period_year");
        QTest::newRow("list month 13") << QByteArray("GET") << QStringLiteral("/payments") << QJsonObject()
                                       << QStringLiteral("period_month=13") << QStringLiteral("period_month");
        QTest::newRow("list year as a word") << QByteArray("GET") << QStringLiteral("/payments") << QJsonObject()
                                             << QStringLiteral("period_year=bu") << QStringLiteral("period_year");
        QTest::newRow("status year 1999") << QByteArray("GET") << QStringLiteral("/payments/status/{student}") << QJsonObject()
                                          << QStringLiteral("year=1999") << QStringLiteral("year");
        // Holds ordinary blanks around a zero-width space, which QString::trimmed() does not
        // remove. Such a reason looks empty and has to be refused as blank.
        QTest::newRow("blank cancel reason") << QByteArray("POST") << QStringLiteral("/payments/{payment}/cancel")
                                             << QJsonObject{{QStringLiteral("reason"), QStringLiteral("  \u200b ")}} << QString()
                                             << QStringLiteral("reason");
        QTest::newRow("long cancel reason") << QByteArray("POST") << QStringLiteral("/payments/{payment}/cancel")
                                            << QJsonObject{{QStringLiteral("reason"), QString(501, QLatin1Char('x'))}} << QString()
                                            << QStringLiteral("reason");
        QTest::newRow("group he is not in") << QByteArray("POST") << QStringLiteral("/payments")
                                            << QJsonObject{{QStringLiteral("group_id"), QStringLiteral("{group}")}} << QString()
                                            << QStringLiteral("group_id");
    }
    void otherRequestsAreBounded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, query);
        QFETCH(QString, field);
        // The student and his payment are made on the first row and shared by the others. The
        // check at the end expects one payment in all, so making one per row would break it from
        // the second row on.
        static const QPair<qint64, QString> student = newStudent(QStringLiteral("Yoxlanov"));
        const qint64 studentId = student.first;
        const QString studentUuid = student.second;
        static const QString paymentUuid = pay(studentId, 20, m_year, 7).value(QStringLiteral("uuid")).toString();
        // QFETCH gives the test its own copy, so replacing the placeholders leaves the table row
        // unchanged.
        path.replace(QStringLiteral("{student}"), studentUuid).replace(QStringLiteral("{payment}"), paymentUuid);
        // The placeholder row gives no usable payment, so its body is replaced by a complete one
        // in which nothing but the group is wrong. The refusal must then come from the membership
        // check. A newly made student has not joined any group, so any existing group will do.
        if (body.value(QStringLiteral("group_id")) == QStringLiteral("{group}")) {
            const QJsonArray groups = call("GET", QStringLiteral("/groups"), {}, QUrlQuery(QStringLiteral("per_page=1"))).json()
                                          .value(QStringLiteral("data")).toArray();
            QVERIFY(!groups.isEmpty());
            body = paymentBody(studentId, 20, m_year, 7);
            body.insert(QStringLiteral("group_id"), groups.first()[QStringLiteral("id")].toInteger());
        }
        const Reply r = call(method, path, body, QUrlQuery(query));
        QCOMPARE(r.status, 422);
        QVERIFY2(r.errors().contains(field), r.body.constData());
        // Nothing was done: the payment stands, uncancelled, and is the student's only one.
        const QJsonArray rows = listed(QStringLiteral("Yoxlanov")).value(QStringLiteral("data")).toArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[QStringLiteral("is_cancelled")].toBool(), false);
    }

    // The list pages as the other lists do, newest first, with the payment's group by name.
    void listPagesNewestFirst()
    {
        const qint64 studentId = newStudent(QStringLiteral("Səhifəli")).first;
        const QJsonObject group = call("GET", QStringLiteral("/groups"), {}, QUrlQuery(QStringLiteral("per_page=1")))
                                      .json().value(QStringLiteral("data")).toArray().first().toObject();
        // Membership has to come first, because a payment for a group the student is not in is
        // refused.
        QCOMPARE(call("POST", QStringLiteral("/groups/") + group.value(QStringLiteral("uuid")).toString() + QStringLiteral("/members"),
                      {{QStringLiteral("student_id"), studentId}}).status, 201);
        const QDate today = QDate::currentDate();
        // Posts the oldest first: 12.00 from two days ago, 11.00 from yesterday and 10.00 from
        // today. Newest first therefore puts 10.00 at the top, and 11.00 and 12.00 follow.
        for (int back = 2; back >= 0; --back)
            pay(studentId, 10 + back, m_year, 8,
                {{QStringLiteral("paid_at"), today.addDays(-back).toString(Qt::ISODate) + QStringLiteral("T09:30:00")},
                 {QStringLiteral("group_id"), group.value(QStringLiteral("id"))}});
        const QJsonObject page1 = listed(QStringLiteral("Səhifəli"), QStringLiteral("&per_page=2"));
        QJsonArray rows = page1.value(QStringLiteral("data")).toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][QStringLiteral("amount")].toDouble(), 10.0);
        // The time was sent without milliseconds and comes back with them, so the server answers
        // in one fixed form whichever was sent.
        QCOMPARE(rows[0][QStringLiteral("paid_at")].toString(), today.toString(Qt::ISODate) + QStringLiteral("T09:30:00.000"));
        QCOMPARE(rows[0][QStringLiteral("group")][QStringLiteral("name")].toString(), group.value(QStringLiteral("name")).toString());
        // Three payments at two a page make two pages. The sum below is 12 + 11 + 10 = 33.00, so
        // it covers the whole selection and not just the two rows on this page.
        QCOMPARE(page1.value(QStringLiteral("meta")).toObject().value(QStringLiteral("last_page")).toInt(), 2);
        QCOMPARE(page1.value(QStringLiteral("meta")).toObject().value(QStringLiteral("sum_amount")).toDouble(), 33.0);
        // A page past the end is not an error: it has no rows but keeps the true total and the
        // page number asked for.
        const QJsonObject past = listed(QStringLiteral("Səhifəli"), QStringLiteral("&per_page=2&page=9"));
        QCOMPARE(past.value(QStringLiteral("data")).toArray().size(), 0);
        QCOMPARE(past.value(QStringLiteral("meta")).toObject().value(QStringLiteral("total")).toInt(), 3);
        QCOMPARE(past.value(QStringLiteral("meta")).toObject().value(QStringLiteral("current_page")).toInt(), 9);
        // At most 100 a page; a receipt number finds its payment.
        QCOMPARE(call("GET", QStringLiteral("/payments"), {}, QUrlQuery(QStringLiteral("per_page=1000"))).json()
                     .value(QStringLiteral("meta")).toObject().value(QStringLiteral("per_page")).toInt(), 100);
        // This is the 11.00 payment, second on the first page. The same search parameter that
        // matches surnames must also find it by its receipt number, and find nothing else.
        const QString receipt = rows[1][QStringLiteral("receipt_no")].toString();
        const QJsonArray found = listed(receipt).value(QStringLiteral("data")).toArray();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()[QStringLiteral("receipt_no")].toString(), receipt);
    }

    // The yearly status of a member with a 10 % discount in a group of 80.00 a month (72.00
    // owed): last year's months are past their due day, next year's are still to come.
    void statusPerMonth()
    {
        // The discount belongs to the student and lowers what he owes each month: 80.00 less 10 %
        // is 72.00. It is separate from the discount given on a single payment.
        const QPair<qint64, QString> student = newStudent(QStringLiteral("Statuslu"), 10);
        const qint64 studentId = student.first;
        const QString studentUuid = student.second;
        // An existing group lends its subject and teacher, so that the new group refers to records
        // that exist. A group of its own gives the test a known fee and a single member.
        const QJsonObject any = call("GET", QStringLiteral("/groups"), {}, QUrlQuery(QStringLiteral("per_page=1")))
                                    .json().value(QStringLiteral("data")).toArray().first().toObject();
        const QJsonObject group = call("POST", QStringLiteral("/groups"),
                                       {{QStringLiteral("name"), QStringLiteral("Kassa qrupu")},
                                        {QStringLiteral("subject_id"), any.value(QStringLiteral("subject_id"))},
                                        {QStringLiteral("teacher_id"), any.value(QStringLiteral("teacher_id"))},
                                        {QStringLiteral("monthly_fee"), 80},
                                        {QStringLiteral("start_date"), QStringLiteral("%1-01-01").arg(m_year - 1)}})
                                      .dataObject();
        const qint64 groupId = group.value(QStringLiteral("id")).toInteger();
        QCOMPARE(call("POST", QStringLiteral("/groups/") + group.value(QStringLiteral("uuid")).toString() + QStringLiteral("/members"),
                      {{QStringLiteral("student_id"), studentId}}).status, 201);
        // He joined when the group began (the API takes a member as joining now).
        QCOMPARE(m_server->db().exec(QStringLiteral("UPDATE group_students SET joined_at = ? WHERE group_id = ?"),
                                     {QDate(m_year - 1, 1, 1).startOfDay().toMSecsSinceEpoch(), groupId}), 1);
        const QJsonObject inGroup{{QStringLiteral("group_id"), groupId}};
        // Pays for the test's group. The group must be named, as the status is worked out group by
        // group.
        auto payFor = [&](int year, int month, const QJsonValue &amount, const QJsonValue &discount) {
            QJsonObject more = inGroup;
            more.insert(QStringLiteral("discount"), discount);
            pay(studentId, amount, year, month, more);
        };
        payFor(m_year - 1, 1, 80, 8);      // paid, with the discount at the desk
        payFor(m_year - 1, 2, 30, 0);      // partly, and the due day passed: overdue
        payFor(m_year + 1, 1, 72, 0);      // paid ahead
        payFor(m_year + 1, 2, 30, 0);      // partly, not due yet
        // Last year's March has an invoice due on the 28th.
        const Reply invoices = call("POST", QStringLiteral("/invoices/generate"),
                                    {{QStringLiteral("period_year"), m_year - 1}, {QStringLiteral("period_month"), 3},
                                     {QStringLiteral("due_day"), 28}});
        QCOMPARE(invoices.status, 200);
        // The run covers all groups, so other members may be invoiced too. The exact count is
        // therefore left open, and the has_invoice column below shows that this student got his.
        QVERIFY(invoices.json().value(QStringLiteral("count")).toInt() >= 1);

        // Picks the test's group out of the yearly status. It gives an empty object when the
        // request fails or the group is absent, which the loop below checks before reading any
        // month.
        auto status = [&](int year) {
            const Reply r = call("GET", QStringLiteral("/payments/status/") + studentUuid, {},
                                 QUrlQuery(QStringLiteral("year=%1").arg(year)));
            const QJsonObject d = r.dataObject();
            for (const auto &g : d.value(QStringLiteral("groups")).toArray()) {
                if (g[QStringLiteral("group")][QStringLiteral("id")].toInteger() == groupId)
                    return g.toObject();
            }
            return QJsonObject();
        };
        // month: expected, paid, status, has_invoice
        const QList<std::tuple<int, int, double, double, QString, bool>> expected = {
            {m_year - 1, 1, 72, 72, QStringLiteral("paid"), false},
            {m_year - 1, 2, 72, 30, QStringLiteral("overdue"), false},
            {m_year - 1, 3, 72, 0, QStringLiteral("overdue"), true},
            {m_year + 1, 1, 72, 72, QStringLiteral("paid"), false},
            {m_year + 1, 2, 72, 30, QStringLiteral("partial"), false},
            {m_year + 1, 3, 72, 0, QStringLiteral("pending"), false},
        };
        for (const auto &[year, month, owed, paid, word, invoiced] : expected) {
            const QJsonObject g = status(year);
            QVERIFY2(!g.isEmpty(), qPrintable(QString::number(year)));
            QCOMPARE(g.value(QStringLiteral("monthly_fee")).toDouble(), 80.0);
            // The months are listed from January, so month 3 is at index 2. The check on "month"
            // that follows confirms the position before the figures are trusted.
            const QJsonObject m = g.value(QStringLiteral("months")).toArray().at(month - 1).toObject();
            QCOMPARE(m.value(QStringLiteral("month")).toInt(), month);
            QCOMPARE(m.value(QStringLiteral("expected")).toDouble(), owed);
            QCOMPARE(m.value(QStringLiteral("paid")).toDouble(), paid);
            QCOMPARE(m.value(QStringLiteral("status")).toString(), word);
            QCOMPARE(m.value(QStringLiteral("has_invoice")).toBool(), invoiced);
        }
        // Last year is all owed; next year nothing is owed yet, and what was paid ahead shows.
        QCOMPARE(status(m_year - 1).value(QStringLiteral("total_expected")).toDouble(), 12 * 72.0);
        // January's 80 less 8 and February's 30 make 72 + 30 = 102.00, so the total adds final
        // amounts after the discount at the desk.
        QCOMPARE(status(m_year - 1).value(QStringLiteral("total_paid")).toDouble(), 102.0);
        // A single month of next year still shows 72.00 as expected, but the yearly total leaves
        // out months that are yet to come. The payments made ahead, again 72 + 30, count in
        // total_paid all the same.
        QCOMPARE(status(m_year + 1).value(QStringLiteral("total_expected")).toDouble(), 0.0);
        QCOMPARE(status(m_year + 1).value(QStringLiteral("total_paid")).toDouble(), 102.0);
    }

    // The invoice run makes one invoice per member and month; the same month again makes none.
    void invoiceRunTwiceCreatesNothingTheSecondTime()
    {
        // Needs the current month to have no invoices yet, since the count returned is compared
        // with all rows of that month in the table. The earlier run in statusPerMonth() was for
        // March of last year and does not interfere.
        const Reply first = call("POST", QStringLiteral("/invoices/generate"),
                                 {{QStringLiteral("period_year"), m_year}, {QStringLiteral("period_month"), QDate::currentDate().month()},
                                  {QStringLiteral("due_day"), 10}});
        QCOMPARE(first.status, 200);
        const int made = first.json().value(QStringLiteral("count")).toInt();
        QVERIFY(made > 0);
        QCOMPARE(m_server->db().one(QStringLiteral("SELECT COUNT(*) AS n FROM invoices WHERE period_year = ? AND period_month = ?"),
                                    {m_year, QDate::currentDate().month()}).value(QStringLiteral("n")).toInt(), made);
        // Sent with another due day on purpose of the comparison: a member's invoice is recognised
        // by its month, so a changed day neither makes a new one nor counts as one made. The run
        // still answers 200 with a message.
        const Reply second = call("POST", QStringLiteral("/invoices/generate"),
                                  {{QStringLiteral("period_year"), m_year}, {QStringLiteral("period_month"), QDate::currentDate().month()},
                                   {QStringLiteral("due_day"), 15}});
        QCOMPARE(second.status, 200);
        QCOMPARE(second.json().value(QStringLiteral("count")).toInt(), 0);
        QVERIFY(!second.json().value(QStringLiteral("message")).toString().isEmpty());
    }

    // Stops the server while the application object and the temporary directory still exist. Qt
    // Test calls this last, and reset() does nothing if the server was never made.
    void cleanupTestCase() { m_server.reset(); }
};

// Supplies main() with the application object that the event loops and sockets need. The .moc file
// is included because the class with Q_OBJECT is defined in a .cpp file, not in a header.
QTEST_MAIN(TstDevServerPayments)
#include "tst_devserver_payments.moc"
