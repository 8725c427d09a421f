// Documents rendered by the server.

#include "routes.h"

#include "pdf_report.h"

namespace dersova::devserver {

namespace {

// A PDF download; its file name is built from the stored uuid, never from the path as typed.
HttpResponse pdfAnswer(const QByteArray &pdf, const QByteArray &fileName)
{
    if (pdf.isEmpty())
        return serverError();
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body = pdf;
    r.extraHeaders.append(qMakePair(QByteArray("Content-Disposition"), "attachment; filename=\"" + fileName + "\""));
    return r;
}

HttpResponse studentPdf(Ctx &c)
{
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
    const QStringList subjectAndTeacher = {
        json.value(QStringLiteral("subject")).toObject().value(QStringLiteral("name")).toString(QStringLiteral("—")),
        (teacher.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
         + teacher.value(QStringLiteral("last_name")).toString()).trimmed()};
    QList<int> weekdays;
    for (const QVariantMap &row : c.db.query(QStringLiteral("SELECT DISTINCT day_of_week FROM schedules WHERE group_id = ? "
                                                            "AND deleted_at IS NULL AND is_active = 1"),
                                             {g.value(QStringLiteral("id"))}))
        weekdays.append(row.value(QStringLiteral("day_of_week")).toInt());
    QStringList students;
    for (const QVariantMap &row : c.db.query(QStringLiteral("SELECT s.first_name, s.last_name FROM students s JOIN group_students gs "
                                                            "ON gs.student_id = s.id WHERE gs.group_id = ? AND s.deleted_at IS NULL "
                                                            "ORDER BY s.first_name, s.last_name"),
                                             {g.value(QStringLiteral("id"))}))
        students.append(row.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                        + row.value(QStringLiteral("last_name")).toString());
    return pdfAnswer(renderGroupAttendance(g, subjectAndTeacher, weekdays, students, settingsRow(c.db)),
                     "qrup-davamiyyet-" + g.value(QStringLiteral("uuid")).toString().toLatin1() + ".pdf");
}

}  // namespace

void addPdfRoutes(RouteTable &t)
{
    t.add({{Method::Get, "/pdf/student/*", Roles::signedIn(), studentPdf},
           {Method::Get, "/pdf/group-attendance/*", Roles{Role::admin, Role::teacher}, groupAttendancePdf}});
}

}  // namespace dersova::devserver
