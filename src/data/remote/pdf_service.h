#pragma once
// Documents the server renders as PDF: downloaded through the signed-in client into a private
// folder of this run (made inside the temporary directory, readable by the owner only), for the
// calling screen to open with the system's PDF program. Nothing else can place a file or a link
// under the documents' predictable names there; a link found where a document goes is removed,
// never written through.
//
// Every operation answers the full path of the file. Failures are not mapped: a transport error
// reaches the caller as TransportError (a non-2xx answer included: it is never saved), a record id
// that is not a canonical UUID is refused with std::invalid_argument before anything is sent, and
// a file that cannot be written throws std::runtime_error. An interrupted download leaves no file;
// downloading the same document again replaces the earlier copy.
#include "data/remote/api_client.h"
#include "data/remote/failure_mapping.h"

#include <QDate>
#include <QTemporaryDir>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace dersova {

class PdfService {
public:
    // baseDirectory: where the private folder is made; empty means the platform's temporary
    // directory. The folder and the documents in it are removed when the service goes.
    explicit PdfService(HttpClient *client, QString baseDirectory = {});
    ~PdfService();

    QCoro::Task<QString> receipt(QString paymentUuid);        // "qebz-<uuid>.pdf"
    QCoro::Task<QString> salarySlip(QString salaryUuid);      // "maas-bordrosu-<uuid>.pdf"
    QCoro::Task<QString> studentReport(QString studentUuid);  // "telebe-hesabat-<uuid>.pdf"
    QCoro::Task<QString> groupAttendance(QString groupUuid);  // "qrup-davamiyyet-<uuid>.pdf"
    // GET "/pdf/financial" with "from" and "to" (year-month-day); "maliyye-<from>.pdf".
    QCoro::Task<QString> financialSummary(QDate from, QDate to);

    // The shared step: downloads path (with query) into <directory()>/<fileName> with a 120 s
    // receive timeout and no redirects. fileName must be a plain file name.
    QCoro::Task<QString> downloadToTemp(QString fileName, QString path, QUrlQuery query = {});

    // The private folder, made on first use ("" when it cannot be made; a download then throws
    // std::runtime_error).
    QString directory();

private:
    QCoro::Task<QString> document(QString prefix, QString pathPrefix, QString uuid);

    HttpClient *m_client;
    QString m_baseDirectory;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// A record's document as a feature asks for it: a uuid that is not one is refused as the feature's
// failure (a malformed "uuid") before anything is sent, and a transport error is mapped by the
// feature's row. download is one of the service's operations, called with the uuid.
QCoro::Task<QString> recordDocument(ErrorMapping mapping, QString uuid,
                                    std::function<QCoro::Task<QString>(QString)> download);

} // namespace dersova
