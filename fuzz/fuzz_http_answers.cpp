// Feeds arbitrary bytes, read as a server's answer, to the HTTP layer's body decoding and to every
// reading of an error answer: the status checks, the message and field errors of a refused
// request, each repository's mapping to a Failure and the push engine's error text.
// Input: two bytes of status (big-endian, taken modulo 600), then the body.
#include "fuzz_check.h"

#include "core/errors/outcome.h"
#include "data/remote/api_client.h"
#include "data/remote/failure_mapping.h"
#include "sync/sync_engine.h"

#include <cstdint>

using namespace dersova;
using dersova::fuzz::check;

namespace {

constexpr ErrorMapping kMappings[] = {
    ErrorMapping::Auth, ErrorMapping::Settings, ErrorMapping::Students, ErrorMapping::Teachers,
    ErrorMapping::Groups, ErrorMapping::Schedules, ErrorMapping::Payments, ErrorMapping::Salaries,
    ErrorMapping::Attendance, ErrorMapping::Reports, ErrorMapping::Notifications, ErrorMapping::Subjects,
    ErrorMapping::SubjectsWrite, ErrorMapping::Assignments, ErrorMapping::Materials, ErrorMapping::Announcements,
    ErrorMapping::Transactions, ErrorMapping::Parent, ErrorMapping::Rooms, ErrorMapping::RoomsWrite,
    ErrorMapping::Import, ErrorMapping::ImportTemplate,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    HttpResponse response;
    response.status = ((int(data[0]) << 8) | data[1]) % 600;
    response.rawBody = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    response.body = decodeJsonBody(response.rawBody);
    response.contentType = "application/json";

    const bool success = response.status >= 200 && response.status < 300;
    try {
        ensureSuccess(response);
        check(success);
    } catch (const TransportError &e) {
        check(!success && e.kind() == TransportErrorKind::BadResponse && e.response());
    }
    try {
        ensureSuccessAuth(response);
        check(success);
    } catch (const TransportError &) {
        check(!success);
    }
    SyncEngine::extractError(response.body);

    const TransportError error(TransportErrorKind::BadResponse, QStringLiteral("HTTP %1").arg(response.status), response);
    if (const std::optional<QString> message = bodyMessage(error))
        check(!message->isEmpty());
    bodyValidationErrors(error);
    check(!transportErrorText(error).isEmpty());
    for (const ErrorMapping mapping : kMappings) {
        const std::exception_ptr failure = mapTransportError(mapping, error);
        check(failure != nullptr);
        // Every answer becomes a Failure with a text to show.
        check(!failureText(failure).isEmpty());
        check(captureFailure(failure) != nullptr);
    }
    return 0;
}
