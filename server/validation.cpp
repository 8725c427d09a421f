/*
 * Turns untrusted input into the forms the server keeps: free functions judge or normalise single
 * texts, versions and file contents, and BodyReader applies them to the fields of one JSON body.
 * The text, e-mail, phone, date and list readers pass through cleanValue(), which calls
 * cleanText() before any format check; oneOf(), number(), money() and integer() look at the raw
 * JSON value instead. A reader that meets a bad value notes it in the shared m_errors and carries
 * on with null, empty or its fallback, so one request can report several fields. Results are
 * therefore meant for use only once check() has run after the last read.
 */
#include "validation.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace dersova::devserver {

namespace {

// Blanks and invisible format characters (category Cf: zero-width spaces and joiners, the
// byte-order mark, direction marks, embeddings, overrides and isolates).
bool invisible(char32_t ch)
{
    return QChar::isSpace(ch) || QChar::category(ch) == QChar::Other_Format;
}

}  // namespace

// Works on whole code points and trims only the ends: a zero-width space before "Ali" goes, one
// between two letters stays. On false, `*cleaned` is left untouched.
bool cleanText(const QString &text, QString *cleaned)
{
    // UTF-32, because some format characters lie beyond U+FFFF and would be seen as two
    // surrogates, not as category Cf, in UTF-16.
    QList<char32_t> chars;
    chars.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            chars.append(QChar::surrogateToUcs4(ch, text.at(i + 1)));
            // The low half is already consumed; visited again, it would count as a lone surrogate
            // and refuse a valid pair.
            ++i;
            continue;
        }
        if (ch.isLowSurrogate())
            return false;
        // Tab and line ends belong to the control category themselves, so they have to be let
        // through by name.
        if (ch.category() == QChar::Other_Control && ch != u'\t' && ch != u'\n' && ch != u'\r')
            return false;
        chars.append(ch.unicode());
    }
    // For a text of blanks alone `from` reaches the end, the second loop does not run, and the
    // result is an empty text with true.
    qsizetype from = 0, to = chars.size();
    while (from < to && invisible(chars.at(from)))
        ++from;
    while (to > from && invisible(chars.at(to - 1)))
        --to;
    *cleaned = QString::fromUcs4(chars.constData() + from, to - from);
    return true;
}

// Needs two-digit hours: "08:30:15" gives "08:30", while "8:30" and "24:00" give an empty text.
QString wireTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^([01][0-9]|2[0-3]):([0-5][0-9])(:[0-5][0-9])?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    return m.hasMatch() ? m.captured(1) + QLatin1Char(':') + m.captured(2) : QString();
}

bool isValidEmail(const QString &email)
{
    static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return email.size() <= 150 && re.match(email).hasMatch();
}

// Only rewrites, never refuses: letters and other signs stay in the result for isValidPhone() to
// reject. "(050) 123-45-67" is stripped to the 10 characters "0501234567" and becomes
// "+994501234567".
QString normalizePhone(const QString &phone)
{
    QString out;
    for (const QChar ch : phone.trimmed()) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char('(') || ch == QLatin1Char(')')
            || ch == QLatin1Char('.'))
            continue;
        out += ch;
    }
    // The "00" prefix is tested before the single "0"; otherwise a 10-character number starting
    // with "00" would be taken for a local one. "00994501234567" becomes "+994501234567". The
    // lengths keep other numbers that happen to begin with 994 or 0 unchanged.
    if (out.startsWith(QLatin1String("00")))
        out = QLatin1Char('+') + out.mid(2);
    else if (out.startsWith(QLatin1String("994")) && out.size() == 12)
        out = QLatin1Char('+') + out;
    else if (out.startsWith(QLatin1Char('0')) && out.size() == 10)
        out = QStringLiteral("+994") + out.mid(1);
    return out;
}

// Separators are not accepted here, so the text must have gone through normalizePhone() first.
bool isValidPhone(const QString &normalized)
{
    static const QRegularExpression re(QStringLiteral(R"(^\+?[0-9]{7,15}$)"));
    return re.match(normalized).hasMatch();
}

bool isValidUuid(const QString &uuid)
{
    // The length admits only the plain hyphenated form, since QUuid also parses one in braces (38
    // characters). The all-zero UUID is null to Qt and is refused too.
    return uuid.size() == 36 && !QUuid::fromString(uuid).isNull();
}

// Judges the text alone and does not consult the file system. "students/a.png" passes; "/a.png",
// "students//a.png" and "students/" fail, the last because splitting leaves an empty final
// segment.
bool isSafeStoragePath(const QString &relative)
{
    if (relative.isEmpty() || relative.size() > 300 || relative.contains(QLatin1Char('\\'))
        || relative.contains(QLatin1Char(':')) || relative.contains(QChar(0)) || relative.startsWith(QLatin1Char('/')))
        return false;
    const QStringList segments = relative.split(QLatin1Char('/'));
    for (const QString &s : segments) {
        // The leading-dot test also refuses hidden names such as "a/.env".
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") || s.startsWith(QLatin1Char('.')))
            return false;
    }
    return true;
}

QString imageExtension(const QByteArray &b)
{
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (b.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    // RIFF is a container shared with other formats such as WAV; bytes 4 to 7 hold its size, and
    // the format name follows at byte 8.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return {};
}

// Built on imageExtension(), so the type and the extension cannot disagree; a new format has to be
// added in both.
QByteArray imageContentType(const QByteArray &bytes)
{
    const QString ext = imageExtension(bytes);
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("jpg"))
        return "image/jpeg";
    if (ext == QLatin1String("webp"))
        return "image/webp";
    return {};
}

QString documentExtension(const QByteArray &b)
{
    if (b.startsWith("%PDF-"))
        return QStringLiteral("pdf");
    if (b.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return QStringLiteral("doc");
    // Zip entry names are stored uncompressed, so a plain byte search finds the "word/" folder,
    // which sets the package apart from other zip files.
    if (b.startsWith("PK\x03\x04") && b.contains("word/"))
        return QStringLiteral("docx");
    return {};
}

QByteArray documentContentType(const QByteArray &bytes)
{
    const QString ext = documentExtension(bytes);
    if (ext == QLatin1String("pdf"))
        return "application/pdf";
    if (ext == QLatin1String("doc"))
        return "application/msword";
    if (ext == QLatin1String("docx"))
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    return {};
}

// Each version becomes a list of numbers compared from the left: "1.10.0" and "1.9" differ at the
// second part, 10 against 9, giving 1. A part counts up to its first non-digit, so "1.2-beta"
// equals "1.2", and a part without leading digits is 0.
int compareVersions(const QString &a, const QString &b)
{
    auto parts = [](QString v) {
        v = v.trimmed();
        if (v.startsWith(QLatin1Char('v')) || v.startsWith(QLatin1Char('V')))
            v = v.mid(1);
        QList<int> out;
        for (const QString &p : v.split(QLatin1Char('.'))) {
            int n = 0;
            for (const QChar ch : p) {
                if (!ch.isDigit())
                    break;
                n = n * 10 + ch.digitValue();
                // Stops before int can overflow: n is at most 1000000 before a step, so at most
                // 10000009 after it.
                if (n > 1000000)
                    break;
            }
            out.append(n);
        }
        return out;
    };
    const QList<int> x = parts(a), y = parts(b);
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        // value() gives 0 past the end of the shorter list, so "1.2" equals "1.2.0".
        const int l = x.value(i), r = y.value(i);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

// The date is taken as written, with no time zone conversion: "2024-05-01T23:30:00Z" gives
// "2024-05-01" wherever the server runs. An impossible day such as "2024-02-30" gives an empty
// text.
QString wireDate(const QString &text)
{
    QString t = text.trimmed();
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        return {};
    if (t.size() > 10) {
        // A date-time keeps its date part, but only when the whole text is a date-time.
        if (t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' '))
            return {};
        t[10] = QLatin1Char('T');
        if (!QDateTime::fromString(t, Qt::ISODateWithMs).isValid() && !QDateTime::fromString(t, Qt::ISODate).isValid())
            return {};
    }
    return d.toString(Qt::ISODate);
}

// ---------------------------------------------------------------------------------------------
// BodyReader

QVariant BodyReader::text(const QString &key, int maxLength)
{
    return cleanValue(key, m_body.value(key), maxLength);
}

// Null stands for both an absent and a failed value; callers that must tell them apart ask
// failed(key).
QVariant BodyReader::cleanValue(const QString &key, const QJsonValue &v, int maxLength)
{
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString()) {
        fail(key, QStringLiteral("Mətn olmalıdır."));
        return {};
    }
    QString s;
    if (!cleanText(v.toString(), &s)) {
        fail(key, QStringLiteral("Mətndə icazə verilməyən simvol var."));
        return {};
    }
    // Measured after trimming, so blanks at the ends do not count. The size is in UTF-16 units: a
    // character beyond U+FFFF, such as most emoji, counts as two.
    if (s.size() > maxLength) {
        fail(key, QStringLiteral("Ən çox %1 simvol ola bilər.").arg(maxLength));
        return {};
    }
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QString BodyReader::requiredText(const QString &key, int maxLength, const QString &missing, int minLength)
{
    const QVariant v = text(key, maxLength);
    // Without this, a value already refused, say for its length, would also be reported as
    // missing.
    if (failed(key))
        return {};
    const QString s = v.toString();
    if (s.isEmpty())
        fail(key, missing);
    else if (s.size() < minLength)
        fail(key, QStringLiteral("Ən azı %1 simvol olmalıdır.").arg(minLength));
    return s;
}

QVariant BodyReader::email(const QString &key)
{
    // The same limit as in isValidEmail(), so an overlong address gets the length message and not
    // the format one.
    const QVariant v = text(key, 150);
    if (!v.isNull() && !isValidEmail(v.toString())) {
        fail(key, QStringLiteral("Email formatı yanlışdır."));
        return {};
    }
    return v;
}

QVariant BodyReader::phone(const QString &key, int maxLength)
{
    // maxLength applies to the text as typed, before separators are removed.
    const QVariant v = text(key, maxLength);
    if (v.isNull())
        return {};
    const QString n = normalizePhone(v.toString());
    if (!isValidPhone(n)) {
        fail(key, QStringLiteral("Telefon nömrəsi yanlışdır."));
        return {};
    }
    return n;
}

QVariant BodyReader::date(const QString &key)
{
    const QVariant v = text(key, 40);
    if (v.isNull())
        return {};
    const QString d = wireDate(v.toString());
    if (d.isEmpty()) {
        fail(key, QStringLiteral("Tarix formatı yanlışdır (il-ay-gün)."));
        return {};
    }
    return d;
}

QVariant BodyReader::pastDate(const QString &key)
{
    const QVariant d = date(key);
    // Today itself is accepted, by the server's local date.
    if (!d.isNull() && QDate::fromString(d.toString(), Qt::ISODate) > QDate::currentDate()) {
        fail(key, QStringLiteral("Tarix gələcəkdə ola bilməz."));
        return {};
    }
    return d;
}

QStringList BodyReader::textList(const QString &key, int maxItems, int maxLength, const QString &wrong)
{
    QStringList out;
    for (const QJsonValue &item : array(key, maxItems, wrong)) {
        const QVariant v = cleanValue(key, item, maxLength);
        // The first bad item ends the reading with an empty list, so the key gets one message
        // rather than one per item. Blank and null items are dropped later than array() counts
        // them against maxItems.
        if (failed(key))
            return {};
        if (!v.isNull())
            out << v.toString();
    }
    return out;
}

QVariant BodyReader::oneOf(const QString &key, const QStringList &allowed, const QVariant &fallback, const QString &wrong)
{
    const QJsonValue v = m_body.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    // Compared exactly, without trimming or case folding.
    if (v.isString() && allowed.contains(v.toString()))
        return v.toString();
    fail(key, wrong);
    return fallback;
}

double BodyReader::number(const QString &key, double min, double max, double fallback, const QString &wrong)
{
    const QJsonValue v = m_body.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    bool ok = v.isDouble();
    double d = v.toDouble();
    if (v.isString())
        d = v.toString().trimmed().toDouble(&ok);
    // Written as a negated range so that NaN, which Qt parses from the text "nan", fails: every
    // comparison with it is false.
    if (!ok || !(d >= min && d <= max)) {
        fail(key, wrong);
        return fallback;
    }
    return d;
}

qint64 BodyReader::money(const QString &key, qint64 minQepik, qint64 maxQepik, qint64 fallback, const QString &wrong)
{
    const QJsonValue v = m_body.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    const QString tooPrecise = QStringLiteral("Məbləğ ən çox 2 onluq rəqəmlə yazıla bilər.");
    qint64 qepik = 0;
    if (v.isString()) {
        // Read digit by digit, so a text amount is never rounded.
        static const QRegularExpression re(QStringLiteral(R"(^([0-9]{1,12})(?:\.([0-9]+))?$)"));
        // A text amount takes no sign, exponent or bare dot: "-5", "1e3" and ".5" fail with
        // `wrong`.
        const QRegularExpressionMatch m = re.match(v.toString().trimmed());
        if (!m.hasMatch()) {
            fail(key, wrong);
            return fallback;
        }
        const QString decimals = m.captured(2);
        // Further decimals are harmless while they are zeros: "12.500" is accepted, "12.505" is
        // not.
        if (decimals.size() > 2 && decimals.mid(2).contains(QRegularExpression(QStringLiteral("[1-9]")))) {
            fail(key, tooPrecise);
            return fallback;
        }
        // Padding makes the decimals two digits: "12.5" gives 1200 + 50 = 1250, and "7" gives 700
        // + 0. Twelve whole digits times 100 stay well within qint64.
        qepik = m.captured(1).toLongLong() * 100 + (decimals + QStringLiteral("00")).left(2).toLongLong();
    } else if (v.isDouble()) {
        // A JSON number is the double nearest to what was written: 33.33 is 3333 qəpik within a
        // hair, 10.005 is half a qəpik off and refused.
        const double scaled = v.toDouble() * 100.0;
        // Up to 1e15 a double still holds every whole number exactly, and llround() stays within
        // its range.
        if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15) {
            fail(key, wrong);
            return fallback;
        }
        qepik = std::llround(scaled);
        if (std::fabs(scaled - double(qepik)) > 1e-6) {
            fail(key, tooPrecise);
            return fallback;
        }
    } else {
        fail(key, wrong);
        return fallback;
    }
    // Both branches meet here in qəpik, so a negative JSON number is judged by minQepik.
    if (qepik < minQepik || qepik > maxQepik) {
        fail(key, wrong);
        return fallback;
    }
    return qepik;
}

qint64 BodyReader::integer(const QString &key, qint64 min, qint64 max, qint64 fallback, const QString &wrong)
{
    const QJsonValue v = m_body.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    bool ok = false;
    qint64 n = 0;
    if (v.isDouble()) {
        // Converted only within qint64's range (2^63 itself is outside it); min and max are
        // checked on the whole number below.
        const double d = v.toDouble();
        // 2.0 counts as whole, 2.5 does not.
        ok = d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        n = ok ? qint64(d) : 0;
    } else if (v.isString()) {
        // Parsed directly rather than through double, so long numbers keep all their digits; the
        // text "2.0" is refused, unlike the number.
        n = v.toString().trimmed().toLongLong(&ok);
    }
    if (!ok || n < min || n > max) {
        fail(key, wrong);
        return fallback;
    }
    return n;
}

bool BodyReader::withinBound(const QString &key, const QJsonValue &v, bool rightKind, qsizetype size, int max,
                             const QString &wrong)
{
    // False without a noted problem: an absent container is allowed, and the caller answers an
    // empty one.
    if (v.isUndefined() || v.isNull())
        return false;
    if (!rightKind)
        fail(key, wrong);
    else if (size > max)
        fail(key, QStringLiteral("Ən çox %1 element ola bilər.").arg(max));
    return rightKind && size <= max;
}

QJsonArray BodyReader::array(const QString &key, int maxItems, const QString &wrong)
{
    const QJsonValue v = m_body.value(key);
    // toArray() of another kind is empty, so its size is 0 and only the kind is reported.
    return withinBound(key, v, v.isArray(), v.toArray().size(), maxItems, wrong) ? v.toArray() : QJsonArray();
}

// Only presence is required: an empty array passes.
QJsonArray BodyReader::requiredArray(const QString &key, int maxItems, const QString &wrong, const QString &missing)
{
    const QJsonValue v = m_body.value(key);
    if (v.isUndefined() || v.isNull()) {
        fail(key, missing);
        return {};
    }
    return array(key, maxItems, wrong);
}

QJsonObject BodyReader::object(const QString &key, int maxMembers, const QString &wrong)
{
    const QJsonValue v = m_body.value(key);
    return withinBound(key, v, v.isObject(), v.toObject().size(), maxMembers, wrong) ? v.toObject() : QJsonObject();
}

bool BodyReader::boolean(const QString &key, bool fallback)
{
    const QJsonValue v = m_body.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    // No conversion is made: the text "true" and the number 1 are refused.
    if (!v.isBool()) {
        fail(key, QStringLiteral("Bəli/xeyr dəyəri olmalıdır."));
        return fallback;
    }
    return v.toBool();
}

// Problems noted after this call go unreported unless it is called again.
void BodyReader::check() const
{
    if (!m_errors.isEmpty())
        refuse(invalid(m_errors));
}

}  // namespace dersova::devserver
