// The centre's cash book: ledger lines in whole qəpik, the manual ones entered and removed by the
// administrator, the automatic ones written by payments, their cancellations and paid salaries
// (never removed). The income-expense report sums the live lines of a period. Administrators only.

#include "routes.h"

#include "validation.h"

#include <QUuid>

namespace dersova::devserver {

namespace {

const QString kNotFound = QStringLiteral("Sətir tapılmadı.");
// The largest amount accepted, itself included. The error text in createLine repeats the limit in
// manat.
constexpr qint64 kMaxAmountQepik = 100'000'000;  // 1 000 000 manat

// Gives the 36-character lower-case form. createLine lowers the uuids it is sent, so both kinds
// compare equal as text.
QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// payment_id and salary_id are null on a manual line. A client can tell from them which lines
// removeLine will refuse.
QJsonObject lineJson(const QVariantMap &row)
{
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()},
            {QStringLiteral("type"), row.value(QStringLiteral("type")).toString()},
            {QStringLiteral("category"), textOrNull(row.value(QStringLiteral("category")))},
            {QStringLiteral("amount"), moneyJson(row.value(QStringLiteral("amount")).toLongLong())},
            {QStringLiteral("description"), textOrNull(row.value(QStringLiteral("description")))},
            {QStringLiteral("transaction_date"), row.value(QStringLiteral("transaction_date")).toString()},
            {QStringLiteral("payment_id"), intOrNull(row.value(QStringLiteral("payment_id")))},
            {QStringLiteral("salary_id"), intOrNull(row.value(QStringLiteral("salary_id")))},
            {QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at")))},
            {QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at")))}};
}

// Either end may be left out, and both days are included. Comparing as text works because ISO
// dates sort by time: "2024-09-30" comes before "2024-10-01". ledgerTotals applies the same
// bounds, so change the two together or the list and the report will disagree.
void narrowToRange(Ctx &c, Where &where)
{
    const DateRange range = requireDateRange(c, false);
    if (!range.from.isEmpty())
        where.add(QStringLiteral("transaction_date >= ?"), {range.from});
    if (!range.to.isEmpty())
        where.add(QStringLiteral("transaction_date <= ?"), {range.to});
}

ListSpec transactionsList()
{
    ListSpec l;
    l.table = QStringLiteral("transactions");
    l.toJson = lineJson;
    // The latest day first, and within a day the latest written first.
    l.sortColumns = {QStringLiteral("transaction_date")};
    l.defaultPerPage = 50;
    l.maxPerPage = 200;
    // The scope hook carries the date filter here, not a limit by user, because only
    // administrators reach this list.
    l.scope = narrowToRange;
    return l;
}

// Field errors are gathered and answered together by in.check(). The exception is a uuid that is
// already stored, which is answered at once.
HttpResponse createLine(Ctx &c)
{
    BodyReader in(c.body);
    // A line sent again with its uuid (its first answer lost) is answered with what it made.
    QString uuid;
    const QJsonValue givenUuid = in.value(QStringLiteral("uuid"));
    // The uuid is optional; missing and null both leave it empty, and one is made at the insert. A
    // malformed one also leaves it empty, which skips the lookup, but its error stops the request
    // at in.check().
    if (!givenUuid.isUndefined() && !givenUuid.isNull()) {
        if (givenUuid.isString() && isValidUuid(givenUuid.toString()))
            uuid = givenUuid.toString().toLower();
        else
            in.fail(QStringLiteral("uuid"), QStringLiteral("UUID formatı yanlışdır."));
    }
    if (!uuid.isEmpty()) {
        const QVariantMap stored = c.db.one(QStringLiteral("SELECT * FROM transactions WHERE uuid = ?"), {uuid});
        if (!stored.isEmpty()) {
            // A removed line keeps its uuid. Answering with it would present a deleted line as
            // live, so the client has to choose a new uuid.
            if (!stored.value(QStringLiteral("deleted_at")).isNull())
                return invalidField(QStringLiteral("uuid"), QStringLiteral("Bu UUID artıq istifadə olunub."));
            // The answer is 200, not 201, as nothing was created. The other fields of the body are
            // not compared with the stored line: the same uuid with another amount returns the old
            // amount.
            return data(200, lineJson(stored));
        }
    }
    const QJsonValue givenType = in.value(QStringLiteral("type"));
    // A missing type and a wrong one have different messages; this one covers only missing and
    // null.
    if (givenType.isUndefined() || givenType.isNull())
        in.fail(QStringLiteral("type"), QStringLiteral("Növ seçilməlidir."));
    const QString type = in.oneOf(QStringLiteral("type"), {QStringLiteral("income"), QStringLiteral("expense")}, QVariant(),
                                  QStringLiteral("Növ gəlir və ya xərc olmalıdır."))
                             .toString();
    const QVariant category = in.text(QStringLiteral("category"), 100);
    const QJsonValue givenAmount = in.value(QStringLiteral("amount"));
    if (givenAmount.isUndefined() || givenAmount.isNull())
        in.fail(QStringLiteral("amount"), QStringLiteral("Məbləğ mütləqdir."));
    // The limits are in qəpik, so the smallest amount is 1, which is 0.01 manat.
    const qint64 amount = in.money(QStringLiteral("amount"), 1, kMaxAmountQepik, 0,
                                   QStringLiteral("Məbləğ 0-dan böyük və 1 000 000 AZN-dən çox olmayan ədəd olmalıdır."));
    const QVariant description = in.text(QStringLiteral("description"), 1000);
    const QVariant day = in.date(QStringLiteral("transaction_date"));
    if (in.value(QStringLiteral("transaction_date")).isUndefined() || in.value(QStringLiteral("transaction_date")).isNull())
        in.fail(QStringLiteral("transaction_date"), QStringLiteral("Tarix mütləqdir."));
    else if (!day.isNull()) {
        // Reached only with a date that could be read, so the year is real. Both ends are allowed:
        // 2000-01-01 passes and 1999-12-31 does not.
        const int year = QDate::fromString(day.toString(), Qt::ISODate).year();
        if (year < 2000 || year > 2100)
            in.fail(QStringLiteral("transaction_date"), QStringLiteral("Tarix 2000 ilə 2100 arasında olmalıdır."));
    }
    in.check();
    const qint64 now = nowMs();
    // payment_id and salary_id are not set, which is what makes the line a manual one that
    // removeLine accepts.
    requireWritten(c.db.exec(QStringLiteral("INSERT INTO transactions(uuid, type, category, amount, description, transaction_date, "
                                            "created_by, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?)"),
                             {uuid.isEmpty() ? newUuid() : uuid, type, category, amount, description, day, c.user.id, now, now}));
    // Read back by the id of the insert just made, so the reply shows the row as stored. No other
    // insert may come between the two.
    return data(201, lineJson(c.db.one(QStringLiteral("SELECT * FROM transactions WHERE id = ?"), {c.db.lastInsertId()})));
}

HttpResponse removeLine(Ctx &c)
{
    // A malformed id gets the same 404 as an unknown one, without a query.
    if (!isValidUuid(c.arg(0)))
        return message(404, kNotFound);
    const QVariantMap line = requireRecord(c, QStringLiteral("transactions"), c.arg(0), kNotFound);
    // A link to either a payment or a salary marks the line as automatic.
    if (!line.value(QStringLiteral("payment_id")).isNull() || !line.value(QStringLiteral("salary_id")).isNull())
        return message(422, QStringLiteral("Avtomatik sətir silinə bilməz"));
    const qint64 now = nowMs();
    // The row is kept and only marked. ledgerTotals leaves it out from then on, while createLine
    // still finds its uuid and refuses to use it again.
    requireWritten(c.db.exec(QStringLiteral("UPDATE transactions SET deleted_at = ?, updated_at = ? WHERE id = ?"),
                             {now, now, line.value(QStringLiteral("id"))}));
    return message(200, QStringLiteral("Sətir silindi."));
}

HttpResponse incomeExpenseReport(Ctx &c)
{
    const DateRange range = requireDateRange(c, false);
    const LedgerTotals totals = ledgerTotals(c.db, range);
    QJsonArray breakdown;
    for (const LedgerTotals::Row &row : totals.breakdown)
        breakdown.append(QJsonObject{{QStringLiteral("type"), row.type},
                                     {QStringLiteral("category"), textOrNull(row.category)},
                                     {QStringLiteral("total"), moneyJson(row.total)},
                                     {QStringLiteral("count"), row.count}});
    // An open end of the period is reported as null, not as an empty string.
    auto dateOrNull = [](const QString &d) { return d.isEmpty() ? QJsonValue() : QJsonValue(d); };
    // Profit is worked out in whole qəpik before it is formatted, so nothing is rounded. It goes
    // below zero when expenses are higher: 50 000 less 80 000 is -30 000 qəpik.
    return data(200, QJsonObject{{QStringLiteral("from"), dateOrNull(range.from)},
                                 {QStringLiteral("to"), dateOrNull(range.to)},
                                 {QStringLiteral("income"), moneyJson(totals.income)},
                                 {QStringLiteral("expense"), moneyJson(totals.expense)},
                                 {QStringLiteral("profit"), moneyJson(totals.income - totals.expense)},
                                 {QStringLiteral("breakdown"), breakdown}});
}

}  // namespace

// With required set, a missing end is an error; otherwise it stays empty and means no bound on
// that side. The order of the two dates is not checked: a from later than to matches no lines.
DateRange requireDateRange(Ctx &c, bool required)
{
    FieldErrors errors;
    DateRange range;
    // Each query key is paired with the member it fills, so both ends go through the same checks.
    for (const auto &[key, out] : {std::pair{QStringLiteral("from"), &range.from}, std::pair{QStringLiteral("to"), &range.to}}) {
        const QString text = c.query(key).trimmed();
        if (text.isEmpty()) {
            if (required)
                errors[key] << QStringLiteral("Tarix mütləqdir.");
            continue;
        }
        *out = text.size() == 10 ? wireDate(text) : QString();
        // Only text of exactly ten characters reaches wireDate, so 2024-3-5 is refused for its
        // length. Empty is the sign of failure here, which is why a missing value was dealt with
        // earlier.
        if (out->isEmpty())
            errors[key] << QStringLiteral("Tarix formatı yanlışdır (il-ay-gün).");
    }
    // Waits until both ends are read, so that two bad dates are reported in one answer. refuse
    // does not come back, so callers get only a range that passed.
    if (!errors.isEmpty())
        refuse(invalid(errors));
    return range;
}

LedgerTotals ledgerTotals(SqliteDb &db, const DateRange &range)
{
    Where where;
    where.add(QStringLiteral("deleted_at IS NULL"));
    if (!range.from.isEmpty())
        where.add(QStringLiteral("transaction_date >= ?"), {range.from});
    if (!range.to.isEmpty())
        where.add(QStringLiteral("transaction_date <= ?"), {range.to});
    LedgerTotals totals;
    // Lines without a category form a group of their own within each type. Descending type puts
    // "income" before "expense"; within a type the largest sum comes first, and the category
    // settles equal sums.
    for (const QVariantMap &row : db.query(QStringLiteral("SELECT type, category, SUM(amount) AS total, COUNT(*) AS n FROM transactions "
                                                          "WHERE ") + where.sql()
                                               + QStringLiteral(" GROUP BY type, category ORDER BY type DESC, total DESC, category"),
                                           where.params)) {
        // The overall totals are added up from the groups, so they agree with the breakdown:
        // income groups of 300 and 200 give an income of 500. Any type other than "income" counts
        // as expense, so a third type would need its own branch below.
        LedgerTotals::Row r{row.value(QStringLiteral("type")).toString(), row.value(QStringLiteral("category")),
                            row.value(QStringLiteral("total")).toLongLong(), row.value(QStringLiteral("n")).toLongLong()};
        (r.type == QLatin1String("income") ? totals.income : totals.expense) += r.total;
        totals.breakdown.append(r);
    }
    return totals;
}

void addFinanceRoutes(RouteTable &t)
{
    // The handlers do not check the user themselves, so each route here must keep this role.
    const Roles admin{Role::admin};
    t.add({
        {Method::Get, "/transactions", admin, crud::list(transactionsList())},
        {Method::Post, "/transactions", admin, createLine},
        {Method::Delete, "/transactions/*", admin, removeLine},
        {Method::Get, "/reports/income-expense", admin, incomeExpenseReport},
    });
}

}  // namespace dersova::devserver
