// PDF documents downloaded into a directory, against an in-process server.
#include "support/quick_retries.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/pdf_service.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

using namespace dersova;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// The 36-character lower-case form with hyphens. The tests that expect a download use this id, and
// most of the refused ids further down are small changes to it.
const QString kUuid = QStringLiteral("3f2b8c1e-9a4d-4e2b-b7c1-0d5e6f7a8b9c");

// The marker text keeps a file that cannot be opened apart from one that exists but is empty,
// which would both read as an empty array otherwise.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Members are constructed in the order they are declared and destroyed in reverse, so the order is
// part of the design: the token storage takes a pointer to the store, the client takes the
// server's address and the token storage, and the service takes the client and the folder. Moving
// a member above one it depends on would use an object not yet constructed.
struct Fixture {
    FakeServer server;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    dersova::test::QuickRetryApiClient client{server.baseUrl(), &tokens};
    QTemporaryDir dir;
    PdfService pdf{&client, dir.path()};

    // The token is stored after the client has been built. documents() expects it in the
    // Authorization header, so it has to be picked up later than the client's construction.
    Fixture() { store.setValue(TokenStorage::kTokenKey, QStringLiteral("tok")); }
    // Hidden entries are listed too, so a partial file left under a dot name would show up. The
    // listing asks the service for its folder instead of assuming it is the path given to the
    // constructor.
    QStringList files() { return QDir(pdf.directory()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

class TestPdfService : public QObject {
    Q_OBJECT

private slots:
    void documents_data();
    void documents();
    void sameReceiptTwiceKeepsTheLatestCopy();
    void financialSummaryOfAMonth();
    void errorAnswersAreNeverSaved();
    void interruptedDownloadLeavesNoFile();
    void recordIdsMustBeCanonicalUuids_data();
    void recordIdsMustBeCanonicalUuids();
    void defaultFolderIsPrivateInsideTheTemporaryOne();
    void plantedLinkIsNeverWrittenThrough_data();
    void plantedLinkIsNeverWrittenThrough();
};

void TestPdfService::documents_data()
{
    // The number selects the call in documents(): 0, 1 and 2 are tested in turn and any other
    // value ends at groupAttendance(), so a new document needs a branch there as well as a row
    // here.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("receipt") << 0 << "/pdf/receipt/" + kUuid << "qebz-" + kUuid + ".pdf";
    QTest::newRow("salary slip") << 1 << "/pdf/salary/" + kUuid << "maas-bordrosu-" + kUuid + ".pdf";
    QTest::newRow("student report") << 2 << "/pdf/student/" + kUuid << "telebe-hesabat-" + kUuid + ".pdf";
    QTest::newRow("group attendance") << 3 << "/pdf/group-attendance/" + kUuid << "qrup-davamiyyet-" + kUuid + ".pdf";
}

void TestPdfService::documents()
{
    QFETCH(int, operation);
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    Fixture f;
    f.server.on("GET", path, FakeResponse::raw(200, "%PDF-1.4 doc", "application/pdf"));
    QCoro::Task<QString> task = operation == 0 ? f.pdf.receipt(kUuid)
                              : operation == 1 ? f.pdf.salarySlip(kUuid)
                              : operation == 2 ? f.pdf.studentReport(kUuid)
                                               : f.pdf.groupAttendance(kUuid);
    // A QCoro task can be moved but not copied, hence std::move on the named variable.
    const auto r = test::await(std::move(task));
    QVERIFY(r.ok());
    QCOMPARE(*r.value, QDir(f.pdf.directory()).filePath(fileName));
    QCOMPARE(contents(*r.value), QByteArray("%PDF-1.4 doc"));
    QCOMPARE(f.server.lastRequest().header("Authorization"), QByteArray("Bearer tok"));
    // Comparing the whole listing, not just looking for the name, also proves that no working file
    // stays beside the document.
    QCOMPARE(f.files(), QStringList{fileName});
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(*r.value) & others, QFileDevice::Permissions{});  // the owner's only
}

void TestPdfService::sameReceiptTwiceKeepsTheLatestCopy()
{
    Fixture f;
    // The first body is the longer one on purpose. Writing the 11 bytes of "%PDF second" over the
    // start of the 23-byte first body without cutting the rest would leave "%PDF second longer
    // body", and the content check below would fail.
    f.server.enqueue("GET", "/pdf/receipt/" + kUuid, {FakeResponse::raw(200, "%PDF first, longer body", "application/pdf"),
                                                      FakeResponse::raw(200, "%PDF second", "application/pdf")});
    const auto first = test::await(f.pdf.receipt(kUuid));
    QVERIFY(first.ok());
    const auto second = test::await(f.pdf.receipt(kUuid));
    QVERIFY(second.ok());
    // Both downloads return the same path, so the first result now leads to the second body.
    QCOMPARE(*first.value, *second.value);
    QCOMPARE(contents(*second.value), QByteArray("%PDF second"));
    QCOMPARE(f.files(), QStringList{"qebz-" + kUuid + ".pdf"});
}

void TestPdfService::financialSummaryOfAMonth()
{
    Fixture f;
    f.server.on("GET", "/pdf/financial", FakeResponse::raw(200, "%PDF summary", "application/pdf"));
    const auto r = test::await(f.pdf.financialSummary(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    QVERIFY(r.ok());
    // The file name carries the start date alone, while both ends of the period go to the server
    // as query items in ISO form.
    QCOMPARE(QFileInfo(*r.value).fileName(), QStringLiteral("maliyye-2025-03-01.pdf"));
    const auto &request = f.server.lastRequest();
    QCOMPARE(request.query.queryItemValue("from"), QStringLiteral("2025-03-01"));
    QCOMPARE(request.query.queryItemValue("to"), QStringLiteral("2025-03-31"));
    QCOMPARE(contents(*r.value), QByteArray("%PDF summary"));

    // A default QDate is null and so not a valid date. The refusal arrives as the error of the
    // awaited task, like a failed download.
    const auto invalid = test::await(f.pdf.financialSummary(QDate(), QDate(2025, 3, 31)));
    QVERIFY(invalid.errorAs<std::invalid_argument>([](const std::invalid_argument &) {}));
}

void TestPdfService::errorAnswersAreNeverSaved()
{
    Fixture f;
    f.server.on("GET", "/pdf/student/" + kUuid, FakeResponse::error(404, QStringLiteral("Tələbə tapılmadı")));
    const auto r = test::await(f.pdf.studentReport(kUuid));
    // An HTTP error keeps its status beside the kind, so a caller can tell a 404 from other bad
    // answers.
    QVERIFY(r.errorAs<TransportError>([](const TransportError &e) {
        QCOMPARE(e.kind(), TransportErrorKind::BadResponse);
        QCOMPARE(e.status(), std::optional<int>(404));
    }));
    QCOMPARE(f.files(), QStringList());
    // One request in total: a 404 is a definite answer and is not retried, unlike the dropped
    // connection in the next test.
    QCOMPARE(f.server.requestCount(), 1);
}

void TestPdfService::interruptedDownloadLeavesNoFile()
{
    // The first copy is kept intact when a later download of the same document breaks off; a
    // broken first download leaves nothing. The connection drop is retried, so every attempt drops.
    Fixture f;
    const QByteArray pdf = "%PDF-1.4 " + QByteArray(100000, 'p');
    // The queued answer serves the first download. Once it is used up, the standing truncated
    // answer below serves all the attempts of the second.
    f.server.enqueue("GET", "/pdf/receipt/" + kUuid, FakeResponse::raw(200, "%PDF old", "application/pdf"));
    f.server.on("GET", "/pdf/receipt/" + kUuid, FakeResponse::truncated(200, pdf, 5000));
    QVERIFY(test::await(f.pdf.receipt(kUuid)).ok());
    const auto r = test::await(f.pdf.receipt(kUuid), 20000);
    QVERIFY(r.errorAs<TransportError>([](const TransportError &e) { QCOMPARE(e.kind(), TransportErrorKind::ConnectionError); }));
    // One request for the good download plus three broken attempts for the second, which makes
    // four. A change to the number of retries has to be reflected here.
    QCOMPARE(f.server.requestCount(), 4);
    QCOMPARE(f.files(), QStringList{"qebz-" + kUuid + ".pdf"});
    // The old text can only survive if the new body does not go straight into the existing file
    // while it is still arriving.
    QCOMPARE(contents(QDir(f.pdf.directory()).filePath("qebz-" + kUuid + ".pdf")), QByteArray("%PDF old"));
}

void TestPdfService::recordIdsMustBeCanonicalUuids_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("traversal") << "../../etc/passwd";
    // A slash replaces the last hyphen, so the length is still 36 and a check of the length alone
    // would let it pass.
    QTest::newRow("separator") << "3f2b8c1e-9a4d-4e2b-b7c1/0d5e6f7a8b9c";
    QTest::newRow("too short") << "3f2b8c1e-9a4d-4e2b-b7c1-0d5e6f7a8b9";
    // This is the form QUuid::toString() gives by default and QUuid can parse, so parsing
    // successfully is not enough to be accepted.
    QTest::newRow("braces") << "{3f2b8c1e-9a4d-4e2b-b7c1-0d5e6f7a8b9c}";
    // Length and hyphens are right here; just the last two characters fall outside the hexadecimal
    // digits.
    QTest::newRow("not hex") << "3f2b8c1e-9a4d-4e2b-b7c1-0d5e6f7a8bzz";
    QTest::newRow("empty") << "";
}

void TestPdfService::recordIdsMustBeCanonicalUuids()
{
    QFETCH(QString, id);
    Fixture f;
    const auto r = test::await(f.pdf.receipt(id));
    QVERIFY(r.errorAs<std::invalid_argument>([](const std::invalid_argument &) {}));
    // No request was made, so the id is checked before it becomes part of a URL or a file name.
    QCOMPARE(f.server.requestCount(), 0);
    // The URL path is a good one this time, so the refusal must come from the file name, whose
    // ".." would lead out of the folder.
    QVERIFY(test::await(f.pdf.downloadToTemp("../x.pdf", "/pdf/receipt/" + kUuid)).errorAs<std::invalid_argument>([](const auto &) {}));
    QCOMPARE(f.server.requestCount(), 0);
}

void TestPdfService::defaultFolderIsPrivateInsideTheTemporaryOne()
{
    MemorySecureStore store;
    TokenStorage tokens(&store);
    // Nothing is downloaded in this test, so the address needs no server behind it.
    dersova::test::QuickRetryApiClient client(QUrl("http://127.0.0.1:1/api/v1"), &tokens);
    PdfService pdf(&client);
    PdfService other(&client);
    const QFileInfo folder(pdf.directory());
    QVERIFY(folder.isDir());
    // For a folder, absolutePath() gives its parent, so this checks that the new folder lies
    // directly inside the temporary one.
    QCOMPARE(folder.absolutePath(), QFileInfo(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absoluteFilePath());
    QVERIFY(pdf.directory() != other.directory());  // a new one for each run, never a known name
    // The execute bits are included here, unlike in documents(), because on a folder they grant
    // the right to enter it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(folder.permissions() & others, QFileDevice::Permissions{});
}

void TestPdfService::plantedLinkIsNeverWrittenThrough_data()
{
    // Where someone else could put a link under the document's name: the shared temporary folder,
    // or (left from before) the download folder itself.
    QTest::addColumn<bool>("insideDownloadFolder");
    QTest::newRow("shared temporary folder") << false;
    QTest::newRow("download folder") << true;
}

void TestPdfService::plantedLinkIsNeverWrittenThrough()
{
    QFETCH(bool, insideDownloadFolder);
    Fixture f;
    const QString fileName = "telebe-hesabat-" + kUuid + ".pdf";
    QTemporaryDir victimDir;
    const QString victim = victimDir.filePath("important.txt");
    {
        // The inner scope closes the file, which flushes the text to disk before the link is made
        // and the download starts.
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString planted = QDir(insideDownloadFolder ? f.pdf.directory() : f.dir.path()).filePath(fileName);
    // QFile::link() takes the existing target first and the name of the link second. Swapping them
    // would fail, since the victim already exists.
    QVERIFY(QFile::link(victim, planted));
    f.server.on("GET", "/pdf/student/" + kUuid, FakeResponse::raw(200, "%PDF-1.4 report", "application/pdf"));

    const auto r = test::await(f.pdf.studentReport(kUuid));
    QVERIFY(r.ok());
    QCOMPARE(contents(victim), QByteArray("keep me"));
    const QFileInfo saved(*r.value);
    // Reading a path follows links, so the content check below could not tell a link from a
    // regular file. This check does.
    QVERIFY(!saved.isSymLink());
    QCOMPARE(contents(*r.value), QByteArray("%PDF-1.4 report"));
}

QTEST_GUILESS_MAIN(TestPdfService)
#include "tst_pdf_service.moc"
