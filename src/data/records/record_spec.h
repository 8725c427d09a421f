#pragma once
// One declaration per record: which member goes to which JSON key and which cache column, of what
// kind, and what a write does with a field that has no value. The JSON reader and writer, the
// cache row mapping and the pull's row are all made from it.
//
//   RecordSpec<Subject> decl(QStringLiteral("subjects"));
//   decl.field(&Subject::id, "id", "server_id").readOnly()
//       .field(&Subject::uuid, "uuid", "uuid").readOnly()
//       .field(&Subject::name, "name", "name")
//       .field(&Subject::description, "description", "description");
//
// Kinds follow the member's type: QString (text), qint64 (a whole JSON number; ids), int (a JSON
// number truncated toward zero), double (a number or a text holding one), bool (true/false or
// 0/1; stored as 0/1), QDate (wire and column "yyyy-MM-dd"), QDateTime (stored as milliseconds
// since the epoch); std::optional of any of them for a field that may have no value. Enumerations
// go through enumField() with their text functions; anything irregular through custom() with its
// own four hooks.
//
// Reading starts from a default-constructed record: a missing or null member, and a NULL column,
// keep the member's default. A member of the wrong JSON type throws (wire::malformed), except:
// - dates and date-times, always read leniently (the value's text form parsed; none when it does
//   not parse);
// - a field declared `lenient`, for a server that sends numbers as text or a member of another
//   type where a default will do:
//     .field(&Group::subjectId, "subject_id", nullptr, lenient)
//   reads as the readers of json_helpers.h do: whole numbers as toInt64Nullable/toIntNullable (a
//   number truncated, a whole-number text parsed), reals as toDoubleNullable, texts as optString
//   (a number as its text), booleans as optBool, enumerations from optString. A member present but
//   unusable ("abc" for a number, an object) reads as the type's zero (0, empty text, false, an
//   enumeration's fallback for unknown texts), or as none for an optional member. Never throws.
#include "core/format/formatters.h"
#include "core/lists/list_page.h"
#include "core/utils/json_helpers.h"
#include "core/utils/wire.h"
#include "data/local/tables.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace dersova {

// How a write treats a field without a value: a new record leaves it out; an update sends it as
// null so that the server clears what it holds.
enum class Absent { omit, sendNull };

// A field's own rule for a missing value, over the one the write was called with.
enum class NullRule { followWrite, omit, sendNull };

enum class FieldKind { text, integer, real, boolean, date, dateTime, enumeration, custom };

// How a field reads its JSON member (see above).
enum class Reading { strict, lenient };
inline constexpr Reading lenient = Reading::lenient;

template<typename T>
struct FieldSpec {
    QString key;     // JSON member; empty: not on the wire
    QString column;  // cache column; empty: not stored
    FieldKind kind = FieldKind::custom;
    bool lenient = false;  // declared `lenient`: read by the never-failing readers
    bool readable = true;  // read from JSON
    bool writable = true;  // sent by toJson
    NullRule nullRule = NullRule::followWrite;
    std::function<void(T &, const QJsonObject &)> read;
    // The value to send; none when the record has no value for the field.
    std::function<std::optional<QJsonValue>(const T &)> write;
    // From a column value that is not NULL.
    std::function<void(T &, const QVariant &)> load;
    // To a column value; a null QVariant writes NULL.
    std::function<QVariant(const T &)> store;
};

namespace record_detail {

template<typename V>
struct Codec;

template<>
struct Codec<QString> {
    static constexpr FieldKind kind = FieldKind::text;
    static std::optional<QString> read(const QJsonObject &o, const QString &k) { return wire::text(o, k); }
    static std::optional<QString> readLenient(const QJsonObject &o, const QString &k) { return optString(o, k); }
    static QJsonValue json(const QString &v) { return v; }
    static QVariant column(const QString &v) { return v; }
    static std::optional<QString> fromColumn(const QVariant &v) { return v.toString(); }
};

template<>
struct Codec<qint64> {
    static constexpr FieldKind kind = FieldKind::integer;
    static std::optional<qint64> read(const QJsonObject &o, const QString &k) { return wire::integer(o, k); }
    static std::optional<qint64> readLenient(const QJsonObject &o, const QString &k) { return toInt64Nullable(o.value(k)); }
    static QJsonValue json(qint64 v) { return QJsonValue(v); }
    static QVariant column(qint64 v) { return QVariant::fromValue(v); }
    static std::optional<qint64> fromColumn(const QVariant &v) { return v.toLongLong(); }
};

template<>
struct Codec<int> {
    static constexpr FieldKind kind = FieldKind::integer;
    static std::optional<int> read(const QJsonObject &o, const QString &k) { return wire::truncatedInteger(o, k); }
    static std::optional<int> readLenient(const QJsonObject &o, const QString &k) { return toIntNullable(o.value(k)); }
    static QJsonValue json(int v) { return v; }
    static QVariant column(int v) { return v; }
    static std::optional<int> fromColumn(const QVariant &v) { return v.toInt(); }
};

template<>
struct Codec<double> {
    static constexpr FieldKind kind = FieldKind::real;
    static std::optional<double> read(const QJsonObject &o, const QString &k) { return wire::number(o, k); }
    static std::optional<double> readLenient(const QJsonObject &o, const QString &k) { return toDoubleNullable(o.value(k)); }
    static QJsonValue json(double v) { return v; }
    static QVariant column(double v) { return v; }
    static std::optional<double> fromColumn(const QVariant &v) { return v.toDouble(); }
};

template<>
struct Codec<bool> {
    static constexpr FieldKind kind = FieldKind::boolean;
    static std::optional<bool> read(const QJsonObject &o, const QString &k) { return wire::boolean(o, k); }
    static std::optional<bool> readLenient(const QJsonObject &o, const QString &k) { return optBool(o, k); }
    static QJsonValue json(bool v) { return v; }
    static QVariant column(bool v) { return v ? 1 : 0; }
    static std::optional<bool> fromColumn(const QVariant &v) { return v.toLongLong() != 0; }
};

template<>
struct Codec<QDate> {
    static constexpr FieldKind kind = FieldKind::date;
    static std::optional<QDate> read(const QJsonObject &o, const QString &k) { return wire::date(o, k); }
    static std::optional<QDate> readLenient(const QJsonObject &o, const QString &k) { return wire::date(o, k); }
    static QJsonValue json(const QDate &v) { return wireDate(v); }
    static QVariant column(const QDate &v) { return wireDate(v); }
    static std::optional<QDate> fromColumn(const QVariant &v)
    {
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
};

template<>
struct Codec<QDateTime> {
    static constexpr FieldKind kind = FieldKind::dateTime;
    static std::optional<QDateTime> read(const QJsonObject &o, const QString &k) { return wire::dateTime(o, k); }
    static std::optional<QDateTime> readLenient(const QJsonObject &o, const QString &k) { return wire::dateTime(o, k); }
    static QJsonValue json(const QDateTime &v) { return v.toString(Qt::ISODateWithMs); }
    static QVariant column(const QDateTime &v) { return QVariant::fromValue(v.toMSecsSinceEpoch()); }
    static std::optional<QDateTime> fromColumn(const QVariant &v) { return QDateTime::fromMSecsSinceEpoch(v.toLongLong()); }
};

inline bool missingOrNull(const QJsonObject &o, const QString &k)
{
    const QJsonValue v = o.value(k);
    return v.isUndefined() || v.isNull();
}

// A member type, with or without std::optional around it.
template<typename M>
struct Member {
    using Value = M;
    static constexpr bool optional = false;
    static bool has(const M &) { return true; }
    static const M &get(const M &m) { return m; }
};
template<typename V>
struct Member<std::optional<V>> {
    using Value = V;
    static constexpr bool optional = true;
    static bool has(const std::optional<V> &m) { return m.has_value(); }
    static const V &get(const std::optional<V> &m) { return *m; }
};

} // namespace record_detail

template<typename T>
class RecordSpec {
public:
    using Field = FieldSpec<T>;

    explicit RecordSpec(QString table) : m_table(std::move(table)) {}

    // The cache table.
    const QString &table() const { return m_table; }
    const QList<Field> &fields() const { return m_fields; }

    // ---- Declaration --------------------------------------------------------------------------

    // A plain field; key or column may be null (not on the wire / not stored).
    template<typename M>
    RecordSpec &field(M T::*member, const char *key, const char *column, Reading reading = Reading::strict)
    {
        using Traits = record_detail::Member<M>;
        using V = typename Traits::Value;
        using C = record_detail::Codec<V>;
        Field f = named(key, column, C::kind);
        f.lenient = reading == Reading::lenient;
        const QString k = f.key;
        if (reading == Reading::strict) {
            f.read = [member, k](T &r, const QJsonObject &o) {
                std::optional<V> v = C::read(o, k);
                if constexpr (Traits::optional)
                    r.*member = std::move(v);
                else if (v)
                    r.*member = std::move(*v);
            };
        } else {
            f.read = [member, k](T &r, const QJsonObject &o) {
                const bool absent = record_detail::missingOrNull(o, k);
                std::optional<V> v = absent ? std::nullopt : C::readLenient(o, k);
                if constexpr (Traits::optional)
                    r.*member = std::move(v);
                else if (!absent)
                    r.*member = v.value_or(V{});
            };
        }
        f.write = [member](const T &r) -> std::optional<QJsonValue> {
            if (!Traits::has(r.*member))
                return std::nullopt;
            return C::json(Traits::get(r.*member));
        };
        f.load = [member](T &r, const QVariant &v) {
            if (std::optional<V> x = C::fromColumn(v))
                r.*member = std::move(*x);
        };
        f.store = [member](const T &r) -> QVariant {
            return Traits::has(r.*member) ? C::column(Traits::get(r.*member)) : QVariant();
        };
        m_fields.append(std::move(f));
        return *this;
    }

    // An enumeration carried as its wire text: toText(E) -> QString, fromText(QString) -> E (or
    // std::optional<E> for an optional member; its fallback for unknown texts applies).
    template<typename M, typename ToText, typename FromText>
    RecordSpec &enumField(M T::*member, const char *key, const char *column, ToText toText, FromText fromText,
                          Reading reading = Reading::strict)
    {
        using Traits = record_detail::Member<M>;
        Field f = named(key, column, FieldKind::enumeration);
        f.lenient = reading == Reading::lenient;
        const QString k = f.key;
        f.read = [member, k, fromText, reading](T &r, const QJsonObject &o) {
            const bool absent = record_detail::missingOrNull(o, k);
            const std::optional<QString> t = reading == Reading::strict ? wire::text(o, k) : optString(o, k);
            if (t)
                r.*member = fromText(*t);
            else if constexpr (Traits::optional)
                r.*member = std::nullopt;
            else if (!absent)
                r.*member = fromText(QString());  // present but unusable: the fallback
        };
        f.write = [member, toText](const T &r) -> std::optional<QJsonValue> {
            if (!Traits::has(r.*member))
                return std::nullopt;
            return QJsonValue(toText(Traits::get(r.*member)));
        };
        f.load = [member, fromText](T &r, const QVariant &v) { r.*member = fromText(v.toString()); };
        f.store = [member, toText](const T &r) -> QVariant {
            return Traits::has(r.*member) ? QVariant(toText(Traits::get(r.*member))) : QVariant();
        };
        m_fields.append(std::move(f));
        return *this;
    }

    // An irregular field with its own hooks (any hook may be empty).
    RecordSpec &custom(Field f)
    {
        m_fields.append(std::move(f));
        return *this;
    }

    // Modifiers of the field declared last:
    // never sent;
    RecordSpec &readOnly() { return last([](Field &f) { f.writable = false; }); }
    // never read from an answer;
    RecordSpec &writeOnly() { return last([](Field &f) { f.readable = false; }); }
    // an empty text counts as no value, and no value is left out even when a write sends nulls;
    RecordSpec &omitWhenEmpty()
    {
        return last([](Field &f) {
            f.nullRule = NullRule::omit;
            f.write = [inner = f.write](const T &r) -> std::optional<QJsonValue> {
                std::optional<QJsonValue> v = inner(r);
                if (v && v->isString() && v->toString().isEmpty())
                    return std::nullopt;
                return v;
            };
        });
    }
    // no value is always sent as null, whatever the write was called with;
    RecordSpec &nullWhenAbsent() { return last([](Field &f) { f.nullRule = NullRule::sendNull; }); }
    // a time stamp column that may not be NULL: a record without the time stores now.
    RecordSpec &stamp()
    {
        return last([](Field &f) {
            f.store = [inner = f.store](const T &r) -> QVariant {
                const QVariant v = inner(r);
                return v.isNull() ? QVariant::fromValue(QDateTime::currentMSecsSinceEpoch()) : v;
            };
        });
    }

    // ---- Made from the declaration ------------------------------------------------------------

    T fromJson(const QJsonObject &json) const
    {
        T record{};
        for (const Field &f : m_fields) {
            if (f.readable && !f.key.isEmpty() && f.read)
                f.read(record, json);
        }
        return record;
    }

    QList<T> fromJson(const QList<QJsonObject> &objects) const
    {
        QList<T> out;
        out.reserve(objects.size());
        for (const QJsonObject &o : objects)
            out.append(fromJson(o));
        return out;
    }

    ListPage<T> fromJson(const ListPage<QJsonObject> &page) const
    {
        return ListPage<T>{fromJson(page.items), page.total, page.currentPage, page.lastPage};
    }

    QJsonObject toJson(const T &record, Absent absent = Absent::omit) const
    {
        QJsonObject json;
        for (const Field &f : m_fields) {
            if (!f.writable || f.key.isEmpty() || !f.write)
                continue;
            if (std::optional<QJsonValue> v = f.write(record)) {
                json.insert(f.key, *v);
                continue;
            }
            const bool sendNull = f.nullRule == NullRule::sendNull
                || (f.nullRule == NullRule::followWrite && absent == Absent::sendNull);
            if (sendNull)
                json.insert(f.key, QJsonValue::Null);
        }
        return json;
    }

    T fromColumns(const QVariantMap &row) const
    {
        T record{};
        for (const Field &f : m_fields) {
            if (f.column.isEmpty() || !f.load)
                continue;
            const QVariant v = row.value(f.column);
            if (v.isValid() && !v.isNull())
                f.load(record, v);
        }
        return record;
    }

    // Every stored field's column.
    Columns toColumns(const T &record) const
    {
        Columns columns;
        for (const Field &f : m_fields) {
            if (!f.column.isEmpty() && f.store)
                columns.insert(f.column, f.store(record));
        }
        return columns;
    }

private:
    static Field named(const char *key, const char *column, FieldKind kind)
    {
        Field f;
        f.key = key ? QString::fromUtf8(key) : QString();
        f.column = column ? QString::fromUtf8(column) : QString();
        f.kind = kind;
        return f;
    }
    template<typename Change>
    RecordSpec &last(Change change)
    {
        if (!m_fields.isEmpty())
            change(m_fields.last());
        return *this;
    }

    QString m_table;
    QList<Field> m_fields;
};

} // namespace dersova
