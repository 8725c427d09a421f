// The cash book's and the salaries' repositories against a scripted server: the ledger lines as
// they are read (no invented dates, unknown types, automatic lines, numeric text), a month read
// over every page the server answers in, the report, the bodies of the writes, the salaries list's
// query and reading, the calculations, uuids refused before a request, and the failure rows.
#include "core/errors/failures.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/salaries_api.h"
#include "data/remote/endpoints/transactions_api.h"
#include "data/repositories/salaries_repository_impl.h"
#include "data/repositories/transactions_repository_impl.h"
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

// Drives both repositories through an HTTP client against a FakeServer and compares what was sent
// and what was read. Each test builds its own Fixture, scripts the server's answers, awaits a
// repository call, and only then looks at the outcome and the server's request log. The JSON
// builders supply complete rows that a test changes key by key, while describe, itemsOf and
// outcomeText reduce results, queries and failures to short strings that fit into a test table.
// failureOf maps an operation's name to its call, so one table can cover both repositories.
Q_DECLARE_METATYPE(dersova::SalariesQuery)
Q_DECLARE_METATYPE(dersova::NewTransaction)
Q_DECLARE_METATYPE(dersova::SalaryUpdate)
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

namespace {

// Both ids are well formed, because the repositories refuse anything else before sending. They
// differ, so a line's id used in place of a salary's would show up in the path.
const QString kLine = QStringLiteral("00000000-0000-4000-8000-0000000000c1");
const QString kSalary = QStringLiteral("00000000-0000-4000-8000-0000000000d2");

// The order of the members matters: they are built from top to bottom, and the client needs the
// running server's address, the APIs need the client, and the repositories need the APIs.
// Destruction runs the other way round.
struct Fixture {
    FakeServer server;
    HttpClient client;
    TransactionsApi transactionsApi{client};
    SalariesApi salariesApi{client};
    TransactionsRepositoryImpl transactions{transactionsApi};
    SalariesRepositoryImpl salaries{salariesApi};

    // Without an address the fixture's own server is used; unreachableServer passes one to get
    // around it. Retries are off so that a failing answer is reported at once and the request
    // counts and queued answers stay exact.
    explicit Fixture(QUrl baseUrl = {}) : client(baseUrl.isEmpty() ? server.baseUrl() : baseUrl, nullptr, /*retries=*/false) {}

    const FakeRequest &last() const { return server.lastRequest(); }
    // The body as the server received it (keys in the JSON's own sorted order).
    QString lastBody() const
    {
        // Rebuilding the document sorts the keys and drops white space, so expected bodies are
        // written compactly in alphabetical order. A body that is not a JSON object comes out as
        // "{}".
        return QString::fromUtf8(QJsonDocument(last().json().toObject()).toJson(QJsonDocument::Compact));
    }
    // Nothing was sent: a request through the same client arrives first in the log.
    bool nothingSentBefore() { return await(client.request("GET", "/ping")).finished && server.requestCount() == 1; }
};

// The query's items in their order, decoded: "period_year=2025|page=1|per_page=50".
QString itemsOf(const QUrlQuery &query)
{
    // The order of the items is kept, so comparing the joined text checks the order of the
    // parameters as well as their values.
    QStringList out;
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        out << item.first + '=' + item.second;
    return out.join('|');
}

// Takes the object by value, so the caller's copy stays as it was. A key in extra replaces the one
// already there; a key cannot be removed this way, which is why some rows below use a small lambda
// instead.
QJsonObject with(QJsonObject o, const QJsonObject &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// A complete line entered by hand: the payment_id is null and there is no salary_id. Tests
// override single keys, so a changed result can be traced to the one key that differs.
QJsonObject lineJson(const QJsonObject &extra = {})
{
    return with(QJsonObject{{"id", 5}, {"uuid", kLine}, {"created_at", "2025-03-01T09:00:00"}, {"type", "income"},
                            {"category", "İcarə"}, {"amount", 250.5}, {"description", "Mart"},
                            {"transaction_date", "2025-03-02"}, {"payment_id", QJsonValue::Null}},
                extra);
}

// The amounts agree with each other: 250 + 20 - 5.5 = 264.5. There is no teacher key; tests that
// need one add it.
QJsonObject salaryJson(const QJsonObject &extra = {})
{
    return with(QJsonObject{{"id", 9}, {"uuid", kSalary}, {"teacher_id", 3}, {"period_year", 2025}, {"period_month", 3},
                            {"total_hours", 12.5}, {"hourly_amount", 250}, {"bonus", 20}, {"deduction", 5.5},
                            {"total_amount", 264.5}, {"paid_at", QJsonValue::Null}, {"paid_by", QJsonValue::Null},
                            {"note", "Mart"}, {"status", "approved"}},
                extra);
}

// A ledger line in a few words: "income 250.5 2025-03-02 manual".
QString describe(const FinanceTransaction &t)
{
    // An unknown type is named here rather than through transactionTypeValue. Numbers are printed
    // with six significant digits, which is just enough for the 1200.75 used in the table; a
    // longer amount would be rounded in the text.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(t.type == TransactionType::unknown ? QStringLiteral("unknown") : transactionTypeValue(t.type))
        .arg(t.amount)
        .arg(t.transactionDate ? t.transactionDate->date().toString(Qt::ISODate) : QStringLiteral("none"))
        .arg(t.isAutomatic ? QStringLiteral("automatic") : QStringLiteral("manual"));
}

NewTransaction aNewLine()
{
    // The spaces around the description are deliberate: createBody expects them to be gone from
    // the body that is sent.
    NewTransaction l;
    l.uuid = kLine;
    l.type = TransactionType::expense;
    l.category = QStringLiteral("Kommunal");
    l.description = QStringLiteral(" İşıq pulu ");
    l.date = QDate(2025, 3, 14);
    l.amount = 45.5;
    return l;
}

SalaryUpdate anUpdate()
{
    // The padded note and the third decimal are deliberate. 5.125 is exact in binary, so it is a
    // true half, and updateBody expects it to be sent as 5.13.
    SalaryUpdate u;
    u.uuid = kSalary;
    u.note = QStringLiteral(" Əlavə dərslər ");
    u.bonus = 20;
    u.deduction = 5.125;
    return u;
}

// The placeholder takes the name of the field that could not be accepted. The same text serves for
// a uuid refused before sending, so it does not prove that an answer was received.
const QString kMalformed = QStringLiteral("UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (%1)");

} // namespace

class TestFinanceRepository : public QObject {
    Q_OBJECT
private slots:
    // ---- The cash book ------------------------------------------------------------------------

    void lineIsRead_data()
    {
        QTest::addColumn<QJsonObject>("row");
        // Holds either the words of describe or, for a row that has to be refused, the whole
        // failure text.
        QTest::addColumn<QString>("read");
        QTest::newRow("manual income") << lineJson() << "income 250.5 2025-03-02 manual";
        QTest::newRow("no date: none, never now") << lineJson({{"transaction_date", QJsonValue::Null}}) << "income 250.5 none manual";
        // The lambda is called on the spot to remove the key, since a missing key and a null are
        // separate cases.
        QTest::newRow("date missing") << [] { QJsonObject o = lineJson(); o.remove("transaction_date"); return o; }()
                                      << "income 250.5 none manual";
        QTest::newRow("unreadable date") << lineJson({{"transaction_date", "dünən"}}) << "income 250.5 none manual";
        // A type word that is not known is kept apart as unknown, while a missing type counts as
        // an expense. The two rows hold these fallbacks apart.
        QTest::newRow("another type word") << lineJson({{"type", "refund"}}) << "unknown 250.5 2025-03-02 manual";
        QTest::newRow("type missing: expense") << [] { QJsonObject o = lineJson(); o.remove("type"); return o; }()
                                               << "expense 250.5 2025-03-02 manual";
        QTest::newRow("written for a payment") << lineJson({{"payment_id", 17}}) << "income 250.5 2025-03-02 automatic";
        // A salary_id marks the line as automatic just as a payment_id does, even when the id
        // arrives as text. The null in the next row leaves the line manual.
        QTest::newRow("written for a salary") << lineJson({{"type", "expense"}, {"salary_id", "4"}})
                                              << "expense 250.5 2025-03-02 automatic";
        QTest::newRow("salary_id null") << lineJson({{"salary_id", QJsonValue::Null}}) << "income 250.5 2025-03-02 manual";
        QTest::newRow("amount as numeric text") << lineJson({{"amount", "1200.75"}}) << "income 1200.75 2025-03-02 manual";
        // Text that is no number reads as 0 and the line is kept. A category of the wrong JSON
        // type, in the next row, makes the whole read fail with the field's name.
        QTest::newRow("amount as text of no number") << lineJson({{"amount", "çox"}}) << "income 0 2025-03-02 manual";
        QTest::newRow("category as number") << lineJson({{"category", 3}}) << kMalformed.arg("category");
    }

    void lineIsRead()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, read);
        Fixture f;
        f.server.on("GET", "/transactions", FakeResponse::json(QJsonObject{{"data", QJsonArray{row}}}));
        // Any day of the month will do: 14 March has to be widened to the range from 1 to 31
        // March, which the query check below confirms.
        auto lines = await(f.transactions.list(TransactionsQuery::monthOf(QDate(2025, 3, 14))));
        QVERIFY(lines.finished);
        // value(0) gives a default line for an empty list, so a lost row shows as a wrong text
        // rather than an access out of range.
        QCOMPARE(lines.ok() ? describe(lines.value->value(0)) : outcomeText(lines), read);
        QCOMPARE(itemsOf(f.last().query), "from=2025-03-01|to=2025-03-31|per_page=200|page=1");
    }

    void lineKeepsEveryField()
    {
        Fixture f;
        // The answer differs from the line that is sent, for example income instead of expense, so
        // the comparison shows that the result is read from the answer. The id comes as text and
        // has to be read as 5.
        f.server.on("POST", "/transactions", FakeResponse::json(201, QJsonObject{{"data", lineJson({{"id", "5"}})}}));
        auto stored = await(f.transactions.create(aNewLine()));
        QVERIFY2(stored.ok(), qPrintable(outcomeText(stored)));
        FinanceTransaction expected;
        expected.id = 5;
        expected.uuid = kLine;
        expected.type = TransactionType::income;
        expected.category = "İcarə";
        expected.amount = 250.5;
        expected.description = "Mart";
        // A date without a time is read as midnight of that day.
        expected.transactionDate = QDateTime(QDate(2025, 3, 2), QTime(0, 0));
        QCOMPARE(*stored.value, expected);
        // The creation time is checked by itself, since it is left unset in the expected line.
        QCOMPARE(stored.value->createdAt, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 1), QTime(9, 0))));
    }

    // A month is read over every page the server answers in, in order; the page count is the
    // one the first answer gave, so a server whose count keeps growing cannot keep the read going.
    void monthIsReadInFull_data()
    {
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::addColumn<QString>("lastPages");  // meta.last_page of each answer; "-" for no meta
        QTest::addColumn<int>("lines");  // -1: the month is refused as an answer of the wrong shape
        QTest::addColumn<int>("requests");
        // The pages add up to 200 + 200 + 5 = 405 lines, with one request for each page.
        QTest::newRow("three pages") << QList<int>{200, 200, 5} << "3 3 3" << 405 << 3;
        QTest::newRow("no meta: one page") << QList<int>{200, 200, 5} << "- - -" << 200 << 1;
        // The first answer says 2 pages, so the read stops after the second even though that one
        // already says 3: 400 lines in 2 requests.
        QTest::newRow("count growing while read") << QList<int>{200, 200, 200, 200} << "2 3 4 5" << 400 << 2;
        // A page count this large is refused after the first answer, before a second page is asked
        // for.
        QTest::newRow("endless count") << QList<int>{200} << "1000000" << -1 << 1;
    }

    void monthIsReadInFull()
    {
        QFETCH(QList<int>, rowsPerPage);
        QFETCH(QString, lastPages);
        QFETCH(int, lines);
        QFETCH(int, requests);
        const QStringList metas = lastPages.split(' ');
        Fixture f;
        // The handler refers to the test's locals, which outlive the requests because each one is
        // awaited inside this function. Pages count from 1, and a page outside the table gets an
        // empty list, so reading too far shows up in the request count rather than as a bad index.
        f.server.handle("GET", "/transactions", [&](const FakeRequest &request) {
            const int page = request.query.queryItemValue("page").toInt();
            if (page < 1 || page > rowsPerPage.size())
                return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
            QJsonArray rows;
            // Ids run on across the pages: page 2 starts at 201. The check that line i has id i +
            // 1 therefore catches lost, repeated and reordered pages in one go.
            const int before = 200 * (page - 1);
            for (int i = 1; i <= rowsPerPage.at(page - 1); ++i)
                rows.append(lineJson({{"id", before + i}}));
            QJsonObject body{{"data", rows}};
            // The total stays 405 in each table row, even where 400 lines are expected, so the
            // length of the read rests on last_page alone.
            if (metas.at(page - 1) != "-")
                body.insert("meta", QJsonObject{{"current_page", page}, {"last_page", metas.at(page - 1).toInt()},
                                                {"per_page", 200}, {"total", 405}});
            return FakeResponse::json(body);
        });
        auto read = await(f.transactions.list(TransactionsQuery::monthOf(QDate(2025, 3, 1))));
        if (lines < 0) {
            QCOMPARE(outcomeText(read), kMalformed.arg("last_page"));
        } else {
            QVERIFY2(read.ok(), qPrintable(outcomeText(read)));
            QCOMPARE(read.value->size(), lines);
            for (int i = 0; i < read.value->size(); ++i)
                QCOMPARE(read.value->at(i).id, std::optional<qint64>(i + 1));
        }
        // The log is checked for the refused month as well. Each request must carry the same date
        // range and a page number one higher than the last.
        const QList<FakeRequest> sent = f.server.requests("GET", "/transactions");
        QCOMPARE(sent.size(), requests);
        for (int i = 0; i < sent.size(); ++i)
            QCOMPARE(itemsOf(sent.at(i).query), QStringLiteral("from=2025-03-01|to=2025-03-31|per_page=200|page=%1").arg(i + 1));
    }

    // A failed page fails the whole month: never a month cut short.
    void failedPageFailsTheMonth()
    {
        Fixture f;
        QJsonArray full;
        for (int i = 1; i <= 200; ++i)
            full.append(lineJson({{"id", i}}));
        // Queued answers are handed out in order: a full first page that announces a second, then
        // the error for that second page. The 200 lines already read must not come back as a
        // result.
        f.server.enqueue("GET", "/transactions",
                         {FakeResponse::json(QJsonObject{{"data", full}, {"meta", QJsonObject{{"last_page", 2}}}}),
                          FakeResponse::error(500, "SQLITE_BUSY")});
        auto read = await(f.transactions.list(TransactionsQuery::monthOf(QDate(2025, 3, 1))));
        QCOMPARE(outcomeText(read), "UnknownFailure: SQLITE_BUSY");
    }

    void report_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("read");
        // The breakdown only makes the answer complete; its contents are not compared.
        const QJsonArray breakdown{QJsonObject{{"type", "income"}, {"category", "Təhsil"}, {"total", 900}, {"count", 3}}};
        // The profit may be negative: 900.5 - 1000 = -99.5.
        QTest::newRow("numbers") << QJsonObject{{"from", "2025-03-01"}, {"to", "2025-03-31"}, {"income", 900.5},
                                                {"expense", 1000}, {"profit", -99.5}, {"breakdown", breakdown}}
                                 << "900.5 1000 -99.5";
        QTest::newRow("numeric text") << QJsonObject{{"income", "900.50"}, {"expense", "0"}, {"profit", "900.5"}}
                                      << "900.5 0 900.5";
        // In the report a missing or unreadable figure becomes 0 and the report still succeeds,
        // unlike the sums of the salaries list, where such text is refused.
        QTest::newRow("missing and unreadable") << QJsonObject{{"income", "çox"}} << "0 0 0";
    }

    void report()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, read);
        Fixture f;
        f.server.on("GET", "/reports/income-expense", FakeResponse::json(QJsonObject{{"data", data}}));
        auto report = await(f.transactions.incomeExpenseReport(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QVERIFY2(report.ok(), qPrintable(outcomeText(report)));
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(report.value->income).arg(report.value->expense).arg(report.value->profit), read);
        // The two dates go out as given and are the only parameters: the report has no pages.
        QCOMPARE(itemsOf(f.last().query), "from=2025-03-01|to=2025-03-31");
    }

    // The body of a new line: the form's record uuid (a replay reaches the same line), the
    // amount as a number in whole qəpik, the description null when there is none, the day alone.
    void createBody_data()
    {
        QTest::addColumn<NewTransaction>("line");
        QTest::addColumn<QString>("body");
        QTest::newRow("expense with a description")
            << aNewLine()
            << QString(R"({"amount":45.5,"category":"Kommunal","description":"İşıq pulu","transaction_date":"2025-03-14",)"
                       R"("type":"expense","uuid":"%1"})").arg(kLine);
        NewTransaction bare = aNewLine();
        bare.type = TransactionType::income;
        bare.description.reset();
        // 33.333 has to be cut to two decimals and sent as the number 33.33. The description's key
        // stays in the body with a null rather than being left out.
        bare.amount = 33.333;
        QTest::newRow("income without a description")
            << bare
            << QString(R"({"amount":33.33,"category":"Kommunal","description":null,"transaction_date":"2025-03-14",)"
                       R"("type":"income","uuid":"%1"})").arg(kLine);
        NewTransaction blank = aNewLine();
        // A description of spaces alone is trimmed to nothing and must then be sent as null, like
        // a missing one, not as an empty string.
        blank.description = QStringLiteral("   ");
        QTest::newRow("blank description")
            << blank
            << QString(R"({"amount":45.5,"category":"Kommunal","description":null,"transaction_date":"2025-03-14",)"
                       R"("type":"expense","uuid":"%1"})").arg(kLine);
    }

    void createBody()
    {
        QFETCH(NewTransaction, line);
        QFETCH(QString, body);
        Fixture f;
        // The answer is the standard line whatever was sent, since only the request's body is
        // under test here.
        f.server.on("POST", "/transactions", FakeResponse::json(201, QJsonObject{{"data", lineJson()}}));
        QVERIFY(await(f.transactions.create(line)).ok());
        QCOMPARE(f.last().routePath, "/transactions");
        QCOMPARE(f.lastBody(), body);
    }

    void removeLine()
    {
        Fixture f;
        f.server.on("DELETE", "/transactions/" + kLine, FakeResponse::json(QJsonObject{{"message", "Silindi"}}));
        QVERIFY(await(f.transactions.remove(kLine)).ok());
        QCOMPARE(f.last().routePath, "/transactions/" + kLine);
    }

    // ---- Salaries -----------------------------------------------------------------------------

    void salariesQuery_data()
    {
        QTest::addColumn<SalariesQuery>("query");
        QTest::addColumn<QString>("sent");
        const SalariesQuery plain;
        // The page and its size are sent even without a filter, while an unset filter leaves out
        // its parameter altogether.
        QTest::newRow("no filter") << plain << "page=1|per_page=50";
        QTest::newRow("period and status")
            << plain.copyWith(2025, 3, SalaryStatus::approved) << "period_year=2025|period_month=3|status=approved|page=1|per_page=50";
        QTest::newRow("year and paid") << plain.copyWith(2024, std::nullopt, SalaryStatus::paid)
                                       << "period_year=2024|status=paid|page=1|per_page=50";
        // A null argument to copyWith keeps the earlier value, as the year 2025 shows, so a filter
        // cannot be cleared by passing null. The last argument, true, is what drops the month.
        QTest::newRow("month cleared") << plain.copyWith(2025, 3).copyWith(std::nullopt, std::nullopt, SalaryStatus::draft, false, true)
                                       << "period_year=2025|status=draft|page=1|per_page=50";
    }

    void salariesQuery()
    {
        QFETCH(SalariesQuery, query);
        QFETCH(QString, sent);
        Fixture f;
        f.server.on("GET", "/salaries", FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
        QVERIFY(await(f.salaries.list(query)).ok());
        QCOMPARE(f.last().routePath, "/salaries");
        QCOMPARE(itemsOf(f.last().query), sent);
    }

    // Covers three rows that go from complete to nearly empty, to show which value stands in for
    // each missing or odd field, and the totals that come with the list.
    void salariesAreRead()
    {
        Fixture f;
        // The sums are made to differ from the rows: the amounts add up to 264.5 + 99.9 = 364.4,
        // while sum_total says 1364.4. Finding the latter in the result shows that it is taken
        // from meta and not added up.
        f.server.on("GET", "/salaries", FakeResponse::json(QJsonObject{
            {"data", QJsonArray{
                 salaryJson({{"teacher", QJsonObject{{"first_name", " Leyla"}, {"last_name", "Həsənova "}, {"salary_type", "mixed"},
                                                     {"hourly_rate", "20.5"}, {"monthly_salary", 300}}}}),
                 // Numbers as text, a word that is no status, a paid date, no teacher.
                 QJsonObject{{"uuid", kSalary}, {"teacher_id", "4"}, {"period_month", "12"}, {"total_amount", "99.9"},
                             {"status", "cancelled"}, {"paid_at", "2025-04-01T12:00:00"}, {"paid_by", 1}, {"teacher", QJsonValue::Null}},
                 QJsonObject{{"status", "paid"}, {"teacher", QJsonObject{{"first_name", " "}, {"salary_type", "weekly"}}}}}},
            {"meta", QJsonObject{{"total", 3}, {"sum_total", 1364.4}, {"sum_paid", "99.9"}, {"current_page", 1}, {"last_page", 1}}}}));
        auto page = await(f.salaries.list(SalariesQuery{}));
        QVERIFY2(page.ok(), qPrintable(outcomeText(page)));
        QCOMPARE(page.value->total, 3);
        QCOMPARE(page.value->sum, 1364.4);
        QCOMPARE(page.value->sumPaid, 99.9);
        QCOMPARE(page.value->items.size(), 3);

        // The payment date and payer stay unset here, matching the nulls in the JSON.
        Salary expected;
        expected.id = 9;
        expected.uuid = kSalary;
        expected.teacherId = 3;
        expected.periodYear = 2025;
        expected.periodMonth = 3;
        expected.totalHours = 12.5;
        expected.hourlyAmount = 250;
        expected.bonus = 20;
        expected.deduction = 5.5;
        expected.totalAmount = 264.5;
        expected.note = "Mart";
        expected.status = SalaryStatus::approved;
        const SalaryListItem &full = page.value->items.at(0);
        QCOMPARE(full.salary, expected);
        // First and last name are each trimmed and then joined with one space, so " Leyla" and
        // "Həsənova " meet cleanly.
        QCOMPARE(full.teacherName, "Leyla Həsənova");
        QCOMPARE(full.teacherSalaryType, SalaryType::mixed);
        QCOMPARE(full.teacherHourlyRate, 20.5);

        const SalaryListItem &bare = page.value->items.at(1);
        QCOMPARE(bare.salary.teacherId, qint64(4));
        QCOMPARE(bare.salary.periodMonth, 12);
        QCOMPARE(bare.salary.totalAmount, 99.9);
        // A word that is no known status falls back to draft, even though this row also has a
        // payment date. The date and the payer are read on their own.
        QCOMPARE(bare.salary.status, SalaryStatus::draft);
        QCOMPARE(bare.salary.paidAt, std::optional<QDateTime>(QDateTime(QDate(2025, 4, 1), QTime(12, 0))));
        QCOMPARE(bare.salary.paidBy, std::optional<qint64>(1));
        // A null teacher is accepted: the name becomes a dash, the salary type hourly and the rate
        // 0.
        QCOMPARE(bare.teacherName, "—");
        QCOMPARE(bare.teacherSalaryType, SalaryType::hourly);
        QCOMPARE(bare.teacherHourlyRate, 0.0);

        const SalaryListItem &third = page.value->items.at(2);
        QCOMPARE(third.salary.status, SalaryStatus::paid);
        // A teacher object whose first name is blank and whose last name is missing gives the same
        // dash as no teacher at all, and the unknown type "weekly" falls back to hourly.
        QCOMPARE(third.teacherName, "—");
        QCOMPARE(third.teacherSalaryType, SalaryType::hourly);
    }

    void salariesEnvelope_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("read");
        // Without meta the totals are 0 although one row is there, so they are not counted from
        // the rows.
        QTest::newRow("no meta") << QJsonObject{{"data", QJsonArray{salaryJson()}}} << "1 rows, total 0, sum 0, paid 0";
        QTest::newRow("no data") << QJsonObject{{"meta", QJsonObject{{"total", 1}}}} << kMalformed.arg("data");
        // A sum that is no number refuses the whole list, whereas a cash book line with such an
        // amount is read as 0.
        QTest::newRow("sum as text of no number")
            << QJsonObject{{"data", QJsonArray{}}, {"meta", QJsonObject{{"sum_paid", "çox"}}}} << kMalformed.arg("sum_paid");
        // A teacher has to be an object or null; plain text in its place is refused with the
        // field's name.
        QTest::newRow("teacher as text") << QJsonObject{{"data", QJsonArray{salaryJson({{"teacher", "Leyla"}})}}}
                                         << kMalformed.arg("teacher");
    }

    void salariesEnvelope()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, read);
        Fixture f;
        f.server.on("GET", "/salaries", FakeResponse::json(body));
        auto page = await(f.salaries.list(SalariesQuery{}));
        QVERIFY(page.finished);
        const QString got = page.ok() ? QStringLiteral("%1 rows, total %2, sum %3, paid %4")
                                            .arg(page.value->items.size())
                                            .arg(page.value->total)
                                            .arg(page.value->sum)
                                            .arg(page.value->sumPaid)
                                      : outcomeText(page);
        QCOMPARE(got, read);
    }

    void calculate_data()
    {
        QTest::addColumn<QJsonValue>("calculation");
        QTest::addColumn<QString>("read");
        QTest::newRow("with a calculation")
            << QJsonValue(QJsonObject{{"lessons_count", 10}, {"total_hours", "12.5"}, {"hourly_rate", 20}, {"salary_type", "hourly"}})
            << "264.5: 10 lessons, 12.5 hours";
        QTest::newRow("calculation null") << QJsonValue(QJsonValue::Null) << "264.5: none";
        // Undefined stands for an answer without the key, which has to read the same as a null.
        QTest::newRow("calculation missing") << QJsonValue(QJsonValue::Undefined) << "264.5: none";
        // An empty list is not taken for "no calculation": only null or a missing key means that,
        // and another JSON type is refused.
        QTest::newRow("calculation as list") << QJsonValue(QJsonArray{}) << kMalformed.arg("calculation");
    }

    void calculate()
    {
        QFETCH(QJsonValue, calculation);
        QFETCH(QString, read);
        Fixture f;
        QJsonObject answer{{"data", salaryJson()}};
        // The key is added only when the row has a value for it, so that the missing case really
        // lacks it.
        if (!calculation.isUndefined())
            answer.insert("calculation", calculation);
        f.server.on("POST", "/salaries/calculate", FakeResponse::json(answer));
        auto got = await(f.salaries.calculate(3, 2025, 3));
        QVERIFY(got.finished);
        QCOMPARE(f.lastBody(), R"({"period_month":3,"period_year":2025,"teacher_id":3})");
        QString text = outcomeText(got);
        // The calculation is optional even on success, so the salary's total is printed in either
        // case and "none" takes the place of the missing details. After a failure the outcome's
        // own text is compared.
        if (got.ok()) {
            const std::optional<SalaryCalculation> &c = got.value->calculation;
            text = QStringLiteral("%1: %2").arg(got.value->salary.totalAmount)
                       .arg(c ? QStringLiteral("%1 lessons, %2 hours").arg(c->lessonsCount).arg(c->totalHours) : QStringLiteral("none"));
        }
        QCOMPARE(text, read);
    }

    void calculateAll()
    {
        Fixture f;
        // The second answer has no count, only a message. It must still count as a success and
        // give 0 rather than a failure.
        f.server.enqueue("POST", "/salaries/calculate-all", {FakeResponse::json(QJsonObject{{"count", 7}, {"message", "7 maaş"}}),
                                                             FakeResponse::json(QJsonObject{{"message", "Müəllim yoxdur"}})});
        QCOMPARE(await(f.salaries.calculateAll(2025, 3)).value, std::optional<int>(7));
        QCOMPARE(f.last().routePath, "/salaries/calculate-all");
        QCOMPARE(f.lastBody(), R"({"period_month":3,"period_year":2025})");
        QCOMPARE(await(f.salaries.calculateAll(2025, 3)).value, std::optional<int>(0));
    }

    // An edit's body (keys in the JSON's own sorted order): amounts in whole qəpik, the note
    // trimmed and sent even when empty, the status only when approval is asked for.
    void updateBody_data()
    {
        QTest::addColumn<SalaryUpdate>("change");
        QTest::addColumn<QString>("body");
        QTest::newRow("bonus and note") << anUpdate() << R"({"bonus":20,"deduction":5.13,"note":"Əlavə dərslər"})";
        // Shares the amounts of the first row and differs only in the emptied note and the asked
        // approval. The first row's body has no status key, so an ordinary edit does not touch the
        // status.
        SalaryUpdate approve = anUpdate();
        approve.note = QString();
        approve.newStatus = SalaryStatus::approved;
        QTest::newRow("approval, empty note") << approve << R"({"bonus":20,"deduction":5.13,"note":"","status":"approved"})";
    }

    void updateBody()
    {
        QFETCH(SalaryUpdate, change);
        QFETCH(QString, body);
        Fixture f;
        f.server.on("PUT", "/salaries/" + kSalary, FakeResponse::json(QJsonObject{{"data", salaryJson()}}));
        auto stored = await(f.salaries.update(change));
        QVERIFY2(stored.ok(), qPrintable(outcomeText(stored)));
        QCOMPARE(f.last().routePath, "/salaries/" + kSalary);
        QCOMPARE(f.lastBody(), body);
        // The returned salary comes from the server's answer, whose total of 264.5 was not part of
        // the update.
        QCOMPARE(stored.value->totalAmount, 264.5);
    }

    void payAndRemove()
    {
        Fixture f;
        // The status and payment date are in the answer only; the request itself carries no body,
        // which is checked below.
        f.server.on("POST", "/salaries/" + kSalary + "/pay",
                    FakeResponse::json(QJsonObject{{"data", salaryJson({{"status", "paid"}, {"paid_at", "2025-04-01T10:00:00"}})}}));
        auto paid = await(f.salaries.pay(kSalary));
        QVERIFY2(paid.ok(), qPrintable(outcomeText(paid)));
        QCOMPARE(paid.value->status, SalaryStatus::paid);
        QVERIFY(f.last().body.isEmpty());
        // The delete is scripted on the same fixture, so the last request changes from the payment
        // to the removal and both its method and path are compared.
        f.server.on("DELETE", "/salaries/" + kSalary, FakeResponse::json(QJsonObject{{"message", "Silindi"}}));
        QVERIFY(await(f.salaries.remove(kSalary)).ok());
        QCOMPARE(f.last().method, "DELETE");
        QCOMPARE(f.last().routePath, "/salaries/" + kSalary);
    }

    // A uuid that is not one never reaches a request path.
    void foreignUuidIsRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("uuid");
        // Placed in a path, this value would lead from the transactions to a salary.
        QTest::newRow("line remove, a path") << "line remove" << "../salaries/" + kSalary;
        QTest::newRow("line remove, empty") << "line remove" << QString();
        // The braces are the form in which QUuid writes an id by default, so an id that QUuid
        // itself can read is still refused in this form.
        QTest::newRow("salary update, braces") << "update" << "{" + kSalary + "}";
        // Replacing the last character keeps the length at 36, so a check of the length alone
        // would let it through.
        QTest::newRow("salary pay, query") << "pay" << kSalary.left(35) + "?";
        QTest::newRow("salary remove, empty") << "remove" << QString();
    }

    void foreignUuidIsRefusedBeforeSending()
    {
        QFETCH(QString, operation);
        QFETCH(QString, uuid);
        Fixture f;
        // The server would answer any request with a valid salary, so a call that did go out would
        // not end in the expected refusal text.
        f.server.setDefault(FakeResponse::json(QJsonObject{{"data", salaryJson()}}));
        QString refusal;
        if (operation == "line remove") {
            refusal = outcomeText(await(f.transactions.remove(uuid)));
        } else if (operation == "update") {
            SalaryUpdate change = anUpdate();
            change.uuid = uuid;
            refusal = outcomeText(await(f.salaries.update(change)));
        } else if (operation == "pay") {
            refusal = outcomeText(await(f.salaries.pay(uuid)));
        } else {
            // Stands for the salary removal, the one operation name not tested above.
            refusal = outcomeText(await(f.salaries.remove(uuid)));
        }
        QCOMPARE(refusal, kMalformed.arg("uuid"));
        // Has to come after the call under test, because it sends a request of its own to read the
        // count.
        QVERIFY(f.nothingSentBefore());
    }

    // The cash book's row of the failure table (a refusal with field errors, anything else the
    // server's words or "Xəta") and the salaries' row (every kind), on each kind of call.
    void failures_data()
    {
        // The names in this column are the ones failureOf understands, and the last column holds
        // its text, including field errors in brackets.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("line create 422 with field errors")
            << "line create" << FakeResponse::error(422, "Məbləğ düzgün deyil", {{"amount", QJsonArray{"Məbləğ 0-dan böyük olmalıdır"}}})
            << "ValidationFailure: Məbləğ düzgün deyil [amount: Məbləğ 0-dan böyük olmalıdır]";
        QTest::newRow("line create 422 without message") << "line create" << FakeResponse::empty(422) << "ValidationFailure: Yanlış məlumat";
        // The cash book has no class for a 403: it stays an UnknownFailure with the server's
        // words. For salaries the same status is a ForbiddenFailure.
        QTest::newRow("lines 403") << "lines" << FakeResponse::error(403, "Yalnız admin") << "UnknownFailure: Yalnız admin";
        QTest::newRow("report 500 without body") << "report" << FakeResponse::empty(500) << "UnknownFailure: Xəta";
        QTest::newRow("line remove 404") << "line remove" << FakeResponse::error(404, "Tapılmadı") << "UnknownFailure: Tapılmadı";
        QTest::newRow("salary update 422")
            << "update" << FakeResponse::error(422, "Bonus mənfi ola bilməz", {{"bonus", QJsonArray{"Mənfi"}}})
            << "ValidationFailure: Bonus mənfi ola bilməz [bonus: Mənfi]";
        QTest::newRow("salaries 403 without body") << "salaries" << FakeResponse::empty(403) << "ForbiddenFailure: İcazə yoxdur";
        QTest::newRow("salary pay 404") << "pay" << FakeResponse::error(404, "Maaş tapılmadı") << "NotFoundFailure: Maaş tapılmadı";
        // A 409 has no class of its own in the salaries' row either, but the server's explanation
        // is kept as the text.
        QTest::newRow("salary remove 409") << "remove" << FakeResponse::error(409, "Yalnız layihə silinir")
                                           << "UnknownFailure: Yalnız layihə silinir";
        // For salaries a server error hides the message behind a fixed text, while the cash book
        // passes the same "SQLITE_BUSY" on, as failedPageFailsTheMonth shows.
        QTest::newRow("calculate 500 with message") << "calculate" << FakeResponse::error(500, "SQLITE_BUSY") << "ServerFailure: Server xətası";
        QTest::newRow("calculate-all 502") << "calculate-all" << FakeResponse::empty(502) << "ServerFailure: Server xətası";
    }

    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        Fixture f;
        // A default answer fits any route, so the table does not need to know which method and
        // path an operation uses.
        f.server.setDefault(answer);
        QCOMPARE(failureOf(f, operation), failure);
    }

    void unreachableServer()
    {
        // The given address points at a port where nobody listens, so the connection is refused.
        // The fixture's own server still runs but is not asked.
        Fixture f(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())));
        // Every call says the server cannot be reached, the cash book's included (not a bare "Xəta").
        for (const QString &operation : QStringList{"lines", "report", "line create", "line remove", "salaries", "calculate",
                                                    "calculate-all", "update", "pay", "remove"})
            QCOMPARE(failureOf(f, operation), "NetworkFailure: Şəbəkə xətası");
    }

private:
    // Kept under plain private rather than among the slots, as QtTest would otherwise take it for
    // a test.
    static QString failureOf(Fixture &f, const QString &operation)
    {
        // The operations return outcomes of different types, so the lambda is generic, and the
        // call to errorAs needs the word template because the type is not known yet.
        auto describe = [](const auto &outcome) {
            QString text = outcomeText(outcome);
            outcome.template errorAs<ValidationFailure>([&](const ValidationFailure &v) {
                // Field errors are added only for a ValidationFailure, one bracket per field with
                // its messages joined by commas, as in "[bonus: Mənfi]".
                for (auto it = v.errors().begin(); it != v.errors().end(); ++it)
                    text += QStringLiteral(" [%1: %2]").arg(it.key(), it.value().join(", "));
            });
            return text;
        };
        const QDate day(2025, 3, 1);
        if (operation == "lines")
            return describe(await(f.transactions.list(TransactionsQuery::monthOf(day))));
        if (operation == "report")
            return describe(await(f.transactions.incomeExpenseReport(day, day)));
        if (operation == "line create")
            return describe(await(f.transactions.create(aNewLine())));
        if (operation == "line remove")
            return describe(await(f.transactions.remove(kLine)));
        if (operation == "salaries")
            return describe(await(f.salaries.list(SalariesQuery{})));
        if (operation == "calculate")
            return describe(await(f.salaries.calculate(3, 2025, 3)));
        if (operation == "calculate-all")
            return describe(await(f.salaries.calculateAll(2025, 3)));
        if (operation == "update")
            return describe(await(f.salaries.update(anUpdate())));
        if (operation == "pay")
            return describe(await(f.salaries.pay(kSalary)));
        // Salary removal is the fall-through: any name not matched above ends here, so a new
        // operation needs its own branch before this line.
        return describe(await(f.salaries.remove(kSalary)));
    }
};

// As the HTTP calls need an event loop but no windows, the main without a GUI is enough.
QTEST_GUILESS_MAIN(TestFinanceRepository)
#include "tst_finance_repository.moc"
