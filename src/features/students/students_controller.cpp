#include "features/students/students_controller.h"

#include "domain/repositories/students_repository.h"

#include <QPointer>

namespace dersova {

std::shared_ptr<const Failure> captureFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure &f) {
        return f.clone();
    } catch (const std::exception &e) {
        return std::make_shared<UnknownFailure>(QStringLiteral("Naməlum xəta: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        return std::make_shared<UnknownFailure>(QStringLiteral("Naməlum xəta"));
    }
}

StudentsController::StudentsController(StudentsRepository *repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
    load(defaultQuery());
}

StudentsQuery StudentsController::currentQuery() const
{
    if (auto *loaded = std::get_if<StudentsLoaded>(&m_state))
        return loaded->query;
    return defaultQuery();
}

void StudentsController::setState(StudentsState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> StudentsController::load(StudentsQuery query)
{
    QPointer<StudentsController> self(this);
    if (std::holds_alternative<StudentsLoaded>(m_state))
        emit stateChanged();
    else
        setState(StudentsLoading{});
    std::exception_ptr error;
    try {
        StudentsPage page = co_await m_repository->list(query);
        if (self)
            setState(StudentsLoaded{page.data, page.total, page.currentPage, page.lastPage, query});
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        setState(StudentsError{captureFailure(error)});
}

// The query is built into a named local before co_await: g++ 12 mishandles temporaries made
// inside a co_await expression (they can be destroyed twice).
QCoro::Task<void> StudentsController::refresh()
{
    const StudentsQuery query = currentQuery();
    co_await load(query);
}

QCoro::Task<void> StudentsController::search(QString text)
{
    const bool clear = text.trimmed().isEmpty();
    std::optional<QString> search;
    if (!clear)
        search = text;
    const StudentsQuery query = currentQuery().copyWith(search, std::nullopt, clear);
    co_await load(query);
}

QCoro::Task<void> StudentsController::filterByStatus(std::optional<StudentStatus> status)
{
    const StudentsQuery query = currentQuery().copyWith(std::nullopt, status, false, !status);
    co_await load(query);
}

QCoro::Task<std::optional<Student>> StudentsController::create(Student student)
{
    return finishSave(m_repository->create(std::move(student)));
}

QCoro::Task<std::optional<Student>> StudentsController::update(Student student)
{
    return finishSave(m_repository->update(std::move(student)));
}

QCoro::Task<std::optional<Student>> StudentsController::finishSave(QCoro::Task<Student> save)
{
    QPointer<StudentsController> self(this);
    std::exception_ptr error;
    try {
        Student saved = co_await std::move(save);
        if (self)
            emit studentsChanged();
        if (self)
            co_await refresh();
        co_return saved;
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        setState(StudentsError{captureFailure(error)});
    co_return std::nullopt;
}

QCoro::Task<bool> StudentsController::remove(QString uuid)
{
    QPointer<StudentsController> self(this);
    std::exception_ptr error;
    try {
        co_await m_repository->remove(uuid);
        if (self)
            emit studentsChanged();
        if (self)
            co_await refresh();
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        setState(StudentsError{captureFailure(error)});
    co_return false;
}

} // namespace dersova
