// Teachers' monthly pay. A salary record is computed from the lessons held in the month (see
// computeSalary in routes.h), one per teacher and month; it moves draft -> approved -> paid and
// never back. A draft is computed again on request, keeping its bonus, deduction and note; paying
// writes the ledger's expense line in the same transaction (the ledger holds one line per salary,
// which a unique index on transactions.salary_id guarantees). Administrators only.

#include "routes.h"

#include "validation.h"

#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <cmath>

namespace dersova::devserver {

namespace {

// Used for both refusals in requireSalary, so a malformed uuid and an unknown one give the same
// answer.
const QString kNotFound = QStringLiteral("Maaş qeydi tapılmadı.");
constexpr qint64 kMaxMoneyQepik = 100'000'000;  // 1 000 000 manat
// Below 2^53 (9 007 199 254 740 992), so an id within the limit is held exactly by a double, the
// type JSON numbers are read as.
constexpr qint64 kMaxId = 9'000'000'000'000'000LL;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Rounds to hundredths by scaling first: 50 minutes give 83.33, rounded to 83, so 0.83. The stored
// figure stays in whole minutes; hours exist only in the answers, so this rounding never feeds
// back into the pay.
QJsonValue hoursJson(qint64 minutes)
{
    // Hours with two decimals (90 minutes: 1.5).
    return double(std::llround(double(minutes) * 100.0 / 60.0)) / 100.0;
}

// "hourly_amount" here is the stored base, which storeComputedSalary fills with the hourly and
// monthly parts together. calculationJson uses the same key for the hourly part alone, so for a
// monthly or mixed teacher the two can differ within one answer. Runs one teacher query per row.
QJsonObject salaryJson(Ctx &c, const QVariantMap &row)
{
    QJsonObject o{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()},
        {QStringLiteral("teacher_id"), row.value(QStringLiteral("teacher_id")).toLongLong()},
        {QStringLiteral("period_year"), row.value(QStringLiteral("period_year")).toInt()},
        {QStringLiteral("period_month"), row.value(QStringLiteral("period_month")).toInt()},
        {QStringLiteral("lessons_count"), row.value(QStringLiteral("lessons_count")).toInt()},
        {QStringLiteral("total_hours"), hoursJson(row.value(QStringLiteral("total_minutes")).toLongLong())},
        {QStringLiteral("hourly_amount"), moneyJson(row.value(QStringLiteral("hourly_amount")).toLongLong())},
        {QStringLiteral("bonus"), moneyJson(row.value(QStringLiteral("bonus")).toLongLong())},
        {QStringLiteral("deduction"), moneyJson(row.value(QStringLiteral("deduction")).toLongLong())},
        {QStringLiteral("total_amount"), moneyJson(row.value(QStringLiteral("total_amount")).toLongLong())},
        {QStringLiteral("paid_at"), isoOrNull(row.value(QStringLiteral("paid_at")))},
        {QStringLiteral("paid_by"), intOrNull(row.value(QStringLiteral("paid_by")))},
        {QStringLiteral("note"), textOrNull(row.value(QStringLiteral("note")))},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at")))},
        {QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at")))},
    };
    // The teacher as he is now, even when removed since.
    const QVariantMap t = c.db.one(QStringLiteral("SELECT id, first_name, last_name, salary_type, hourly_rate, monthly_salary "
                                                  "FROM teachers WHERE id = ?"),
                                   {row.value(QStringLiteral("teacher_id"))});
    // Null when no teacher row has that id. The teacher's rates are stored in manat and turned
    // into qəpik before moneyJson, so 12.5 becomes 1250; the salary's own amounts above are in
    // qəpik already.
    o.insert(QStringLiteral("teacher"),
             t.isEmpty() ? QJsonValue()
                         : QJsonObject{{QStringLiteral("id"), t.value(QStringLiteral("id")).toLongLong()},
                                       {QStringLiteral("first_name"), t.value(QStringLiteral("first_name")).toString()},
                                       {QStringLiteral("last_name"), t.value(QStringLiteral("last_name")).toString()},
                                       {QStringLiteral("salary_type"), t.value(QStringLiteral("salary_type")).toString()},
                                       {QStringLiteral("hourly_rate"), moneyJson(std::llround(t.value(QStringLiteral("hourly_rate")).toDouble() * 100.0))},
                                       {QStringLiteral("monthly_salary"), moneyJson(std::llround(t.value(QStringLiteral("monthly_salary")).toDouble() * 100.0))}});
    return o;
}

// Shows how a fresh computation came about, with the hourly and monthly parts apart. The salary
// row keeps only their sum, so this split cannot be read back from it later.
QJsonObject calculationJson(const SalaryComputation &pay)
{
    return {{QStringLiteral("lessons_count"), pay.lessons},
            {QStringLiteral("total_hours"), hoursJson(pay.minutes)},
            {QStringLiteral("hourly_rate"), moneyJson(pay.hourlyRate)},
            {QStringLiteral("hourly_amount"), moneyJson(pay.hourlyPart)},
            {QStringLiteral("monthly_base"), moneyJson(pay.monthlyPart)},
            {QStringLiteral("salary_type"), pay.salaryType}};
}

// Reads the row again after a write, so that answers show what was stored. It does not test
// deleted_at, unlike liveSalaryOf.
QVariantMap salaryById(SqliteDb &db, const QVariant &id)
{
    return db.one(QStringLiteral("SELECT * FROM salaries WHERE id = ?"), {id});
}

// The uuid's form is checked before the table is searched. The handlers that change, pay or remove
// a salary start here and judge the status of the row it returns.
QVariantMap requireSalary(Ctx &c)
{
    if (!isValidUuid(c.arg(0)))
        refuse(message(404, kNotFound));
    return requireRecord(c, QStringLiteral("salaries"), c.arg(0), kNotFound);
}

// A required whole number in [min, max].
qint64 requiredInteger(BodyReader &in, const QString &key, qint64 min, qint64 max, const QString &missing, const QString &wrong)
{
    // Absent and null are told apart from a wrong value so that each gets its own text. The 0
    // returned for a missing key is only a placeholder: the failure is recorded in the reader, and
    // callers must run in.check() before they use the number.
    const QJsonValue v = in.value(key);
    if (v.isUndefined() || v.isNull()) {
        in.fail(key, missing);
        return 0;
    }
    return in.integer(key, min, max, 0, wrong);
}

struct Period {
    int year = 0, month = 0;
};

// Records failures without stopping, so a wrong year and a wrong month can be reported together.
// The period may be used only after the caller's in.check(). The casts to int lose nothing within
// these ranges.
Period readPeriod(BodyReader &in)
{
    Period p;
    p.year = int(requiredInteger(in, QStringLiteral("period_year"), 2000, 2100, QStringLiteral("İl mütləqdir."),
                                 QStringLiteral("İl 2000 ilə 2100 arasında olmalıdır.")));
    p.month = int(requiredInteger(in, QStringLiteral("period_month"), 1, 12, QStringLiteral("Ay mütləqdir."),
                                  QStringLiteral("Ay 1 ilə 12 arasında olmalıdır.")));
    return p;
}

// The teacher's record for the month that has not been removed, in whatever status, or empty.
// Calculation hangs on it: no row means an insert, a draft means an update, and the two handlers
// leave any other status untouched.
QVariantMap liveSalaryOf(SqliteDb &db, const QVariant &teacherId, const Period &p)
{
    return db.one(QStringLiteral("SELECT * FROM salaries WHERE teacher_id = ? AND period_year = ? AND period_month = ? "
                                 "AND deleted_at IS NULL"),
                  {teacherId, p.year, p.month});
}

// Meant for a stored record that is no longer a draft: a status other than "paid" is worded as
// approved. The two strings fill %1 and %2 in one step, then the year takes %3 and the status word
// %4.
QString lockedText(const QVariantMap &salary, const QVariantMap &teacher, const Period &p)
{
    const bool paid = salary.value(QStringLiteral("status")).toString() == QLatin1String("paid");
    return QStringLiteral("%1 üçün %2 %3 maaşı artıq %4, yenidən hesablana bilməz.")
        .arg(teacherName(teacher), monthName(p.month))
        .arg(p.year)
        .arg(paid ? QStringLiteral("ödənilib") : QStringLiteral("təsdiqlənib"));
}

// ---------------------------------------------------------------------------------------------
// The list

void filterSalaries(Ctx &c, Where &where)
{
    narrowByPeriod(c, where);
    narrowByStatus(c, where, {QStringLiteral("draft"), QStringLiteral("approved"), QStringLiteral("paid")});
}

ListSpec salariesList()
{
    ListSpec l;
    l.table = QStringLiteral("salaries");
    l.toJsonIn = salaryJson;
    // The latest month first, then by the teacher's name.
    l.sortColumns = {QStringLiteral("period_year * 100 + period_month DESC, (SELECT ulower(t.first_name || ' ' || t.last_name) "
                                    "FROM teachers t WHERE t.id = salaries.teacher_id) COLLATE BINARY")};
    l.descendingByDefault = false;
    l.defaultPerPage = 50;
    l.maxPerPage = 100;
    l.scope = filterSalaries;
    // The sums run over every row the filter matches, with no page limit in the query. SUM over no
    // rows is NULL, which COALESCE turns into 0, so an empty list shows zero sums.
    l.summary = [](Ctx &c, const Where &where, QJsonObject &meta) {
        const QVariantMap sums = c.db.one(
            QStringLiteral("SELECT COALESCE(SUM(total_amount), 0) AS total, "
                           "COALESCE(SUM(CASE WHEN status = 'paid' THEN total_amount ELSE 0 END), 0) AS paid FROM salaries WHERE ")
                + where.sql(),
            where.params);
        meta.insert(QStringLiteral("sum_total"), moneyJson(sums.value(QStringLiteral("total")).toLongLong()));
        meta.insert(QStringLiteral("sum_paid"), moneyJson(sums.value(QStringLiteral("paid")).toLongLong()));
    };
    return l;
}

// ---------------------------------------------------------------------------------------------
// Computing

HttpResponse calculate(Ctx &c)
{
    BodyReader in(c.body);
    const qint64 teacherId = requiredInteger(in, QStringLiteral("teacher_id"), 1, kMaxId, QStringLiteral("Müəllim seçilməlidir."),
                                             QStringLiteral("Müəllim tapılmadı."));
    const Period p = readPeriod(in);
    in.check();
    const QVariantMap teacher =
        c.db.one(QStringLiteral("SELECT * FROM teachers WHERE id = ? AND deleted_at IS NULL"), {teacherId});
    if (teacher.isEmpty())
        return invalidField(QStringLiteral("teacher_id"), QStringLiteral("Müəllim tapılmadı."));
    // This test must come before the write: storeComputedSalary relies on its caller to keep
    // approved and paid records out, and would otherwise answer empty, which reads as a store
    // failure instead of this explanation.
    const QVariantMap stored = liveSalaryOf(c.db, teacherId, p);
    if (!stored.isEmpty() && stored.value(QStringLiteral("status")).toString() != QLatin1String("draft"))
        return message(422, lockedText(stored, teacher, p));
    const SalaryComputation pay = computeSalary(c.db, teacher, p.year, p.month, QDate::currentDate());
    const QVariantMap row = storeComputedSalary(c.db, teacher, p.year, p.month, pay, nowMs());
    if (row.isEmpty())
        return serverError();
    return jsonResponse(200, QJsonObject{{QStringLiteral("data"), salaryJson(c, row)},
                                         {QStringLiteral("calculation"), calculationJson(pay)}});
}

// Every active teacher's salary of the month, skipping those approved or paid already.
HttpResponse calculateAll(Ctx &c)
{
    BodyReader in(c.body);
    const Period p = readPeriod(in);
    in.check();
    // The date and the time are taken once, before the loop, so every teacher in the batch is
    // computed up to the same day and stamped alike, even when the run passes midnight.
    const QDate today = QDate::currentDate();
    const qint64 now = nowMs();
    QJsonArray computed;
    for (const QVariantMap &teacher : c.db.query(QStringLiteral("SELECT * FROM teachers WHERE deleted_at IS NULL AND "
                                                                "status = 'active' ORDER BY first_name, last_name, id"))) {
        const QVariantMap stored = liveSalaryOf(c.db, teacher.value(QStringLiteral("id")), p);
        // Approved and paid records are passed over silently; they are missing from both "data"
        // and "count", which covers only the records computed here.
        if (!stored.isEmpty() && stored.value(QStringLiteral("status")).toString() != QLatin1String("draft"))
            continue;
        const QVariantMap row =
            storeComputedSalary(c.db, teacher, p.year, p.month, computeSalary(c.db, teacher, p.year, p.month, today), now);
        if (row.isEmpty())
            return serverError();
        computed.append(salaryJson(c, row));
    }
    return jsonResponse(200, QJsonObject{{QStringLiteral("count"), computed.size()}, {QStringLiteral("data"), computed}});
}

// ---------------------------------------------------------------------------------------------
// Changing, paying, removing

HttpResponse updateSalary(Ctx &c)
{
    // Only a paid record is closed to changes. An approved one still takes a new bonus, deduction
    // or note, but can no longer be recomputed. The UPDATE below writes bonus, deduction, note and
    // status together on each call, not only the keys that were sent.
    const QVariantMap salary = requireSalary(c);
    const QString status = salary.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("paid"))
        return message(422, QStringLiteral("Ödənilmiş maaş dəyişdirilə bilməz"));
    BodyReader in(c.body);
    const QString wrongMoney = QStringLiteral("0 və ya daha böyük, 1 000 000 AZN-dən çox olmayan məbləğ olmalıdır.");
    const qint64 bonus = in.money(QStringLiteral("bonus"), 0, kMaxMoneyQepik, 0, QStringLiteral("Bonus ") + wrongMoney);
    const qint64 deduction =
        in.money(QStringLiteral("deduction"), 0, kMaxMoneyQepik, 0, QStringLiteral("Tutulma ") + wrongMoney);
    const QVariant note = in.text(QStringLiteral("note"), 1000);
    // "paid" is accepted as a known value here only so that the next step can refuse it with its
    // own text, pointing to the payment operation. The current status is the fallback.
    const QString wanted = in.oneOf(QStringLiteral("status"), {QStringLiteral("draft"), QStringLiteral("approved"), QStringLiteral("paid")},
                                    status, QStringLiteral("Status layihə və ya təsdiqlənib olmalıdır."))
                               .toString();
    // Skipped when the value was already refused, so the field does not get a second failure. What
    // remains allowed is draft to draft, draft to approved and approved to approved.
    if (!in.failed(QStringLiteral("status"))) {
        if (wanted == QLatin1String("paid"))
            in.fail(QStringLiteral("status"), QStringLiteral("Maaş yalnız ödəniş əməliyyatı ilə ödənilmiş olur."));
        else if (wanted == QLatin1String("draft") && status != QLatin1String("draft"))
            in.fail(QStringLiteral("status"), QStringLiteral("Təsdiqlənmiş maaş layihəyə qaytarıla bilməz."));
    }
    in.check();
    // The base comes from the stored record, so changing the bonus does not count the lessons
    // again. With a base of 50000 qəpik, a bonus of 5000 and a deduction of 2000 the total is
    // 53000. total_amount must be rewritten along with its parts, since the list's sums and the
    // payment read it directly.
    const qint64 base = salary.value(QStringLiteral("hourly_amount")).toLongLong();
    requireWritten(c.db.exec(QStringLiteral("UPDATE salaries SET bonus = ?, deduction = ?, total_amount = ?, note = ?, status = ?, "
                                            "updated_at = ? WHERE id = ?"),
                             {bonus, deduction, base + bonus - deduction, note, wanted, nowMs(), salary.value(QStringLiteral("id"))}));
    return data(200, salaryJson(c, salaryById(c.db, salary.value(QStringLiteral("id")))));
}

HttpResponse paySalary(Ctx &c)
{
    // The status is tested here for a clear text; markSalaryPaid guards against a second payment
    // again in its UPDATE.
    const QVariantMap salary = requireSalary(c);
    if (salary.value(QStringLiteral("status")).toString() == QLatin1String("paid"))
        return message(422, QStringLiteral("Bu maaş artıq ödənilib"));
    // A deduction larger than base and bonus brings the total below zero: 20000 less 25000 is
    // -5000. Such a record can be stored, but there is nothing to pay out and no expense to enter
    // in the ledger.
    if (salary.value(QStringLiteral("total_amount")).toLongLong() <= 0)
        return message(422, QStringLiteral("Yekun məbləğ 0-dan böyük olmalıdır: ödəniləcək məbləğ yoxdur."));
    if (!markSalaryPaid(c.db, salary, c.user.id, nowMs(), QDate::currentDate()))
        return serverError();
    return data(200, salaryJson(c, salaryById(c.db, salary.value(QStringLiteral("id")))));
}

HttpResponse removeSalary(Ctx &c)
{
    const QVariantMap salary = requireSalary(c);
    if (salary.value(QStringLiteral("status")).toString() != QLatin1String("draft"))
        return message(422, QStringLiteral("Yalnız layihə statuslu maaş qeydi silinə bilər."));
    // The row is kept and only marked as removed. liveSalaryOf no longer finds it, so the next
    // calculation of that month inserts a new record, without the old bonus, deduction and note.
    const qint64 now = nowMs();
    requireWritten(c.db.exec(QStringLiteral("UPDATE salaries SET deleted_at = ?, updated_at = ? WHERE id = ?"),
                             {now, now, salary.value(QStringLiteral("id"))}));
    return message(200, QStringLiteral("Maaş qeydi silindi."));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared

SalaryComputation computeSalary(SqliteDb &db, const QVariantMap &teacher, int year, int month, const QDate &today)
{
    SalaryComputation pay;
    pay.salaryType = teacher.value(QStringLiteral("salary_type")).toString();
    pay.hourlyRate = std::llround(teacher.value(QStringLiteral("hourly_rate")).toDouble() * 100.0);
    // The day before the first of the next month is the month's last day (February 2026: 1 March
    // less one day, the 28th). Cutting it at today leaves out lessons still to come; for a future
    // month `last` falls before `first`, so the loop below never runs and no lessons are counted.
    const QDate first(year, month, 1);
    const QDate last = qMin(first.addMonths(1).addDays(-1), today);
    const QList<QVariantMap> lessons = db.query(
        QStringLiteral("SELECT s.group_id, s.day_of_week, s.start_time, s.end_time, s.valid_from, s.valid_until FROM schedules s "
                       "JOIN groups g ON g.id = s.group_id WHERE g.teacher_id = ? AND g.deleted_at IS NULL "
                       "AND s.deleted_at IS NULL AND s.is_active = 1"),
        {teacher.value(QStringLiteral("id"))});
    for (const QVariantMap &l : lessons) {
        // A missing or unreadable date gives an invalid QDate, which the loop below treats as no
        // limit on that side.
        const QDate from = QDate::fromString(l.value(QStringLiteral("valid_from")).toString(), Qt::ISODate);
        const QDate until = QDate::fromString(l.value(QStringLiteral("valid_until")).toString(), Qt::ISODate);
        const QTime start = QTime::fromString(l.value(QStringLiteral("start_time")).toString(), QStringLiteral("HH:mm"));
        const QTime end = QTime::fromString(l.value(QStringLiteral("end_time")).toString(), QStringLiteral("HH:mm"));
        const int weekday = l.value(QStringLiteral("day_of_week")).toInt();
        // Lesson times that cannot be read, or that do not end after they start, are left out, so
        // the minutes added below are never negative. A time running past midnight falls under
        // this too.
        if (!start.isValid() || !end.isValid() || end <= start)
            continue;
        // Tries each day of the period and keeps those on the lesson's weekday; day_of_week must
        // therefore count as QDate does, Monday 1 to Sunday 7. Both validity dates are themselves
        // included.
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            if (d.dayOfWeek() != weekday || (from.isValid() && d < from) || (until.isValid() && d > until))
                continue;
            // Held only when its sheet was kept.
            if (db.one(QStringLiteral("SELECT 1 AS x FROM attendance WHERE group_id = ? AND lesson_date = ? LIMIT 1"),
                       {l.value(QStringLiteral("group_id")), d.toString(Qt::ISODate)})
                    .isEmpty())
                continue;
            // The sheet is looked up by group and date, not by lesson time, so two lesson times of
            // one group on the same day both count once that day has a mark. A lesson from 09:00
            // to 10:30 adds 90 minutes.
            ++pay.lessons;
            pay.minutes += start.secsTo(end) / 60;
        }
    }
    // "mixed" sets both flags. A type other than these three sets neither and leaves the base at
    // 0, though lessons and minutes are still reported.
    const bool hourly = pay.salaryType == QLatin1String("hourly") || pay.salaryType == QLatin1String("mixed");
    const bool monthly = pay.salaryType == QLatin1String("monthly") || pay.salaryType == QLatin1String("mixed");
    // Rounded once on the month's total, not per lesson, so roundings do not add up. Adding 30
    // before the whole-number division rounds to nearest: 50 minutes at 1250 qəpik an hour are
    // 62500, and 62530 / 60 gives 1042.
    if (hourly)
        pay.hourlyPart = (pay.minutes * pay.hourlyRate + 30) / 60;  // to the nearest qəpik
    // The full monthly salary, whatever the number of lessons held or days passed in the month.
    if (monthly)
        pay.monthlyPart = std::llround(teacher.value(QStringLiteral("monthly_salary")).toDouble() * 100.0);
    return pay;
}

QVariantMap storeComputedSalary(SqliteDb &db, const QVariantMap &teacher, int year, int month,
                                const SalaryComputation &pay, qint64 now)
{
    const QVariant teacherId = teacher.value(QStringLiteral("id"));
    // Looks the record up itself instead of taking it from the caller, so other callers can use it
    // with just a teacher and a month.
    const QVariantMap stored = liveSalaryOf(db, teacherId, Period{year, month});
    if (stored.isEmpty()) {
        // Status, bonus, deduction and note are not named, so a new record takes the table's
        // defaults for them. With no bonus or deduction given yet, the total equals the base. The
        // new id must be read before anything else is inserted.
        if (db.exec(QStringLiteral("INSERT INTO salaries(uuid, teacher_id, period_year, period_month, lessons_count, total_minutes, "
                                   "hourly_amount, total_amount, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                    {newUuid(), teacherId, year, month, pay.lessons, pay.minutes, pay.base(), pay.base(), now, now})
            < 1)
            return {};
        return salaryById(db, db.lastInsertId());
    }
    // The draft's own adjustments are applied to the new base: 60000 with a bonus of 5000 and a
    // deduction of 1000 gives 64000. Without this a recomputation would drop them from the total
    // while their columns still showed them.
    const qint64 total = pay.base() + stored.value(QStringLiteral("bonus")).toLongLong()
                         - stored.value(QStringLiteral("deduction")).toLongLong();
    // The status condition is a second guard: a record that is no longer a draft matches no row,
    // and the function answers empty instead of overwriting it.
    if (db.exec(QStringLiteral("UPDATE salaries SET lessons_count = ?, total_minutes = ?, hourly_amount = ?, total_amount = ?, "
                               "updated_at = ? WHERE id = ? AND status = 'draft'"),
                {pay.lessons, pay.minutes, pay.base(), total, now, stored.value(QStringLiteral("id"))})
        < 1)
        return {};
    return salaryById(db, stored.value(QStringLiteral("id")));
}

bool markSalaryPaid(SqliteDb &db, const QVariantMap &salary, qint64 userId, qint64 now, const QDate &day)
{
    const QVariant id = salary.value(QStringLiteral("id"));
    // The condition on status makes a second payment change no row, so the function stops before
    // it writes another expense line. It opens no transaction itself: if the insert below fails,
    // the status is already changed, and the caller's transaction has to undo it.
    if (db.exec(QStringLiteral("UPDATE salaries SET status = 'paid', paid_at = ?, paid_by = ?, updated_at = ? "
                               "WHERE id = ? AND status <> 'paid'"),
                {now, userId > 0 ? QVariant(userId) : QVariant(), now, id})
        != 1)
        return false;
    // Read without a test of deleted_at, so the pay of a teacher removed since still carries his
    // name. The description reads like "Kamran Əlizadə • Yanvar 2026".
    const QVariantMap teacher = db.one(QStringLiteral("SELECT first_name, last_name FROM teachers WHERE id = ?"),
                                       {salary.value(QStringLiteral("teacher_id"))});
    const QString description = QStringLiteral("%1 • %2 %3")
                                    .arg(teacherName(teacher), monthName(salary.value(QStringLiteral("period_month")).toInt()))
                                    .arg(salary.value(QStringLiteral("period_year")).toInt());
    // The amount comes from the row passed in, not from a new read, so callers must hand over the
    // current one. A userId of 0 or less is stored as null in both paid_by and created_by.
    return db.exec(QStringLiteral("INSERT INTO transactions(uuid, type, category, amount, description, transaction_date, salary_id, "
                                  "created_by, created_at, updated_at) VALUES(?, 'expense', ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {newUuid(), QStringLiteral("Əmək haqqı"), salary.value(QStringLiteral("total_amount")), description,
                    day.toString(Qt::ISODate), id, userId > 0 ? QVariant(userId) : QVariant(), now, now})
           == 1;
}

QString teacherName(const QVariantMap &teacher)
{
    // Trimming removes the joining space when one of the names is missing; with both missing the
    // result is empty.
    return (teacher.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
            + teacher.value(QStringLiteral("last_name")).toString())
        .trimmed();
}

QString salaryTypeLabel(const QString &type)
{
    if (type == QLatin1String("monthly"))
        return QStringLiteral("Aylıq");
    if (type == QLatin1String("mixed"))
        return QStringLiteral("Qarışıq");
    // Also the answer for an unknown type, although computeSalary pays such a type nothing.
    return QStringLiteral("Saatlıq");
}

QString salaryStatusLabel(const QString &status)
{
    if (status == QLatin1String("approved"))
        return QStringLiteral("Təsdiqlənib");
    if (status == QLatin1String("paid"))
        return QStringLiteral("Ödənilib");
    // Any status other than approved or paid is labelled as a draft.
    return QStringLiteral("Layihə");
}

// The part matched by * is the salary's uuid, which requireSalary reads as c.arg(0). Payment has a
// route of its own because updateSalary refuses "paid" as a status: only markSalaryPaid writes the
// ledger line with it.
void addSalaryRoutes(RouteTable &t)
{
    const Roles admin{Role::admin};
    t.add({
        {Method::Get, "/salaries", admin, crud::list(salariesList())},
        {Method::Post, "/salaries/calculate", admin, calculate},
        {Method::Post, "/salaries/calculate-all", admin, calculateAll},
        {Method::Put, "/salaries/*", admin, updateSalary},
        {Method::Post, "/salaries/*/pay", admin, paySalary},
        {Method::Delete, "/salaries/*", admin, removeSalary},
    });
}

}  // namespace dersova::devserver
