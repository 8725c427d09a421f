// Feeds arbitrary text, read as the path of a stored file in a request, to the development
// server's storage path check and to the file answer behind it. Only a file inside the storage
// folder may ever be answered; a file beside the folder never is.
#include "fuzz_check.h"

#include "storage.h"
#include "validation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

using namespace dersova::devserver;
using dersova::fuzz::check;

namespace {

struct Folders {
    QTemporaryDir base;
    QString root;
};

const Folders &folders()
{
    static const std::unique_ptr<Folders> f = [] {
        auto f = std::make_unique<Folders>();
        f->root = f->base.path() + QStringLiteral("/storage");
        QDir().mkpath(f->root + QStringLiteral("/students"));
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            check(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(f->root + QStringLiteral("/students/a.png"), "inside");
        write(f->base.path() + QStringLiteral("/secret"), "outside");
        write(f->base.path() + QStringLiteral("/storage-secret"), "outside");
        // A link inside the folder that points out of it.
        QFile::link(f->base.path() + QStringLiteral("/secret"), f->root + QStringLiteral("/students/link"));
        return f;
    }();
    return *f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString relative = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Folders &f = folders();
    if (isSafeStoragePath(relative)) {
        // A safe path never leaves the folder, whatever the platform's path rules.
        const QString joined = QDir::cleanPath(f.root + QLatin1Char('/') + relative);
        check(joined.startsWith(f.root + QLatin1Char('/')));
    }
    const HttpResponse answer = serveStorage(f.root, relative);
    check(answer.status == 404 || answer.body == "inside");
    return 0;
}
