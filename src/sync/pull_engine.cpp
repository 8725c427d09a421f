#include "sync/pull_engine.h"

#include "core/errors/failures.h"
#include "data/local/app_database.h"
#include "data/remote/api_client.h"
#include "data/remote/http_types.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>
#include <cmath>
#include <stdexcept>

namespace dersova {

namespace {

// A pull answer that does not have the expected shape or types.
class PullFormatError : public std::runtime_error {
public:
    explicit PullFormatError(const QString &message)
        : std::runtime_error((QStringLiteral("Yanlış sinxronizasiya cavabı: ") + message).toStdString()) {}
};

QString typeError(const QString &key, const char *expected)
{
    return QStringLiteral("\"%1\" %2 olmalıdır").arg(key, QString::fromLatin1(expected));
}

bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

QVariant optText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return QVariant();
    if (!v.isString())
        throw PullFormatError(typeError(key, "mətn"));
    return v.toString();
}

QString text(const QJsonObject &o, const QString &key, const QString &fallback)
{
    const QVariant v = optText(o, key);
    return v.isNull() ? fallback : v.toString();
}

QVariant optInteger(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return QVariant();
    const double d = v.toDouble();
    if (!v.isDouble() || std::trunc(d) != d)
        throw PullFormatError(typeError(key, "tam ədəd"));
    return qlonglong(d);
}

double real(const QJsonObject &o, const QString &key, double fallback)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return fallback;
    if (v.isDouble())
        return v.toDouble();
    // Decimal columns often travel as text ("12.50"); a text that is not a number is refused.
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    throw PullFormatError(typeError(key, "ədəd"));
}

bool boolean(const QJsonObject &o, const QString &key, bool fallback)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return fallback;
    if (v.isBool())
        return v.toBool();
    // 0 and 1 are how many servers write booleans.
    if (v.isDouble() && (v.toDouble() == 0.0 || v.toDouble() == 1.0))
        return v.toDouble() == 1.0;
    throw PullFormatError(typeError(key, "məntiqi dəyər"));
}

QString elementText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return std::trunc(d) == d && std::fabs(d) < 9.0e15 ? QString::number(qlonglong(d)) : QString::number(d);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    default: return QString();
    }
}

QString compact(const QJsonValue &v)
{
    return v.isArray() ? QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact))
                       : QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

std::optional<QDateTime> parseDateTime(const QString &s)
{
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate date = QDate::fromString(s.left(10), Qt::ISODate);
        if (s.size() == 10 && date.isValid())
            dt = date.startOfDay();
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

// The keys of the top-level member `member` (an object) in the order the text gives them.
// Empty when the text cannot be scanned; the caller then falls back to QJsonObject's order.
QStringList memberKeysInOrder(const QByteArray &json, const QString &member)
{
    QStringList keys;
    int depth = 0;
    int targetDepth = -1;
    bool expectKey = false;
    QByteArray lastString;
    bool lastWasKeyAtDepth1 = false;
    QByteArray pendingKey;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            QByteArray raw;
            ++i;
            while (i < json.size() && json.at(i) != '"') {
                if (json.at(i) == '\\' && i + 1 < json.size()) {
                    raw.append(json.at(i));
                    ++i;
                }
                raw.append(json.at(i));
                ++i;
            }
            // Decode escapes through the JSON parser itself.
            const QJsonDocument doc = QJsonDocument::fromJson("[\"" + raw + "\"]");
            const QString decoded = doc.array().at(0).toString();
            if (expectKey) {
                if (depth == 1) {
                    pendingKey = decoded.toUtf8();
                    lastWasKeyAtDepth1 = true;
                } else if (depth == targetDepth) {
                    keys.append(decoded);
                }
                expectKey = false;
            }
            lastString = raw;
            continue;
        }
        if (c == '{') {
            ++depth;
            if (depth == 2 && lastWasKeyAtDepth1 && QString::fromUtf8(pendingKey) == member)
                targetDepth = 2;
            lastWasKeyAtDepth1 = false;
            expectKey = true;
        } else if (c == '[') {
            ++depth;
            lastWasKeyAtDepth1 = false;
        } else if (c == '}' || c == ']') {
            if (depth == targetDepth)
                return keys;
            --depth;
        } else if (c == ',') {
            // A comma inside an object introduces the next key; inside an array it does not.
            qsizetype j = i + 1;
            while (j < json.size() && QChar::isSpace(uchar(json.at(j))))
                ++j;
            expectKey = j < json.size() && json.at(j) == '"' && (depth == 1 || depth == targetDepth);
            if (depth == 1)
                lastWasKeyAtDepth1 = false;
        } else if (c == ':') {
            expectKey = false;
        } else if (!QChar::isSpace(uchar(c)) && depth == 1) {
            lastWasKeyAtDepth1 = false;
        }
    }
    return {};
}

} // namespace

QStringList PullEngine::trackedTables()
{
    return {QStringLiteral("settings"), QStringLiteral("subjects"), QStringLiteral("rooms"),
            QStringLiteral("students"), QStringLiteral("teachers"), QStringLiteral("groups")};
}

PullEngine::PullEngine(ApiClient *apiClient, ConnectivityService *connectivity, AppDatabase *database, QObject *parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_connectivity(connectivity)
    , m_database(database)
{
    m_timer.setInterval(std::chrono::seconds(60));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_connectivity->status() == ConnectivityStatus::online)
            pullNow();
    });
}

void PullEngine::setPullInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

QCoro::Task<void> PullEngine::start()
{
    disconnect(m_subscription);
    m_subscription = connect(m_connectivity, &ConnectivityService::statusChanged, this, [this](ConnectivityStatus s) {
        if (s == ConnectivityStatus::online)
            pullNow();
    });
    m_timer.start();
    if (m_connectivity->status() == ConnectivityStatus::online)
        co_await pullNow();
}

void PullEngine::stop()
{
    m_timer.stop();
    disconnect(m_subscription);
}

void PullEngine::setStatus(PullStatus status)
{
    if (status != m_status) {
        m_status = status;
        emit statusChanged(status);
    }
}

QCoro::Task<qint64> PullEngine::minPullTime()
{
    const QStringList names = trackedTables();
    return m_database->run([names](DatabaseSession &s) {
        qint64 least = 0;
        bool first = true;
        for (const QString &name : names) {
            const qint64 t = s.getLastPullAt(name);
            least = first ? t : std::min(least, t);
            first = false;
        }
        return least;
    });
}

QCoro::Task<PullResult> PullEngine::pullNow()
{
    if (m_busy)
        co_return PullResult{false, 0, 0, QStringLiteral("skipped")};
    if (m_connectivity->status() != ConnectivityStatus::online)
        co_return PullResult{false, 0, 0, QStringLiteral("offline")};
    QPointer<PullEngine> self(this);
    m_busy = true;
    setStatus(PullStatus::pulling);

    PullResult result;
    QString failure;
    try {
        const qint64 since = co_await minPullTime();
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("since"),
                           QDateTime::fromMSecsSinceEpoch(since, Qt::UTC).toString(Qt::ISODateWithMs));
        HttpResponse response;
        try {
            response = co_await m_apiClient->get(QStringLiteral("/sync/pull"), query);
            ensureSuccess(response);
        } catch (const TransportError &e) {
            QString message = e.message();
            if (message.isEmpty()) {
                // The kind's name stands in for a missing message.
                static const char *names[] = {"connectionError", "connectionTimeout", "sendTimeout", "receiveTimeout",
                                              "badResponse", "cancel", "badCertificate", "unknown"};
                message = QString::fromLatin1(names[int(e.kind())]);
            }
            throw std::runtime_error((QStringLiteral("Pull xətası: ") + message).toStdString());
        }

        if (!response.body.isObject())
            throw PullFormatError(QStringLiteral("JSON obyekt deyil"));
        const QJsonObject body = response.body.toObject();
        const QJsonValue serverTimeValue = body.value(QStringLiteral("server_time"));
        const std::optional<QDateTime> serverTime = serverTimeValue.isString() ? parseDateTime(serverTimeValue.toString()) : std::nullopt;
        if (!serverTime)
            throw PullFormatError(typeError(QStringLiteral("server_time"), "tarix-vaxt"));
        const qint64 serverTimeMs = serverTime->toMSecsSinceEpoch();
        const QJsonValue tablesValue = body.value(QStringLiteral("tables"));
        if (!tablesValue.isObject())
            throw PullFormatError(typeError(QStringLiteral("tables"), "obyekt"));
        const QJsonObject tables = tablesValue.toObject();

        // Tables are applied in the order the server lists them.
        QStringList order = memberKeysInOrder(response.rawBody, QStringLiteral("tables"));
        for (const QString &key : tables.keys())
            if (!order.contains(key))
                order.append(key);

        for (const QString &name : order) {
            if (!tables.contains(name))
                continue;
            const QJsonValue entry = tables.value(name);
            if (!entry.isObject())
                throw PullFormatError(typeError(QStringLiteral("tables.") + name, "obyekt"));
            const QJsonObject table = entry.toObject();
            const QJsonValue changedValue = table.value(QStringLiteral("changed"));
            const QJsonValue deletedValue = table.value(QStringLiteral("deleted"));
            if (!absent(changedValue) && !changedValue.isArray())
                throw PullFormatError(typeError(name + QStringLiteral(".changed"), "massiv"));
            if (!absent(deletedValue) && !deletedValue.isArray())
                throw PullFormatError(typeError(name + QStringLiteral(".deleted"), "massiv"));
            const QJsonArray changed = changedValue.toArray();
            for (const QJsonValue &item : changed)
                if (!item.isObject())
                    throw PullFormatError(typeError(name + QStringLiteral(".changed[]"), "obyekt"));
            QStringList deleted;
            for (const QJsonValue &item : deletedValue.toArray())
                deleted.append(elementText(item));

            // The table's changes and its new pull time are committed together or not at all.
            // (A named task: g++ 12 mishandles lambda temporaries inside co_await expressions.)
            auto apply = [name, changed, deleted, serverTimeMs](DatabaseSession &s) {
                applyChanges(s, name, changed, deleted);
                s.setLastPullAt(name, serverTimeMs);
            };
            QCoro::Task<void> applied = m_database->transaction(std::move(apply));
            co_await std::move(applied);
            result.changed += int(changed.size());
            result.deleted += int(deleted.size());
        }
        result.success = true;
    } catch (const Failure &f) {
        failure = f.toString();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Naməlum xəta");
    }
    if (!self)
        co_return result.success ? result : PullResult{false, 0, 0, failure};
    m_busy = false;
    if (!result.success) {
        setStatus(PullStatus::error);
        co_return PullResult{false, 0, 0, failure};
    }
    setStatus(PullStatus::idle);
    co_return result;
}

void PullEngine::applyChanges(DatabaseSession &session, const QString &tableName, const QJsonArray &changed, const QStringList &deleted)
{
    if (changed.isEmpty() && deleted.isEmpty())
        return;
    if (tableName == QLatin1String("students"))
        applyStudents(session, changed, deleted);
    else if (tableName == QLatin1String("settings"))
        applySettings(session, changed);
}

void PullEngine::applyStudents(DatabaseSession &session, const QJsonArray &changed, const QStringList &deleted)
{
    for (const QString &uuid : deleted) {
        const std::optional<StudentRow> local = session.studentByUuid(uuid);
        if (local && local->syncStatus == QLatin1String("pending"))
            continue;  // the local change wins
        session.deleteStudentsByUuid(uuid);
    }
    static const char *textColumns[] = {
        "father_name", "birth_date", "gender", "phone", "email", "address", "photo_path", "parent_name",
        "parent_phone", "parent_relation", "school_name", "school_grade", "registration_date", "leave_date",
        "leave_reason", "id_card_number", "discount_reason", "whatsapp_phone"};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QJsonValue &item : changed) {
        const QJsonObject o = item.toObject();
        const QString uuid = text(o, QStringLiteral("uuid"), QString());
        if (uuid.isEmpty())
            continue;
        const std::optional<StudentRow> local = session.studentByUuid(uuid);
        if (local && local->syncStatus == QLatin1String("pending"))
            continue;
        Columns columns{
            {QStringLiteral("server_id"), optInteger(o, QStringLiteral("id"))},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("user_id"), optInteger(o, QStringLiteral("user_id"))},
            {QStringLiteral("first_name"), text(o, QStringLiteral("first_name"), QString(""))},
            {QStringLiteral("last_name"), text(o, QStringLiteral("last_name"), QString(""))},
            {QStringLiteral("status"), text(o, QStringLiteral("status"), QStringLiteral("active"))},
            {QStringLiteral("discount_percent"), real(o, QStringLiteral("discount_percent"), 0.0)},
            {QStringLiteral("notify_parent"), boolean(o, QStringLiteral("notify_parent"), true) ? 1 : 0},
            {QStringLiteral("sync_status"), QStringLiteral("synced")},
            {QStringLiteral("created_at_ms"), now},
            {QStringLiteral("updated_at_ms"), now},
            {QStringLiteral("last_synced_at_ms"), now},
        };
        for (const char *column : textColumns) {
            const QString key = QString::fromLatin1(column);
            columns.insert(key, optText(o, key));
        }
        session.upsertStudent(columns);
    }
}

void PullEngine::applySettings(DatabaseSession &session, const QJsonArray &changed)
{
    if (changed.isEmpty())
        return;
    const QJsonObject o = changed.first().toObject();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Columns columns{
        {QStringLiteral("server_id"), optInteger(o, QStringLiteral("id"))},
        {QStringLiteral("uuid"), text(o, QStringLiteral("uuid"), QString(""))},
        {QStringLiteral("center_name"), text(o, QStringLiteral("center_name"), QString(""))},
        {QStringLiteral("address"), optText(o, QStringLiteral("address"))},
        {QStringLiteral("email"), optText(o, QStringLiteral("email"))},
        {QStringLiteral("tax_id"), optText(o, QStringLiteral("tax_id"))},
        {QStringLiteral("callmebot_admin_phone"), optText(o, QStringLiteral("callmebot_admin_phone"))},
        {QStringLiteral("currency"), text(o, QStringLiteral("currency"), QStringLiteral("AZN"))},
        {QStringLiteral("has_callmebot_apikey"), boolean(o, QStringLiteral("has_callmebot_apikey"), false) ? 1 : 0},
        {QStringLiteral("sync_status"), QStringLiteral("synced")},
        {QStringLiteral("created_at_ms"), now},
        {QStringLiteral("updated_at_ms"), now},
        {QStringLiteral("last_synced_at_ms"), now},
    };

    // Members the pulled record does not carry keep the values of the row they replace, so that
    // a later offline save made from this row does not send them back empty. Members it does
    // carry are stored the way the settings row always holds them.
    const std::optional<SettingRow> previous = session.settingsRow();
    auto keep = [&](const char *column, const std::optional<QString> SettingRow::*field) {
        columns.insert(QString::fromLatin1(column), previous && (*previous.*field) ? QVariant(*(*previous.*field)) : QVariant());
    };
    if (o.contains(QStringLiteral("phones"))) {
        QJsonArray phones;
        for (const QJsonValue &v : o.value(QStringLiteral("phones")).toArray())
            phones.append(elementText(v));
        columns.insert(QStringLiteral("phones_json"), compact(phones));
    } else {
        keep("phones_json", &SettingRow::phonesJson);
    }
    if (o.contains(QStringLiteral("logo_path")))
        columns.insert(QStringLiteral("logo_path"), optText(o, QStringLiteral("logo_path")));
    else
        keep("logo_path", &SettingRow::logoPath);
    if (o.contains(QStringLiteral("social_links"))) {
        QJsonObject links;
        const QJsonObject given = o.value(QStringLiteral("social_links")).toObject();
        for (auto it = given.begin(); it != given.end(); ++it)
            links.insert(it.key(), elementText(it.value()));
        columns.insert(QStringLiteral("social_links_json"), compact(links));
    } else {
        keep("social_links_json", &SettingRow::socialLinksJson);
    }
    if (o.contains(QStringLiteral("working_hours")))
        columns.insert(QStringLiteral("working_hours_json"), compact(o.value(QStringLiteral("working_hours")).toObject()));
    else
        keep("working_hours_json", &SettingRow::workingHoursJson);
    if (o.contains(QStringLiteral("holidays"))) {
        QJsonArray holidays;
        for (const QJsonValue &v : o.value(QStringLiteral("holidays")).toArray())
            if (const auto dt = parseDateTime(elementText(v)))
                holidays.append(dt->toString(Qt::ISODateWithMs));
        columns.insert(QStringLiteral("holidays_json"), compact(holidays));
    } else {
        keep("holidays_json", &SettingRow::holidaysJson);
    }
    session.replaceSettings(columns);
}

} // namespace dersova
