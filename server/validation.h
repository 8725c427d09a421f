#pragma once
// Input checks and the reader of JSON request bodies, shared by the endpoints.

#include "api.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dersova::devserver {

// A text as it may be stored: false when it holds a control character (other than tab and line
// ends) or half of a surrogate pair; else `*cleaned` is the text without blanks and invisible
// format characters (zero-width spaces, byte-order marks, direction marks and overrides) at
// its ends.
bool cleanText(const QString &text, QString *cleaned);
// "HH:MM" (seconds dropped) for a time of day; empty when it does not parse.
QString wireTime(const QString &text);

bool isValidEmail(const QString &email);
// Removes blanks, dashes, dots and brackets; "0501234567" and "994501234567" become "+994501234567".
QString normalizePhone(const QString &phone);
bool isValidPhone(const QString &normalized);
bool isValidUuid(const QString &uuid);
// A relative storage path made only of safe segments (no "..", ".", empty, backslash or drive).
bool isSafeStoragePath(const QString &relative);
// "png", "jpg" or "webp" by the file's signature; empty for anything else.
QString imageExtension(const QByteArray &bytes);
QByteArray imageContentType(const QByteArray &bytes);
// "pdf", "doc" (an OLE compound file) or "docx" (a zip package holding "word/") by the file's
// content; empty for anything else.
QString documentExtension(const QByteArray &bytes);
QByteArray documentContentType(const QByteArray &bytes);
// Compares dotted version texts numerically ("1.10.0" > "1.9"); a leading "v" is ignored.
int compareVersions(const QString &a, const QString &b);
// A date text "yyyy-MM-dd" (a date-time text keeps its date part); empty when it does not parse.
QString wireDate(const QString &text);

// Reads a JSON request body field by field. Each reader answers the value (or its fallback) and
// notes a problem under the field's key; check() then refuses the request with 422 and every
// noted problem. Every text goes through cleanText() before any other check (a text with a
// control character is refused); a text left blank counts as absent.
class BodyReader
{
public:
    explicit BodyReader(const QJsonObject &body) : m_body(body) {}

    bool contains(const QString &key) const { return m_body.contains(key); }
    QJsonValue value(const QString &key) const { return m_body.value(key); }

    // Text of at most maxLength characters; null when absent, null or blank.
    QVariant text(const QString &key, int maxLength);
    // Text that must be given (`missing` otherwise) and have minLength to maxLength characters.
    QString requiredText(const QString &key, int maxLength, const QString &missing, int minLength = 1);
    // An e-mail address, or a phone number in its normalised form; null when absent or blank.
    QVariant email(const QString &key);
    QVariant phone(const QString &key, int maxLength = 150);
    // A date as "yyyy-MM-dd" (a date-time keeps its date part); null when absent.
    QVariant date(const QString &key);
    // A date (as date()) that is not after today, such as a birth date.
    QVariant pastDate(const QString &key);
    // A JSON array of at most maxItems texts, each cleaned and of at most maxLength characters;
    // blank ones are dropped.
    QStringList textList(const QString &key, int maxItems, int maxLength, const QString &wrong);
    // One of `allowed`; `fallback` when absent or null.
    QVariant oneOf(const QString &key, const QStringList &allowed, const QVariant &fallback, const QString &wrong);
    // A number (or a text holding one) from min to max; `fallback` when absent or null.
    double number(const QString &key, double min, double max, double fallback, const QString &wrong);
    // An amount of money in whole qəpik: a finite number, or a text holding one ("12.50"), of at
    // most two decimals, from minQepik to maxQepik; `fallback` when absent or null. A third
    // decimal fails with its own text, anything else out of place with `wrong`.
    qint64 money(const QString &key, qint64 minQepik, qint64 maxQepik, qint64 fallback, const QString &wrong);
    // A whole number (or a text holding one) from min to max; `fallback` when absent or null.
    qint64 integer(const QString &key, qint64 min, qint64 max, qint64 fallback, const QString &wrong);
    // A JSON array of at most maxItems elements; empty when absent or null. A value of another
    // kind fails with `wrong`, a longer array with a text naming the limit.
    QJsonArray array(const QString &key, int maxItems, const QString &wrong);
    // As array(), but absent or null fails with `missing`.
    QJsonArray requiredArray(const QString &key, int maxItems, const QString &wrong, const QString &missing);
    // A JSON object of at most maxMembers members; as array().
    QJsonObject object(const QString &key, int maxMembers, const QString &wrong);
    // true or false; `fallback` when absent or null.
    bool boolean(const QString &key, bool fallback);

    // The text `v` (the value of `key`) cleaned and checked against maxLength, noting a problem
    // under `key`; null when it is not a text, too long, or blank.
    QVariant cleanValue(const QString &key, const QJsonValue &v, int maxLength);

    void fail(const QString &key, const QString &text) { m_errors[key] << text; }
    bool failed(const QString &key) const { return m_errors.contains(key); }
    const FieldErrors &errors() const { return m_errors; }
    // Refuses the request with 422 when any field failed.
    void check() const;

private:
    // Whether `v` (the value of `key`) is given, of the right kind and of at most `max` members;
    // a wrong kind or size is noted under the key.
    bool withinBound(const QString &key, const QJsonValue &v, bool rightKind, qsizetype size, int max,
                     const QString &wrong);

    QJsonObject m_body;
    FieldErrors m_errors;
};

}  // namespace dersova::devserver
