#pragma once
// The attendance screen's state holder: the sheet of the chosen group and day, the marks made on
// it that are not saved yet, and one save of them all.
//
// It is kept while the program runs, so a screen opened again shows the last sheet with its
// unsaved marks. Unsaved marks live only here.
//
// Saving keeps what the user did:
// - a save the server refused leaves the sheet and every unsaved mark as they were, and hands
//   the failure's message out once (AttendanceLoaded::errorMessage);
// - a save the server took is reported as saved even when reading the sheet again fails: the
//   sent marks are then written into the sheet held here.
// A later load() wins over anything still running.
#include "core/errors/failures.h"
#include "domain/entities/attendance.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <memory>
#include <optional>
#include <variant>

namespace dersova {

class AttendanceRepository;

struct AttendanceInitial {};
struct AttendanceLoading {};

struct AttendanceLoaded {
    AttendanceSheet sheet;
    // Unsaved marks by student id; a key with no status is a mark cleared here.
    QMap<qint64, std::optional<AttendanceStatus>> pendingStatuses;
    // Unsaved notes by student id (the screen has no note input, so it stays empty).
    QMap<qint64, QString> pendingNotes;
    bool isSaving = false;
    std::optional<QString> successMessage;  // shown once
    std::optional<QString> errorMessage;    // a refused save, shown once

    // The unsaved mark when there is one (which may be none), else the sheet's.
    std::optional<AttendanceStatus> statusFor(qint64 studentId) const;
    bool hasPending() const { return !pendingStatuses.isEmpty() || !pendingNotes.isEmpty(); }
    // Absent arguments keep their values; clearSuccess drops both one-shot messages.
    AttendanceLoaded copyWith(std::optional<QMap<qint64, std::optional<AttendanceStatus>>> statuses = std::nullopt,
                              std::optional<QMap<qint64, QString>> notes = std::nullopt,
                              std::optional<bool> saving = std::nullopt, bool clearSuccess = false) const;
};

struct AttendanceError {
    std::shared_ptr<const Failure> failure;
};

using AttendanceState = std::variant<AttendanceInitial, AttendanceLoading, AttendanceLoaded, AttendanceError>;

class AttendanceController : public QObject {
    Q_OBJECT
public:
    explicit AttendanceController(AttendanceRepository &repository, QObject *parent = nullptr);

    const AttendanceState &state() const { return m_state; }
    const AttendanceLoaded *loaded() const { return std::get_if<AttendanceLoaded>(&m_state); }
    // The group and day of the last load, none before the first.
    std::optional<qint64> groupId() const { return m_groupId; }
    QDate date() const { return m_date; }

    QCoro::Task<void> load(QDate date, qint64 groupId);
    // Only when loaded and not saving; each clears the one-shot messages.
    void setStatus(qint64 studentId, std::optional<AttendanceStatus> status);
    void markAllPresent();
    void resetPending();
    // True when something was saved.
    QCoro::Task<bool> save();
    // Back to nothing chosen (after sign-out: the next user sees no one else's sheet or marks);
    // whatever is still running is dropped.
    void reset();

    // "{n} tələbə üçün davamiyyət saxlandı"
    static QString savedText(int count);

signals:
    void stateChanged();

private:
    void setState(AttendanceState state);

    AttendanceRepository &m_repository;
    AttendanceState m_state = AttendanceInitial{};
    std::optional<qint64> m_groupId;
    QDate m_date;
    quint64 m_generation = 0;
};

} // namespace dersova
