#pragma once
// The students list's state holder: the current query and the page the server answered.
#include "core/errors/failures.h"
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <exception>
#include <memory>
#include <variant>

namespace dersova {

class StudentsRepository;

struct StudentsLoading {};
struct StudentsLoaded {
    QList<Student> students;
    int total = 0;
    int currentPage = 1;
    int lastPage = 1;
    StudentsQuery query;
};
struct StudentsError {
    std::shared_ptr<const Failure> failure;
};
using StudentsState = std::variant<StudentsLoading, StudentsLoaded, StudentsError>;

// The error as a Failure with its concrete class kept; anything that is not a Failure becomes
// an UnknownFailure "Naməlum xəta: <text>", so no error escapes a state holder.
std::shared_ptr<const Failure> captureFailure(std::exception_ptr error);

class StudentsController : public QObject {
    Q_OBJECT
public:
    // The screen's first query: no filter, 50 newest.
    static StudentsQuery defaultQuery() { return StudentsQuery{}; }

    // Starts loading the default query at once.
    explicit StudentsController(StudentsRepository *repository, QObject *parent = nullptr);

    const StudentsState &state() const { return m_state; }
    // The query of the loaded state, else the default one.
    StudentsQuery currentQuery() const;

    // A loaded list stays on screen while the next one loads.
    QCoro::Task<void> load(StudentsQuery query);
    QCoro::Task<void> refresh();
    QCoro::Task<void> search(QString text);
    QCoro::Task<void> filterByStatus(std::optional<StudentStatus> status);

    // The server's copy, or none after a failure (the state then holds it).
    QCoro::Task<std::optional<Student>> create(Student student);
    QCoro::Task<std::optional<Student>> update(Student student);
    QCoro::Task<bool> remove(QString uuid);

signals:
    void stateChanged();
    // A student was created, updated or deleted.
    void studentsChanged();

private:
    void setState(StudentsState state);
    // Awaits a create or update, then announces the change and reloads; a failure becomes the error state.
    QCoro::Task<std::optional<Student>> finishSave(QCoro::Task<Student> save);

    StudentsRepository *m_repository;
    StudentsState m_state = StudentsLoading{};
};

} // namespace dersova
