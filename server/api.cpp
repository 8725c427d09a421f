/*
 * Matches paths to routes, builds the JSON answers and converts stored column values to and from
 * JSON. A route's pattern is split into segments once, when it is added; find() then compares a
 * request's segments with each pattern and hands back the route, the wildcard values or the
 * methods the path does have. The answer helpers all end in jsonResponse(), so bodies share one
 * compact form, and refuse() lets code at any depth stop with such an answer.
 */
#include "api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace dersova::devserver {

// Tests the role's bit in the mask: admin and teacher give 1 | 2 = 3, so "student" (4) yields 3 &
// 4 = 0 and is turned away. A name outside the table is admitted only by a public route, not even
// by signedIn().
bool Roles::admits(const QString &roleName) const
{
    if (m_public)
        return true;
    static const QList<QPair<QString, Role>> names = {
        {QStringLiteral("admin"), Role::admin},
        {QStringLiteral("teacher"), Role::teacher},
        {QStringLiteral("student"), Role::student},
        {QStringLiteral("parent"), Role::parent},
    };
    for (const auto &n : names) {
        if (n.first == roleName)
            return (m_mask & quint8(n.second)) != 0;
    }
    return false;
}

void refuse(HttpResponse response)
{
    throw Refusal{std::move(response)};
}

// ---------------------------------------------------------------------------------------------
// Route table

QByteArray methodName(Method m)
{
    switch (m) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Put:
        return "PUT";
    case Method::Delete:
        return "DELETE";
    }
    return {};
}

void RouteTable::add(std::initializer_list<Route> routes)
{
    for (const Route &r : routes) {
        Entry e{r, QString::fromLatin1(r.path).split(QLatin1Char('/'), Qt::SkipEmptyParts), 0};
        for (const QString &s : e.segments)
            e.literals += s == QLatin1String("*") ? 0 : 1;
        // Two entries may share a pattern only if their methods differ. The check is an assertion,
        // so it runs only in builds that keep assertions; otherwise find() would use the entry
        // added first.
        for (const Entry &other : m_entries)
            Q_ASSERT_X(other.route.method != r.method || other.segments != e.segments, "RouteTable::add", r.path);
        m_entries.append(e);
    }
}

RouteTable::Match RouteTable::find(const QByteArray &method, const QStringList &segments) const
{
    const Entry *bestPath = nullptr;
    for (const Entry &e : m_entries) {
        if (e.segments.size() != segments.size())
            continue;
        bool match = true;
        for (int i = 0; i < segments.size() && match; ++i)
            match = e.segments[i] == QLatin1String("*") || e.segments[i] == segments[i];
        // The strict comparison keeps the earlier entry when two patterns have equally many
        // literals.
        if (match && (!bestPath || e.literals > bestPath->literals))
            bestPath = &e;
    }
    Match m;
    if (!bestPath)
        return m;
    for (const Entry &e : m_entries) {
        if (e.segments != bestPath->segments)
            continue;
        if (methodName(e.route.method) != method) {
            m.allowed.append(methodName(e.route.method));
            continue;
        }
        // Points into m_entries, so the match must not outlive the table or a later add(), which
        // may move the entries.
        m.route = &e.route;
        for (int i = 0; i < segments.size(); ++i) {
            if (e.segments[i] == QLatin1String("*"))
                m.args.append(segments[i]);
        }
        // Entries with other methods may have come first and filled this list; it is meant only
        // for a failed match.
        m.allowed.clear();
        return m;
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Answers

HttpResponse jsonResponse(int status, const QJsonObject &body)
{
    HttpResponse r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

HttpResponse message(int status, const QString &text)
{
    return jsonResponse(status, QJsonObject{{QStringLiteral("message"), text}});
}

HttpResponse data(int status, const QJsonValue &value)
{
    return jsonResponse(status, QJsonObject{{QStringLiteral("data"), value}});
}

HttpResponse invalid(const FieldErrors &errors, const QString &text)
{
    QJsonObject e;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        e.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QString msg = text;
    // QMap sorts by key, so "first" is the lowest field name, not the one added first: with errors
    // on "phone" and "email", the message comes from "email". A field with an empty list gives an
    // empty message.
    if (msg.isEmpty())
        msg = errors.isEmpty() ? QStringLiteral("Daxil edilən məlumatlar yanlışdır.") : errors.first().value(0);
    return jsonResponse(422, QJsonObject{{QStringLiteral("message"), msg}, {QStringLiteral("errors"), e}});
}

HttpResponse invalidField(const QString &field, const QString &text)
{
    return invalid({{field, {text}}});
}

HttpResponse unauthorized() { return message(401, QStringLiteral("Giriş tələb olunur.")); }
HttpResponse forbidden() { return message(403, QStringLiteral("Bu əməliyyat üçün icazə yoxdur.")); }
HttpResponse forbiddenRecord() { return message(403, QStringLiteral("Bu qeydə girişiniz yoxdur.")); }
HttpResponse notFound() { return message(404, QStringLiteral("Tapılmadı")); }
HttpResponse serverError() { return message(500, QStringLiteral("Server xətası.")); }

void requireWritten(int changed)
{
    // Zero passes: a statement that changed no rows is not a failure here.
    if (changed < 0)
        refuse(serverError());
}

// ---------------------------------------------------------------------------------------------
// JSON forms

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QJsonValue isoOrNull(const QVariant &ms)
{
    // Only null counts as absent; a stored 0 becomes "1970-01-01T00:00:00.000Z".
    if (ms.isNull() || !ms.isValid())
        return QJsonValue::Null;
    return QDateTime::fromMSecsSinceEpoch(ms.toLongLong(), Qt::UTC).toString(Qt::ISODateWithMs);
}

QJsonValue textOrNull(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    return v.toString();
}

QJsonValue intOrNull(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    return v.toLongLong();
}

QJsonValue moneyJson(qint64 qepik)
{
    // The double nearest to the decimal, which JSON writes back as that decimal.
    return double(qepik) / 100.0;
}

// Null, malformed text or JSON that is not an array gives an empty array, so callers cannot tell
// these from a stored "[]".
QJsonArray jsonArrayOf(const QVariant &jsonText)
{
    return QJsonDocument::fromJson(jsonText.toString().toUtf8()).array();
}

QJsonObject jsonObjectOf(const QVariant &jsonText)
{
    return QJsonDocument::fromJson(jsonText.toString().toUtf8()).object();
}

QString compactJson(const QJsonValue &value)
{
    // A value that is neither array nor object, null included, is written as "{}".
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

QJsonObject recordJson(const QVariantMap &row, const Fields &fields)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong());
    o.insert(QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString());
    for (const Field &f : fields) {
        const QString key = QString::fromLatin1(f.column);
        // A column missing from the row reads as an invalid QVariant: text and integer fields then
        // become null, number becomes 0 and boolean false. A misspelt column name therefore raises
        // no error.
        const QVariant v = row.value(key);
        switch (f.kind) {
        case Kind::text:
            o.insert(key, textOrNull(v));
            break;
        case Kind::integer:
            o.insert(key, intOrNull(v));
            break;
        case Kind::number:
            o.insert(key, v.toDouble());
            break;
        case Kind::boolean:
            o.insert(key, v.toInt() != 0);
            break;
        }
    }
    for (const char *stamp : {"created_at", "updated_at", "deleted_at"})
        o.insert(QString::fromLatin1(stamp), isoOrNull(row.value(QString::fromLatin1(stamp))));
    return o;
}

}  // namespace dersova::devserver
