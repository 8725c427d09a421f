/*
 * Turns a multipart/form-data body into a list of named parts by walking from one boundary
 * delimiter to the next. The boundary comes from the Content-Type header, and the same parameter
 * splitter serves that header and the Content-Disposition of each part. One position moves forward
 * through the body, and the parts gathered so far are handed out only once the closing delimiter
 * is reached; a failure before that discards them.
 */
#include "multipart.h"

namespace dersova::devserver {

namespace {

constexpr int kMaxParts = 64;

// Splits a header value such as `form-data; name="a"; filename="b;c.png"` into its
// first token and its parameters (names in lower case, quotes removed).
bool splitParameters(const QByteArray &value, QByteArray *first,
                     QList<QPair<QByteArray, QByteArray>> *params)
{
    qsizetype i = 0;
    const qsizetype n = value.size();
    qsizetype semi = value.indexOf(';');
    *first = (semi < 0 ? value : value.left(semi)).trimmed().toLower();
    // A value without parameters is valid and leaves params empty; it is for the caller to miss
    // the one it needs.
    if (semi < 0)
        return true;
    i = semi + 1;
    while (i < n) {
        while (i < n && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = value.indexOf('=', i);
        if (eq < 0)
            return false;
        const QByteArray name = value.mid(i, eq - i).trimmed().toLower();
        if (name.isEmpty())
            return false;
        i = eq + 1;
        QByteArray val;
        if (i < n && value[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = value[i];
                // A backslash makes the next character literal, so "a\"b" gives a"b. As the very
                // last character it is kept as it is, and the value then fails for want of a
                // closing quote.
                if (c == '\\' && i + 1 < n) {
                    val += value[i + 1];
                    i += 2;
                    continue;
                }
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                val += c;
                ++i;
            }
            if (!closed)
                return false;
            // Whatever stands between the closing quote and the next semicolon is dropped.
            while (i < n && value[i] != ';')
                ++i;
        } else {
            const qsizetype end = value.indexOf(';', i);
            val = (end < 0 ? value.mid(i) : value.mid(i, end - i)).trimmed();
            i = end < 0 ? n : end;
        }
        // Repeated names are all kept in order. multipartBoundary takes the first match, while
        // parseMultipart lets a later one replace an earlier one.
        params->append({name, val});
        if (i < n && value[i] == ';')
            ++i;
    }
    return true;
}

}  // namespace

QByteArray multipartBoundary(const QByteArray &contentType)
{
    QByteArray first;
    QList<QPair<QByteArray, QByteArray>> params;
    if (!splitParameters(contentType, &first, &params) || first != "multipart/form-data")
        return {};
    for (const auto &p : params) {
        if (p.first == "boundary") {
            // RFC 2046 allows a boundary 70 characters at most. The first boundary parameter
            // decides, even when a later one would be valid.
            if (p.second.isEmpty() || p.second.size() > 70)
                return {};
            return p.second;
        }
    }
    return {};
}

std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &contentType,
                                                   const QByteArray &body)
{
    const QByteArray boundary = multipartBoundary(contentType);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // The line break before a delimiter belongs to the delimiter, not to the data. For
    // boundary=abc the parts end at CRLF--abc, so a file keeps exactly its own bytes.
    const QByteArray innerDelimiter = "\r\n" + delimiter;

    qsizetype pos = 0;
    if (!body.startsWith(delimiter)) {
        // A preamble is allowed; the first delimiter then follows a line break.
        const qsizetype at = body.indexOf(innerDelimiter);
        if (at < 0)
            return std::nullopt;
        // Steps over the line break only, so that adding the delimiter's length below fits both
        // cases. With "x", CRLF and "--abc", at is 1, pos becomes 3 and then 8, just behind the
        // delimiter.
        pos = at + 2;
    }
    pos += delimiter.size();

    QList<MultipartPart> parts;
    // At the top of each turn pos is just behind a delimiter. mid() past the end gives fewer
    // bytes, so a body cut off there fails the comparisons.
    while (true) {
        if (body.mid(pos, 2) == "--")
            return parts;  // closing delimiter; an epilogue is ignored
        // Transport padding after the delimiter, then a line break.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        // Tested after the closing delimiter, so exactly kMaxParts parts still pass and one more
        // is refused.
        if (parts.size() >= kMaxParts)
            return std::nullopt;

        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        // A part may also have no headers at all, which makes it unnamed: refuse it.
        if (headersEnd < 0)
            return std::nullopt;
        MultipartPart part;
        bool named = false;
        const QList<QByteArray> lines = body.mid(pos, headersEnd - pos).split('\n');
        for (QByteArray line : lines) {
            // Splitting at the line feed leaves the carriage return on the line; trimming removes
            // it.
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return std::nullopt;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                QByteArray first;
                QList<QPair<QByteArray, QByteArray>> params;
                if (!splitParameters(value, &first, &params) || first != "form-data")
                    return std::nullopt;
                for (const auto &p : params) {
                    if (p.first == "name") {
                        part.name = QString::fromUtf8(p.second);
                        named = !part.name.isEmpty();
                    } else if (p.first == "filename") {
                        part.fileName = QString::fromUtf8(p.second);
                    }
                }
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        // The name decides, not the header: an empty name, or none at all, refuses the whole body.
        if (!named)
            return std::nullopt;
        const qsizetype dataStart = headersEnd + 4;
        // An empty value still needs its line break before the delimiter: dataEnd then equals
        // dataStart and the data is empty.
        const qsizetype dataEnd = body.indexOf(innerDelimiter, dataStart);
        if (dataEnd < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, dataEnd - dataStart);
        parts.append(part);
        pos = dataEnd + innerDelimiter.size();
    }
}

}  // namespace dersova::devserver
