// libFuzzer entry point for the development server's multipart reader.
// Input: a Content-Type value, a newline, then the body.
#include "multipart.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype nl = input.indexOf('\n');
    const QByteArray contentType = nl < 0 ? QByteArrayLiteral("multipart/form-data; boundary=b") : input.left(nl);
    const QByteArray body = nl < 0 ? input : input.mid(nl + 1);

    if (const auto parts = dersova::devserver::parseMultipart(contentType, body)) {
        // Every part must lie within the body it came from.
        qsizetype total = 0;
        for (const auto &part : *parts)
            total += part.data.size();
        if (total > body.size())
            __builtin_trap();
    }
    return 0;
}
