#pragma once
// The shared layer under every endpoint: the request context, the route table (each route says
// which roles it admits; the dispatcher enforces that before the handler runs), the standard
// answers, and the JSON forms of stored values.
//
// A handler reads the request from `Ctx`, and answers either by returning a response or, from
// any depth, by throwing a `Refusal` (see `refuse()`); the dispatcher turns a refusal into its
// response and rolls the request's transaction back.

#include "http_layer.h"
#include "sqlite_db.h"

#include <QByteArrayList>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <initializer_list>

namespace dersova::devserver {

struct DevServerOptions;
class DevServer;

// ---------------------------------------------------------------------------------------------
// Who may call a route

enum class Role : quint8 { admin = 1, teacher = 2, student = 4, parent = 8 };

class Roles
{
public:
    constexpr Roles(std::initializer_list<Role> roles)
    {
        for (const Role r : roles)
            m_mask |= quint8(r);
    }
    // Callable without a token.
    static constexpr Roles everyone() { return Roles(0, true); }
    // Any valid token, whatever the role.
    static constexpr Roles signedIn()
    {
        return Roles{Role::admin, Role::teacher, Role::student, Role::parent};
    }

    constexpr bool isPublic() const { return m_public; }
    bool admits(const QString &roleName) const;

private:
    constexpr Roles(quint8 mask, bool isPublic) : m_mask(mask), m_public(isPublic) {}
    quint8 m_mask = 0;
    bool m_public = false;
};

struct AuthUser {
    qint64 id = 0;
    QString uuid;
    QString role;
    QVariantMap row;
    qint64 tokenId = 0;
};

// ---------------------------------------------------------------------------------------------
// One request

struct Ctx {
    const HttpRequest &req;
    SqliteDb &db;
    const DevServerOptions &options;
    const QString &storageRoot;
    AuthUser user;            // empty on routes open to everyone
    QJsonObject body;         // the JSON object body, empty when there is none
    bool bodyIsObject = false;
    QStringList args;         // the path segments matched by "*", in order
    DevServer *server = nullptr;  // for work that answers later (see DevServer::offThread)

    const QString &arg(int i) const { return args.at(i); }
    QString query(const QString &key) const { return req.queryValue(key); }
};

// Thrown by a handler (or a helper it calls) to end the request with `response`.
struct Refusal {
    HttpResponse response;
};
[[noreturn]] void refuse(HttpResponse response);

// ---------------------------------------------------------------------------------------------
// The route table

enum class Method { Get, Post, Put, Delete };

using Handler = std::function<HttpResponse(Ctx &)>;

struct Route {
    Method method;
    const char *path;   // relative to /api/v1, e.g. "/subjects/*"; "*" matches one segment
    Roles roles;
    Handler handler;
    QString denied = {};  // the 403 text for a role the route does not admit; empty: the usual one
    qint64 maxBodyBytes = 0;  // the largest body it takes; 0: DevServer::kMaxJsonBodyBytes
};

class RouteTable
{
public:
    void add(std::initializer_list<Route> routes);

    struct Match {
        const Route *route = nullptr;  // null: no route for this method
        QStringList args;
        QByteArrayList allowed;        // the methods the path has, when the method did not match
    };
    // The route of the most specific pattern (most literal segments) that matches the path.
    Match find(const QByteArray &method, const QStringList &segments) const;

private:
    struct Entry {
        Route route;
        QStringList segments;
        int literals = 0;
    };
    QList<Entry> m_entries;
};

QByteArray methodName(Method m);

// ---------------------------------------------------------------------------------------------
// Answers

using FieldErrors = QMap<QString, QStringList>;

HttpResponse jsonResponse(int status, const QJsonObject &body);
HttpResponse message(int status, const QString &text);
HttpResponse data(int status, const QJsonValue &value);
// 422 with "errors" per field; the message is `text`, else the first field's first text.
HttpResponse invalid(const FieldErrors &errors, const QString &text = {});
HttpResponse invalidField(const QString &field, const QString &text);
HttpResponse unauthorized();
HttpResponse forbidden();
HttpResponse forbiddenRecord();
HttpResponse notFound();
HttpResponse serverError();

// Ends the request with 500 when a write failed (a negative count from SqliteDb::exec).
void requireWritten(int changed);

// ---------------------------------------------------------------------------------------------
// Stored values in JSON form

qint64 nowMs();
QJsonValue isoOrNull(const QVariant &ms);     // ISO 8601 UTC with milliseconds
QJsonValue textOrNull(const QVariant &v);
QJsonValue intOrNull(const QVariant &v);
// An amount kept in whole qəpik as a JSON number of manat with two decimals (9999 -> 99.99).
QJsonValue moneyJson(qint64 qepik);
QJsonArray jsonArrayOf(const QVariant &jsonText);
QJsonObject jsonObjectOf(const QVariant &jsonText);
QString compactJson(const QJsonValue &value);  // an array or object as stored JSON text

// The JSON kinds of stored columns, for recordJson().
enum class Kind { text, integer, number, boolean };
struct Field {
    const char *column;   // also the JSON key
    Kind kind;
};
using Fields = QList<Field>;

// A record's JSON form: "id", "uuid", the given fields, then "created_at", "updated_at" and
// "deleted_at". Null columns become JSON null (a boolean or number column is never null).
QJsonObject recordJson(const QVariantMap &row, const Fields &fields);

}  // namespace dersova::devserver
