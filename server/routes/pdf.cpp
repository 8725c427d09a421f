// Documents rendered by the server.

#include "routes.h"

#include "pdf_report.h"

namespace dersova::devserver {

namespace {

HttpResponse studentPdf(Ctx &c)
{
    const QVariantMap s = requireReadableStudent(c, c.arg(0));
    const QByteArray pdf = renderStudentReport(s, settingsRow(c.db));
    if (pdf.isEmpty())
        return serverError();
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body = pdf;
    // The file name is built from the stored uuid, never from the path as typed.
    r.extraHeaders.append(qMakePair(QByteArray("Content-Disposition"),
                                    "attachment; filename=\"telebe-hesabat-"
                                        + s.value(QStringLiteral("uuid")).toString().toLatin1() + ".pdf\""));
    return r;
}

}  // namespace

void addPdfRoutes(RouteTable &t)
{
    t.add({{Method::Get, "/pdf/student/*", Roles::signedIn(), studentPdf}});
}

}  // namespace dersova::devserver
