// Feeds arbitrary bytes, read as a JSON request body, to the development server's body reader
// (every reader on every member, with narrow and full ranges) and to its input checks. A reader
// answers a value within its bounds or its fallback and notes the member; it never crashes.
#include "fuzz_check.h"

#include "validation.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace dersova::devserver;
using dersova::fuzz::check;

namespace {

// All readers run on the same member, so a value of one JSON type also drives the readers that
// expect another; what they note stays in `in` until the caller runs its check().
void readMember(BodyReader &in, const QString &key)
{
    const QVariant text = in.text(key, 20);
    // Null stands for no usable text; otherwise the limit counts UTF-16 units, so a character
    // outside the BMP takes two of the 20.
    check(text.isNull() || (text.toString().size() <= 20 && !text.toString().trimmed().isEmpty()));
    in.requiredText(key, 200, QStringLiteral("missing"), 3);
    const QVariant email = in.email(key);
    check(email.isNull() || isValidEmail(email.toString()));
    const QVariant phone = in.phone(key);
    check(phone.isNull() || isValidPhone(phone.toString()));
    const QVariant date = in.date(key);
    check(date.isNull() || date.toString().size() == 10);
    in.oneOf(key, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a"), QStringLiteral("wrong"));

    const double number = in.number(key, -5.5, 1e6, 0, QStringLiteral("wrong"));
    check(number >= -5.5 && number <= 1e6);
    const double anyNumber = in.number(key, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                                       0, QStringLiteral("wrong"));
    // The bounds are the largest finite doubles, so this fails only on an infinity or NaN.
    check(std::isfinite(anyNumber));
    const qint64 small = in.integer(key, 1, 200, 20, QStringLiteral("wrong"));
    check(small >= 1 && small <= 200);
    // Every qint64 lies in this range, so there is no result to check; the call only has to
    // return.
    in.integer(key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0, QStringLiteral("wrong"));
    check(in.array(key, 3, QStringLiteral("wrong")).size() <= 3);
    check(in.object(key, 3, QStringLiteral("wrong")).size() <= 3);
    in.boolean(key, false);
}

void readText(const QString &text)
{
    if (isValidEmail(text))
        check(!text.isEmpty());
    const QString phone = normalizePhone(text);
    // Normalizing must be idempotent, but only for numbers that pass validation.
    if (isValidPhone(phone))
        check(normalizePhone(phone) == phone);
    isValidUuid(text);
    const QString day = wireDate(text);
    check(day.isEmpty() || wireDate(day) == day);
    // One input yields both versions: "1.21.3" splits into "1.2" and "1.3".
    const qsizetype half = text.size() / 2;
    const QString a = text.left(half), b = text.mid(half);
    // Swapping the arguments must negate the result exactly, not just flip its sign.
    check(compareVersions(a, b) == -compareVersions(b, a));
    check(compareVersions(a, a) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Runs before the JSON parse, so malformed documents still exercise the text checks.
    readText(QString::fromUtf8(bytes));
    imageExtension(bytes);

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    BodyReader in(doc.object());
    for (const QString &key : doc.object().keys())
        readMember(in, key);
    // For `{}` the loop above reads nothing; this call still covers a missing member.
    readMember(in, QStringLiteral("absent"));
    // check() must agree with errors(): it returns when there are none and throws a 422 Refusal
    // otherwise.
    try {
        in.check();
        check(in.errors().isEmpty());
    } catch (const Refusal &refusal) {
        check(refusal.response.status == 422 && !in.errors().isEmpty());
    }
    return 0;
}
