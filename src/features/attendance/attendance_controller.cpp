/*
 * Holds the attendance state as one variant that is replaced whole, with stateChanged after each
 * replacement. The marking methods copy the loaded state, change the copy and set it, while load()
 * and save() also wait on the repository. Both remember m_generation and leave the state alone if
 * load() or reset() has raised it since. Pointers from loaded() lead into the variant, so they
 * must not be used after setState().
 */
#include "features/attendance/attendance_controller.h"

#include "core/errors/outcome.h"
#include "domain/repositories/attendance_repository.h"

#include <QPointer>

namespace dersova {

std::optional<AttendanceStatus> AttendanceLoaded::statusFor(qint64 studentId) const
{
    // contains() is asked first because a pending entry may hold no status: a student present in
    // the sheet but cleared here gives none, not present.
    if (pendingStatuses.contains(studentId))
        return pendingStatuses.value(studentId);
    for (const AttendanceRow &row : sheet.students) {
        if (row.student.id == studentId)
            return row.status;
    }
    return std::nullopt;
}

AttendanceLoaded AttendanceLoaded::copyWith(std::optional<QMap<qint64, std::optional<AttendanceStatus>>> statuses,
                                            std::optional<QMap<qint64, QString>> notes, std::optional<bool> saving,
                                            bool clearSuccess) const
{
    AttendanceLoaded next = *this;
    if (statuses)
        next.pendingStatuses = std::move(*statuses);
    if (notes)
        next.pendingNotes = std::move(*notes);
    if (saving)
        next.isSaving = *saving;
    if (clearSuccess) {
        next.successMessage.reset();
        next.errorMessage.reset();
    }
    return next;
}

AttendanceController::AttendanceController(AttendanceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

QString AttendanceController::savedText(int count)
{
    return QStringLiteral("%1 tələbə üçün davamiyyət saxlandı").arg(count);
}

void AttendanceController::setState(AttendanceState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> AttendanceController::load(QDate date, qint64 groupId)
{
    QPointer<AttendanceController> self(this);
    // Raising the count makes older waits lose: if one load holds 1 and the next raises it to 2,
    // the late answer of the first finds 1 against 2 and is dropped.
    const quint64 generation = ++m_generation;
    m_groupId = groupId;
    m_date = date;
    setState(AttendanceLoading{});
    AttendanceRepository &repository = m_repository;
    Outcome<AttendanceSheet> sheet = co_await attempt(repository.sheet(date, groupId));
    if (!self || generation != m_generation)
        co_return;
    if (sheet)
        setState(AttendanceLoaded{std::move(sheet.value()), {}, {}, false, std::nullopt, std::nullopt});
    else
        setState(AttendanceError{sheet.failure()});
}

void AttendanceController::reset()
{
    // A load or save still running then leaves the state alone and cannot bring the old sheet
    // back.
    ++m_generation;
    m_groupId.reset();
    m_date = QDate();
    setState(AttendanceInitial{});
}

void AttendanceController::setStatus(qint64 studentId, std::optional<AttendanceStatus> status)
{
    const AttendanceLoaded *current = loaded();
    if (!current || current->isSaving)
        return;
    auto statuses = current->pendingStatuses;
    statuses.insert(studentId, status);
    setState(current->copyWith(statuses, std::nullopt, std::nullopt, true));
}

// Starts from an empty map, so earlier pending marks are replaced, cleared ones included. Marks
// are keyed by id, so students without one are passed over.
void AttendanceController::markAllPresent()
{
    const AttendanceLoaded *current = loaded();
    if (!current || current->isSaving)
        return;
    QMap<qint64, std::optional<AttendanceStatus>> statuses;
    for (const AttendanceRow &row : current->sheet.students) {
        if (row.student.id)
            statuses.insert(*row.student.id, AttendanceStatus::present);
    }
    setState(current->copyWith(statuses, std::nullopt, std::nullopt, true));
}

void AttendanceController::resetPending()
{
    const AttendanceLoaded *current = loaded();
    if (!current || current->isSaving)
        return;
    setState(current->copyWith(QMap<qint64, std::optional<AttendanceStatus>>{}, QMap<qint64, QString>{}, std::nullopt, true));
}

QCoro::Task<bool> AttendanceController::save()
{
    const AttendanceLoaded *current = loaded();
    if (!current || !current->hasPending() || current->isSaving)
        co_return false;
    QPointer<AttendanceController> self(this);
    const quint64 generation = m_generation;
    // Copied before setState() destroys what current points to. This is the state to return to
    // when nothing is sent or the save is refused, and sheet below refers into it across the
    // waits.
    const AttendanceLoaded before = current->copyWith(std::nullopt, std::nullopt, false, true);
    setState(before.copyWith(std::nullopt, std::nullopt, true));

    // Cleared marks are not sent: the server's mark stays.
    QList<AttendanceEntry> entries;
    // With 3 present, 5 cleared and 8 late, two entries are sent and savedText() reports 2.
    for (auto it = before.pendingStatuses.cbegin(); it != before.pendingStatuses.cend(); ++it) {
        if (!it.value())
            continue;
        std::optional<QString> note;
        if (before.pendingNotes.contains(it.key()))
            note = before.pendingNotes.value(it.key());
        entries.append(AttendanceEntry{it.key(), *it.value(), note});
    }
    // Only cleared marks were pending: the saving state is undone and the marks stay.
    if (entries.isEmpty()) {
        setState(before);
        co_return false;
    }

    AttendanceRepository &repository = m_repository;
    const AttendanceSheet &sheet = before.sheet;
    Outcome<void> saved = co_await attempt(repository.saveBulk(sheet.date, entries, sheet.groupId));
    // A newer load or a reset owns the state now, so only the result of the save is handed back.
    if (!self || generation != m_generation)
        co_return saved.ok();
    if (!saved) {
        AttendanceLoaded kept = before;
        kept.errorMessage = saved.errorText();
        setState(std::move(kept));
        co_return false;
    }

    const QString message = savedText(int(entries.size()));
    Outcome<AttendanceSheet> fresh = co_await attempt(repository.sheet(sheet.date, sheet.groupId));
    if (!self || generation != m_generation)
        co_return true;
    // Both pending maps start empty. If the sheet could not be read again, the earlier one is
    // used.
    AttendanceLoaded next{fresh ? std::move(fresh.value()) : before.sheet, {}, {}, false, message, std::nullopt};
    if (!fresh) {
        // The marks are on the server; show them as sent.
        for (AttendanceRow &row : next.sheet.students) {
            for (const AttendanceEntry &e : std::as_const(entries)) {
                if (row.student.id == e.studentId) {
                    row.status = e.status;
                    if (e.note)
                        row.note = e.note;
                }
            }
        }
    }
    setState(std::move(next));
    co_return true;
}

} // namespace dersova
