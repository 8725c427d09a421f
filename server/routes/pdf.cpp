// Documents rendered by the server.

#include "routes.h"

#include "pdf_report.h"

#include "validation.h"

#include <QDateTime>

#include <cmath>

namespace dersova::devserver {

namespace {

// A PDF download; its file name is built from the stored uuid, never from the path as typed.
HttpResponse pdfAnswer(const QByteArray &pdf, const QByteArray &fileName)
{
    // An empty byte array counts as a failed render, so the client gets a server error instead of
    // a zero-length download.
    if (pdf.isEmpty())
        return serverError();
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body = pdf;
    // The name is placed between the quotes as it is, with no escaping, so fileName must hold no
    // quote or line break.
    r.extraHeaders.append(qMakePair(QByteArray("Content-Disposition"), "attachment; filename=\"" + fileName + "\""));
    return r;
}

HttpResponse studentPdf(Ctx &c)
{
    // The route admits every signed-in role, so which students a given user may open is decided by
    // this call. Its result is used without a check, so a refusal has to leave the handler from
    // inside it.
    const QVariantMap s = requireReadableStudent(c, c.arg(0));
    return pdfAnswer(renderStudentReport(s, settingsRow(c.db)),
                     "telebe-hesabat-" + s.value(QStringLiteral("uuid")).toString().toLatin1() + ".pdf");
}

// The attendance sheet of a group the user may reach (administrators, its teacher).
HttpResponse groupAttendancePdf(Ctx &c)
{
    const QVariantMap g = requireReadableGroup(c, c.arg(0));
    const QJsonObject json = groupJson(c, g);
    const QJsonObject teacher = json.value(QStringLiteral("teacher")).toObject();
    // The order matters: subject first, teacher second. Missing JSON is harmless here, because a
    // missing object reads as an empty one: the subject then falls back to the dash, and a teacher
    // without names gives a single space that trimmed() turns into an empty string.
    const QStringList subjectAndTeacher = {
        json.value(QStringLiteral("subject")).toObject().value(QStringLiteral("name")).toString(QStringLiteral("—")),
        (teacher.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
         + teacher.value(QStringLiteral("last_name")).toString()).trimmed()};
    QList<int> weekdays;
    // DISTINCT makes a group with two lessons on the same day yield that day once. Deleted and
    // inactive schedules are left out. The query sets no order, so the list must not be taken as
    // sorted.
    for (const QVariantMap &row : c.db.query(QStringLiteral("SELECT DISTINCT day_of_week FROM schedules WHERE group_id = ? "
                                                            "AND deleted_at IS NULL AND is_active = 1"),
                                             {g.value(QStringLiteral("id"))}))
        weekdays.append(row.value(QStringLiteral("day_of_week")).toInt());
    QStringList students;
    // Sorting is done by the database, by first name and then last name, and the list keeps that
    // order. Deleted students are dropped even if their group_students row is still there.
    for (const QVariantMap &row : c.db.query(QStringLiteral("SELECT s.first_name, s.last_name FROM students s JOIN group_students gs "
                                                            "ON gs.student_id = s.id WHERE gs.group_id = ? AND s.deleted_at IS NULL "
                                                            "ORDER BY s.first_name, s.last_name"),
                                             {g.value(QStringLiteral("id"))}))
        students.append(row.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                        + row.value(QStringLiteral("last_name")).toString());
    return pdfAnswer(renderGroupAttendance(g, subjectAndTeacher, weekdays, students, settingsRow(c.db)),
                     "qrup-davamiyyet-" + g.value(QStringLiteral("uuid")).toString().toLatin1() + ".pdf");
}

// Formats an integer count of hundredths without going through floating point. A null value
// converts to 0 and prints as "0.00" plus the currency.
QString moneyText(const QVariant &qepik, const QString &currency)
{
    const qint64 q = qepik.toLongLong();
    // The sign is split off first because integer division drops it for small amounts: -5 / 100 is
    // 0, yet the text must be "-0.05".
    const qint64 whole = q < 0 ? -q : q;
    // The remainder is padded to two digits, so 1205 gives "12.05" and not "12.5". The currency is
    // filled in last, so a percent sign inside it is not taken for a placeholder.
    return QStringLiteral("%1%2.%3 %4")
        .arg(q < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'))
        .arg(currency);
}

// A payment's receipt, for administrators, the student it is for and his parent.
HttpResponse receiptPdf(Ctx &c)
{
    const QVariantMap p = requireReadablePayment(c, c.arg(0));
    const QVariantMap settings = settingsRow(c.db);
    // The default applies only when the settings row has no such key; a stored empty currency
    // stays empty.
    const QString currency = settings.value(QStringLiteral("currency"), QStringLiteral("AZN")).toString();
    // There is no deleted_at condition, so the receipt of a student removed later still shows the
    // name.
    const QVariantMap student = c.db.one(QStringLiteral("SELECT first_name, last_name FROM students WHERE id = ?"),
                                         {p.value(QStringLiteral("student_id"))});
    // A payment with a null group_id matches no row, and the empty result is what selects the
    // general payment label below.
    const QVariantMap group = c.db.one(QStringLiteral("SELECT name FROM groups WHERE id = ?"), {p.value(QStringLiteral("group_id"))});
    const QDateTime paidAt = QDateTime::fromString(p.value(QStringLiteral("paid_at")).toString(), Qt::ISODateWithMs);
    // A time of exactly midnight is taken to mean that only a day was recorded: "2024-03-05"
    // prints as "05.03.2024", while "2024-03-05T14:30:00" prints as "05.03.2024 14:30". Text that
    // cannot be parsed gives an empty string.
    const QString paidText = paidAt.time() == QTime(0, 0) ? paidAt.toString(QStringLiteral("dd.MM.yyyy"))
                                                           : paidAt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    ReceiptDocument r;
    r.number = p.value(QStringLiteral("receipt_no")).toString();
    r.rows = {
        {QStringLiteral("Tələbə"), (student.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                                    + student.value(QStringLiteral("last_name")).toString()).trimmed()},
        {QStringLiteral("Qrup"), group.isEmpty() ? QStringLiteral("Ümumi ödəniş") : group.value(QStringLiteral("name")).toString()},
        {QStringLiteral("Dövr"), monthName(p.value(QStringLiteral("period_month")).toInt()) + QLatin1Char(' ')
                                     + p.value(QStringLiteral("period_year")).toString()},
        {QStringLiteral("Məbləğ"), moneyText(p.value(QStringLiteral("amount")), currency)},
        {QStringLiteral("Endirim"), moneyText(p.value(QStringLiteral("discount")), currency)},
        {QStringLiteral("Ödəmə üsulu"), paymentMethodLabel(p.value(QStringLiteral("method")).toString())},
        {QStringLiteral("Ödəmə tarixi"), paidText},
    };
    if (!p.value(QStringLiteral("note")).toString().isEmpty())
        r.rows.append({QStringLiteral("Qeyd"), p.value(QStringLiteral("note")).toString()});
    // The total is the stored final_amount, not amount minus discount worked out here. A cancelled
    // payment still gets a document; the flag and the reason are handed to the renderer.
    r.total = moneyText(p.value(QStringLiteral("final_amount")), currency);
    r.cancelled = p.value(QStringLiteral("is_cancelled")).toInt() != 0;
    r.cancelReason = p.value(QStringLiteral("cancel_reason")).toString();
    return pdfAnswer(renderReceipt(r, settings), "qebz-" + p.value(QStringLiteral("uuid")).toString().toLatin1() + ".pdf");
}

QString hoursText(qint64 minutes)
{
    // Whole hours print without decimals, others with two: 120 minutes give "2", 90 give "1.50"
    // and 100 give "1.67".
    return QString::number(double(minutes) / 60.0, 'f', minutes % 60 == 0 ? 0 : 2) + QStringLiteral(" saat");
}

// A teacher's salary slip (administrators).
HttpResponse salarySlipPdf(Ctx &c)
{
    const QString notFound = QStringLiteral("Maaş qeydi tapılmadı.");
    // A malformed id is answered before any query, with the same text that is passed on for a
    // missing record.
    if (!isValidUuid(c.arg(0)))
        return message(404, notFound);
    const QVariantMap s = requireRecord(c, QStringLiteral("salaries"), c.arg(0), notFound);
    const QVariantMap settings = settingsRow(c.db);
    const QString currency = settings.value(QStringLiteral("currency"), QStringLiteral("AZN")).toString();
    // The salary type and rates come from the teacher's present row, while the amounts below come
    // from the stored salary record.
    const QVariantMap teacher = c.db.one(QStringLiteral("SELECT * FROM teachers WHERE id = ?"), {s.value(QStringLiteral("teacher_id"))});
    const QString type = teacher.value(QStringLiteral("salary_type")).toString();
    SalarySlipDocument slip;
    slip.teacher = teacherName(teacher);
    slip.period = monthName(s.value(QStringLiteral("period_month")).toInt()) + QLatin1Char(' ')
                  + s.value(QStringLiteral("period_year")).toString();
    slip.rows = {
        {QStringLiteral("Müəllim"), slip.teacher},
        {QStringLiteral("Əmək haqqı növü"), salaryTypeLabel(type)},
        {QStringLiteral("Keçirilmiş dərslər"), s.value(QStringLiteral("lessons_count")).toString()},
        {QStringLiteral("Saatlar"), hoursText(s.value(QStringLiteral("total_minutes")).toLongLong())},
    };
    // Each test excludes one type instead of matching one, so "hourly" shows only the hourly rate,
    // "monthly" only the monthly salary, and any other type shows both.
    if (type != QLatin1String("monthly"))
        slip.rows.append({QStringLiteral("Saatlıq qiymət"),
                          moneyText(std::llround(teacher.value(QStringLiteral("hourly_rate")).toDouble() * 100.0), currency)});
    // Rates are held in whole currency units, so they are scaled to the hundredths moneyText
    // expects. Rounding is needed because 19.99 * 100.0 falls just below 1999 and truncation would
    // lose a unit.
    if (type != QLatin1String("hourly"))
        slip.rows.append({QStringLiteral("Aylıq maaş"),
                          moneyText(std::llround(teacher.value(QStringLiteral("monthly_salary")).toDouble() * 100.0), currency)});
    slip.rows.append({QStringLiteral("Əsas məbləğ"), moneyText(s.value(QStringLiteral("hourly_amount")), currency)});
    slip.rows.append({QStringLiteral("Bonus"), moneyText(s.value(QStringLiteral("bonus")), currency)});
    slip.rows.append({QStringLiteral("Tutulma"), moneyText(s.value(QStringLiteral("deduction")), currency)});
    slip.rows.append({QStringLiteral("Status"), salaryStatusLabel(s.value(QStringLiteral("status")).toString())});
    // Here paid_at is a number of milliseconds since the epoch, unlike the ISO text read in
    // receiptPdf, and it is shown in the server's local time. A null value leaves the row out.
    if (!s.value(QStringLiteral("paid_at")).isNull())
        slip.rows.append({QStringLiteral("Ödəniş tarixi"), QDateTime::fromMSecsSinceEpoch(s.value(QStringLiteral("paid_at")).toLongLong())
                                                               .toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    if (!s.value(QStringLiteral("note")).toString().isEmpty())
        slip.rows.append({QStringLiteral("Qeyd"), s.value(QStringLiteral("note")).toString()});
    slip.total = moneyText(s.value(QStringLiteral("total_amount")), currency);
    return pdfAnswer(renderSalarySlip(slip, settings), "maas-bordrosu-" + s.value(QStringLiteral("uuid")).toString().toLatin1() + ".pdf");
}

// The ledger's summary of a period (administrators); "from" and "to" are required.
HttpResponse financialPdf(Ctx &c)
{
    const DateRange range = requireDateRange(c, true);
    const QVariantMap settings = settingsRow(c.db);
    const QString currency = settings.value(QStringLiteral("currency"), QStringLiteral("AZN")).toString();
    const LedgerTotals totals = ledgerTotals(c.db, range);
    // Turns an ISO day such as "2024-03-05" into "05.03.2024".
    auto day = [](const QString &d) { return QDate::fromString(d, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")); };
    FinancialSummaryDocument doc;
    doc.period = day(range.from) + QStringLiteral(" – ") + day(range.to);
    // Profit may be negative, and moneyText keeps the sign: income 10000 and expense 12550 give
    // "-25.50".
    doc.totals = {{QStringLiteral("Gəlir"), moneyText(totals.income, currency)},
                  {QStringLiteral("Xərc"), moneyText(totals.expense, currency)},
                  {QStringLiteral("Mənfəət"), moneyText(totals.income - totals.expense, currency)}};
    // Any type other than "income" is labelled as an expense. The count is filled into the suffix
    // alone, before it is joined to the category, so a percent sign in a category name stays
    // untouched.
    for (const LedgerTotals::Row &row : totals.breakdown) {
        const QString category = row.category.isNull() ? QStringLiteral("Kateqoriyasız") : row.category.toString();
        doc.breakdown.append({(row.type == QLatin1String("income") ? QStringLiteral("Gəlir • ") : QStringLiteral("Xərc • "))
                                  + category + QStringLiteral(" (%1)").arg(row.count),
                              moneyText(row.total, currency)});
    }
    return pdfAnswer(renderFinancialSummary(doc, settings), "maliyye-" + range.from.toLatin1() + ".pdf");
}

}  // namespace

void addPdfRoutes(RouteTable &t)
{
    // The roles are the first gate, and the star part reaches the handlers as c.arg(0).
    // salarySlipPdf and financialPdf name no role themselves, so their administrator limit rests
    // on this table.
    t.add({{Method::Get, "/pdf/student/*", Roles::signedIn(), studentPdf},
           {Method::Get, "/pdf/group-attendance/*", Roles{Role::admin, Role::teacher}, groupAttendancePdf},
           {Method::Get, "/pdf/receipt/*", Roles{Role::admin, Role::student, Role::parent}, receiptPdf},
           {Method::Get, "/pdf/salary/*", Roles{Role::admin}, salarySlipPdf},
           {Method::Get, "/pdf/financial", Roles{Role::admin}, financialPdf}});
}

}  // namespace dersova::devserver
