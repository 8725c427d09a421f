/*
 * Turns declarative table descriptions into SQL and JSON answers for listing, reading, creating,
 * updating and soft-deleting records. Conditions collect in a Where, whose clauses and bound
 * values grow together so that one object can feed several queries. The single-record operations
 * start from requireRecord or their own uuid lookup, gather body problems in a BodyReader, and
 * write only after its check has passed. A create whose uuid is already live is handed to
 * updateRecord. The resource's hooks run around the write, and the crud functions wrap the same
 * operations as route handlers.
 */
#include "records.h"

#include "validation.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

namespace dersova::devserver {

// The table name is spliced into the SQL because placeholders bind only values, so it must come
// from the program and not from a request. An empty row means nothing was found, and callers use
// the result unchecked, relying on refuse not to return.
QVariantMap requireRecord(Ctx &c, const QString &table, const QString &uuid, const QString &notFoundText)
{
    const QVariantMap row = c.db.one(
        QStringLiteral("SELECT * FROM %1 WHERE uuid = ? AND deleted_at IS NULL").arg(table), {uuid.toLower()});
    if (row.isEmpty())
        refuse(message(404, notFoundText));
    return row;
}

bool valueTaken(Ctx &c, const QString &table, const QString &column, const QString &value, const QVariant &exceptId)
{
    // IS NOT handles a null exceptId: "id IS NOT NULL" holds for every stored id, so no row is
    // excepted. With <> the comparison would give NULL and the query would find nothing.
    return !c.db.one(QStringLiteral("SELECT 1 AS x FROM %1 WHERE deleted_at IS NULL AND ulower(%2) = ulower(?) "
                                    "AND id IS NOT ?").arg(table, column),
                     {value, exceptId}).isEmpty();
}

// Values bind by position, so a clause must hold as many "?" as it brings values, in the same
// order. A clause containing OR must bring its own parentheses, since sql() joins with a bare AND.
void Where::add(const QString &clause, const QVariantList &values)
{
    clauses.append(clause);
    params.append(values);
}

QString Where::sql() const
{
    // The "1" keeps "WHERE " followed by this text valid SQL when nothing was added.
    return clauses.isEmpty() ? QStringLiteral("1") : clauses.join(QStringLiteral(" AND "));
}

// Reuses the list's own scope on one row, so a single record and the list follow the same
// visibility rule. No deleted_at condition is added here; whether the row is live is for the scope
// or the caller to settle.
bool scopeAdmits(Ctx &c, const QString &table, const std::function<void(Ctx &, Where &)> &scope, const QVariant &id)
{
    Where where;
    scope(c, where);
    where.add(QStringLiteral("id = ?"), {id});
    return !c.db.one(QStringLiteral("SELECT 1 AS x FROM %1 WHERE ").arg(table) + where.sql(), where.params).isEmpty();
}

void narrowByStatus(Ctx &c, Where &where, const QStringList &statuses)
{
    const QString status = c.query(QStringLiteral("status"));
    if (status.isEmpty())
        return;
    // The comparison is exact: no trimming or case folding is done, so "Active" does not match
    // "active".
    if (!statuses.contains(status))
        refuse(invalidField(QStringLiteral("status"), QStringLiteral("Status yanlışdır.")));
    where.add(QStringLiteral("status = ?"), {status});
}

void narrowByPeriod(Ctx &c, Where &where)
{
    // The key serves both as the query parameter and as the column name in the condition, so the
    // two must stay the same.
    struct Filter {
        const char *key;
        int min, max;
        const char *wrong;
    };
    static const Filter filters[] = {
        {"period_year", 2000, 2100, "İl 2000 ilə 2100 arasında olmalıdır."},
        {"period_month", 1, 12, "Ay 1 ilə 12 arasında olmalıdır."},
    };
    for (const Filter &f : filters) {
        const QString key = QString::fromLatin1(f.key);
        const QString text = c.query(key).trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int n = text.toInt(&ok);
        // For example period_month=" 7 " is trimmed and binds 7, while "13" or "abc" is refused
        // under the key period_month.
        if (!ok || n < f.min || n > f.max)
            refuse(invalidField(key, QString::fromUtf8(f.wrong)));
        where.add(key + QStringLiteral(" = ?"), {n});
    }
}

// The backslash is escaped along with the wildcards, otherwise a typed one would act on the
// character after it. "50%_a" becomes "50\%\_a".
QString escapeLike(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lists

namespace {

// Zero, negative, non-numeric and int-overflowing values all give the fallback, so per_page=0
// means the default size and not 1.
int positiveQueryInt(const Ctx &c, const QString &key, int fallback)
{
    bool ok = false;
    const int n = c.query(key).toInt(&ok);
    return ok && n >= 1 ? n : fallback;
}

}  // namespace

// Separates a number too long for qint64 from text that is no number: twenty nines fail to convert
// but match the digits, giving kMaxPage, while "abc" and "-5" give 1. The cap also keeps the
// offset computed in listRecords small: with 500 rows a page it stays below 5 * 10^14.
qint64 pageNumber(const Ctx &c)
{
    const QString text = c.query(QStringLiteral("page")).trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok)
        return n >= 1 ? qMin(n, kMaxPage) : 1;
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    return digits.match(text).hasMatch() ? kMaxPage : 1;  // too long for a number: past any last page
}

HttpResponse listRecords(Ctx &c, const ListSpec &decl)
{
    // This one condition serves the row query, the count and the summary, so the total always
    // describes the same set the pages are cut from.
    Where where;
    where.add(QStringLiteral("deleted_at IS NULL"));
    if (decl.scope)
        decl.scope(c, where);
    const QString search = c.query(QStringLiteral("search")).trimmed();
    if (!search.isEmpty() && !decl.searchColumns.isEmpty()) {
        // The search is folded here and the columns by ulower in SQL, so both sides compare in
        // folded form. Escaping comes before the outer "%" are added, which must stay wildcards:
        // "50%" becomes "%50\%%".
        const QString pattern = QLatin1Char('%') + escapeLike(foldCase(search)) + QLatin1Char('%');
        QStringList any;
        QVariantList values;
        // Each column adds one placeholder and one copy of the pattern. The alternatives are then
        // wrapped in parentheses; without them OR would bind looser than AND, and a match in a
        // later column would slip past the deleted_at and scope conditions.
        for (const QString &column : decl.searchColumns) {
            any << QStringLiteral("ulower(COALESCE(%1, '')) LIKE ? ESCAPE '\\'").arg(column);
            values << pattern;
        }
        where.add(QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values);
    }

    QString sortBy = c.query(QStringLiteral("sort_by"));
    // A column name cannot be bound, so sort_by reaches the SQL only when it equals a declared
    // column. Otherwise the first declared one is used, or id when none is declared.
    if (!decl.sortColumns.contains(sortBy))
        sortBy = decl.sortColumns.value(0, QStringLiteral("id"));
    const QString dirText = c.query(QStringLiteral("sort_dir")).toLower();
    const bool descending = dirText == QLatin1String("asc")    ? false
                            : dirText == QLatin1String("desc") ? true
                                                               : decl.descendingByDefault;
    const QString dir = descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // The id breaks ties in the same direction. Without it, rows with equal sort values could
    // change places between requests and show up on two pages or on none. The multi-argument arg()
    // fills all places in one pass, so a "%1" inside the condition text would not be replaced
    // again.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 %4, id %4")
                      .arg(decl.table, where.sql(), sortBy, dir);

    const bool paged = decl.paged || !c.query(QStringLiteral("page")).isEmpty()
                       || !c.query(QStringLiteral("per_page")).isEmpty();
    if (!paged) {
        QJsonArray items;
        for (const QVariantMap &row : c.db.query(sql, where.params))
            items.append(decl.json(c, row));
        return data(200, items);
    }

    const qint64 page = pageNumber(c);
    const int perPage = qMin(positiveQueryInt(c, QStringLiteral("per_page"), decl.defaultPerPage), decl.maxPerPage);
    const qint64 total = c.db.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(decl.table, where.sql()),
                                  where.params)
                             .value(QStringLiteral("n"))
                             .toLongLong();
    QVariantList pageParams = where.params;
    // These go after the condition's values because LIMIT and OFFSET stand last in the SQL. Page 3
    // with 15 rows a page binds 15 and 30.
    pageParams << perPage << (page - 1) * perPage;
    QJsonArray items;
    for (const QVariantMap &row : c.db.query(sql + QStringLiteral(" LIMIT ? OFFSET ?"), pageParams))
        items.append(decl.json(c, row));
    // Division rounded up: 31 rows at 15 a page give 45 / 15 = 3. An empty list gives 0, raised to
    // 1 so that a last page always exists.
    const qint64 lastPage = qMax<qint64>(1, (total + perPage - 1) / perPage);
    QJsonObject meta{{QStringLiteral("total"), total},
                     {QStringLiteral("current_page"), page},
                     {QStringLiteral("last_page"), lastPage},
                     {QStringLiteral("per_page"), perPage}};
    if (decl.summary)
        decl.summary(c, where, meta);
    return jsonResponse(200, QJsonObject{{QStringLiteral("data"), items}, {QStringLiteral("meta"), meta}});
}

// ---------------------------------------------------------------------------------------------
// Records

namespace {

// Reads a row back after a write, so the answer shows what the database now holds, including
// columns the body did not set.
QVariantMap rowById(Ctx &c, const QString &table, const QVariant &id)
{
    return c.db.one(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
}

// Removes the link members from values itself, so it must run before the column list is built or
// they would be written as columns. A key that readBody left out is still present in the result,
// with an invalid QVariant.
QVariantMap takeLinks(const RecordResource &r, QVariantMap &values)
{
    QVariantMap links;
    for (const QString &key : r.linkKeys)
        links.insert(key, values.take(key));
    return links;
}

}  // namespace

HttpResponse getRecord(Ctx &c, const RecordResource &r, const QString &uuid)
{
    const QVariantMap row = requireRecord(c, r.list.table, uuid, r.notFound);
    // The lookup comes first, so a missing record answers 404 and an existing one the user may not
    // read answers with the refusal.
    if (r.canRead && !r.canRead(c, row))
        return forbiddenRecord();
    return data(200, r.list.json(c, row));
}

HttpResponse createRecord(Ctx &c, const RecordResource &r)
{
    BodyReader reader(c.body);
    QString uuid;
    const QJsonValue given = reader.value(QStringLiteral("uuid"));
    // A null uuid counts as absent. A malformed one is only noted in the reader and leaves uuid
    // empty, so it is reported together with the other body problems at reader.check().
    if (!given.isUndefined() && !given.isNull()) {
        if (given.isString() && isValidUuid(given.toString()))
            uuid = given.toString().toLower();
        else
            reader.fail(QStringLiteral("uuid"), QStringLiteral("UUID formatı yanlışdır."));
    }
    if (!uuid.isEmpty()) {
        // Removed rows are included on purpose: the query must tell a live uuid, which becomes an
        // update, from a used-up one, which is refused.
        const QVariantMap existing =
            c.db.one(QStringLiteral("SELECT deleted_at FROM %1 WHERE uuid = ?").arg(r.list.table), {uuid});
        if (!existing.isEmpty()) {
            if (!existing.value(QStringLiteral("deleted_at")).isNull())
                return invalidField(QStringLiteral("uuid"), QStringLiteral("Bu UUID artıq istifadə olunub."));
            return updateRecord(c, r, uuid);
        }
    }
    QVariantMap values = r.readBody(c, reader, {});
    reader.check();
    const QVariantMap links = takeLinks(r, values);
    if (uuid.isEmpty())
        uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);

    const qint64 now = nowMs();
    // keys() and values() of the same map come in the same key order, which pairs each column with
    // its value. The three fixed columns must be appended to both lists in the same order. Keys
    // are spliced in as column names, so readBody must return only real columns besides the link
    // keys.
    QStringList columns = values.keys();
    QVariantList params = values.values();
    columns << QStringLiteral("uuid") << QStringLiteral("created_at") << QStringLiteral("updated_at");
    params << uuid << now << now;
    const QStringList marks(columns.size(), QStringLiteral("?"));
    requireWritten(c.db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                 .arg(r.list.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                             params));
    // Taken before afterWrite, whose own inserts could replace the last id.
    const qint64 id = c.db.lastInsertId();
    if (r.afterWrite)
        r.afterWrite(c, id, links);
    return data(201, r.list.json(c, rowById(c, r.list.table, id)));
}

HttpResponse updateRecord(Ctx &c, const RecordResource &r, const QString &uuid)
{
    const QVariantMap current = requireRecord(c, r.list.table, uuid, r.notFound);
    BodyReader reader(c.body);
    const QJsonValue given = reader.value(QStringLiteral("uuid"));
    // A value that is not a string converts to empty text here, so a number is refused like a
    // different uuid.
    if (!given.isUndefined() && !given.isNull()
        && given.toString().toLower() != current.value(QStringLiteral("uuid")).toString())
        reader.fail(QStringLiteral("uuid"), QStringLiteral("UUID dəyişdirilə bilməz."));
    QVariantMap values = r.readBody(c, reader, current);
    reader.check();
    const QVariantMap links = takeLinks(r, values);

    // readBody must return at least one column besides the link keys, since the statement puts a
    // comma before updated_at.
    QStringList assignments;
    for (const QString &column : values.keys())
        assignments << column + QStringLiteral(" = ?");
    QVariantList params = values.values();
    params << nowMs() << current.value(QStringLiteral("id"));
    requireWritten(c.db.exec(QStringLiteral("UPDATE %1 SET %2, updated_at = ? WHERE id = ?")
                                 .arg(r.list.table, assignments.join(QStringLiteral(", "))),
                             params));
    if (r.afterWrite)
        r.afterWrite(c, current.value(QStringLiteral("id")), links);
    return data(200, r.list.json(c, rowById(c, r.list.table, current.value(QStringLiteral("id")))));
}

void refuseWhileUsed(Ctx &c, const QString &subject, const QList<RecordUse> &uses, const QVariant &id)
{
    QStringList counted;
    for (const RecordUse &use : uses) {
        // The count query must name its result n; under another name the value reads as 0 and the
        // use would not hold the record back.
        const qint64 n = c.db.one(use.countSql, {id}).value(QStringLiteral("n")).toLongLong();
        if (n > 0)
            counted << QStringLiteral("%1 %2").arg(n).arg(use.noun);
    }
    if (counted.isEmpty())
        return;
    // The last part is split off so that "və" stands only before it. Counts 2, 0, 4 and 1 drop the
    // zero and read "2 a, 4 b və 1 c"; a single part is used alone.
    const QString last = counted.takeLast();
    const QString named = counted.isEmpty() ? last : counted.join(QStringLiteral(", ")) + QStringLiteral(" və ") + last;
    refuse(message(422, QStringLiteral("%1 %2 tərəfindən istifadə olunur.").arg(subject, named)));
}

HttpResponse removeRecord(Ctx &c, const RecordResource &r, const QString &uuid)
{
    // Only a live record is found, so removing the same one again answers 404. The row read here
    // also goes to afterRemove, where its deleted_at is therefore still null.
    const QVariantMap row = requireRecord(c, r.list.table, uuid, r.notFound);
    if (r.beforeRemove)
        r.beforeRemove(c, row);
    const qint64 now = nowMs();
    requireWritten(c.db.exec(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ? WHERE id = ?").arg(r.list.table),
                             {now, now, row.value(QStringLiteral("id"))}));
    if (r.afterRemove)
        r.afterRemove(c, row);
    return message(200, r.removed);
}

namespace crud {

// The description is moved into the closure, so the handler owns it and the caller's object need
// not outlive the registration. The other factories do the same.
Handler list(ListSpec decl)
{
    return [decl = std::move(decl)](Ctx &c) { return listRecords(c, decl); };
}

Handler get(RecordResource r)
{
    return [r = std::move(r)](Ctx &c) { return getRecord(c, r, c.arg(0)); };
}

Handler create(RecordResource r)
{
    return [r = std::move(r)](Ctx &c) { return createRecord(c, r); };
}

Handler update(RecordResource r)
{
    return [r = std::move(r)](Ctx &c) { return updateRecord(c, r, c.arg(0)); };
}

Handler remove(RecordResource r)
{
    return [r = std::move(r)](Ctx &c) { return removeRecord(c, r, c.arg(0)); };
}

}  // namespace crud

}  // namespace dersova::devserver
