// Payments at the cash desk, the yearly payment status of a student per group, and the monthly
// invoices. Money is kept in whole qəpik and answered as numbers of manat with two decimals, so
// sums never drift. Every payment gets a receipt number of the year it was taken ("Q-2026-000001"),
// taken in the same transaction as the payment, so the numbers of a year have no gap even when
// several desks post at once; a cancelled payment keeps its row and its number. A payment taken
// writes the ledger's income line, its cancellation the expense line that reverses it.
//
// Administrators do everything; a student reads only his own status (and receipts), a parent his
// children's; teachers reach none of it.

#include "routes.h"

#include "validation.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <climits>
#include <cmath>

namespace dersova::devserver {

namespace {

// Takes and cancels payments, works out a student's standing month by month and makes the invoices
// of a month. createPayment checks the body, takes a receipt number, inserts the row and has
// writePaymentLedgerLine record the income; cancelPayment marks the row and calls the same
// function for the reversal. paymentStatus and generateInvoices both rely on billedMonths and
// monthlyDue, so an expected sum and an invoice follow one rule. The handlers begin no transaction
// themselves: receipt, payment and ledger line hold together only when the whole handler runs
// inside one.
const QString kNotFound = QStringLiteral("Ödəniş tapılmadı.");
const QStringList kMethods = {QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("transfer")};
constexpr qint64 kMaxAmountQepik = 100'000'000;  // 1 000 000 manat
// Just below 2^53 (9 007 199 254 740 992), up to which a double holds whole numbers exactly, so an
// id sent as a JSON number isn't rounded to another one.
constexpr qint64 kMaxId = 9'000'000'000'000'000LL;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Numbers the months in one unbroken row, so that ranges across a new year compare as plain
// integers: December 2025 is 24311 and January 2026 is 24312.
int monthIndex(int year, int month) { return year * 12 + month - 1; }
int monthIndex(const QDate &d) { return monthIndex(d.year(), d.month()); }

QString fullName(const QVariantMap &student)
{
    // Trimming removes the blank that is left over when one of the two names is empty.
    return (student.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
            + student.value(QStringLiteral("last_name")).toString())
        .trimmed();
}

// A local date-time "yyyy-MM-ddTHH:mm[:ss[.zzz]]" (or with a blank for the "T"), or a date alone
// at midnight; no zone. Invalid for anything else.
QDateTime localDateTime(const QString &text)
{
    // The time, the seconds and the fraction are optional groups nested in each other, so a
    // fraction can't come without seconds. Digits after the third of a fraction are accepted but
    // not captured.
    static const QRegularExpression re(QStringLiteral(
        R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:\.([0-9]{1,3})[0-9]*)?)?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A group that didn't take part is captured as empty text, and toInt makes that 0, which is
    // how a date alone becomes midnight. The fraction is padded to milliseconds: "5" becomes
    // "500", "25" becomes "250".
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     (m.captured(7) + QStringLiteral("00")).left(3).toInt());
    // The pattern checks only the shape; a day such as 2026-02-30 or an hour such as 25 is caught
    // here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// The fixed width makes text order equal time order, which sorting by paid_at relies on.
// writePaymentLedgerLine also counts on the date being the first ten characters.
QString wireLocal(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// ---------------------------------------------------------------------------------------------
// JSON

QJsonObject groupRefOf(const QVariantMap &g)
{
    return QJsonObject{{QStringLiteral("id"), g.value(QStringLiteral("id")).toLongLong()},
                       {QStringLiteral("uuid"), g.value(QStringLiteral("uuid")).toString()},
                       {QStringLiteral("name"), g.value(QStringLiteral("name")).toString()}};
}

QJsonObject paymentJson(Ctx &c, const QVariantMap &row)
{
    // The three sums are whole qəpik in the row and go through moneyJson on the way out. group_id
    // may be null, since a payment need not belong to a group.
    QJsonObject o{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()},
        {QStringLiteral("receipt_no"), row.value(QStringLiteral("receipt_no")).toString()},
        {QStringLiteral("student_id"), row.value(QStringLiteral("student_id")).toLongLong()},
        {QStringLiteral("group_id"), intOrNull(row.value(QStringLiteral("group_id")))},
        {QStringLiteral("period_year"), row.value(QStringLiteral("period_year")).toInt()},
        {QStringLiteral("period_month"), row.value(QStringLiteral("period_month")).toInt()},
        {QStringLiteral("amount"), moneyJson(row.value(QStringLiteral("amount")).toLongLong())},
        {QStringLiteral("discount"), moneyJson(row.value(QStringLiteral("discount")).toLongLong())},
        {QStringLiteral("final_amount"), moneyJson(row.value(QStringLiteral("final_amount")).toLongLong())},
        {QStringLiteral("method"), row.value(QStringLiteral("method")).toString()},
        {QStringLiteral("paid_at"), row.value(QStringLiteral("paid_at")).toString()},
        {QStringLiteral("received_by"), intOrNull(row.value(QStringLiteral("received_by")))},
        {QStringLiteral("note"), textOrNull(row.value(QStringLiteral("note")))},
        {QStringLiteral("is_cancelled"), row.value(QStringLiteral("is_cancelled")).toInt() != 0},
        {QStringLiteral("cancel_reason"), textOrNull(row.value(QStringLiteral("cancel_reason")))},
        {QStringLiteral("cancelled_at"), isoOrNull(row.value(QStringLiteral("cancelled_at")))},
        {QStringLiteral("cancelled_by"), intOrNull(row.value(QStringLiteral("cancelled_by")))},
        {QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at")))},
        {QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at")))},
    };
    // The names as they are now, even of a student or group removed since.
    const QVariantMap s = c.db.one(QStringLiteral("SELECT id, uuid, first_name, last_name FROM students WHERE id = ?"),
                                   {row.value(QStringLiteral("student_id"))});
    o.insert(QStringLiteral("student"),
             s.isEmpty() ? QJsonValue()
                         : QJsonObject{{QStringLiteral("id"), s.value(QStringLiteral("id")).toLongLong()},
                                       {QStringLiteral("uuid"), s.value(QStringLiteral("uuid")).toString()},
                                       {QStringLiteral("first_name"), s.value(QStringLiteral("first_name")).toString()},
                                       {QStringLiteral("last_name"), s.value(QStringLiteral("last_name")).toString()}});
    // A payment without a group skips the query; the empty row then gives a null in the answer, as
    // does a group row that isn't found.
    const QVariantMap g = row.value(QStringLiteral("group_id")).isNull()
                              ? QVariantMap()
                              : c.db.one(QStringLiteral("SELECT id, uuid, name FROM groups WHERE id = ?"),
                                         {row.value(QStringLiteral("group_id"))});
    o.insert(QStringLiteral("group"), g.isEmpty() ? QJsonValue() : QJsonValue(groupRefOf(g)));
    return o;
}

QVariantMap paymentById(Ctx &c, const QVariant &id)
{
    // Used to read a row back after a write, so that the answer and the ledger line are built from
    // what was stored.
    return c.db.one(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {id});
}

const QString &requireUuidForm(const QString &uuid, const QString &notFoundText)
{
    // Text that is no uuid gets the same 404 as an unknown one. The function hands back the
    // reference it was given, so it can stand inside a call's arguments; the result must not be
    // kept longer than the argument lives.
    if (!isValidUuid(uuid))
        refuse(message(404, notFoundText));
    return uuid;
}

// ---------------------------------------------------------------------------------------------
// The list

void filterPayments(Ctx &c, Where &where)
{
    // Adds no limit by role, because the route of the list admits administrators only. The same
    // handler on a wider route would show others' payments.
    narrowByPeriod(c, where);
}

ListSpec paymentsList()
{
    ListSpec l;
    l.table = QStringLiteral("payments");
    l.toJsonIn = paymentJson;
    // The names come from subqueries rather than a join, so the list still reads from payments
    // alone and its other columns need no prefix. The joined form "first last" lets a search for a
    // full name match, which neither column would do alone.
    const QString studentColumn = QStringLiteral("(SELECT %1 FROM students st WHERE st.id = payments.student_id)");
    l.searchColumns = {QStringLiteral("receipt_no"), studentColumn.arg(QStringLiteral("first_name")),
                       studentColumn.arg(QStringLiteral("last_name")),
                       studentColumn.arg(QStringLiteral("first_name || ' ' || last_name"))};
    // Newest first: by the moment paid, then by the order taken.
    l.sortColumns = {QStringLiteral("paid_at"), QStringLiteral("created_at"), QStringLiteral("receipt_no"),
                     QStringLiteral("final_amount")};
    l.defaultPerPage = 15;
    l.maxPerPage = 100;
    l.scope = filterPayments;
    // Sums under the same conditions as the list but leaves cancelled payments out, though the
    // list still shows them: with 50.00 and a cancelled 30.00 listed, the sum is 50.00. The added
    // condition has no placeholder, so where.params still fits. COALESCE turns the NULL that SUM
    // gives over no rows into 0.
    l.summary = [](Ctx &c, const Where &where, QJsonObject &meta) {
        const qint64 sum = c.db.one(QStringLiteral("SELECT COALESCE(SUM(final_amount), 0) AS s FROM payments WHERE ")
                                        + where.sql() + QStringLiteral(" AND is_cancelled = 0"),
                                    where.params)
                               .value(QStringLiteral("s"))
                               .toLongLong();
        meta.insert(QStringLiteral("sum_amount"), moneyJson(sum));
    };
    return l;
}

// ---------------------------------------------------------------------------------------------
// Taking a payment

// A required whole number in [min, max]: `missing` when absent, `wrong` otherwise.
qint64 requiredInteger(BodyReader &in, const QString &key, qint64 min, qint64 max, const QString &missing,
                       const QString &wrong)
{
    const QJsonValue v = in.value(key);
    // Absent and null are told apart from a wrong value so that each gets its own text. The 0
    // returned here is a mere filler and must not be used before the reader is checked.
    if (v.isUndefined() || v.isNull()) {
        in.fail(key, missing);
        return 0;
    }
    return in.integer(key, min, max, 0, wrong);
}

HttpResponse createPayment(Ctx &c)
{
    BodyReader in(c.body);
    // A create sent again with its uuid (its first answer lost) is answered with what it made.
    QString uuid;
    const QJsonValue givenUuid = in.value(QStringLiteral("uuid"));
    if (!givenUuid.isUndefined() && !givenUuid.isNull()) {
        // Lower case gives one spelling per uuid, so a repeat that differs only in letter case
        // still finds the stored row.
        if (givenUuid.isString() && isValidUuid(givenUuid.toString()))
            uuid = givenUuid.toString().toLower();
        else
            in.fail(QStringLiteral("uuid"), QStringLiteral("UUID formatı yanlışdır."));
    }
    if (!uuid.isEmpty()) {
        // This lookup comes before the other fields are read, so a repeat takes no second receipt
        // number and writes no second ledger line. It is answered 200 instead of the 201 of a new
        // payment, and shows the row as it is now, even if cancelled since.
        const QVariantMap stored = c.db.one(QStringLiteral("SELECT * FROM payments WHERE uuid = ?"), {uuid});
        if (!stored.isEmpty())
            return data(200, paymentJson(c, stored));
    }

    const qint64 studentId = requiredInteger(in, QStringLiteral("student_id"), 1, kMaxId,
                                             QStringLiteral("Tələbə seçilməlidir."), QStringLiteral("Tələbə tapılmadı."));
    // Optional, so 0 means a payment without a group. It skips the membership test below and is
    // stored as NULL.
    const qint64 groupId = in.integer(QStringLiteral("group_id"), 1, kMaxId, 0, QStringLiteral("Qrup tapılmadı."));
    const qint64 year = requiredInteger(in, QStringLiteral("period_year"), 2000, 2100, QStringLiteral("İl mütləqdir."),
                                        QStringLiteral("İl 2000 ilə 2100 arasında olmalıdır."));
    const qint64 month = requiredInteger(in, QStringLiteral("period_month"), 1, 12, QStringLiteral("Ay mütləqdir."),
                                         QStringLiteral("Ay 1 ilə 12 arasında olmalıdır."));
    const QJsonValue givenAmount = in.value(QStringLiteral("amount"));
    if (givenAmount.isUndefined() || givenAmount.isNull())
        in.fail(QStringLiteral("amount"), QStringLiteral("Məbləğ mütləqdir."));
    // The bounds are in qəpik, so the smallest accepted amount is 0.01 manat.
    const qint64 amount = in.money(QStringLiteral("amount"), 1, kMaxAmountQepik, 0,
                                   QStringLiteral("Məbləğ 0-dan böyük və 1 000 000 AZN-dən çox olmayan ədəd olmalıdır."));
    const qint64 discount = in.money(QStringLiteral("discount"), 0, kMaxAmountQepik, 0,
                                     QStringLiteral("Endirim 0 və ya daha böyük ədəd olmalıdır."));
    // Compared only when both were read. Otherwise a wrong amount, standing at its fallback 0,
    // would draw a second and misleading complaint about the discount. A discount equal to the
    // amount is allowed and leaves a final amount of 0.
    if (!in.failed(QStringLiteral("amount")) && !in.failed(QStringLiteral("discount")) && discount > amount)
        in.fail(QStringLiteral("discount"), QStringLiteral("Endirim məbləğdən çox ola bilməz."));
    const QJsonValue givenMethod = in.value(QStringLiteral("method"));
    if (givenMethod.isUndefined() || givenMethod.isNull())
        in.fail(QStringLiteral("method"), QStringLiteral("Ödəmə üsulu seçilməlidir."));
    // The null fallback means that no method is assumed: cash has to be stated like the others.
    const QString method = in.oneOf(QStringLiteral("method"), kMethods, QVariant(),
                                    QStringLiteral("Ödəmə üsulu nağd, kart və ya köçürmə olmalıdır."))
                               .toString();
    // The moment paid, as the desk gave it; without one, now. At most a day ahead (a clock a
    // little off), never before 2000.
    const QDateTime now = QDateTime::currentDateTime();
    // The moment is taken once and used for the default payment time, the limit of a day ahead,
    // the receipt's year and the row's timestamps, so these can't disagree around midnight.
    QDateTime paidAt = now;
    const QVariant paidText = in.text(QStringLiteral("paid_at"), 40);
    // Validity is tested first, because the comparisons after it mean nothing for an unreadable
    // time. At most one of the three texts is given.
    if (!paidText.isNull()) {
        paidAt = localDateTime(paidText.toString());
        if (!paidAt.isValid())
            in.fail(QStringLiteral("paid_at"), QStringLiteral("Ödəmə tarixi formatı yanlışdır (il-ay-günTsaat:dəqiqə)."));
        else if (paidAt > now.addDays(1))
            in.fail(QStringLiteral("paid_at"), QStringLiteral("Ödəmə tarixi gələcəkdə ola bilməz."));
        else if (paidAt.date().year() < 2000)
            in.fail(QStringLiteral("paid_at"), QStringLiteral("Ödəmə tarixi 2000-ci ildən əvvəl ola bilməz."));
    }
    const QVariant note = in.text(QStringLiteral("note"), 500);
    // Ends the request on errors of form, so the lookups below run with usable ids. Their own
    // failures are gathered and checked once more.
    in.check();

    const QVariantMap student =
        c.db.one(QStringLiteral("SELECT * FROM students WHERE id = ? AND deleted_at IS NULL"), {studentId});
    if (student.isEmpty())
        in.fail(QStringLiteral("student_id"), QStringLiteral("Tələbə tapılmadı."));
    if (groupId != 0) {
        const QVariantMap group =
            c.db.one(QStringLiteral("SELECT * FROM groups WHERE id = ? AND deleted_at IS NULL"), {groupId});
        // Membership is tested only when both records were found, so an unknown student is not
        // also reported as no member of the group.
        if (group.isEmpty())
            in.fail(QStringLiteral("group_id"), QStringLiteral("Qrup tapılmadı."));
        else if (!student.isEmpty()
                 && c.db.one(QStringLiteral("SELECT 1 AS x FROM group_students WHERE group_id = ? AND student_id = ?"),
                             {groupId, studentId})
                        .isEmpty())
            in.fail(QStringLiteral("group_id"), QStringLiteral("%1 bu qrupun üzvü deyil.").arg(fullName(student)));
    }
    // Must stand before the receipt number is taken, so that a rejected request doesn't use one
    // up.
    in.check();

    // The year is that of taking the payment, not of paid_at or of the period: a payment for
    // December 2025 entered on 2 January 2026 gets a number of 2026.
    const QString receipt = takeReceiptNumber(c.db, now.date().year());
    if (receipt.isEmpty())
        return serverError();
    const qint64 stamp = now.toMSecsSinceEpoch();
    // The final amount is worked out here once and stored: 8000 less a discount of 1000 gives 7000
    // qəpik. The sums of the list, the yearly status and the ledger read that column.
    requireWritten(c.db.exec(
        QStringLiteral("INSERT INTO payments(uuid, receipt_no, student_id, group_id, period_year, period_month, amount, "
                       "discount, final_amount, method, paid_at, received_by, note, created_at, updated_at) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {uuid.isEmpty() ? newUuid() : uuid, receipt, studentId, groupId != 0 ? QVariant(groupId) : QVariant(), year, month,
         amount, discount, amount - discount, method, wireLocal(paidAt), c.user.id, note, stamp, stamp}));
    // The id has to be read before the ledger line is written, as that insert would replace the
    // last inserted id.
    const QVariantMap payment = paymentById(c, c.db.lastInsertId());
    // Failing here means a payment without its income line, so the request ends as a server error
    // instead of answering 201.
    if (!writePaymentLedgerLine(c.db, payment, c.user.id, stamp))
        return serverError();
    return data(201, paymentJson(c, payment));
}

HttpResponse cancelPayment(Ctx &c)
{
    // The form of the uuid is tested before the lookup; both failures give the same 404.
    const QVariantMap payment =
        requireRecord(c, QStringLiteral("payments"), requireUuidForm(c.arg(0), kNotFound), kNotFound);
    // A second cancellation is refused, so the reason, the time and the person of the first one
    // stay as they were.
    if (payment.value(QStringLiteral("is_cancelled")).toInt() != 0)
        return message(422, QStringLiteral("Bu ödəniş artıq ləğv edilib (qəbz %1).")
                                .arg(payment.value(QStringLiteral("receipt_no")).toString()));
    BodyReader in(c.body);
    const QString reason = in.requiredText(QStringLiteral("reason"), 500, QStringLiteral("Ləğv səbəbi mütləqdir."));
    in.check();
    const qint64 now = nowMs();
    // Only the cancellation columns and updated_at change. The sums and the receipt number remain,
    // which is why queries on paid money have to filter on is_cancelled.
    requireWritten(c.db.exec(QStringLiteral("UPDATE payments SET is_cancelled = 1, cancel_reason = ?, cancelled_at = ?, "
                                            "cancelled_by = ?, updated_at = ? WHERE id = ?"),
                             {reason, now, c.user.id, now, payment.value(QStringLiteral("id"))}));
    // Read again because writePaymentLedgerLine chooses its branch by is_cancelled and uses the
    // reason and time of cancelling. The map loaded at the start still shows an uncancelled
    // payment and would lead to the income branch.
    const QVariantMap cancelled = paymentById(c, payment.value(QStringLiteral("id")));
    if (!writePaymentLedgerLine(c.db, cancelled, c.user.id, now))
        return serverError();
    return data(200, paymentJson(c, cancelled));
}

// ---------------------------------------------------------------------------------------------
// The yearly status

// A month's standing: "paid" when something was paid and nothing more is owed; "overdue" when
// something is owed, not all of it was paid and the due day (the invoice's, else the month's
// last day) is behind us; "partial" when part was paid before that; "pending" otherwise.
QString monthStatus(qint64 expected, qint64 paid, const QDate &due, const QDate &today)
{
    // Asking for paid > 0 keeps a month with nothing owed and nothing paid out of "paid"; it falls
    // through to "pending". A payment for a month with nothing expected does count as "paid".
    if (paid > 0 && paid >= expected)
        return QStringLiteral("paid");
    // The due day itself is still in time. This stands before "partial", so 30.00 paid of 80.00 is
    // "partial" up to and on that day and "overdue" from the next.
    if (expected > 0 && today > due)
        return QStringLiteral("overdue");
    if (paid > 0)
        return QStringLiteral("partial");
    return QStringLiteral("pending");
}

HttpResponse paymentStatus(Ctx &c)
{
    // The route is open to students and parents, so this call is what holds them to the records
    // they may read.
    const QVariantMap student = requireReadableStudent(c, requireUuidForm(c.arg(0), QStringLiteral("Tələbə tapılmadı.")));
    const QDate today = QDate::currentDate();
    int year = today.year();
    // A missing or blank year means the current one. Anything else must be a whole number from
    // 2000 to 2100, so text such as "abc" is an error and doesn't fall back.
    if (const QString text = c.query(QStringLiteral("year")).trimmed(); !text.isEmpty()) {
        bool ok = false;
        year = text.toInt(&ok);
        if (!ok || year < 2000 || year > 2100)
            return invalidField(QStringLiteral("year"), QStringLiteral("İl 2000 ilə 2100 arasında olmalıdır."));
    }
    const qint64 studentId = student.value(QStringLiteral("id")).toLongLong();
    // The student's percent is the same for his groups, so it is read once and applied to each
    // group's fee below.
    const double discountPercent = student.value(QStringLiteral("discount_percent")).toDouble();
    // His groups now, and those he paid or was invoiced for that year.
    const QList<QVariantMap> groups = c.db.query(
        QStringLiteral("SELECT g.*, gs.joined_at AS joined_at, gs.student_id IS NOT NULL AS is_member FROM groups g "
                       "LEFT JOIN group_students gs ON gs.group_id = g.id AND gs.student_id = ? "
                       "WHERE (gs.student_id IS NOT NULL AND g.deleted_at IS NULL) "
                       "OR g.id IN (SELECT group_id FROM payments WHERE student_id = ? AND period_year = ?) "
                       "OR g.id IN (SELECT group_id FROM invoices WHERE student_id = ? AND period_year = ?) "
                       "ORDER BY g.name, g.id"),
        {studentId, studentId, year, studentId, year});
    // The month now running as one number, against which the months of the asked year are
    // compared. For a past year all twelve have begun, for a future year none has.
    const int thisMonth = monthIndex(today);
    QJsonArray answer;
    // A group listed only because of a payment or an invoice has is_member 0 and a null joined_at.
    // It expects nothing by the fee, but its payments and invoices still show.
    for (const QVariantMap &g : groups) {
        const QVariant groupId = g.value(QStringLiteral("id"));
        // A paused group and a frozen student bill nothing by the fee; an invoice still counts.
        const bool billedByFee = g.value(QStringLiteral("is_member")).toInt() != 0
                                 && g.value(QStringLiteral("status")).toString() != QLatin1String("paused")
                                 && student.value(QStringLiteral("status")).toString() != QLatin1String("frozen");
        // The group's dates, the day he joined and the day he left together bound the months for
        // which the fee applies; an invoice counts even outside them.
        const BilledMonths billed = billedMonths(g, g.value(QStringLiteral("joined_at")), student.value(QStringLiteral("leave_date")));
        // Keyed by month, so the loop below finds a month's invoice without a query for each of
        // the twelve.
        QHash<int, QVariantMap> invoices;
        for (const QVariantMap &i : c.db.query(QStringLiteral("SELECT period_month, amount, due_date FROM invoices "
                                                              "WHERE student_id = ? AND group_id = ? AND period_year = ?"),
                                               {studentId, groupId, year}))
            invoices.insert(i.value(QStringLiteral("period_month")).toInt(), i);
        // Several payments for one month add up, and cancelled ones are left out. final_amount is
        // the sum after the payment's own discount, that is, what was really received.
        QHash<int, qint64> paidByMonth;
        for (const QVariantMap &p : c.db.query(QStringLiteral("SELECT period_month, SUM(final_amount) AS paid FROM payments "
                                                              "WHERE student_id = ? AND group_id = ? AND period_year = ? "
                                                              "AND is_cancelled = 0 GROUP BY period_month"),
                                               {studentId, groupId, year}))
            paidByMonth.insert(p.value(QStringLiteral("period_month")).toInt(), p.value(QStringLiteral("paid")).toLongLong());

        // The fee after the student's discount, the same for the twelve months, used where no
        // invoice states a sum.
        const qint64 due = monthlyDue(g.value(QStringLiteral("monthly_fee")).toDouble(), discountPercent);
        QJsonArray months;
        qint64 totalPaid = 0, totalExpected = 0;
        for (int m = 1; m <= 12; ++m) {
            // value gives an empty map for a month without an invoice, and emptiness is the test
            // used below. An invoice outranks the present fee: if 80.00 was invoiced and the fee
            // is now 90.00, that month still expects 80.00.
            const QVariantMap invoice = invoices.value(m);
            // What the invoice asked for; without one, the fee of a month he was a member in.
            const qint64 expected = !invoice.isEmpty() ? invoice.value(QStringLiteral("amount")).toLongLong()
                                    : billedByFee && billed.contains(year, m) ? due
                                                                         : 0;
            const qint64 paid = paidByMonth.value(m);
            // Without an invoice the due day is the month's last, found as the day before the
            // first of the next month: for February 2026, 1 March less one day gives 28 February.
            const QDate dueDay = !invoice.isEmpty()
                                     ? QDate::fromString(invoice.value(QStringLiteral("due_date")).toString(), Qt::ISODate)
                                     : QDate(year, m, 1).addMonths(1).addDays(-1);
            months.append(QJsonObject{{QStringLiteral("month"), m},
                                      {QStringLiteral("expected"), moneyJson(expected)},
                                      {QStringLiteral("paid"), moneyJson(paid)},
                                      {QStringLiteral("status"), monthStatus(expected, paid, dueDay, today)},
                                      {QStringLiteral("has_invoice"), !invoice.isEmpty()},
                                      {QStringLiteral("due_date"), dueDay.toString(Qt::ISODate)}});
            // Counts the twelve months, future ones included, while the expected total below stops
            // at the current month. A month paid ahead can therefore lift the paid total above the
            // expected one.
            totalPaid += paid;
            // Owed so far: the months that have begun.
            if (monthIndex(year, m) <= thisMonth)
                totalExpected += expected;
        }
        // monthly_fee is the group's full price and monthly_due the price after the student's
        // discount; both are turned into qəpik before moneyJson.
        answer.append(QJsonObject{{QStringLiteral("group"), groupRefOf(g)},
                                  {QStringLiteral("monthly_fee"), moneyJson(std::llround(g.value(QStringLiteral("monthly_fee")).toDouble() * 100.0))},
                                  {QStringLiteral("monthly_due"), moneyJson(due)},
                                  {QStringLiteral("total_paid"), moneyJson(totalPaid)},
                                  {QStringLiteral("total_expected"), moneyJson(totalExpected)},
                                  {QStringLiteral("months"), months}});
    }
    return data(200, QJsonObject{{QStringLiteral("year"), year}, {QStringLiteral("groups"), answer}});
}

// ---------------------------------------------------------------------------------------------
// Invoices

// An invoice for every active member of every active group for a month he is billed for and
// that has none yet; a second run of the same month makes none.
HttpResponse generateInvoices(Ctx &c)
{
    BodyReader in(c.body);
    const qint64 year = requiredInteger(in, QStringLiteral("period_year"), 2000, 2100, QStringLiteral("İl mütləqdir."),
                                        QStringLiteral("İl 2000 ilə 2100 arasında olmalıdır."));
    const qint64 month = requiredInteger(in, QStringLiteral("period_month"), 1, 12, QStringLiteral("Ay mütləqdir."),
                                         QStringLiteral("Ay 1 ilə 12 arasında olmalıdır."));
    // Stopping at 28 makes the day exist in each month, February included, so the due date built
    // below is valid.
    const qint64 dueDay = requiredInteger(in, QStringLiteral("due_day"), 1, 28, QStringLiteral("Son ödəmə günü mütləqdir."),
                                          QStringLiteral("Son ödəmə günü 1 ilə 28 arasında olmalıdır."));
    in.check();
    const QString dueDate = QDate(int(year), int(month), int(dueDay)).toString(Qt::ISODate);
    const qint64 now = nowMs();
    int created = 0;
    // Gives one row per membership, so a student in two groups can get two invoices. Inactive
    // students and groups are dropped by the query; the billed period needs date arithmetic and is
    // tested in the loop.
    for (const QVariantMap &row : c.db.query(QStringLiteral(
             "SELECT g.id AS group_id, g.monthly_fee, g.start_date, g.end_date, s.id AS student_id, s.discount_percent, "
             "s.leave_date, gs.joined_at FROM group_students gs JOIN groups g ON g.id = gs.group_id "
             "JOIN students s ON s.id = gs.student_id WHERE g.deleted_at IS NULL AND g.status = 'active' "
             "AND s.deleted_at IS NULL AND s.status = 'active' ORDER BY g.id, s.id"))) {
        // The row can stand in for the group because the query selects its start_date and end_date
        // under their own names.
        if (!billedMonths(row, row.value(QStringLiteral("joined_at")), row.value(QStringLiteral("leave_date")))
                 .contains(int(year), int(month)))
            continue;
        const qint64 due = monthlyDue(row.value(QStringLiteral("monthly_fee")).toDouble(),
                                      row.value(QStringLiteral("discount_percent")).toDouble());
        // A free group or a full discount leaves nothing to ask for, so no invoice of 0 is made.
        if (due <= 0)
            continue;
        // OR IGNORE turns a repeat into 0 added rows, which depends on a unique key in the table
        // over student, group and month. The uuid can't serve for that, since a new one is made
        // for each try.
        const int added = c.db.exec(
            QStringLiteral("INSERT OR IGNORE INTO invoices(uuid, student_id, group_id, period_year, period_month, amount, "
                           "due_date, created_by, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?)"),
            {newUuid(), row.value(QStringLiteral("student_id")), row.value(QStringLiteral("group_id")), year, month, due,
             dueDate, c.user.id, now, now});
        requireWritten(added);
        // Adds 1 for a new invoice and 0 for one that existed, so the count in the answer covers
        // only what this run made.
        created += added;
    }
    const QString text = created == 0
                             ? QStringLiteral("Yeni faktura yaradılmadı: %1 %2 üçün fakturalar artıq var.")
                                   .arg(monthName(int(month)))
                                   .arg(year)
                             : QStringLiteral("%1 faktura yaradıldı.").arg(created);
    return jsonResponse(200, QJsonObject{{QStringLiteral("count"), created}, {QStringLiteral("message"), text}});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared

QString receiptNumber(int year, qint64 number)
{
    // Pads the number with zeros to six digits: 2026 and 1 give "Q-2026-000001". A number above
    // 999999 is written in full and makes the receipt longer.
    return QStringLiteral("Q-%1-%2").arg(year).arg(number, 6, 10, QLatin1Char('0'));
}

QString takeReceiptNumber(SqliteDb &db, int year)
{
    // The first payment of a year inserts its counter at 1; later ones raise it. Writing before
    // reading matters: inside a transaction, SQLite's write lock is then already held, so no other
    // connection can read the same number. A rollback puts the counter back, and so leaves no gap.
    if (db.exec(QStringLiteral("INSERT INTO receipt_counters(year, last_number) VALUES(?, 1) "
                               "ON CONFLICT(year) DO UPDATE SET last_number = last_number + 1"),
                {year})
        < 0)
        return {};
    const QVariantMap row = db.one(QStringLiteral("SELECT last_number FROM receipt_counters WHERE year = ?"), {year});
    // An empty text tells the caller that no number could be taken; createPayment then stops
    // before inserting.
    return row.isEmpty() ? QString() : receiptNumber(year, row.value(QStringLiteral("last_number")).toLongLong());
}

qint64 monthlyDue(double monthlyFee, double discountPercent)
{
    // From here on the sum is whole qəpik. Rounding, rather than cutting off, keeps a fee whose
    // double lies a hair below its value from losing one.
    const qint64 fee = std::llround(monthlyFee * 100.0);
    // The percent in hundredths, so 12.5 % of 80.00 is exactly 10.00.
    const qint64 keep = 10000 - qBound(qint64(0), qint64(std::llround(discountPercent * 100.0)), qint64(10000));
    // Adding 5000 before dividing by 10000 rounds halves up. For 80.00 at 12.5 %, keep is 8750,
    // and 8000 * 8750 / 10000 gives 7000. For 33.33 at 50 %, 16.665 becomes 16.67. Because the
    // percent is held between 0 and 100, the result lies between nothing and the full fee.
    return (fee * keep + 5000) / 10000;
}

BilledMonths billedMonths(const QVariantMap &group, const QVariant &joinedAtMs, const QVariant &studentLeaveDate)
{
    // Starts with a range that is open on both sides; each known date narrows it. A missing or
    // unreadable date parses as invalid and leaves its side open.
    BilledMonths b{0, INT_MAX};
    const QDate start = QDate::fromString(group.value(QStringLiteral("start_date")).toString(), Qt::ISODate);
    const QDate end = QDate::fromString(group.value(QStringLiteral("end_date")).toString(), Qt::ISODate);
    const QDate left = QDate::fromString(studentLeaveDate.toString(), Qt::ISODate);
    if (start.isValid())
        b.first = monthIndex(start);
    // The later of group start and joining counts: a group from September 2025 that he joined on
    // 20 November gives 24310, November. The day is dropped, so the month of joining counts as a
    // whole.
    if (!joinedAtMs.isNull())
        b.first = qMax(b.first, monthIndex(QDateTime::fromMSecsSinceEpoch(joinedAtMs.toLongLong()).date()));
    if (end.isValid())
        b.last = monthIndex(end);
    // The earlier of group end and leaving counts. Someone who left before the group began ends up
    // with last below first, a range without months.
    if (left.isValid())
        b.last = qMin(b.last, monthIndex(left));
    return b;
}

bool writePaymentLedgerLine(SqliteDb &db, const QVariantMap &payment, qint64 userId, qint64 now)
{
    const qint64 amount = payment.value(QStringLiteral("final_amount")).toLongLong();
    // A payment fully covered by its discount moves no money, so it gets neither an income nor an
    // expense line. That counts as success, not as a failed write.
    if (amount <= 0)
        return true;
    const QVariant paymentId = payment.value(QStringLiteral("id"));
    const QString receipt = payment.value(QStringLiteral("receipt_no")).toString();
    // Looked up for both branches: for a valid payment it shows that the line exists already, for
    // a cancelled one it is the line to be reversed.
    const QVariantMap income = db.one(
        QStringLiteral("SELECT id FROM transactions WHERE payment_id = ? AND type = 'income' AND deleted_at IS NULL"), {paymentId});
    QString type, category, description, day;
    QVariant reverses;
    if (payment.value(QStringLiteral("is_cancelled")).toInt() == 0) {
        // A second call for the same payment adds nothing, so the income can't be counted twice.
        if (!income.isEmpty())
            return true;
        // Starts from the student and joins the group by the id given, so a payment without a
        // group still finds the name. The placeholders run in that order: group first, then
        // student.
        const QVariantMap names = db.one(
            QStringLiteral("SELECT s.first_name, s.last_name, g.name AS group_name FROM students s "
                           "LEFT JOIN groups g ON g.id = ? WHERE s.id = ?"),
            {payment.value(QStringLiteral("group_id")), payment.value(QStringLiteral("student_id"))});
        // Builds a text such as "Qəbz Q-2026-000001 • name • group • Yanvar 2026"; the group part
        // is left out when there is none.
        QStringList parts{QStringLiteral("Qəbz ") + receipt, fullName(names)};
        if (!names.value(QStringLiteral("group_name")).toString().isEmpty())
            parts << names.value(QStringLiteral("group_name")).toString();
        parts << monthName(payment.value(QStringLiteral("period_month")).toInt()) + QLatin1Char(' ')
                     + payment.value(QStringLiteral("period_year")).toString();
        type = QStringLiteral("income");
        category = QStringLiteral("Təhsil haqqı");
        description = parts.join(QStringLiteral(" • "));
        // The income falls on the day stated in paid_at, which may differ from the day the payment
        // was entered.
        day = payment.value(QStringLiteral("paid_at")).toString().left(10);
    } else {
        // Removed lines are not excluded here, unlike in the search for the income: a reversal
        // that was written once and removed since isn't written again.
        if (!db.one(QStringLiteral("SELECT id FROM transactions WHERE payment_id = ? AND type = 'expense'"), {paymentId}).isEmpty())
            return true;
        type = QStringLiteral("expense");
        category = QStringLiteral("Ödəniş ləğvi");
        description = QStringLiteral("Qəbz %1 ləğv edildi: %2").arg(receipt, payment.value(QStringLiteral("cancel_reason")).toString());
        // The expense falls on the local day of cancelling, not on the day paid, so the totals of
        // the earlier day stay as they were.
        day = QDateTime::fromMSecsSinceEpoch(payment.value(QStringLiteral("cancelled_at")).toLongLong()).date().toString(Qt::ISODate);
        // Links the expense to the income it reverses. If no live income line exists, the link is
        // null and the expense is still written.
        reverses = income.isEmpty() ? QVariant() : income.value(QStringLiteral("id"));
    }
    // The amount is positive in both cases, and the type gives its direction. A user id of 0 or
    // less is stored as NULL. Success needs an inserted row, so both 0 and an error code give
    // false.
    return db.exec(QStringLiteral("INSERT INTO transactions(uuid, type, category, amount, description, transaction_date, "
                                  "payment_id, reverses_id, created_by, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
                   {newUuid(), type, category, amount, description, day, paymentId, reverses,
                    userId > 0 ? QVariant(userId) : QVariant(), now, now})
           > 0;
}

QString monthName(int month)
{
    static const QStringList names = {QStringLiteral("Yanvar"),   QStringLiteral("Fevral"), QStringLiteral("Mart"),
                                      QStringLiteral("Aprel"),    QStringLiteral("May"),    QStringLiteral("İyun"),
                                      QStringLiteral("İyul"),     QStringLiteral("Avqust"), QStringLiteral("Sentyabr"),
                                      QStringLiteral("Oktyabr"),  QStringLiteral("Noyabr"), QStringLiteral("Dekabr")};
    // A month outside 1 to 12 gives empty text instead of reading past the list.
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

QString paymentMethodLabel(const QString &method)
{
    // Knows card and transfer by name; cash, and also a value not listed, gets the last label.
    if (method == QLatin1String("card"))
        return QStringLiteral("Kart");
    if (method == QLatin1String("transfer"))
        return QStringLiteral("Köçürmə");
    return QStringLiteral("Nağd");
}

QVariantMap requireReadablePayment(Ctx &c, const QString &uuid)
{
    // A malformed and an unknown uuid both end here with 404, before the question of rights comes
    // up.
    const QVariantMap payment = requireRecord(c, QStringLiteral("payments"), requireUuidForm(uuid, kNotFound), kNotFound);
    // A payment has no rights of its own: it may be read by those whose scope takes in its
    // student.
    if (!scopeAdmits(c, QStringLiteral("students"), scopeStudents, payment.value(QStringLiteral("student_id"))))
        refuse(forbiddenRecord());
    return payment;
}

void addPaymentRoutes(RouteTable &t)
{
    const Roles admin{Role::admin};
    // A student reaches his own status, a parent his children's (checked per record).
    const Roles payers{Role::admin, Role::student, Role::parent};
    // The role sets are the first barrier: teachers are in neither of them. The * stands for the
    // payment's uuid when cancelling, but for the student's uuid under status.
    t.add({
        {Method::Get, "/payments", admin, crud::list(paymentsList())},
        {Method::Post, "/payments", admin, createPayment},
        {Method::Post, "/payments/*/cancel", admin, cancelPayment},
        {Method::Get, "/payments/status/*", payers, paymentStatus},
        {Method::Post, "/invoices/generate", admin, generateInvoices},
    });
}

}  // namespace dersova::devserver
