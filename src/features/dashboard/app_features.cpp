// The program's features and the menu of each role.
#include "features/dashboard/feature_table.h"

#include "features/attendance/attendance_screen.h"
#include "features/exams/exams_screen.h"
#include "features/finance/finance_screen.h"
#include "features/groups/groups_screen.h"
#include "features/payments/payments_screen.h"
#include "features/rooms/rooms_screen.h"
#include "features/salaries/salaries_screen.h"
#include "features/schedule/schedule_screen.h"
#include "features/settings/settings_screen.h"
#include "features/students/students_screen.h"
#include "features/subjects/subjects_screen.h"
#include "features/teachers/teachers_screen.h"

namespace dersova {

namespace {

// Builder for screens that need nothing but the container. The screen is created when the builder
// runs, not when the table is made. No parent is passed here, so the caller has to take charge of
// the returned pointer.
template<typename Screen>
SectionBuilder screenOf()
{
    return [](const SectionContext &c) -> QWidget * { return new Screen(c.container); };
}

// The first list describes each feature by key, title and icon, with a builder where a screen is
// made here. The second gives each role its menu as a list of those keys. The keys are plain
// strings that the compiler does not compare, so a renamed feature must be changed in both lists,
// and a new one appears in a menu only when its key is added there.
FeatureTable makeAppFeatureTable()
{
    return FeatureTable(
        {
            {"dashboard", "Dashboard", "dashboard"},
            {"home", "Ana səhifə", "home"},
            {"children", "Uşaqlarım", "home"},
            {"students", "Tələbələr", "school", screenOf<StudentsScreen>()},
            {"teachers", "Müəllimlər", "person", screenOf<TeachersScreen>()},
            {"subjects", "Fənlər", "book", [](const SectionContext &c) -> QWidget * {
                 // The flag is true for an admin alone and is fixed when the screen is built.
                 // Rooms and schedule below follow the same rule.
                 return new SubjectsScreen(c.container, c.user.role == UserRole::admin);
             }},
            {"rooms", "Otaqlar", "meeting_room", [](const SectionContext &c) -> QWidget * {
                 return new RoomsScreen(c.container, c.user.role == UserRole::admin);
             }},
            {"groups", "Qruplar", "group_work", screenOf<GroupsScreen>()},
            {"schedule", "Cədvəl", "calendar_today", [](const SectionContext &c) -> QWidget * {
                 return new ScheduleScreen(c.container, c.user.role == UserRole::admin);
             }},
            // A teacher's week; the student's own timetable is the student panel's.
            {"mySchedule", "Cədvəlim", "calendar_today", [](const SectionContext &c) -> QWidget * {
                 // The student's menu has this key too, so the builder can be asked for a student
                 // and then returns null. Callers must be ready for a null screen.
                 return c.user.role == UserRole::teacher ? new ScheduleScreen(c.container, false) : nullptr;
             }},
            {"attendance", "Davamiyyət", "check_circle", [](const SectionContext &c) -> QWidget * {
                 // The student's own attendance is another screen.
                 if (c.user.role != UserRole::admin && c.user.role != UserRole::teacher)
                     return nullptr;
                 // Reached by admin and teacher only. The student menu also lists "attendance",
                 // and for that role the builder has already returned null.
                 return new AttendanceScreen(c.container);
             }},
            {"exams", "İmtahanlar", "quiz", screenOf<ExamsScreen>()},
            {"grades", "Qiymətlərim", "grade"},
            {"payments", "Ödənişlər", "payments", screenOf<PaymentsScreen>()},
            {"myPayments", "Ödənişlərim", "payment"},
            {"salaries", "Maaşlar", "account_balance_wallet", screenOf<SalariesScreen>()},
            {"mySalary", "Maaşım", "account_balance_wallet"},
            {"reports", "Hesabatlar", "bar_chart"},
            {"announcements", "Elanlar", "campaign"},
            {"assignments", "Tapşırıqlar", "assignment"},
            {"myAssignments", "Tapşırıqlarım", "assignment"},
            {"materials", "Materiallar", "folder"},
            {"finance", "Xərc-Gəlir", "account_balance", screenOf<FinanceScreen>()},
            {"import", "Toplu İdxal", "upload_file"},
            {"notifications", "Bildirişlər", "notifications"},
            {"settings", "Tənzimləmələr", "settings", screenOf<SettingsScreen>()},
        },
        {
            {UserRole::admin,
             {"dashboard", "students", "teachers", "subjects", "rooms", "groups", "schedule", "attendance", "exams",
              "payments", "salaries", "reports", "announcements", "assignments", "materials", "finance", "import",
              "notifications", "settings"}},
            {UserRole::teacher,
             {"home", "mySchedule", "attendance", "exams", "assignments", "materials", "announcements", "mySalary"}},
            {UserRole::student,
             {"home", "mySchedule", "grades", "attendance", "myPayments", "myAssignments", "materials", "announcements"}},
            {UserRole::parent, {"children", "announcements"}},
        });
}

} // namespace

const FeatureTable &appFeatureTable()
{
    // Built on the first call and once only, even if threads arrive together, since C++ guards the
    // initialisation of local statics. The returned reference stays valid until the program exits,
    // and being const the table is the same for every caller.
    static const FeatureTable table = makeAppFeatureTable();
    return table;
}

} // namespace dersova
