// The payments repository against a scripted server: the list's query and reading (missing meta,
// unknown methods, a payment without a date, answers of the wrong shape), the bodies of the
// writes, the yearly status, the invoice run, uuids refused before a request, and the failure row.
#include "core/errors/failures.h"
#include "core/utils/wire.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/payments_api.h"
#include "data/repositories/payments_repository_impl.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::outcomeText;
using dersova::test::FakeRequest;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

// The tests drive the real repository, endpoint class and HTTP client against a scripted server,
// so both the request sent and the reading of the answer are checked. A request test builds its
// own Fixture, registers answers, awaits a repository call, then compares the outcome or the
// logged request. Many tables write the expected result as one short text, for success and failure
// alike, so a single comparison covers both. The metatype declarations let the project's types
// travel as table columns, which Qt Test stores by metatype.
Q_DECLARE_METATYPE(dersova::PaymentsQuery)
Q_DECLARE_METATYPE(dersova::NewPayment)
Q_DECLARE_METATYPE(dersova::PaymentMethod)
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

namespace {

// Both have the usual 36-character form with hyphens, as the repository demands. They differ, so a
// payment uuid used where a student's belongs would miss the scripted path.
const QString kPayment = QStringLiteral("00000000-0000-4000-8000-0000000000a1");
const QString kStudent = QStringLiteral("00000000-0000-4000-8000-0000000000b2");

// Member order matters: the client needs the server's address, the api needs the client and the
// repository needs the api. Members are built from top to bottom, so moving one up would use an
// object that does not exist yet.
struct Fixture {
    FakeServer server;
    HttpClient client;
    PaymentsApi api{client};
    PaymentsRepositoryImpl repository{api};

    // An empty address means the fixture's own server; unreachableServerIsNetworkFailure passes
    // another. Retries are off, so a failing answer is not asked for again and the request count
    // stays exact.
    explicit Fixture(QUrl baseUrl = {}) : client(baseUrl.isEmpty() ? server.baseUrl() : baseUrl, nullptr, /*retries=*/false) {}

    const FakeRequest &last() const { return server.lastRequest(); }
    QString lastBody() const
    {
        // Parsing and writing the body again removes differences in spacing and key order, so
        // tests can compare plain text. A body that is not a JSON object comes out as {}.
        return QString::fromUtf8(QJsonDocument(last().json().toObject()).toJson(QJsonDocument::Compact));
    }
    // Nothing was sent: a request through the same client arrives first in the log.
    bool nothingSentBefore() { return await(client.request("GET", "/ping")).finished && server.requestCount() == 1; }
};

// The query's items in their order, decoded: "search=Əli & Co+1|page=1|per_page=50".
QString itemsOf(const QUrlQuery &query)
{
    QStringList out;
    // The query is split into items before decoding, so an & that was not escaped in a search
    // would show up as an extra item instead of passing unnoticed.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        out << item.first + '=' + item.second;
    return out.join('|');
}

QJsonObject paymentJson(const QJsonObject &extra = {})
{
    // A complete row whose numbers agree: 120 less a discount of 12.5 gives the final 107.5.
    QJsonObject o{{"id", 11}, {"uuid", kPayment}, {"receipt_no", "Q-2025-000042"}, {"student_id", 7}, {"group_id", 4},
                  {"period_year", 2025}, {"period_month", 3}, {"amount", 120}, {"discount", 12.5}, {"final_amount", 107.5},
                  {"method", "card"}, {"paid_at", "2025-03-14T10:30:00"}, {"received_by", 2}, {"note", "Mart ayı"},
                  {"is_cancelled", false}, {"cancel_reason", QJsonValue::Null},
                  {"student", QJsonObject{{"first_name", "Aysel"}, {"last_name", "Məmmədova"}}},
                  {"group", QJsonObject{{"name", "İngilis dili B1"}}}};
    // insert replaces a key that already exists, so a test can spoil one member, for example
    // method with the number 2, and keep the rest valid. It cannot take a key away.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Undefined means that the answer has no meta key at all, which is different from sending meta as
// null.
QJsonObject listOf(const QJsonArray &rows, const QJsonValue &meta = QJsonValue::Undefined)
{
    QJsonObject body{{"data", rows}};
    if (!meta.isUndefined())
        body.insert("meta", meta);
    return body;
}

NewPayment aNewPayment()
{
    NewPayment p;
    p.uuid = kPayment;
    p.studentId = 7;
    p.groupId = 4;
    p.periodYear = 2025;
    p.periodMonth = 3;
    p.amount = 12.5;  // "12,5" as the form normalised it
    p.discount = 0;
    p.method = PaymentMethod::card;
    p.paidAt = QDateTime(QDate(2025, 3, 14), QTime(0, 0));
    // The spaces at both ends are deliberate: createBody expects "Mart ayı" without them.
    p.note = QStringLiteral(" Mart ayı ");
    return p;
}

} // namespace

// A slot with a partner ending in _data runs once for each row of that table. QFETCH finds columns
// by name and type, so both must match what addColumn declared.
class TestPaymentsRepository : public QObject {
    Q_OBJECT
private slots:
    void listQuery_data()
    {
        QTest::addColumn<PaymentsQuery>("query");
        QTest::addColumn<QString>("sent");
        PaymentsQuery plain;
        // Page and page size are sent even when no filter is set.
        QTest::newRow("no filter") << plain << "page=1|per_page=50";
        PaymentsQuery all = plain;
        all.search = QStringLiteral("Əli & Co+1");
        all.periodYear = 2025;
        all.periodMonth = 3;
        all.page = 2;
        QTest::newRow("search, period, second page") << all << "search=Əli & Co+1|period_year=2025|period_month=3|page=2|per_page=50";
        // The month filter does not depend on the year, and a search set to an empty string adds
        // no item to the query.
        PaymentsQuery emptySearch = plain;
        emptySearch.search = QString();
        emptySearch.periodMonth = 12;
        QTest::newRow("empty search left out, month alone") << emptySearch << "period_month=12|page=1|per_page=50";
    }

    void listQuery()
    {
        QFETCH(PaymentsQuery, query);
        QFETCH(QString, sent);
        Fixture f;
        // An empty list is a sufficient answer here, as only the request is of interest.
        f.server.on("GET", "/payments", FakeResponse::json(listOf({})));
        auto page = await(f.repository.list(query));
        QVERIFY2(page.ok(), qPrintable(outcomeText(page)));
        QCOMPARE(f.last().routePath, "/payments");
        QCOMPARE(itemsOf(f.last().query), sent);
    }

    void listIsRead()
    {
        Fixture f;
        // The first row is complete. The second gives the student id as text and the cancelled
        // flag as 1, both of which must be accepted. The third has text in place of a date and
        // only a first name.
        f.server.on("GET", "/payments", FakeResponse::json(listOf(
            {paymentJson(),
             // Words this client has no method for, no date, no names.
             QJsonObject{{"uuid", kPayment}, {"student_id", "9"}, {"method", "bank_transfer"}, {"student", QJsonValue::Null},
                         {"group", QJsonValue::Null}, {"is_cancelled", 1}, {"cancel_reason", "Səhv məbləğ"}},
             QJsonObject{{"method", "mobile"}, {"paid_at", "sabah"}, {"student", QJsonObject{{"first_name", " Kamran "}}}}},
            QJsonObject{{"total", 120}, {"sum_amount", 99.99}, {"current_page", 2}, {"last_page", 3}, {"per_page", 50}})));
        auto page = await(f.repository.list(PaymentsQuery{}));
        QVERIFY2(page.ok(), qPrintable(outcomeText(page)));
        // The total is 120 although three rows came, so it must be taken from meta and not counted
        // from the rows.
        QCOMPARE(page.value->total, 120);
        QCOMPARE(page.value->sum, 99.99);
        QCOMPARE(page.value->currentPage, 2);
        QCOMPARE(page.value->lastPage, 3);
        QCOMPARE(page.value->items.size(), 3);

        const PaymentListItem &full = page.value->items.at(0);
        // Comparing the whole record also covers the members not set here: the row's false
        // cancelled flag and null reason must give the same values as a default Payment.
        Payment expected;
        expected.id = 11;
        expected.uuid = kPayment;
        expected.receiptNo = "Q-2025-000042";
        expected.studentId = 7;
        expected.groupId = 4;
        expected.periodYear = 2025;
        expected.periodMonth = 3;
        expected.amount = 120;
        expected.discount = 12.5;
        expected.finalAmount = 107.5;
        expected.method = PaymentMethod::card;
        expected.methodWord = "card";
        expected.paidAt = QDateTime(QDate(2025, 3, 14), QTime(10, 30));
        expected.receivedBy = 2;
        expected.note = "Mart ayı";
        QCOMPARE(full.payment, expected);
        QCOMPARE(full.studentName, "Aysel Məmmədova");
        QCOMPARE(full.groupName, "İngilis dili B1");

        const PaymentListItem &bare = page.value->items.at(1);
        QCOMPARE(bare.payment.method, PaymentMethod::cash);
        QCOMPARE(bare.payment.methodWord, "bank_transfer");  // kept for its label
        QVERIFY(!bare.payment.paidAt.has_value());  // never an invented date
        QCOMPARE(bare.payment.studentId, qint64(9));
        QVERIFY(bare.payment.isCancelled);
        QCOMPARE(bare.payment.cancelReason, std::optional<QString>("Səhv məbləğ"));
        // A missing student is shown as a dash, while a missing group gives an empty name.
        QCOMPARE(bare.studentName, "—");
        QCOMPARE(bare.groupName, QString());

        const PaymentListItem &third = page.value->items.at(2);
        QCOMPARE(third.payment.method, PaymentMethod::cash);
        QVERIFY(!third.payment.paidAt.has_value());
        // The name is trimmed, and the absent last name leaves no trailing space.
        QCOMPARE(third.studentName, "Kamran");
    }

    // Every method word the server may send has a label; a record reads only its three methods.
    void methodWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::addColumn<PaymentMethod>("read");
        QTest::newRow("cash") << "cash" << "Nağd" << PaymentMethod::cash;
        QTest::newRow("card") << "card" << "Kart" << PaymentMethod::card;
        QTest::newRow("transfer") << "transfer" << "Köçürmə" << PaymentMethod::transfer;
        // Shares its label with transfer, yet the record reads it as cash: the label and the enum
        // value are decided separately.
        QTest::newRow("bank_transfer") << "bank_transfer" << "Köçürmə" << PaymentMethod::cash;
        QTest::newRow("mobile") << "mobile" << "Mobil" << PaymentMethod::cash;
        // Matching is case-sensitive. "Card" is not "card", so it is shown as it came and read as
        // cash.
        QTest::newRow("another word") << "Card" << "Card" << PaymentMethod::cash;
    }

    void methodWords()
    {
        QFETCH(QString, word);
        QFETCH(QString, label);
        QFETCH(PaymentMethod, read);
        QCOMPARE(paymentMethodWordLabel(word), label);
        QCOMPARE(paymentMethodFromString(word), read);
    }

    // Missing parts of the envelope have their defaults; a member of the wrong JSON type is a
    // failure to show, never an uncaught error.
    void listEnvelope_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("read");
        // The placeholder takes the name of the member that could not be read, so each row also
        // checks that the message points at the right one.
        const QString malformed = QStringLiteral("UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (%1)");
        // One row arrives but the total stays 0: without meta the totals take their defaults and
        // are not worked out from the rows.
        QTest::newRow("no meta") << listOf({paymentJson()}) << "1 rows, total 0, sum 0, page 1/1";
        QTest::newRow("meta without total and sum")
            << listOf({}, QJsonObject{{"current_page", 1}, {"last_page", 1}}) << "0 rows, total 0, sum 0, page 1/1";
        // Unlike meta, data has no default, so an answer without it is a failure and not an empty
        // list.
        QTest::newRow("no data") << QJsonObject{{"meta", QJsonObject{{"total", 3}}}} << malformed.arg("data");
        QTest::newRow("data as text") << QJsonObject{{"data", "x"}} << malformed.arg("data");
        // Text is refused here because it holds no number; the last row of this table shows
        // numeric text being accepted for the year and month.
        QTest::newRow("sum as text of no number") << listOf({}, QJsonObject{{"sum_amount", "çox"}}) << malformed.arg("sum_amount");
        // One unreadable member makes the whole list fail; the row is not dropped or filled in.
        QTest::newRow("amount as object") << listOf({paymentJson({{"amount", QJsonObject{}}})}) << malformed.arg("amount");
        QTest::newRow("method as number") << listOf({paymentJson({{"method", 2}})}) << malformed.arg("method");
        // The flag may be a boolean or a number, as listIsRead shows with 1, but a word is
        // refused.
        QTest::newRow("cancelled as text") << listOf({paymentJson({{"is_cancelled", "bəli"}})}) << malformed.arg("is_cancelled");
        QTest::newRow("student as text") << listOf({paymentJson({{"student", "Aysel"}})}) << malformed.arg("student");
        QTest::newRow("year and month as numeric text")
            << listOf({paymentJson({{"period_year", "2025"}, {"period_month", "3"}})}) << "1 rows, total 0, sum 0, page 1/1";
    }

    void listEnvelope()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, read);
        Fixture f;
        f.server.on("GET", "/payments", FakeResponse::json(body));
        auto page = await(f.repository.list(PaymentsQuery{}));
        // Checked before the outcome is put into words, so a call that never ended fails here and
        // not as a confusing text difference.
        QVERIFY(page.finished);
        const QString got = page.ok() ? QStringLiteral("%1 rows, total %2, sum %3, page %4/%5")
                                            .arg(page.value->items.size())
                                            .arg(page.value->total)
                                            .arg(page.value->sum)
                                            .arg(page.value->currentPage)
                                            .arg(page.value->lastPage)
                                      : outcomeText(page);
        QCOMPARE(got, read);
    }

    // The body of a new payment (keys compared in the JSON's own sorted order): the record uuid,
    // amounts as numbers in whole qəpik, the date as local time without a zone, the group and note
    // only when given.
    void createBody_data()
    {
        QTest::addColumn<NewPayment>("payment");
        QTest::addColumn<QString>("body");
        const NewPayment p = aNewPayment();
        // A discount of 0 is still sent as a number; only the group and the note can be left out.
        QTest::newRow("group, note, 12,5")
            << p
            << QString(R"({"amount":12.5,"discount":0,"group_id":4,"method":"card","note":"Mart ayı",)"
                       R"("paid_at":"2025-03-14T00:00:00.000","period_month":3,"period_year":2025,"student_id":7,"uuid":"%1"})")
                   .arg(kPayment);
        NewPayment general = p;
        general.groupId.reset();
        // A note of blanks only is empty after trimming, so the key is missing from the expected
        // body, just like the group that was reset.
        general.note = QStringLiteral("   ");
        // Rounded to two decimals on the way out: 33.333 is sent as 33.33.
        general.amount = 33.333;
        general.discount = 1.5;
        general.method = PaymentMethod::transfer;
        // Four hours are added to 20:00 on the 13th, so the expected body has the 14th: the day
        // changes with the time. Formatting the UTC value directly would record the payment a day
        // early.
        general.paidAt = QDateTime(QDate(2025, 3, 13), QTime(20, 0), Qt::UTC);  // 00:00 in Baku
        QTest::newRow("general payment, blank note, utc time")
            << general
            << QString(R"({"amount":33.33,"discount":1.5,"method":"transfer","paid_at":"2025-03-14T00:00:00.000",)"
                       R"("period_month":3,"period_year":2025,"student_id":7,"uuid":"%1"})")
                   .arg(kPayment);
    }

    void createBody()
    {
        QFETCH(NewPayment, payment);
        QFETCH(QString, body);
        Fixture f;
        f.server.on("POST", "/payments", FakeResponse::json(201, QJsonObject{{"data", paymentJson()}}));
        auto stored = await(f.repository.create(payment));
        QVERIFY2(stored.ok(), qPrintable(outcomeText(stored)));
        QCOMPARE(f.last().routePath, "/payments");
        QCOMPARE(f.lastBody(), body);
        // These values exist only in the scripted answer (the payment sent was for 12.5), so they
        // show that create returns the server's record and not an echo of its argument.
        QCOMPARE(stored.value->receiptNo, "Q-2025-000042");
        QCOMPARE(stored.value->finalAmount, 107.5);
    }

    void cancelAndInvoiceRun()
    {
        Fixture f;
        f.server.on("POST", "/payments/" + kPayment + "/cancel", FakeResponse::json(QJsonObject{{"message", "Ləğv edildi"}}));
        QVERIFY(await(f.repository.cancel(kPayment, "Səhv məbləğ")).ok());
        QCOMPARE(f.lastBody(), R"({"reason":"Səhv məbləğ"})");

        // Queued answers are used in order, one for each call below: a count, no count, and a
        // count that is text. A call added or moved between them would shift the answers.
        f.server.enqueue("POST", "/invoices/generate", {FakeResponse::json(QJsonObject{{"count", 4}, {"message", "4 faktura"}}),
                                                       FakeResponse::json(QJsonObject{{"message", "Yeni faktura yoxdur"}}),
                                                       FakeResponse::json(QJsonObject{{"count", "dörd"}})});
        QCOMPARE(await(f.repository.generateInvoices(10, 3, 2025)).value, std::optional<int>(4));
        QCOMPARE(f.last().routePath, "/invoices/generate");
        // The arguments are due day, month and year, all plain numbers. Three different values
        // make a swapped pair visible in the body.
        QCOMPARE(f.lastBody(), R"({"due_day":10,"period_month":3,"period_year":2025})");
        // An answer with only a message means that no invoice was made, which is 0 and not a
        // failure.
        QCOMPARE(await(f.repository.generateInvoices(10, 3, 2025)).value, std::optional<int>(0));
        QCOMPARE(outcomeText(await(f.repository.generateInvoices(10, 3, 2025))),
                 "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (count)");
    }

    void studentStatus_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("read");
        // The months cover three cases: paid in full with an invoice, partly paid without the
        // invoice flag, and a bare month number. The last must read as pending and without an
        // invoice. The paid total is 80 + 40.5 = 120.5, and the expected one is 3 × 80 = 240.
        const QJsonObject full{{"year", 2025}, {"groups", QJsonArray{QJsonObject{
            {"group", QJsonObject{{"id", 4}, {"uuid", kStudent}, {"name", "İngilis dili B1"}}},
            {"monthly_fee", 80}, {"total_paid", 120.5}, {"total_expected", 240},
            {"months", QJsonArray{QJsonObject{{"month", 1}, {"expected", 80}, {"paid", 80}, {"status", "paid"}, {"has_invoice", true}},
                                  QJsonObject{{"month", 2}, {"expected", 80}, {"paid", 40.5}, {"status", "partial"}},
                                  QJsonObject{{"month", 3}}}}}}}};
        QTest::newRow("one group") << full << "group 4 paid 120.5 of 240: 1 paid invoice, 2 partial, 3 pending";
        // A missing groups list is read as no groups and gives an empty text, whereas the next
        // row, with a groups member of the wrong type, fails.
        QTest::newRow("no groups") << QJsonObject{{"year", 2025}} << "";
        QTest::newRow("groups as object") << QJsonObject{{"groups", QJsonObject{}}}
                                          << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (groups)";
        // The failure names the list that holds the bad element, since the element has no name of
        // its own.
        QTest::newRow("month as text") << QJsonObject{{"groups", QJsonArray{QJsonObject{{"months", QJsonArray{"yanvar"}}}}}}
                                       << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (months)";
    }

    void studentStatus()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, read);
        Fixture f;
        f.server.on("GET", "/payments/status/" + kStudent, FakeResponse::json(QJsonObject{{"data", data}}));
        auto status = await(f.repository.studentStatus(kStudent, 2025));
        QVERIFY(status.finished);
        // Checked for each row, the failing ones included, since the request goes out before the
        // answer can be found malformed.
        QCOMPARE(itemsOf(f.last().query), "year=2025");
        QString got;
        // The value is read only on success; a failure is compared by its text.
        if (!status.ok()) {
            got = outcomeText(status);
        } else {
            QStringList groups;
            for (const StudentGroupYearStatus &g : *status.value) {
                QStringList months;
                // Status and invoice mark go into one arg call, which fills both places at once,
                // so a percent sign within the status could not be taken for a placeholder.
                for (const StudentPaymentMonth &m : g.months)
                    months << QStringLiteral("%1 %2%3").arg(m.month).arg(m.status, m.hasInvoice ? " invoice" : "");
                groups << QStringLiteral("group %1 paid %2 of %3: %4").arg(g.groupId).arg(g.totalPaid).arg(g.totalExpected)
                              .arg(months.join(", "));
            }
            got = groups.join("; ");
        }
        QCOMPARE(got, read);
    }

    // A uuid that is not one never reaches a request path.
    void foreignUuidIsRefusedBeforeSending_data()
    {
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("uuid");
        // Put into the path unchecked, this would climb out of payments and address a student
        // instead.
        QTest::newRow("cancel, a path") << false << "../students/" + kStudent;
        QTest::newRow("cancel, empty") << false << QString();
        // QUuid itself accepts the form in braces, so parsing with it alone would not be enough to
        // refuse this.
        QTest::newRow("status, braces") << true << "{" + kStudent + "}";
        // 35 characters plus "?" make the usual 36, so a check of the length alone would let it
        // through, and the "?" would start a query.
        QTest::newRow("status, query") << true << kStudent.left(35) + "?";
    }

    void foreignUuidIsRefusedBeforeSending()
    {
        QFETCH(bool, status);
        QFETCH(QString, uuid);
        Fixture f;
        // The server would answer any payments request with success, so a uuid that slipped
        // through would not produce the expected refusal.
        f.server.on("*", "/payments*", FakeResponse::json(QJsonObject{{"data", QJsonObject{}}}));
        const QString refusal = status ? outcomeText(await(f.repository.studentStatus(uuid, 2025)))
                                       : outcomeText(await(f.repository.cancel(uuid, "x")));
        QCOMPARE(refusal, "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (uuid)");
        // Must come after the refused call: the ping adds one request, so a count of 1 means that
        // the call before it sent none.
        QVERIFY(f.nothingSentBefore());
    }

    // The payments row of the failure table, on each kind of call; the reads apply the status
    // check too, so a refusal is never an empty month.
    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        // The bracketed part is added by failureOf from the failure's field errors.
        QTest::newRow("create 422 with field errors")
            << "create" << FakeResponse::error(422, "Məbləğ düzgün deyil", {{"amount", QJsonArray{"Məbləğ 0-dan böyük olmalıdır"}}})
            << "ValidationFailure: Məbləğ düzgün deyil [amount: Məbləğ 0-dan böyük olmalıdır]";
        QTest::newRow("create 422 without message") << "create" << FakeResponse::empty(422) << "ValidationFailure: Yanlış məlumat";
        QTest::newRow("list 403") << "list" << FakeResponse::error(403, "Yalnız admin") << "ForbiddenFailure: Yalnız admin";
        QTest::newRow("list 403 without body") << "list" << FakeResponse::empty(403) << "ForbiddenFailure: İcazə yoxdur";
        QTest::newRow("status 404") << "status" << FakeResponse::error(404, "Tələbə tapılmadı") << "NotFoundFailure: Tələbə tapılmadı";
        // A status without a failure type of its own still keeps the server's message, which tells
        // the user why the cancel was refused.
        QTest::newRow("cancel 409") << "cancel" << FakeResponse::error(409, "Artıq ləğv edilib") << "UnknownFailure: Artıq ləğv edilib";
        // For server errors the message in the body is dropped and a general text shown, so
        // internal words do not reach the user. A 502 with no body gives the same text.
        QTest::newRow("invoices 500 with message")
            << "invoices" << FakeResponse::error(500, "SQLITE_BUSY") << "ServerFailure: Server xətası";
        QTest::newRow("list 502") << "list" << FakeResponse::empty(502) << "ServerFailure: Server xətası";
    }

    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        Fixture f;
        // The two patterns cover the paths of all five operations, so one scripted answer serves
        // whichever operation the row names.
        f.server.on("*", "/payments*", answer);
        f.server.on("*", "/invoices*", answer);
        QCOMPARE(failureOf(f, operation), failure);
    }

    void unreachableServerIsNetworkFailure()
    {
        // The fixture's own server still exists, but the client is pointed at a port where nothing
        // listens, so the connection itself fails and no status code is involved.
        Fixture f(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())));
        for (const QString &operation : QStringList{"list", "create", "cancel", "status", "invoices"})
            QCOMPARE(failureOf(f, operation), "NetworkFailure: Şəbəkə xətası");
    }

private:
    // Stands outside the slots section, so Qt Test does not run it as a test. It performs the
    // named operation with valid arguments, so the failure can only come from the server or the
    // connection.
    static QString failureOf(Fixture &f, const QString &operation)
    {
        // Generic because each operation's outcome has a different value type. That makes the call
        // below depend on a template parameter, which is why it needs the word template before
        // errorAs.
        auto describe = [](const auto &outcome) {
            QString text = outcomeText(outcome);
            outcome.template errorAs<ValidationFailure>([&](const ValidationFailure &v) {
                // Adds one bracket for each field, with its messages joined by commas, such as "
                // [amount: ...]" for the 422 row. Without field errors the text stays as it was.
                for (auto it = v.errors().begin(); it != v.errors().end(); ++it)
                    text += QStringLiteral(" [%1: %2]").arg(it.key(), it.value().join(", "));
            });
            return text;
        };
        if (operation == "list")
            return describe(await(f.repository.list(PaymentsQuery{})));
        if (operation == "create")
            return describe(await(f.repository.create(aNewPayment())));
        if (operation == "cancel")
            return describe(await(f.repository.cancel(kPayment, "x")));
        if (operation == "status")
            return describe(await(f.repository.studentStatus(kStudent, 2025)));
        // Also reached by any name not matched above, so a misspelt operation in a table would run
        // the invoice call without a warning.
        return describe(await(f.repository.generateInvoices(10, 3, 2025)));
    }
};

// Creates a QCoreApplication, enough for the event loop that the network calls need, without a
// display. The moc include after it is required because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestPaymentsRepository)
#include "tst_payments_repository.moc"
