#pragma once
// Helpers for records kept in a table with the usual columns: `id`, `uuid` (stored in lower
// case), `created_at`, `updated_at` and `deleted_at` (milliseconds; a set `deleted_at` marks a
// removed record). A resource declares its table, JSON form, search, sort and body rules once
// (`ListSpec`, `RecordResource`) and takes its handlers from `crud::`.

#include "api.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace dersova::devserver {

class BodyReader;

// The live record with that uuid (compared without regard to case). Refuses with 404 and
// `notFoundText` when there is none or it was removed.
QVariantMap requireRecord(Ctx &c, const QString &table, const QString &uuid,
                          const QString &notFoundText = QStringLiteral("Tapılmadı"));

// Whether a live record of `table` other than `exceptId` (null: none excepted) holds `value`
// in `column`, ignoring case.
bool valueTaken(Ctx &c, const QString &table, const QString &column, const QString &value,
                const QVariant &exceptId);

// Conditions joined with AND, with their bound values in order.
struct Where {
    QStringList clauses;
    QVariantList params;
    void add(const QString &clause, const QVariantList &values = {});
    QString sql() const;  // "1" when there is no condition
};

// Whether `scope` (a list's narrowing to what the user may see) lets the row of `table` with that
// id through.
bool scopeAdmits(Ctx &c, const QString &table, const std::function<void(Ctx &, Where &)> &scope, const QVariant &id);
// The list query's "status", when given, narrows to it; one not in `statuses` is refused with 422.
void narrowByStatus(Ctx &c, Where &where, const QStringList &statuses);
// The list query's "period_year" (2000..2100) and "period_month" (1..12), each when given, narrow
// to that period; a value out of range or not a number is refused with 422.
void narrowByPeriod(Ctx &c, Where &where);

// The list query's "page" (from 1; 1 when absent or not a number). A page past the last stays
// what it is, so it answers an empty page; an overlarge one is held at kMaxPage.
qint64 pageNumber(const Ctx &c);
constexpr qint64 kMaxPage = 1000000000000LL;

// The text with "\", "%" and "_" escaped, for LIKE ... ESCAPE '\'.
QString escapeLike(const QString &text);

struct ListSpec {
    QString table;
    std::function<QJsonObject(const QVariantMap &)> toJson;
    // Optional, in place of toJson: a JSON form that needs more than the row (links kept in
    // other tables).
    std::function<QJsonObject(Ctx &, const QVariantMap &)> toJsonIn;
    QStringList searchColumns;        // SQL expressions that "search" is looked for in
    QStringList sortColumns;          // what "sort_by" may name; the first is the default order
    bool descendingByDefault = true;  // the order when "sort_dir" is neither "asc" nor "desc"
    bool paged = true;                // false: the whole list unless "page" or "per_page" is given
    int defaultPerPage = 15;
    int maxPerPage = 500;
    // Narrows the rows (to what the user may see, by query filters); may refuse the request.
    std::function<void(Ctx &, Where &)> scope;
    // Optional, for a paged list: more members of "meta" about every row that matches (all
    // pages), such as a sum; `where` is the list's whole condition on the table.
    std::function<void(Ctx &, const Where &where, QJsonObject &meta)> summary;

    QJsonObject json(Ctx &c, const QVariantMap &row) const { return toJsonIn ? toJsonIn(c, row) : toJson(row); }
};

// A GET of a list: the live rows of `decl.table` narrowed by the scope and by "search" (any
// search column contains it, case-insensitive, "%" and "_" taken literally), ordered by
// "sort_by" (an unknown column gives the default) and "sort_dir", then by id. Paged it answers
// {"data": [...], "meta": {"total", "current_page", "last_page", "per_page"}} for "page" (from
// 1) and "per_page" (1 to maxPerPage, else the default), with the summary's members in "meta";
// unpaged {"data": [...]}.
HttpResponse listRecords(Ctx &c, const ListSpec &decl);

struct RecordResource {
    ListSpec list;                                 // the table, JSON form, search and sort
    QString notFound = QStringLiteral("Tapılmadı");  // the 404 text
    QString removed;                               // the message answering a removal
    // Reads the body into the values of every column the resource writes (an absent optional
    // member gives null, so an update replaces the whole record). `current` is the stored row
    // on an update, empty on a create. Problems go into the reader.
    std::function<QVariantMap(Ctx &, BodyReader &, const QVariantMap &current)> readBody;
    // Optional: whether the user may read this record (false answers 403).
    std::function<bool(Ctx &, const QVariantMap &)> canRead;
    // Optional: runs before a record is marked removed; may refuse (refuseWhileUsed).
    std::function<void(Ctx &, const QVariantMap &)> beforeRemove;
    // Optional: runs after a record was marked removed.
    std::function<void(Ctx &, const QVariantMap &)> afterRemove;
    // Optional: members of readBody's answer that are not columns (links to other tables). They
    // are taken out before the row is written, then handed to afterWrite with the record's id.
    QStringList linkKeys;
    std::function<void(Ctx &, const QVariant &id, const QVariantMap &links)> afterWrite;
};

// What uses a record: a count query with the record's id as its one parameter, and the noun a
// count is told with ("müəllim").
struct RecordUse {
    QString countSql;
    QString noun;
};
// Refuses with 422 while any use counts, naming them: `subject` "Bu fənn" gives "Bu fənn 2
// müəllim və 1 qrup tərəfindən istifadə olunur."
void refuseWhileUsed(Ctx &c, const QString &subject, const QList<RecordUse> &uses, const QVariant &id);

// The record operations; the record's uuid is the first "*" of the route's path.
//  - create: a body "uuid" (optional) must be a UUID; a uuid that is already a live record
//    makes the request an update of it (a repeated create whose first answer was lost) and
//    answers 200; a removed record's uuid is refused with 422. A new record answers 201.
//  - update: the body's "uuid", when given, must be the record's own.
//  - remove: marks the record removed and answers {"message": removed}.
HttpResponse getRecord(Ctx &c, const RecordResource &r, const QString &uuid);
HttpResponse createRecord(Ctx &c, const RecordResource &r);
HttpResponse updateRecord(Ctx &c, const RecordResource &r, const QString &uuid);
HttpResponse removeRecord(Ctx &c, const RecordResource &r, const QString &uuid);

// The same as route handlers.
namespace crud {
Handler list(ListSpec decl);
Handler get(RecordResource r);
Handler create(RecordResource r);
Handler update(RecordResource r);
Handler remove(RecordResource r);
}  // namespace crud

}  // namespace dersova::devserver
