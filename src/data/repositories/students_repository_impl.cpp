#include "data/repositories/students_repository_impl.h"

#include "core/utils/uuid.h"
#include "data/local/app_database.h"
#include "data/local/mappers/student_mapper.h"
#include "data/remote/dto/student_dto.h"
#include "data/remote/endpoints/students_api.h"
#include "data/remote/failure_mapping.h"

#include <QJsonObject>

namespace dersova {

namespace {

bool isUnreachable(const TransportError &e)
{
    switch (e.kind()) {
    case TransportErrorKind::ConnectionError:
    case TransportErrorKind::ConnectTimeout:
    case TransportErrorKind::SendTimeout:
    case TransportErrorKind::ReceiveTimeout:
        return true;
    default:
        return false;
    }
}

} // namespace

QCoro::Task<StudentsPage> StudentsRepositoryImpl::list(StudentsQuery query)
{
    std::optional<TransportError> offline;
    try {
        const QJsonValue body = co_await m_api.list(query.perPage, query.search, query.status);
        StudentsPage page = StudentDto::pageFromJson(body);
        if (!query.search)
            co_await cacheItems(page.data, /*replaceAll=*/!query.status);
        co_return page;
    } catch (const TransportError &e) {
        if (!isUnreachable(e))
            throwMapped(ErrorMapping::Students, e);
        offline = e;
    }
    const QList<Student> local = co_await loadLocal(query);
    if (local.isEmpty())
        throwMapped(ErrorMapping::Students, *offline);
    StudentsPage page;
    page.data = local;
    page.total = int(local.size());
    co_return page;
}

QCoro::Task<Student> StudentsRepositoryImpl::create(Student student)
{
    const QJsonObject body = StudentDto::toJson(student, StudentDto::Absent::omit);
    auto call = m_api.create(body);
    const QJsonObject data = co_await guarded(ErrorMapping::Students, std::move(call));
    Student saved = StudentDto::fromJson(data);
    co_await cacheOne(saved);
    co_return saved;
}

QCoro::Task<Student> StudentsRepositoryImpl::update(Student student)
{
    // Fields left empty in the form go as null, so the server clears them too.
    const QJsonObject body = StudentDto::toJson(student, StudentDto::Absent::sendNull);
    auto call = m_api.update(student.uuid, body);
    const QJsonObject data = co_await guarded(ErrorMapping::Students, std::move(call));
    Student saved = StudentDto::fromJson(data);
    co_await cacheOne(saved);
    co_return saved;
}

QCoro::Task<void> StudentsRepositoryImpl::remove(QString uuid)
{
    auto call = m_api.remove(uuid);
    co_await guarded(ErrorMapping::Students, std::move(call));
    co_await deleteLocal(uuid);
}

QCoro::Task<void> StudentsRepositoryImpl::cacheItems(QList<Student> students, bool replaceAll)
{
    if (!m_database)
        co_return;
    QList<Columns> rows;
    for (const Student &s : students) {
        if (isUuid36(s.uuid))
            rows.append(StudentMapper::toCompanion(s));
    }
    try {
        co_await m_database->cacheStudents(rows, replaceAll);
    } catch (const std::exception &) {
        // The copy keeps what it had; the server's answer stands.
    }
}

QCoro::Task<void> StudentsRepositoryImpl::cacheOne(Student student)
{
    QList<Student> one;
    one.append(std::move(student));
    co_await cacheItems(one, /*replaceAll=*/false);
}

QCoro::Task<void> StudentsRepositoryImpl::deleteLocal(QString uuid)
{
    if (!m_database)
        co_return;
    try {
        co_await m_database->deleteStudentsByUuid(uuid);
    } catch (const std::exception &) {
        // The next unfiltered read replaces the copy.
    }
}

// LIKE treats "%" and "_" as wildcards; the typed text must match only itself.
static QString likeContains(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QCoro::Task<QList<Student>> StudentsRepositoryImpl::loadLocal(StudentsQuery query)
{
    if (!m_database)
        co_return QList<Student>{};
    QString sql = QStringLiteral("SELECT * FROM students WHERE deleted_at_ms IS NULL");
    QVariantList params;
    if (query.status) {
        sql += QStringLiteral(" AND status = ?");
        params << studentStatusValue(*query.status);
    }
    if (query.search) {
        sql += QStringLiteral(" AND (first_name LIKE ? ESCAPE '\\' OR last_name LIKE ? ESCAPE '\\'"
                              " OR phone LIKE ? ESCAPE '\\' OR email LIKE ? ESCAPE '\\')");
        const QString pattern = likeContains(*query.search);
        params << pattern << pattern << pattern << pattern;
    }
    sql += QStringLiteral(" ORDER BY updated_at_ms DESC LIMIT ?");
    params << query.perPage;
    // The statement object is a named local: a lambda made inside the co_await expression
    // is destroyed twice by g++ 12.
    auto select = [sql, params](DatabaseSession &s) { return s.select(sql, params); };
    QList<QVariantMap> rows;
    try {
        rows = co_await m_database->run(std::move(select));
    } catch (const std::exception &) {
        co_return QList<Student>{};
    }
    QList<Student> students;
    for (const QVariantMap &row : rows)
        students.append(StudentMapper::fromRow(StudentRow::fromColumns(row)));
    co_return students;
}

} // namespace dersova
