// The cash desk's state holder over the real repository and a scripted server: the current month
// first, search / period / page rules, a stale answer dropped, the outcomes of a new payment, a
// cancellation and an invoice run; and the receipt download's refusal of a foreign uuid.
#include "data/remote/api_client.h"
#include "data/remote/endpoints/payments_api.h"
#include "data/repositories/payments_repository_impl.h"
#include "features/payments/payments_controller.h"
#include "features/payments/payments_providers.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "support/round_trip.h"
#include "tst_students_fixture.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::outcomeText;
using dersova::test::waitUntil;
using dersova::test::FakeGate;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

// Lets FakeResponse be a column of a data table, since QTest keeps its values by metatype. The
// macro has to stand outside any namespace, with the full type name, and before the first
// addColumn that uses it.
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

namespace {

// A well-formed uuid. It serves as the id in the answers, as part of request paths and as the base
// of the receipt's file name.
const QString kPayment = QStringLiteral("00000000-0000-4000-8000-0000000000a1");

// One complete payment row. The given first name is what tells answers apart: "Leyla" comes back
// as the student "Leyla Əliyev".
QJsonObject paymentJson(const QString &name)
{
    return {{"id", 1}, {"uuid", kPayment}, {"receipt_no", "Q-2025-000001"}, {"student_id", 7}, {"period_year", 2025},
            {"period_month", 3}, {"amount", 80}, {"discount", 0}, {"final_amount", 80}, {"method", "cash"},
            {"paid_at", "2025-03-14T10:30:00"}, {"student", QJsonObject{{"first_name", name}, {"last_name", "Əliyev"}}}};
}

// Total and sum are free of the single row, so a page can claim 9 payments worth 900 and be
// recognised by these numbers.
QJsonObject pageOf(const QString &name, int total = 1, double sum = 80)
{
    return {{"data", QJsonArray{paymentJson(name)}},
            {"meta", QJsonObject{{"total", total}, {"sum_amount", sum}, {"current_page", 1}, {"last_page", 1}}}};
}

// The query's items in their order, decoded; the current year and month written as Y and M.
QString itemsOf(const QUrlQuery &query)
{
    const QDate today = QDate::currentDate();
    QStringList out;
    // The order of the items is kept, so the expected texts fix the order of the parameters as
    // well as their values.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        QString value = item.second;
        if (item.first == "period_year" && value == QString::number(today.year()))
            value = "Y";
        if (item.first == "period_month" && value == QString::number(today.month()))
            value = "M";
        out << item.first + '=' + value;
    }
    return out.join('|');
}

// The controller over the real repository, with members in the order in which they need each
// other. Retries are off and no token store is given, so a failed answer costs exactly one request
// and the tests can count on the numbers.
struct Fixture {
    FakeServer server;
    HttpClient client{server.baseUrl(), nullptr, /*retries=*/false};
    PaymentsApi api{client};
    PaymentsRepositoryImpl repository{api};
    std::unique_ptr<PaymentsController> controller;
    bool loaded = false;  // the first load ended

    Fixture()
    {
        // Has to be scripted before the controller is built, because the controller starts its
        // first load by itself.
        server.on("GET", "/payments", FakeResponse::json(pageOf("Aysel")));
        controller = std::make_unique<PaymentsController>(&repository);
        // Kept in a field because a failed QVERIFY in here would only leave the constructor and
        // let the test go on. Each test checks it first.
        loaded = waitUntil([this] { return controller->kind() == ListControllerBase::Kind::Loaded; });
    }
    // Counts the list loads alone; creating, cancelling and pinging use another method or path.
    int listRequests() const { return int(server.requests("GET", "/payments").size()); }
    // Needs at least one list request, which a successful first load guarantees.
    QString lastList() const { return itemsOf(server.requests("GET", "/payments").constLast().query); }
    // Whatever the controller sent before has arrived once this answer is back.
    bool roundTrip() { return await(client.request("GET", "/ping")).finished; }
};

} // namespace

// Each test has its own server and controller, so request counts start afresh. A check that
// something was not sent first makes a round trip, since a count read at once could miss a request
// still on its way.
class TestPaymentsController : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheCurrentMonth()
    {
        Fixture f;
        QVERIFY(f.loaded);
        QCOMPARE(f.controller->kind(), ListControllerBase::Kind::Loaded);
        QCOMPARE(f.lastList(), "period_year=Y|period_month=M|page=1|per_page=50");
        const PaymentsLoaded *page = f.controller->loaded();
        // The loaded page carries the query it answers, so it can be held against the default one.
        QCOMPARE(page->query, PaymentsController::defaultQuery());
        // The name is put together from the nested student's first and last name, while the sum
        // comes from the answer's meta part and is not added up from the rows.
        QCOMPARE(page->items.first().studentName, "Aysel Əliyev");
        QCOMPARE(page->sum, 80.0);
    }

    // Steps: "search:<text>", "filter:<year|->,<month|->" ("-" is "all"), "page:<n>".
    void queryRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("sent");
        // The blanks around the name are dropped before it is sent.
        QTest::newRow("search keeps the period") << QStringList{"search:  Aysel "}
                                                 << "search=Aysel|period_year=Y|period_month=M|page=1|per_page=50";
        QTest::newRow("blank search removes it") << QStringList{"search:Aysel", "search:  "}
                                                 << "period_year=Y|period_month=M|page=1|per_page=50";
        // A missing month is left out of the request altogether, not sent as an empty value; the
        // same goes for the year in the next row.
        QTest::newRow("all months keeps the year") << QStringList{"filter:2024,-"} << "period_year=2024|page=1|per_page=50";
        QTest::newRow("all years keeps the month") << QStringList{"filter:-,5"} << "period_month=5|page=1|per_page=50";
        QTest::newRow("all of both") << QStringList{"search:Aysel", "filter:-,-"} << "search=Aysel|page=1|per_page=50";
        QTest::newRow("a page keeps the filters") << QStringList{"search:Aysel", "filter:2024,2", "page:3"}
                                                  << "search=Aysel|period_year=2024|period_month=2|page=3|per_page=50";
        // Page 3 belonged to the old result and may not exist in the new one, so a search starts
        // over. The filter row below keeps the same rule.
        QTest::newRow("a new search is page 1") << QStringList{"page:3", "search:Kamran"}
                                                << "search=Kamran|period_year=Y|period_month=M|page=1|per_page=50";
        QTest::newRow("a filter is page 1") << QStringList{"page:2", "filter:2025,1"} << "period_year=2025|period_month=1|page=1|per_page=50";
    }

    void queryRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, sent);
        Fixture f;
        QVERIFY(f.loaded);
        // Each step is awaited before the next one starts, so the loads do not overlap and the
        // last request carries the sum of all steps.
        for (const QString &step : steps) {
            // Takes everything after the first colon, blanks included: "search:  Aysel " passes "
            // Aysel " on to the controller.
            const QString arg = step.section(':', 1);
            if (step.startsWith("search:")) {
                await(f.controller->search(arg));
            } else if (step.startsWith("page:")) {
                await(f.controller->goToPage(arg.toInt()));
            } else {
                // For "2024,-" the first part gives 2024 and the second gives no value, which the
                // controller takes as "all".
                auto part = [](const QString &t) { return t == "-" ? std::nullopt : std::optional<int>(t.toInt()); };
                await(f.controller->filter(part(arg.section(',', 0, 0)), part(arg.section(',', 1))));
            }
        }
        QCOMPARE(f.lastList(), sent);
        QVERIFY(f.controller->loaded());
        // The page on display has to be the one asked for last; a difference would mean that the
        // view and its query have drifted apart.
        QCOMPARE(f.controller->loaded()->query, f.controller->requestedQuery());
    }

    // A refused or misshapen answer is the error page with its retry, never an empty month.
    void answersThatAreNoMonth_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("shown");
        // A valid page in which only the amount of the row has the wrong type, so the message must
        // name exactly that field.
        QJsonObject misshapen = pageOf("Aysel");
        QJsonObject row = misshapen["data"][0].toObject();
        row.insert("amount", QJsonObject{});
        misshapen.insert("data", QJsonArray{row});
        QTest::newRow("misshapen row") << FakeResponse::json(misshapen) << "Serverdən gələn cavab düzgün formatda deyil (amount)";
        QTest::newRow("refused") << FakeResponse::error(403, "İcazə yoxdur") << "İcazə yoxdur";
        // With no message in the answer the application's own text for 404 is shown; the row above
        // shows the server's text unchanged.
        QTest::newRow("refused without data") << FakeResponse::json(404, QJsonObject{}) << "Tapılmadı";
    }

    void answersThatAreNoMonth()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, shown);
        Fixture f;
        QVERIFY(f.loaded);
        // Scripted after the first load, so the failure has to replace a month that is already on
        // display.
        f.server.on("GET", "/payments", answer);
        await(f.controller->filter(2025, 2));
        QCOMPARE(f.controller->kind(), ListControllerBase::Kind::Error);
        QCOMPARE(f.controller->errorText(), shown);
        f.server.on("GET", "/payments", FakeResponse::json(pageOf("Aysel")));
        f.controller->retry();
        QVERIFY(waitUntil([&] { return f.controller->kind() == ListControllerBase::Kind::Loaded; }));
        // The retry repeats the query that failed, February 2025, and does not fall back to the
        // current month.
        QCOMPARE(f.lastList(), "period_year=2025|period_month=2|page=1|per_page=50");
    }

    void staleAnswerNeverReplacesALaterQuery()
    {
        Fixture f;
        QVERIFY(f.loaded);
        auto gate = std::make_shared<FakeGate>();
        // This answer goes to the search for "a" and stays at the gate. Its name, total and sum
        // differ from the later one's, so any part of it that leaks through is noticed.
        f.server.enqueue("GET", "/payments", FakeResponse::json(pageOf("Köhnə", 9, 900)).heldBy(gate));
        // Kept without being awaited, so that this search is still open when the next one starts.
        QCoro::Task<void> first = f.controller->search("a");
        // The server must already hold the first request before the second answer is scripted;
        // otherwise the two searches could swap answers.
        QVERIFY(waitUntil([&] { return gate->heldCount() == 1; }));
        f.server.on("GET", "/payments", FakeResponse::json(pageOf("Kamran", 2, 160)));
        await(f.controller->search("b"));
        QCOMPARE(f.controller->loaded()->items.first().studentName, "Kamran Əliyev");
        gate->open();
        // Waiting for the first search to end makes sure that the late answer has been dealt with.
        // Checking earlier would prove nothing about it.
        QVERIFY(await(std::move(first)).finished);
        const PaymentsLoaded *shown = f.controller->loaded();
        QCOMPARE(shown->query.search, std::optional<QString>("b"));
        QCOMPARE(shown->items.first().studentName, "Kamran Əliyev");
        QCOMPARE(shown->total, 2);
        QCOMPARE(shown->sum, 160.0);
    }

    // A new payment is answered at once and the list reloads behind it; a refused one is the
    // form's to say and the list stays as it was.
    void createPayment()
    {
        Fixture f;
        QVERIFY(f.loaded);
        // Counts the announcements of changed records: one for the saved payment and none for the
        // refused one.
        QSignalSpy changed(f.controller.get(), &ListControllerBase::recordsChanged);
        // The queued answers are used up in order: the first call is saved, the second is refused.
        f.server.enqueue("POST", "/payments", {FakeResponse::json(201, QJsonObject{{"data", paymentJson("Leyla")}}),
                                               FakeResponse::error(422, "Məbləğ düzgün deyil",
                                                                   {{"amount", QJsonArray{"Məbləğ 0-dan böyük olmalıdır"}}})});
        NewPayment payment;
        payment.uuid = kPayment;
        payment.studentId = 7;
        auto saved = await(f.controller->createPayment(payment));
        // Two levels are checked: that the awaited call delivered a result, and that this result
        // is a success. The refusal below passes the first and fails the second.
        QVERIFY(saved.ok() && saved.value->ok());
        QCOMPARE(saved.value->value().receiptNo, "Q-2025-000001");
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.server.waitForRequests(3));  // first load, the create, the reload
        // The first load and the reload; the create itself is not a list request.
        QCOMPARE(f.listRequests(), 2);

        auto refused = await(f.controller->createPayment(payment));
        QVERIFY(refused.ok() && !refused.value->ok());
        QCOMPARE(refused.value->failure()->toString(), "ValidationFailure: Məbləğ düzgün deyil");
        // A reload sent after the refusal would have reached the server before this answer
        // returned, so an unchanged count really means that there was none.
        QVERIFY(f.roundTrip());
        QCOMPARE(f.listRequests(), 2);
        QCOMPARE(f.controller->kind(), ListControllerBase::Kind::Loaded);
        QCOMPARE(changed.count(), 1);
    }

    // A refused cancellation shows in place of the list; its retry asks for the same query.
    void cancelPayment()
    {
        Fixture f;
        QVERIFY(f.loaded);
        // Moves away from the current month, so the retry at the end can be told from a plain
        // return to the default query.
        await(f.controller->filter(2024, 2));
        const QString cancel = "/payments/" + kPayment + "/cancel";
        // One answer for each of the two calls below: the first cancellation goes through, the
        // second is refused.
        f.server.enqueue("POST", cancel, {FakeResponse::json(QJsonObject{{"message", "Ləğv edildi"}}),
                                          FakeResponse::error(403, "Yalnız admin ləğv edə bilər")});
        auto done = await(f.controller->cancelPayment(kPayment, "Səhv məbləğ"));
        QVERIFY(done.ok() && done.value->ok());
        // Three loads are the first one, the filter and the reload after the cancellation. The
        // controller must also be idle, or that reload could still be running when the second
        // cancellation is tried.
        QVERIFY(waitUntil([&] { return f.listRequests() == 3 && !f.controller->isBusy(); }));

        auto refused = await(f.controller->cancelPayment(kPayment, "Səhv məbləğ"));
        QVERIFY(refused.ok() && !refused.value->ok());
        QCOMPARE(f.controller->kind(), ListControllerBase::Kind::Error);
        QCOMPARE(f.controller->errorText(), "Yalnız admin ləğv edə bilər");
        f.controller->retry();
        QVERIFY(waitUntil([&] { return f.controller->kind() == ListControllerBase::Kind::Loaded; }));
        QCOMPARE(f.lastList(), "period_year=2024|period_month=2|page=1|per_page=50");
    }

    // The invoice run answers its count or its failure; the list is not reloaded and stays.
    void generateInvoices_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("created") << FakeResponse::json(QJsonObject{{"count", 4}}) << "4";
        // An answer without a count is a success with 0 invoices, not a failure.
        QTest::newRow("nothing new") << FakeResponse::json(QJsonObject{{"message", "Yeni faktura yoxdur"}}) << "0";
        // The server's own text for a 500 is replaced by a general one, while the 403 in the next
        // row keeps its text.
        QTest::newRow("server error") << FakeResponse::error(500, "disk dolu") << "ServerFailure: Server xətası";
        QTest::newRow("refused") << FakeResponse::error(403, "İcazə yoxdur") << "ForbiddenFailure: İcazə yoxdur";
    }

    void generateInvoices()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, outcome);
        Fixture f;
        QVERIFY(f.loaded);
        f.server.on("POST", "/invoices/generate", answer);
        auto run = await(f.controller->generateInvoices(10, 3, 2025));
        QVERIFY(run.ok());
        // Success and failure are both turned into text, so that one column covers them. The test
        // is on the result and not on the number, so a count of 0 is still written as "0".
        QCOMPARE(*run.value ? QString::number(run.value->value()) : run.value->failure()->toString(), outcome);
        QVERIFY(f.roundTrip());
        // Only the first load is there, as the invoice run must not touch the list.
        QCOMPARE(f.listRequests(), 1);
        QCOMPARE(f.controller->kind(), ListControllerBase::Kind::Loaded);
    }

    // The receipt goes into a file named by the payment's uuid: a text that is not one is refused
    // before any request; the server's refusal is the payments row's failure.
    void receiptDownload_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("result");
        // The same good answer is given to the refused path, so its failure can come only from the
        // check of the uuid.
        const FakeResponse pdf = FakeResponse::raw(200, "%PDF-1.4 qəbz", "application/pdf");
        QTest::newRow("downloaded") << kPayment << pdf << "qebz-" + kPayment + ".pdf";
        QTest::newRow("a path is refused") << "../../etc/passwd" << pdf
                                           << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (uuid)";
        QTest::newRow("not found") << kPayment << FakeResponse::error(404, "Ödəniş tapılmadı") << "NotFoundFailure: Ödəniş tapılmadı";
    }

    void receiptDownload()
    {
        QFETCH(QString, uuid);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, result);
        test::ContainerFixture f;
        // The wildcard accepts any receipt, so the test does not depend on the route to turn a bad
        // uuid away.
        f.server.on("GET", "/pdf/receipt/*", answer);
        auto path = await(downloadReceipt(*f.container, uuid));
        QVERIFY(path.finished);
        // Shows the bare file name on success and the failure's text otherwise; the folder is left
        // out because it depends on the machine.
        QCOMPARE(path.ok() ? QFileInfo(*path.value).fileName() : outcomeText(path), result);
        // Gives a request that should not have been sent the time to arrive before the server's
        // list is searched.
        QVERIFY(test::roundTrip(f.container->apiClient(), "/ping"));
        const bool asked = std::any_of(f.server.requests().begin(), f.server.requests().end(),
                                       [](const test::FakeRequest &r) { return r.routePath.startsWith("/pdf/"); });
        // The two rows with a real uuid must have asked the server, the 404 one included; the path
        // must not have.
        QCOMPARE(asked, uuid == kPayment);
    }
};

QTEST_MAIN(TestPaymentsController)
#include "tst_payments_controller.moc"
