// Feeds arbitrary bytes, read as what a client sends on one connection, to the development
// server's request reader, as the connection reads it: blank lines dropped, requests taken off
// the buffer one after another. The input also arrives in two pieces (the first byte says where
// it splits): a request read from a growing buffer must be read exactly as from the whole one.
#include "fuzz_check.h"

#include "http_layer.h"

#include <cstdint>

using namespace dersova::devserver;
using dersova::fuzz::check;
using Head = HttpLayer::RequestHead;

namespace {

// As the connection does before each read: drops blank lines before a request line; a drop
// restarts the header scan.
void dropBlankLines(QByteArray &buffer, qsizetype &scan)
{
    qsizetype blank = 0;
    while (blank < buffer.size() && (buffer[blank] == '\r' || buffer[blank] == '\n'))
        ++blank;
    if (blank > 0) {
        buffer.remove(0, blank);
        scan = 0;
    }
}

bool same(const Head &a, const Head &b)
{
    return a.state == b.state && a.refusal == b.refusal && a.expectsContinue == b.expectsContinue
        && a.keepAlive == b.keepAlive && a.size == b.size && a.request.method == b.request.method
        && a.request.path == b.request.path && a.request.query.query() == b.request.query.query()
        && a.request.headers == b.request.headers && a.request.body == b.request.body;
}

void checkHead(const Head &head, const QByteArray &buffer)
{
    if (head.state == Head::State::Refused)
        check(head.refusal >= 400 && head.refusal < 500);
    if (head.state != Head::State::Ready)
        return;
    check(head.size > 0 && head.size <= buffer.size());
    check(head.request.body.size() == head.request.header("content-length").toLongLong());
    check(buffer.mid(head.size - head.request.body.size(), head.request.body.size()) == head.request.body);
    check(!head.request.method.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray whole(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = whole.isEmpty() ? 0 : data[0] % (whole.size() + 1);

    // Two pieces: the first read waits for more, the second must read as the whole does.
    QByteArray growing = whole.left(split);
    qsizetype scan = 0;
    dropBlankLines(growing, scan);
    const Head first = HttpLayer::readRequest(growing, &scan);
    checkHead(first, growing);
    if (first.state == Head::State::Incomplete) {
        growing += whole.mid(split);
        dropBlankLines(growing, scan);
        const Head second = HttpLayer::readRequest(growing, &scan);
        QByteArray fresh = whole;
        qsizetype freshScan = 0;
        dropBlankLines(fresh, freshScan);
        check(same(second, HttpLayer::readRequest(fresh, &freshScan)));
    }

    // One connection's requests in a row, as the server takes them off its buffer.
    QByteArray buffer = whole;
    for (int i = 0; i < 64; ++i) {
        qsizetype headerScan = 0;
        dropBlankLines(buffer, headerScan);
        const Head head = HttpLayer::readRequest(buffer, &headerScan);
        checkHead(head, buffer);
        if (head.state != Head::State::Ready)
            break;
        buffer.remove(0, head.size);
    }
    return 0;
}
