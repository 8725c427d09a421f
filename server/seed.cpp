// Demo data of a small centre, written into a fresh store.

#include "store.h"

#include "accounts.h"
#include "api.h"
#include "dev_server.h"
#include "routes/routes.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace dersova::devserver {

namespace {

// WithoutBraces drops the braces that QUuid puts round its text by default, leaving 36 characters.
// The uuids are random, so two demo stores differ in them even where the rest of their data is
// alike.
QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// seedDemoData picks from this list by a drawn index below its size. Adding or removing a name
// therefore changes which students the fixed seed yields, not just the entry touched.
const QStringList kMaleNames = {
    QStringLiteral("Əli"),    QStringLiteral("Vüsal"),  QStringLiteral("Orxan"),   QStringLiteral("Elvin"),
    QStringLiteral("Rauf"),   QStringLiteral("Kamran"), QStringLiteral("Tural"),   QStringLiteral("Nihad"),
    QStringLiteral("Murad"),  QStringLiteral("Fərid"),  QStringLiteral("Rəşad"),   QStringLiteral("Anar"),
    QStringLiteral("Ruslan"), QStringLiteral("Emin"),   QStringLiteral("Cavid"),   QStringLiteral("Toğrul"),
    QStringLiteral("Nicat"),  QStringLiteral("Ülvi"),   QStringLiteral("Fuad"),    QStringLiteral("Hüseyn"),
};
// Used when the drawn sex is female. The surname then gets its "a" in seedDemoData, so these lists
// hold first names only.
const QStringList kFemaleNames = {
    QStringLiteral("Aysel"),  QStringLiteral("Leyla"),  QStringLiteral("Nərmin"),  QStringLiteral("Günay"),
    QStringLiteral("Səbinə"), QStringLiteral("Aynur"),  QStringLiteral("Lalə"),    QStringLiteral("Fidan"),
    QStringLiteral("Nigar"),  QStringLiteral("Ülkər"),  QStringLiteral("Aytən"),   QStringLiteral("Könül"),
    QStringLiteral("Sevinc"), QStringLiteral("Zəhra"),  QStringLiteral("Mədinə"),  QStringLiteral("Şəbnəm"),
};
// Male surname stems; the female form adds "a".
const QStringList kSurnames = {
    QStringLiteral("Məmmədov"), QStringLiteral("Əliyev"),   QStringLiteral("Həsənov"), QStringLiteral("Hüseynov"),
    QStringLiteral("Quliyev"),  QStringLiteral("İsmayılov"), QStringLiteral("Abbasov"), QStringLiteral("Rzayev"),
    QStringLiteral("Kərimov"),  QStringLiteral("Səfərov"),  QStringLiteral("Cəfərov"), QStringLiteral("Nəsirov"),
    QStringLiteral("Bağırov"),  QStringLiteral("Orucov"),   QStringLiteral("Qasımov"), QStringLiteral("Babayev"),
};
// A student's father name also becomes the first part of the parent's name, followed by the
// surname without the female "a". Səbinə with Vaqif and Orucov is stored as Səbinə Orucova, parent
// Vaqif Orucov.
const QStringList kFatherNames = {
    QStringLiteral("Elçin"), QStringLiteral("Rövşən"), QStringLiteral("Vaqif"), QStringLiteral("Namiq"),
    QStringLiteral("Ramil"), QStringLiteral("Zaur"),   QStringLiteral("Tofiq"), QStringLiteral("İlham"),
    QStringLiteral("Mübariz"), QStringLiteral("Səməd"), QStringLiteral("Rasim"), QStringLiteral("Yaşar"),
};
// Free text copied into the student's row. Nothing looks a school up by name, so entries can
// change without touching other tables.
const QStringList kSchools = {
    QStringLiteral("Bakı şəhəri 6 nömrəli tam orta məktəb"),
    QStringLiteral("Bakı şəhəri 20 nömrəli tam orta məktəb"),
    QStringLiteral("Bakı şəhəri 132 nömrəli tam orta məktəb"),
    QStringLiteral("Bakı şəhəri 189 nömrəli tam orta məktəb"),
    QStringLiteral("Bakı şəhəri 23 nömrəli məktəb-lisey"),
    QStringLiteral("Bakı şəhəri 245 nömrəli tam orta məktəb"),
};
// Shared by teachers and students. Teachers take the streets in turn by their index, so the eighth
// teacher is back at the first street, while students take a drawn one.
const QStringList kStreets = {
    QStringLiteral("Nizami küçəsi"), QStringLiteral("Füzuli küçəsi"), QStringLiteral("Azadlıq prospekti"),
    QStringLiteral("Nərimanov rayonu, Təbriz küçəsi"), QStringLiteral("Yasamal rayonu, Şərifzadə küçəsi"),
    QStringLiteral("Xətai rayonu, Babək prospekti"), QStringLiteral("Binəqədi rayonu, M. Rəsulzadə qəsəbəsi"),
};
// "+99450" stands twice so that it is drawn for two numbers in five; the other three prefixes get
// one in five each.
const QStringList kPrefixes = {QStringLiteral("+99450"), QStringLiteral("+99455"), QStringLiteral("+99470"),
                               QStringLiteral("+99450"), QStringLiteral("+99451")};


// Subjects: name and description (empty: none).
const QList<QPair<QString, QString>> kSubjects = {
    {QStringLiteral("Riyaziyyat"), QStringLiteral("Buraxılış və qəbul imtahanlarına hazırlıq")},
    {QStringLiteral("Fizika"), QStringLiteral("Mexanika, elektrik və optika; məsələ həlli")},
    {QStringLiteral("Kimya"), QStringLiteral("Ümumi və üzvi kimya, laboratoriya işləri")},
    {QStringLiteral("Biologiya"), QStringLiteral("Botanika, zoologiya və insan anatomiyası")},
    {QStringLiteral("İngilis dili"), QStringLiteral("Ümumi ingilis dili və IELTS hazırlığı")},
    {QStringLiteral("Azərbaycan dili"), QStringLiteral("Qrammatika və ədəbiyyat")},
    {QStringLiteral("Rus dili"), QString()},
    {QStringLiteral("Tarix"), QStringLiteral("Azərbaycan tarixi və ümumi tarix")},
    {QStringLiteral("Coğrafiya"), QString()},
    {QStringLiteral("İnformatika"), QStringLiteral("Proqramlaşdırmanın əsasları və ofis proqramları")},
    {QStringLiteral("Məntiq"), QStringLiteral("Qəbul imtahanı üçün məntiq məsələləri")},
};

// A row for the rooms table. Rooms are written before groups, because seedGroups finds them by
// name.
struct DemoRoom {
    // The key that DemoGroup::room refers to. Renaming a room here without the groups that use it
    // makes their subselect find nothing, and their room_id becomes NULL.
    QString name;
    // Keep this at least as large as the capacity of the groups that meet in the room. The demo
    // groups respect that: the one with 15 places in "201" has 20 seats, and the ones in "202"
    // have 10 and 8 places for 10 seats.
    int capacity;
    // Empty text is stored as NULL through nullWhenEmpty.
    QString description;
    // Goes to is_active. An inactive room can still be the room of a group, as "103" is for a
    // finished one.
    bool active;
};
// The names are lookup keys for kGroups, so they must stay unique: the subselect takes a single
// row and would not report a second match.
const QList<DemoRoom> kRooms = {
    {QStringLiteral("101"), 12, QStringLiteral("Lövhə və proyektor"), true},
    {QStringLiteral("102"), 16, QString(), true},
    {QStringLiteral("103"), 8, QStringLiteral("Təmirdədir"), false},
    {QStringLiteral("201"), 20, QStringLiteral("Böyük sinif otağı"), true},
    {QStringLiteral("202"), 10, QString(), true},
    {QStringLiteral("Laboratoriya"), 14, QStringLiteral("Kimya və biologiya təcrübələri üçün avadanlıq"), true},
    {QStringLiteral("Kompüter otağı"), 12, QStringLiteral("12 kompüter, proyektor"), true},
    {QStringLiteral("Akt zalı"), 60, QStringLiteral("Seminarlar və valideyn görüşləri"), true},
};

// An invalid QVariant is what these inserts bind for SQL NULL, so a missing text is stored as
// absent and not as an empty string.
QVariant nullWhenEmpty(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The source of one teachers row and its teacher_subjects rows. Status, gender and the NULL rating
// are derived from these fields in seedTeachers and not kept here.
struct DemoTeacher {
    // lastName doubles as a key: seedGroups and seedFinance find a teacher by it alone. It must
    // stay unique among the teachers and match the spelling in kGroups and in the salary terms.
    QString firstName, lastName, fatherName;
    bool male;
    // ISO dates (yyyy-MM-dd) as text, bound as they are. They are fixed, unlike created_at, which
    // moves with the day of seeding.
    QString birthDate, hireDate;
    // One of "monthly", "hourly" or "mixed". For the active groups of "hourly" and "mixed"
    // teachers seedFinance writes attendance from the first of last month, so the word decides
    // more than the salary.
    QString salaryType;
    // In manat, not qəpik. The rate that the salary type does not use is 0: a monthly teacher has
    // hourlyRate 0, an hourly one monthlySalary 0, and the mixed one has both set.
    double hourlyRate, monthlySalary;
    QStringList subjects;  // names from kSubjects
    QString leaveDate;     // set: the teacher has left
    double rating;         // 0: none yet
};
// The first four are the demo teacher accounts' own records (teacher1..4, in that order).
const QList<DemoTeacher> kTeachers = {
    {QStringLiteral("Kamran"), QStringLiteral("Əlizadə"), QStringLiteral("Vaqif"), true, QStringLiteral("1986-04-12"),
     QStringLiteral("2019-09-02"), QStringLiteral("monthly"), 0, 1200, {QStringLiteral("Riyaziyyat"), QStringLiteral("Məntiq")}, {}, 4.8},
    {QStringLiteral("Leyla"), QStringLiteral("Hüseynova"), QStringLiteral("Namiq"), false, QStringLiteral("1991-11-03"),
     QStringLiteral("2021-02-15"), QStringLiteral("hourly"), 25, 0, {QStringLiteral("İngilis dili")}, {}, 4.9},
    {QStringLiteral("Rəşad"), QStringLiteral("Quliyev"), QStringLiteral("Tofiq"), true, QStringLiteral("1984-07-21"),
     QStringLiteral("2020-09-01"), QStringLiteral("mixed"), 12.5, 800, {QStringLiteral("Fizika"), QStringLiteral("Riyaziyyat")}, {}, 4.5},
    {QStringLiteral("Günay"), QStringLiteral("Abbasova"), QStringLiteral("Ramil"), false, QStringLiteral("1993-01-30"),
     QStringLiteral("2022-09-05"), QStringLiteral("monthly"), 0, 950, {QStringLiteral("Kimya"), QStringLiteral("Biologiya")}, {}, 4.7},
    {QStringLiteral("Nərmin"), QStringLiteral("Səfərova"), QStringLiteral("İlham"), false, QStringLiteral("1988-05-09"),
     QStringLiteral("2023-01-10"), QStringLiteral("hourly"), 18.5, 0, {QStringLiteral("Azərbaycan dili")}, {}, 0},
    {QStringLiteral("Tural"), QStringLiteral("Kərimov"), QStringLiteral("Zaur"), true, QStringLiteral("1995-08-17"),
     QStringLiteral("2023-09-01"), QStringLiteral("hourly"), 22, 0, {QStringLiteral("İnformatika")}, {}, 4.6},
    {QStringLiteral("Elvin"), QStringLiteral("Bağırov"), QStringLiteral("Səməd"), true, QStringLiteral("1979-03-25"),
     QStringLiteral("2018-10-01"), QStringLiteral("monthly"), 0, 850, {QStringLiteral("Tarix"), QStringLiteral("Coğrafiya")}, {}, 4.4},
    {QStringLiteral("Aytən"), QStringLiteral("Rzayeva"), QStringLiteral("Yaşar"), false, QStringLiteral("1990-12-02"),
     QStringLiteral("2020-02-03"), QStringLiteral("hourly"), 15, 0, {QStringLiteral("Rus dili")}, QStringLiteral("2024-06-28"), 4.2},
};

// The demo teachers with their subjects; `userIds` are the teacher accounts to link, in order.
bool seedTeachers(SqliteDb &db, const QList<qint64> &userIds, qint64 now)
{
    // Milliseconds, the unit of `now` and of the created_at values. The LL keeps the product in 64
    // bits, so that multiplying it by hundreds of days does not overflow an int.
    const qint64 day = 24LL * 3600 * 1000;
    for (int i = 0; i < kTeachers.size(); ++i) {
        const DemoTeacher &t = kTeachers[i];
        // With the four accounts that seedDemoData passes, indexes 0 to 3 are linked. The
        // remaining teachers get a NULL user_id and cannot be reached through an account.
        const bool linked = i < userIds.size();
        // For a linked teacher this must equal the phone of the account. Index 1 gives 1000011 +
        // 1, so +994501000012, which is the number listed first in moreTeachers.
        const QString phone = QStringLiteral("+99450%1").arg(1000011 + i);
        // The linked form repeats the account's address: index 1 gives teacher2, as the account
        // loop in seedDemoData does with its own index 0 plus 2. The others get an address that
        // belongs to no account; index 4 is the first, with muellim5.
        const QVariant email = linked ? QVariant(QStringLiteral("teacher%1@demo.dersova").arg(i + 1))
                                      : QVariant(QStringLiteral("muellim%1@mail.az").arg(i + 1));
        // The first teacher's record is 380 days old and each later one 20 days younger, so the
        // eighth is 240 days old. That places them after the accounts (400 days) and the subjects
        // (390 days).
        const qint64 created = now - (380 - i * 20) * day;
        // The status follows from leaveDate: empty gives "active" and a NULL leave_date, anything
        // else "left". A rating of 0 becomes NULL, so it does not count as a mark of zero. The
        // phone is bound twice, the second time as the WhatsApp number.
        if (db.exec(QStringLiteral(
                        "INSERT INTO teachers(uuid, user_id, first_name, last_name, father_name, birth_date, gender, "
                        "phone, email, address, hire_date, status, leave_date, salary_type, hourly_rate, monthly_salary, "
                        "bank_card, id_card_number, whatsapp_phone, rating, created_at, updated_at) "
                        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {newUuid(), linked ? QVariant(userIds[i]) : QVariant(), t.firstName, t.lastName, t.fatherName,
                     t.birthDate, t.male ? QStringLiteral("male") : QStringLiteral("female"), phone, email,
                     QStringLiteral("Bakı, ") + kStreets[i % kStreets.size()] + QStringLiteral(" %1").arg(10 + i * 7),
                     t.hireDate, t.leaveDate.isEmpty() ? QStringLiteral("active") : QStringLiteral("left"),
                     nullWhenEmpty(t.leaveDate), t.salaryType, t.hourlyRate, t.monthlySalary,
                     QStringLiteral("4169 7388 %1 %2").arg(1200 + i * 37).arg(5500 + i * 113),
                     QStringLiteral("AZE%1").arg(14000000 + i * 1234567), phone,
                     t.rating > 0 ? QVariant(t.rating) : QVariant(), created, created})
            < 0)
            return false;
        // Read it before the subject inserts below, since they move the last insert id on.
        const qint64 teacherId = db.lastInsertId();
        // Keeps the order of DemoTeacher::subjects in the table, counted from 0, so the first
        // subject listed stays first.
        int position = 0;
        for (const QString &subject : t.subjects) {
            // An INSERT from a SELECT adds no row when the subject name is unknown, and that is
            // not an SQL error. So the result is tested against 1 and not 0, and a misspelt
            // subject stops the seeding. The subjects must already be stored at this point.
            if (db.exec(QStringLiteral("INSERT INTO teacher_subjects(teacher_id, subject_id, position) "
                                       "SELECT ?, id, ? FROM subjects WHERE name = ? AND deleted_at IS NULL"),
                        {teacherId, position++, subject})
                < 1)
                return false;
        }
    }
    return true;
}

// The source of one groups row and its schedules rows. Subject, teacher and room are given by name
// and turned into ids while inserting.
struct DemoGroup {
    // subject, teacherLastName and room must match kSubjects, kTeachers and kRooms to the letter.
    // An empty level is stored as NULL.
    QString name, subject, teacherLastName, room, level;
    // The limit stored with the group. seedGroups fills it to at least two places short, so the
    // demo groups still have room for new members.
    int capacity;
    // Monthly fee in manat. seedPayments turns it into qəpik, so 80 here becomes 8000 there.
    double fee;
    // "active", "paused" or "completed", and it steers several steps: lessons are active only for
    // an active group, a completed group gets no members, a paused one gets a description, and
    // payments and long attendance are made for active groups alone.
    QString status;
    // Larger values give older groups, and so more months to bill. seedPayments looks back four
    // months, so a group that began one month ago has at most two months with payments.
    int startMonthsAgo;
    // Lessons: weekday (1 = Monday), start, end; the group's room.
    QList<std::tuple<int, QString, QString>> lessons;
};
// Lesson times never overlap for a group, a teacher or a room. "Rus dili 8" keeps its teacher who
// has left and its room that is now inactive (a finished group).
const QList<DemoGroup> kGroups = {
    {QStringLiteral("Riyaziyyat A-1"), QStringLiteral("Riyaziyyat"), QStringLiteral("Əlizadə"), QStringLiteral("101"),
     QStringLiteral("Buraxılış"), 12, 80, QStringLiteral("active"), 3,
     {{1, QStringLiteral("16:00"), QStringLiteral("17:30")}, {3, QStringLiteral("16:00"), QStringLiteral("17:30")}}},
    {QStringLiteral("Riyaziyyat B-2"), QStringLiteral("Riyaziyyat"), QStringLiteral("Quliyev"), QStringLiteral("201"),
     QStringLiteral("9-cu sinif"), 15, 70, QStringLiteral("active"), 3,
     {{2, QStringLiteral("16:00"), QStringLiteral("17:30")}, {5, QStringLiteral("16:00"), QStringLiteral("17:30")}}},
    {QStringLiteral("Fizika 10"), QStringLiteral("Fizika"), QStringLiteral("Quliyev"), QStringLiteral("102"),
     QStringLiteral("10-cu sinif"), 14, 75, QStringLiteral("active"), 2,
     {{1, QStringLiteral("18:00"), QStringLiteral("19:30")}, {4, QStringLiteral("16:00"), QStringLiteral("17:30")}}},
    {QStringLiteral("İngilis dili B1"), QStringLiteral("İngilis dili"), QStringLiteral("Hüseynova"), QStringLiteral("202"),
     QStringLiteral("B1"), 10, 90, QStringLiteral("active"), 4,
     {{1, QStringLiteral("10:00"), QStringLiteral("11:30")}, {3, QStringLiteral("10:00"), QStringLiteral("11:30")},
      {6, QStringLiteral("11:00"), QStringLiteral("12:30")}}},
    {QStringLiteral("IELTS hazırlığı"), QStringLiteral("İngilis dili"), QStringLiteral("Hüseynova"), QStringLiteral("202"),
     QStringLiteral("B2–C1"), 8, 150, QStringLiteral("active"), 2,
     {{2, QStringLiteral("18:00"), QStringLiteral("20:00")}, {5, QStringLiteral("18:00"), QStringLiteral("20:00")}}},
    {QStringLiteral("Kimya 11"), QStringLiteral("Kimya"), QStringLiteral("Abbasova"), QStringLiteral("Laboratoriya"),
     QStringLiteral("Qəbul"), 12, 70, QStringLiteral("active"), 3,
     {{3, QStringLiteral("14:00"), QStringLiteral("15:30")}, {6, QStringLiteral("10:00"), QStringLiteral("11:30")}}},
    {QStringLiteral("Biologiya 9"), QStringLiteral("Biologiya"), QStringLiteral("Abbasova"), QStringLiteral("Laboratoriya"),
     QString(), 12, 65, QStringLiteral("paused"), 5, {{4, QStringLiteral("14:00"), QStringLiteral("15:30")}}},
    {QStringLiteral("Python başlanğıc"), QStringLiteral("İnformatika"), QStringLiteral("Kərimov"), QStringLiteral("Kompüter otağı"),
     QStringLiteral("Başlanğıc"), 12, 100, QStringLiteral("active"), 1,
     {{1, QStringLiteral("14:00"), QStringLiteral("15:30")}, {4, QStringLiteral("14:00"), QStringLiteral("15:30")}}},
    {QStringLiteral("Azərbaycan dili 11"), QStringLiteral("Azərbaycan dili"), QStringLiteral("Səfərova"), QStringLiteral("102"),
     QStringLiteral("11-ci sinif"), 15, 60, QStringLiteral("active"), 2,
     {{2, QStringLiteral("09:30"), QStringLiteral("11:00")}, {5, QStringLiteral("09:30"), QStringLiteral("11:00")}}},
    {QStringLiteral("Məntiq qəbul"), QStringLiteral("Məntiq"), QStringLiteral("Əlizadə"), QStringLiteral("101"),
     QString(), 12, 60, QStringLiteral("active"), 1,
     {{2, QStringLiteral("18:00"), QStringLiteral("19:30")}, {4, QStringLiteral("18:00"), QStringLiteral("19:30")}}},
    {QStringLiteral("Rus dili 8"), QStringLiteral("Rus dili"), QStringLiteral("Rzayeva"), QStringLiteral("103"),
     QString(), 8, 55, QStringLiteral("completed"), 14, {}},
};

// The demo groups, their lesson times and members: every active student (`activeIds`, the
// student account's record first) in one or two groups, within each group's capacity.
bool seedGroups(SqliteDb &db, const QList<qint64> &activeIds, qint64 now)
{
    const qint64 day = 24LL * 3600 * 1000;
    // These three lists run in parallel: entry g in each belongs to kGroups[g]. They are filled in
    // one loop and read in the member loop below, after the last group is stored.
    QList<qint64> groupIds;
    QList<qint64> starts;  // when each group began (its members joined then)
    // Upper bounds for the number of members to place, not the stored capacity: two less than
    // that, and 0 for a completed group.
    QList<int> capacities;
    for (const DemoGroup &g : kGroups) {
        const QDate start = QDate::currentDate().addMonths(-g.startMonthsAgo).addDays(1 - QDate::currentDate().day());
        // A completed group ran nine months. "Rus dili 8" began 14 months ago, so its end lies
        // about five months back. The others get ten months; the oldest of them began five months
        // ago and so ends about five months ahead.
        const QVariant end = g.status == QLatin1String("completed") ? QVariant(start.addMonths(9).toString(Qt::ISODate))
                                                                     : QVariant(start.addMonths(10).toString(Qt::ISODate));
        const qint64 created = now - qint64(g.startMonthsAgo) * 30 * day;
        // The subselects give NULL when a name matches nothing, so a typing error in kGroups does
        // not fail here by itself. The teacher is found by last name without regard to status,
        // which lets a finished group keep a teacher who has left.
        if (db.exec(QStringLiteral(
                        "INSERT INTO groups(uuid, name, subject_id, teacher_id, room_id, level, max_capacity, start_date, "
                        "end_date, monthly_fee, status, description, created_at, updated_at) VALUES(?, ?, "
                        "(SELECT id FROM subjects WHERE name = ?), (SELECT id FROM teachers WHERE last_name = ?), "
                        "(SELECT id FROM rooms WHERE name = ?), ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {newUuid(), g.name, g.subject, g.teacherLastName, g.room, nullWhenEmpty(g.level), g.capacity,
                     start.toString(Qt::ISODate), end, g.fee, g.status,
                     g.status == QLatin1String("paused") ? QVariant(QStringLiteral("Müəllim məzuniyyətdədir")) : QVariant(),
                     created, created})
            < 0)
            return false;
        const qint64 groupId = db.lastInsertId();
        groupIds.append(groupId);
        // Nine hours after the start of the group's first day, in milliseconds. Members are given
        // this time plus a minute for each one before them.
        starts.append(start.startOfDay().toMSecsSinceEpoch() + 9 * 3600 * 1000LL);
        capacities.append(g.status == QLatin1String("completed") ? 0 : g.capacity - 2);
        // The schedule takes its room from the group row just written, so the two cannot differ.
        // Lessons of a group that is not active are stored with is_active false; the paused
        // "Biologiya 9" therefore has a lesson time that later steps do not count.
        for (const auto &[weekday, from, to] : g.lessons) {
            if (db.exec(QStringLiteral("INSERT INTO schedules(uuid, group_id, room_id, day_of_week, start_time, end_time, "
                                       "is_active, created_at, updated_at) VALUES(?, ?, (SELECT room_id FROM groups WHERE "
                                       "id = ?), ?, ?, ?, ?, ?, ?)"),
                        {newUuid(), groupId, groupId, weekday, from, to, g.status == QLatin1String("active"), created, created})
                < 0)
                return false;
        }
    }
    // Each group takes the next active students in turn (the student account's record first), up
    // to a few places short of its capacity, so that students are in one to three groups. They
    // joined when the group began (so they are billed from its first month).
    int next = 0;
    // `next` runs on across the groups and is not reset, which is what spreads the students. With
    // the 45 active students the groups take 10, 11, 8, 2, 6, 8, 6, 4, 13 and 8 members, 76 places
    // in all: everyone gets one group, and the first 31 students a second.
    for (int g = 0; g < groupIds.size(); ++g) {
        // The g % 4 term makes the groups fill unevenly. Group index 3 has 10 places: 10 - 2 - 6
        // leaves 2 members. The completed group comes out at -4, so its loop does not run. Capping
        // at the number of students keeps a student from coming up twice in one group, and with no
        // students the modulo below is not reached.
        const int wanted = qMin(capacities[g] - (g % 4) * 2, int(activeIds.size()));
        for (int k = 0; k < wanted; ++k, next = (next + 1) % int(activeIds.size())) {
            // joined_at grows by a minute per member, so the members of a group have distinct
            // times in the order they were taken.
            if (db.exec(QStringLiteral("INSERT OR IGNORE INTO group_students(group_id, student_id, joined_at) VALUES(?,?,?)"),
                        {groupIds[g], activeIds[next], starts[g] + k * 60000LL})
                < 0)
                return false;
        }
    }
    return true;
}

// Exams, grades and a fortnight of attendance for the groups the seed made (nothing when it made
// none). Values follow from the ids, so every new store gets the same demo.
bool seedExamsAndAttendance(SqliteDb &db, qint64 now)
{
    // Paused and completed groups are included, so they get exams too. Ordering by id keeps the
    // rows in the same order in every store.
    const QList<QVariantMap> groups = db.query(QStringLiteral("SELECT id FROM groups WHERE deleted_at IS NULL ORDER BY id"));
    const QDate today = QDate::currentDate();
    // Picked by step % 4, where step is worked out per grade below. The empty last entry leaves
    // some grades with NULL feedback.
    const QStringList feedback = {QStringLiteral("Əla nəticə"), QStringLiteral("Yaxşıdır, məsələlərdə diqqətli ol"),
                                  QStringLiteral("Mövzunu təkrar etmək lazımdır"), QString()};
    // Repeating "present" sets the shares: of nine entries six are present, and late, absent and
    // excused have one each.
    const QStringList statuses = {QStringLiteral("present"), QStringLiteral("present"), QStringLiteral("present"),
                                  QStringLiteral("present"), QStringLiteral("late"), QStringLiteral("present"),
                                  QStringLiteral("absent"), QStringLiteral("present"), QStringLiteral("excused")};
    for (const QVariantMap &g : groups) {
        const qint64 groupId = g.value(QStringLiteral("id")).toLongLong();
        // Read once per group and used for both the grades and the attendance, so the same
        // students appear in both. A group without members still gets its exams, but no grades or
        // marks.
        const QList<QVariantMap> members = db.query(
            QStringLiteral("SELECT s.id FROM students s JOIN group_students gs ON gs.student_id = s.id "
                           "WHERE gs.group_id = ? AND s.deleted_at IS NULL ORDER BY s.id"),
            {groupId});
        // Local to this function because the quiz's `graded` depends on the group at hand.
        struct DemoExam {
            QString title, type;
            // Days before today; a negative value lies ahead. The final's -14 is negated again in
            // addDays and gives a date two weeks from now.
            int daysAgo;
            // The highest score of the exam. Grades are worked out as a share of it, so a quiz of
            // 20 and an exam of 100 use the same formula.
            double max;
            // False for an exam without results yet. Its row is written, but the grade loop is
            // skipped.
            bool graded;
        };
        // Three states for each group: a graded midterm three weeks ago, a quiz last week that has
        // grades only where the group id is even, and a final still to come.
        const QList<DemoExam> exams = {
            {QStringLiteral("Aralıq imtahanı"), QStringLiteral("midterm"), 21, 100, true},
            {QStringLiteral("Həftəlik quiz"), QStringLiteral("quiz"), 7, 20, groupId % 2 == 0},
            {QStringLiteral("Final imtahanı"), QStringLiteral("final"), -14, 100, false},
        };
        for (const DemoExam &e : exams) {
            if (db.exec(QStringLiteral("INSERT INTO exams(uuid, group_id, title, type, exam_date, max_score, description, "
                                       "created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?)"),
                        {newUuid(), groupId, e.title, e.type, today.addDays(-e.daysAgo).toString(Qt::ISODate), e.max,
                         e.type == QLatin1String("final") ? QVariant(QStringLiteral("Bütün mövzular üzrə yazılı imtahan")) : QVariant(),
                         now, now})
                < 0)
                return false;
            // Taken before the grade inserts, which change the last insert id.
            const qint64 examId = db.lastInsertId();
            if (!e.graded)
                continue;
            for (const QVariantMap &m : members) {
                const qint64 studentId = m.value(QStringLiteral("id")).toLongLong();
                // A number from 0 to 8 that is fixed for a student and group, so the same student
                // does equally well in both graded exams. Student 5 in group 2 gives 35 + 6 = 41,
                // and 41 % 9 = 5.
                const int step = int((studentId * 7 + groupId * 3) % 9);
                // Halves and wholes (87.5, 80, ...), never a float's near miss.
                const double score = std::round((e.max * (0.55 + 0.05 * step) - (step % 3 == 1 ? e.max * 0.025 : 0)) * 2) / 2;
                // Steps 0 to 8 give 55 to 95 percent of the maximum, with 2.5 percent taken off
                // for steps 1, 4 and 7. Of 100, step 5 gives 80 and step 7 gives 90 - 2.5 = 87.5;
                // of 20, step 4 gives 15 - 0.5 = 14.5. The qMin matters only if the formula is
                // raised above the maximum.
                if (db.exec(QStringLiteral("INSERT INTO grades(uuid, exam_id, student_id, score, feedback, created_at, updated_at) "
                                           "VALUES(?,?,?,?,?,?,?)"),
                            {newUuid(), examId, studentId, qMin(e.max, score), nullWhenEmpty(feedback.at(step % 4)), now, now})
                    < 0)
                    return false;
            }
        }
        // Marks on the group's lesson days (its weekly times; without any, every other weekday).
        QSet<int> lessonDays;
        // Only active lesson times count, so the set is empty for the paused group and for the
        // finished one, and the rule for groups without lessons applies.
        for (const QVariantMap &l : db.query(QStringLiteral("SELECT day_of_week FROM schedules WHERE group_id = ? AND is_active = 1"),
                                             {groupId}))
            lessonDays.insert(l.value(QStringLiteral("day_of_week")).toInt());
        // The 14 days up to yesterday; today has no marks yet. Each weekday falls in this span
        // twice, so a group with two lessons a week gets four sheets.
        for (int back = 14; back >= 1; --back) {
            const QDate day = today.addDays(-back);
            // dayOfWeek() counts from Monday = 1, as day_of_week in the schedules does. Without
            // lesson times an odd group id gives Monday, Wednesday and Friday, an even one Tuesday
            // and Thursday.
            const bool lesson = lessonDays.isEmpty() ? day.dayOfWeek() <= 5 && (day.dayOfWeek() + groupId) % 2 == 0
                                                     : lessonDays.contains(day.dayOfWeek());
            if (!lesson)
                continue;
            for (const QVariantMap &m : members) {
                const qint64 studentId = m.value(QStringLiteral("id")).toLongLong();
                // The day is part of the sum, so a student moves one entry along the list from day
                // to day. Student 5 in group 2 yesterday gives 5 + 1 + 2 = 8, the "excused" entry,
                // which also brings the note.
                const QString status = statuses.at(int((studentId + back + groupId) % statuses.size()));
                if (db.exec(QStringLiteral("INSERT INTO attendance(uuid, group_id, student_id, lesson_date, status, note, "
                                           "marked_at, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?)"),
                            {newUuid(), groupId, studentId, day.toString(Qt::ISODate), status,
                             status == QLatin1String("excused") ? QVariant(QStringLiteral("Xəstəlik")) : QVariant(), now, now, now})
                    < 0)
                    return false;
            }
        }
    }
    return true;
}

// Payments of this month and the four before it for the members of the active groups (fewer
// for a group begun since), with their receipts, the invoices of the past months and the
// ledger's lines. Who paid what follows from the ids, so every new store gets the same picture:
// most paid in full (cash mostly, some by card or transfer, the fee less the student's discount),
// a few paid half, a few past months unpaid (overdue), this month about half paid so far, and
// three payments entered twice or wrong and cancelled with their reason.
bool seedPayments(SqliteDb &db, qint64 adminId, qint64 now)
{
    const QDate today = QDate::currentDate();
    // Months counted as one running number, so that stepping back over New Year needs no special
    // case. January 2026 is 2026 * 12 + 0 = 24312; one less is 24311, which the loop below splits
    // into 2025 and 11 + 1 = December.
    const int thisMonth = today.year() * 12 + today.month() - 1;
    // Payments are gathered in memory first, because receipt numbers must follow the time of
    // payment while the loops run by group, student and month.
    struct DemoPayment {
        qint64 studentId, groupId;
        // The month the payment is for, which need not be the month or year in which it was taken.
        int year, month;
        // Both in qəpik. `amount` is before the discount; the stored final_amount is amount -
        // discount.
        qint64 amount, discount;
        QString method;
        QDateTime paidAt;
        // A non-empty cancelReason marks a payment to be cancelled after it has been written.
        QString note, cancelReason;
    };
    QList<DemoPayment> payments;
    // Both the group and the student must be active. The row carries the group's start and end,
    // the student's leave date and the joining date, from which the billed months are worked out.
    // The ORDER BY also fixes which payments are picked as mistakes further down.
    const QList<QVariantMap> members = db.query(QStringLiteral(
        "SELECT g.id AS group_id, g.monthly_fee, g.start_date, g.end_date, s.id AS student_id, s.discount_percent, "
        "s.leave_date, gs.joined_at FROM group_students gs JOIN groups g ON g.id = gs.group_id "
        "JOIN students s ON s.id = gs.student_id WHERE g.status = 'active' AND s.status = 'active' "
        "AND g.deleted_at IS NULL AND s.deleted_at IS NULL ORDER BY g.id, s.id"));
    // Ten entries, of which seven are cash, two card and one transfer; h % 10 chooses among them.
    const QStringList methods = {QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("cash"),
                                 QStringLiteral("cash"), QStringLiteral("transfer"), QStringLiteral("cash"),
                                 QStringLiteral("card"), QStringLiteral("cash"), QStringLiteral("cash")};
    for (const QVariantMap &m : members) {
        const qint64 studentId = m.value(QStringLiteral("student_id")).toLongLong();
        const qint64 groupId = m.value(QStringLiteral("group_id")).toLongLong();
        const double fee = m.value(QStringLiteral("monthly_fee")).toDouble();
        // Rounded, not truncated, because a fee with a fraction may sit just below its true value
        // as a double.
        const qint64 feeQepik = std::llround(fee * 100.0);
        const qint64 due = monthlyDue(fee, m.value(QStringLiteral("discount_percent")).toDouble());
        // Holds the months this member owes for, worked out from the group's row and the joining
        // and leaving dates. The loop below asks it month by month.
        const BilledMonths billed = billedMonths(m, m.value(QStringLiteral("joined_at")), m.value(QStringLiteral("leave_date")));
        // With nothing owed, for instance under a full discount, there is neither an invoice nor a
        // payment.
        if (due <= 0)
            continue;
        for (int index = thisMonth - 4; index <= thisMonth; ++index) {
            const int year = index / 12, month = index % 12 + 1;
            if (!billed.contains(year, month))
                continue;
            // A number from 0 to 19 that decides whether, when and how this month is paid. Student
            // 5 in group 2 for month 24311 gives 155 + 34 + 170177 = 170366, so h = 6: paid in
            // full. The next month adds 7, so a member's months do not all turn out alike.
            const int h = int((studentId * 31 + groupId * 17 + index * 7) % 20);
            const bool past = index < thisMonth;
            // Past months are invoiced whether or not they are paid, for the fee after the
            // discount and due on the 10th. The invoice comes before the check for unpaid months,
            // since those are the ones that must show as owed. The current month gets none.
            if (past) {
                if (db.exec(QStringLiteral("INSERT INTO invoices(uuid, student_id, group_id, period_year, period_month, amount, "
                                           "due_date, created_by, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                            {newUuid(), studentId, groupId, year, month, due, QDate(year, month, 10).toString(Qt::ISODate),
                             adminId, now, now})
                    < 0)
                    return false;
            }
            // For a past month one value of h in twenty means unpaid. For the current month the
            // values 0 to 10 count as paid, 11 of 20, which gives the half that has paid so far.
            if ((past && h == 0) || (!past && h >= 11))
                continue;  // not paid (yet)
            // h == 1 of a past month: part of the sum was paid, and the payment's note says that
            // the rest will follow.
            const bool half = past && h == 1;
            // Paid in the first days of the month mostly; this month's not after today.
            const int lastDay = past ? QDate(year, month, 1).daysInMonth() : today.day();
            // Spreads the days over the 1st to the 14th: h = 6 gives 1 + 18 % 14 = 5. For the
            // current month the day is held at today's.
            const int dayOfMonth = qMin(lastDay, 1 + (h * 3) % 14);
            // Times fall between 9:00 and 17:59. The cap at one hour before `now` leaves room for
            // the mistaken copies, which are dated ten minutes later and still must not lie in the
            // future.
            const QDateTime paidAt = qMin(QDateTime(QDate(year, month, dayOfMonth), QTime(9 + int((h + studentId) % 9), int((h * 7 + studentId * 13) % 60))),
                                          QDateTime::fromMSecsSinceEpoch(now).addSecs(-3600));
            // A full payment records the whole fee and the discount apart: fee 8000 and due 7200
            // give amount 8000, discount 800. A half payment starts from the discounted sum, so
            // its discount is 0, and it is cut down to whole manats: due 6750 gives 6750 / 200 =
            // 33, times 100 is 3300.
            DemoPayment p{studentId, groupId, year, month, half ? (due / 200) * 100 : feeQepik, half ? 0 : feeQepik - due,
                          methods.at(h % methods.size()), paidAt,
                          half ? QStringLiteral("Qalanı ayın sonunadək ödəniləcək") : QString(), QString()};
            payments.append(p);
        }
    }
    // Three mistakes at the desk, each cancelled with its reason (the right payment stands).
    const QStringList reasons = {QStringLiteral("Ödəniş təkrar qeyd olunub"), QStringLiteral("Məbləğ səhv daxil edilib"),
                                 QStringLiteral("Səhv tələbə seçilib")};
    // Takes the payments at 5, 28 and 51, in the order of group, student and month, since the list
    // is not sorted yet. With fewer payments there are fewer mistakes.
    for (int i = 0; i < reasons.size() && i * 23 + 5 < payments.size(); ++i) {
        // A copy, so the right payment stays as it was and the mistaken one becomes a row of its
        // own.
        DemoPayment wrong = payments.at(i * 23 + 5);
        // The second mistake is the one whose reason is a wrong amount, so its sum has to differ:
        // 10 manats too much.
        if (i == 1)
            wrong.amount += 1000;
        // Ten minutes after the payment it copies, so after sorting it comes later and gets a
        // higher receipt number.
        wrong.paidAt = wrong.paidAt.addSecs(600);
        wrong.note.clear();
        wrong.cancelReason = reasons.at(i);
        payments.append(wrong);
    }
    // Receipts in the order taken, numbered within each year from 1.
    std::stable_sort(payments.begin(), payments.end(),
                     [](const DemoPayment &a, const DemoPayment &b) { return a.paidAt < b.paidAt; });
    // Keyed by year. A year not seen before starts from 0, so the ++ below makes its first receipt
    // number 1.
    QMap<int, qint64> lastNumber;
    for (const DemoPayment &p : std::as_const(payments)) {
        // The year comes from the day the money was taken and not from the month paid for.
        // December's fee paid in January gets a receipt of the new year.
        const int receiptYear = p.paidAt.date().year();
        const qint64 number = ++lastNumber[receiptYear];
        // Serves as both created_at and the time passed on for the ledger line, and is held at
        // `now`.
        const qint64 taken = qMin(p.paidAt.toMSecsSinceEpoch(), now);
        if (db.exec(QStringLiteral("INSERT INTO payments(uuid, receipt_no, student_id, group_id, period_year, period_month, "
                                   "amount, discount, final_amount, method, paid_at, received_by, note, created_at, updated_at) "
                                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {newUuid(), receiptNumber(receiptYear, number), p.studentId, p.groupId, p.year, p.month, p.amount,
                     p.discount, p.amount - p.discount, p.method, p.paidAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
                     adminId, nullWhenEmpty(p.note), taken, taken})
            < 0)
            return false;
        // Needed both for reading the row back and for the cancellation below, after further
        // writes may have moved the last insert id.
        const qint64 id = db.lastInsertId();
        // The ledger helper works from the stored row, so the payment is read back first instead
        // of being passed from memory.
        if (!writePaymentLedgerLine(db, db.one(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {id}), adminId, taken))
            return false;
        if (p.cancelReason.isEmpty())
            continue;
        // An hour after the payment was taken, or `now` if that is earlier, so a cancellation is
        // not dated in the future.
        const qint64 cancelled = qMin(taken + 3600 * 1000LL, now);
        // The payment is written as valid and only then cancelled, and the helper is called a
        // second time with the row read again after the update. The || keeps that call from
        // running when the update has failed.
        if (db.exec(QStringLiteral("UPDATE payments SET is_cancelled = 1, cancel_reason = ?, cancelled_at = ?, cancelled_by = ?, "
                                   "updated_at = ? WHERE id = ?"),
                    {p.cancelReason, cancelled, adminId, cancelled, id})
                < 0
            || !writePaymentLedgerLine(db, db.one(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {id}), adminId, cancelled))
            return false;
    }
    // Leaves the last number used in each year in the table. Without these rows the counters would
    // not agree with the receipts already stored. The map is final only after the loop above.
    for (auto it = lastNumber.cbegin(); it != lastNumber.cend(); ++it) {
        if (db.exec(QStringLiteral("INSERT INTO receipt_counters(year, last_number) VALUES(?, ?)"), {it.key(), it.value()}) < 0)
            return false;
    }
    return true;
}

// The ledger's hand-entered lines of this month and the two before it, the attendance sheets
// last month's pay hangs on, and last month's salaries in each status. Everything follows from
// today's date, so every new store gets the same picture.
//  - Sheets: every lesson of the groups whose teacher is paid by the hour (hourly or mixed) from
//    the first of last month until yesterday, except the second lesson of last month, which was
//    cancelled (no sheet); the other groups keep the fortnight of marks made above.
//  - Salaries: last month's, computed as the server computes them: one paid on the 3rd of this
//    month (its ledger line), three approved (one with a bonus), the rest drafts (one with a
//    deduction); so this month's profit stays about even while its fees come in.
bool seedFinance(SqliteDb &db, qint64 adminId, qint64 now)
{
    const QDate today = QDate::currentDate();
    // lastMonth is counted from the first and not from today, so the length of the months plays no
    // part: from 31 March it is 1 March and then 1 February.
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate lastMonth = thisMonth.addMonths(-1);
    // Eight entries: five present, and one each of late, absent and excused.
    const QStringList marks = {QStringLiteral("present"), QStringLiteral("present"), QStringLiteral("late"),
                               QStringLiteral("present"), QStringLiteral("present"), QStringLiteral("absent"),
                               QStringLiteral("present"), QStringLiteral("excused")};
    // The test is on the teacher's salary type, so groups of monthly-paid teachers are left out.
    // Among the demo groups it picks both of Quliyev's and Hüseynova's, and those of Kərimov and
    // Səfərova.
    for (const QVariantMap &g : db.query(QStringLiteral("SELECT g.id FROM groups g JOIN teachers t ON t.id = g.teacher_id "
                                                        "WHERE g.deleted_at IS NULL AND g.status = 'active' "
                                                        "AND t.salary_type IN ('hourly', 'mixed') ORDER BY g.id"))) {
        const qint64 groupId = g.value(QStringLiteral("id")).toLongLong();
        QSet<int> lessonDays;
        for (const QVariantMap &l : db.query(QStringLiteral("SELECT day_of_week FROM schedules WHERE group_id = ? AND is_active = 1 "
                                                            "AND deleted_at IS NULL"),
                                             {groupId}))
            lessonDays.insert(l.value(QStringLiteral("day_of_week")).toInt());
        const QList<QVariantMap> members = db.query(QStringLiteral("SELECT student_id FROM group_students WHERE group_id = ? "
                                                                   "ORDER BY student_id"),
                                                    {groupId});
        // Counts lessons of last month only, from zero for each group.
        int lessonsLastMonth = 0;
        for (QDate d = lastMonth; d < today; d = d.addDays(1)) {
            if (!lessonDays.contains(d.dayOfWeek()))
                continue;
            // The && order matters: the counter moves only for days of last month, so no lesson of
            // this month is taken for the cancelled one. The second lesson falls on the 14th at
            // the latest, while the fortnight of marks made earlier reaches back to the 15th of
            // last month at most, so that day has no marks from there either.
            if (d < thisMonth && ++lessonsLastMonth == 2)
                continue;  // cancelled
            // Twenty hours after the start of the lesson day, held at `now`, so the marks look
            // entered in the evening after the lesson.
            const qint64 marked = qMin(d.startOfDay().toMSecsSinceEpoch() + 20 * 3600 * 1000LL, now);
            for (const QVariantMap &m : members) {
                const qint64 studentId = m.value(QStringLiteral("student_id")).toLongLong();
                // Uses the day of the month, where the earlier fortnight counts days back from
                // today. The two rules can give different marks for one day.
                const QString status = marks.at(int((studentId + d.day() + groupId) % marks.size()));
                // The last two weeks may already hold marks for these groups from
                // seedExamsAndAttendance. OR IGNORE passes over rows that clash with them instead
                // of failing, so the earlier mark stands.
                if (db.exec(QStringLiteral("INSERT OR IGNORE INTO attendance(uuid, group_id, student_id, lesson_date, status, note, "
                                           "marked_at, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?)"),
                            {newUuid(), groupId, studentId, d.toString(Qt::ISODate), status,
                             status == QLatin1String("excused") ? QVariant(QStringLiteral("Ailə səbəbi")) : QVariant(), marked,
                             marked, marked})
                    < 0)
                    return false;
            }
        }
    }

    // Last month's salaries.
    struct Terms {
        // "paid", "approved" or "draft". "paid" is not written directly but reached by way of
        // "approved".
        QString lastName, status;
        // In qəpik: 5000 is 50 manats. Both are positive; the deduction is subtracted in the
        // update below.
        qint64 bonus, deduction;
        QString note;
    };
    // One entry for each teacher who has not left. The names must match kTeachers, because a name
    // that finds no active teacher is passed over without an error.
    const QList<Terms> terms = {
        {QStringLiteral("Bağırov"), QStringLiteral("paid"), 0, 0, QString()},
        {QStringLiteral("Əlizadə"), QStringLiteral("approved"), 0, 0, QString()},
        {QStringLiteral("Hüseynova"), QStringLiteral("approved"), 5000, 0, QStringLiteral("IELTS qrupunda əlavə sınaq imtahanları")},
        {QStringLiteral("Quliyev"), QStringLiteral("approved"), 0, 0, QString()},
        {QStringLiteral("Abbasova"), QStringLiteral("draft"), 0, 0, QString()},
        {QStringLiteral("Səfərova"), QStringLiteral("draft"), 0, 2000, QStringLiteral("İki dərsə gecikmə")},
        {QStringLiteral("Kərimov"), QStringLiteral("draft"), 0, 0, QString()},
    };
    // The 3rd of this month. A store made on the 1st or 2nd uses that day instead, so the salary
    // is not paid in the future.
    const QDate payDay = qMin(thisMonth.addDays(2), today);
    const qint64 paidAt = qMin(QDateTime(payDay, QTime(11, 30)).toMSecsSinceEpoch(), now);
    // Ten hours into the 1st, but not after paidAt. With a store made at 8:00 on the 1st, both
    // times become `now`, so a salary is not paid before it was computed.
    const qint64 computedAt = qMin(thisMonth.startOfDay().toMSecsSinceEpoch() + 10 * 3600 * 1000LL, paidAt);
    for (const Terms &t : terms) {
        const QVariantMap teacher = db.one(QStringLiteral("SELECT * FROM teachers WHERE last_name = ? AND status = 'active' "
                                                          "AND deleted_at IS NULL"),
                                           {t.lastName});
        // A teacher who is not found is skipped, whereas a salary that could not be stored ends
        // the seeding.
        if (teacher.isEmpty())
            continue;
        // Must come after the attendance sheets above, since the pay of last month depends on
        // them.
        const SalaryComputation pay = computeSalary(db, teacher, lastMonth.year(), lastMonth.month(), today);
        const QVariantMap salary = storeComputedSalary(db, teacher, lastMonth.year(), lastMonth.month(), pay, computedAt);
        if (salary.isEmpty())
            return false;
        const qint64 id = salary.value(QStringLiteral("id")).toLongLong();
        // The total is set in the same statement as the bonus and the deduction, so the three
        // agree; that is why both values are bound twice. A salary meant to be paid is stored as
        // approved here, and the next step moves it on.
        if (db.exec(QStringLiteral("UPDATE salaries SET bonus = ?, deduction = ?, total_amount = hourly_amount + ? - ?, note = ?, "
                                   "status = ? WHERE id = ?"),
                    {t.bonus, t.deduction, t.bonus, t.deduction, nullWhenEmpty(t.note),
                     t.status == QLatin1String("draft") ? QStringLiteral("draft") : QStringLiteral("approved"), id})
            < 0)
            return false;
        // Runs after the update, on a row read again, so that the payment sees the approved status
        // and the final total.
        if (t.status == QLatin1String("paid")
            && !markSalaryPaid(db, db.one(QStringLiteral("SELECT * FROM salaries WHERE id = ?"), {id}), adminId, paidAt, payDay))
            return false;
    }

    // Hand-entered lines: month (0 this, -1 last, -2 the one before), day, type, category,
    // amount in qəpik, description. A day still ahead this month is left out.
    struct Line {
        // monthsBack counts back from this month: 0 is this one, 2 is two months ago, subtracted
        // with addMonths. `day` is the day within that month.
        int monthsBack, day;
        // The type is plain ASCII and is read as Latin-1. Category and description hold letters
        // such as "ə" and must be read as UTF-8.
        const char *type, *category;
        qint64 amount;
        const char *description;
    };
    // Amounts are in qəpik, so the rent of 120000 is 1200 manats. Entries can be added in any
    // sequence, since each is dated on its own.
    static const Line lines[] = {
        {2, 3, "expense", "İcarə", 120000, "Ofis icarəsi: Füzuli küçəsi 45, 2-ci mərtəbə"},
        {2, 9, "expense", "Ləvazimat", 8650, "Markerlər, A4 kağız və qovluqlar"},
        {2, 12, "expense", "Kommunal", 18540, "Elektrik, su və qaz"},
        {2, 14, "expense", "Kommunal", 4500, "İnternet xidməti"},
        {2, 16, "expense", "Reklam", 15000, "Instagram səhifəsində reklam kampaniyası"},
        {2, 22, "income", "Digər", 30000, "Valideynlər üçün seminar: iştirak haqqı"},
        {1, 3, "expense", "İcarə", 120000, "Ofis icarəsi: Füzuli küçəsi 45, 2-ci mərtəbə"},
        {1, 7, "expense", "Ləvazimat", 12430, "Laboratoriya üçün reaktivlər və şüşə qablar"},
        {1, 12, "expense", "Kommunal", 21275, "Elektrik, su və qaz"},
        {1, 14, "expense", "Kommunal", 4500, "İnternet xidməti"},
        {1, 18, "expense", "Reklam", 9000, "Məktəblərin yanında paylanan flayerlər"},
        {1, 25, "expense", "Digər", 12000, "Kondisionerlərin təmiri"},
        {0, 3, "expense", "İcarə", 120000, "Ofis icarəsi: Füzuli küçəsi 45, 2-ci mərtəbə"},
        {0, 6, "expense", "Ləvazimat", 6500, "Printer üçün kartric"},
        {0, 12, "expense", "Kommunal", 24010, "Elektrik, su və qaz (isitmə mövsümü)"},
        {0, 14, "expense", "Kommunal", 4500, "İnternet xidməti"},
        {0, 15, "expense", "Reklam", 20000, "Facebook və Instagram reklamı: qış qəbulu"},
    };
    for (const Line &l : lines) {
        const QDate month = thisMonth.addMonths(-l.monthsBack);
        // qMin holds the day at the month's last one, so an entry for the 31st would still give a
        // valid date in a shorter month. The days now in use go no higher than 25.
        const QDate day(month.year(), month.month(), qMin(l.day, month.daysInMonth()));
        // Concerns this month's entries alone. On the 10th those of the 3rd and 6th are written
        // and those of the 12th, 14th and 15th are left out.
        if (day > today)
            continue;
        // Noon of the day, or `now` when the store is made in the morning of that same day.
        const qint64 written = qMin(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch(), now);
        if (db.exec(QStringLiteral("INSERT INTO transactions(uuid, type, category, amount, description, transaction_date, "
                                   "created_by, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?)"),
                    {newUuid(), QString::fromLatin1(l.type), QString::fromUtf8(l.category), l.amount,
                     QString::fromUtf8(l.description), day.toString(Qt::ISODate), adminId, written, written})
            < 0)
            return false;
    }
    return true;
}

}  // namespace

// Fills the store in one transaction and returns false, with the database's message in `error` if
// that is given, when a step fails. The order is fixed by what each step looks up: accounts,
// students, subjects and rooms, then teachers, groups, exams and attendance, payments, and finance
// last, as salaries need the groups and their sheets. It does not check for rows already there, so
// the store must be empty.
bool seedDemoData(SqliteDb &db, const DevServerOptions &options, QString *error)
{
    // A fixed seed, so repeated runs draw the same students. The draws share one sequence: adding,
    // removing or moving a call changes what comes after it.
    QRandomGenerator gen(20260915);
    // Taken once and handed to the helpers, so that the ages and caps computed from it agree with
    // one another throughout the run.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 day = 24LL * 3600 * 1000;

    // No transaction is open when this fails, so it returns directly and does not go through
    // `fail`, which would roll back.
    if (!db.begin()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    // The message is copied before the rollback, as the rollback is a database call of its own and
    // could replace it.
    auto fail = [&]() {
        if (error)
            *error = db.lastError();
        db.rollback();
        return false;
    };

    // Accounts are dated 400 days back, before the lists, teachers and students that refer to
    // them. The result is the new id, or a negative number on failure.
    auto addUser = [&](const QString &email, const QString &phone, const QString &name, const QString &role) {
        return insertUser(db, {email, phone, name, role, options.demoPassword, options.passwordIterations, now - 400 * day});
    };

    // The order of the list counts: admin, teacher, student, parent. The same entries supply phone
    // and email for the student rows below, so that accounts and records match.
    const auto logins = DevServer::demoLogins();
    const qint64 adminId = addUser(logins[0].email, logins[0].phone, QStringLiteral("Səbinə Rəhimova"), QStringLiteral("admin"));
    const qint64 teacherId = addUser(logins[1].email, logins[1].phone, QStringLiteral("Kamran Əlizadə"), QStringLiteral("teacher"));
    const qint64 studentUserId = addUser(logins[2].email, logins[2].phone, QStringLiteral("Əli Məmmədov"), QStringLiteral("student"));
    const qint64 parentId = addUser(logins[3].email, logins[3].phone, QStringLiteral("Rövşən Məmmədov"), QStringLiteral("parent"));
    if (adminId < 0 || teacherId < 0 || studentUserId < 0 || parentId < 0)
        return fail();
    // These must follow the second, third and fourth entries of kTeachers in the same order, names
    // and phones included, because the link is made by position alone.
    const QList<QPair<QString, QString>> moreTeachers = {
        {QStringLiteral("Leyla Hüseynova"), QStringLiteral("+994501000012")},
        {QStringLiteral("Rəşad Quliyev"), QStringLiteral("+994501000013")},
        {QStringLiteral("Günay Abbasova"), QStringLiteral("+994501000014")},
    };
    // The first demo teacher opens the list, so position 0 is linked to the first entry of
    // kTeachers.
    QList<qint64> teacherUserIds{teacherId};
    for (int i = 0; i < moreTeachers.size(); ++i) {
        // The numbering starts at 2, since the first teacher already has an account from the demo
        // logins.
        teacherUserIds.append(addUser(QStringLiteral("teacher%1@demo.dersova").arg(i + 2), moreTeachers[i].second,
                                      moreTeachers[i].first, QStringLiteral("teacher")));
        if (teacherUserIds.last() < 0)
            return fail();
    }

    // Students: the first is student1's own record, the second and third are parent1's children.
    const QStringList statuses = {QStringLiteral("frozen"), QStringLiteral("graduated"), QStringLiteral("left")};
    // ids[i] is the student made in round i. The parent link and the choice of active students
    // below rely on these positions.
    QList<qint64> ids;
    for (int i = 0; i < 60; ++i) {
        // The random values are drawn for the first three students too, though they are
        // overwritten just below. Skipping the draws would change the students that follow.
        bool male = gen.bounded(2) == 0;
        QString first = male ? kMaleNames[gen.bounded(kMaleNames.size())] : kFemaleNames[gen.bounded(kFemaleNames.size())];
        QString surname = kSurnames[gen.bounded(kSurnames.size())];
        QString father = kFatherNames[gen.bounded(kFatherNames.size())];
        if (i == 0) {
            male = true;
            first = QStringLiteral("Əli");
        } else if (i == 1) {
            male = true;
            first = QStringLiteral("Murad");
        } else if (i == 2) {
            male = false;
            first = QStringLiteral("Aysel");
        }
        // Student 0 and the two children share surname and father name with the parent account,
        // Rövşən Məmmədov.
        if (i <= 2) {
            surname = QStringLiteral("Məmmədov");
            father = QStringLiteral("Rövşən");
        }
        const QString last = male ? surname : surname + QLatin1Char('a');
        const int age = 10 + gen.bounded(8);
        // The birthday was 0 to 364 days ago, so the student has exactly the drawn age of 10 to 17
        // today.
        const QDate birth = QDate::currentDate().addYears(-age).addDays(-gen.bounded(365));
        // Age less six: 10 gives grade 4 and 17 gives 11. The bounds matter only if the range of
        // ages is widened.
        const int grade = qBound(4, age - 6, 11);
        QString status = QStringLiteral("active");
        // The first 45 students stay active. The same 45 is used when their ids are passed to
        // seedGroups, so the two must change together.
        if (i >= 45)
            status = statuses[(i - 45) % 3];
        // The first student was added about 360 days ago and each later one five days after, so
        // the last is about 65 days old. The drawn seconds, up to some five and a half hours, keep
        // the times from looking regular.
        const qint64 created = now - (360 - i * 5) * day - gen.bounded(20000) * 1000LL;
        const QDate registered = QDateTime::fromMSecsSinceEpoch(created).date();
        QVariant leaveDate, leaveReason;
        // Leaving dates are held at yesterday. The last students registered only about 65 days
        // ago, and adding up to 149 or 179 days would run into the future. Frozen students get no
        // leaving date.
        const QDate yesterday = QDate::currentDate().addDays(-1);
        if (status == QLatin1String("left")) {
            leaveDate = qMin(registered.addDays(60 + gen.bounded(90)), yesterday).toString(Qt::ISODate);
            leaveReason = QStringLiteral("Başqa şəhərə köçüb");
        } else if (status == QLatin1String("graduated")) {
            leaveDate = qMin(registered.addDays(120 + gen.bounded(60)), yesterday).toString(Qt::ISODate);
            leaveReason = QStringLiteral("Kursu bitirib");
        }
        // bounded() excludes its upper limit, and starting from 1000000 keeps the part after the
        // prefix at seven digits.
        auto phone = [&]() {
            return kPrefixes[gen.bounded(kPrefixes.size())] + QStringLiteral("%1").arg(gen.bounded(1000000, 9999999));
        };
        // Student 0 takes the phone of the student login, so that account and record agree.
        const QString studentPhone = i == 0 ? logins[2].phone : phone();
        // The first three students carry the parent login's phone. The same number is stored as
        // their WhatsApp number.
        const QString parentPhone = i <= 2 ? logins[3].phone : phone();
        const QString parentName = father + QLatin1Char(' ') + surname;
        // About a third of the students have no email. Student 0 uses the login's address, and no
        // draw is made for that one.
        const QVariant email = i == 0 ? QVariant(logins[2].email)
                                      : (gen.bounded(3) == 0 ? QVariant() : QVariant(QStringLiteral("telebe%1@mail.az").arg(i + 1)));
        // About one student in six has a discount of 10, 20 or 30 percent. seedPayments takes it
        // off the fee, and the reason is stored only when there is a discount.
        const double discount = gen.bounded(6) == 0 ? 10.0 * (1 + gen.bounded(3)) : 0.0;
        if (db.exec(QStringLiteral(
                          "INSERT INTO students(uuid, user_id, first_name, last_name, father_name, birth_date, gender, "
                          "phone, email, address, parent_name, parent_phone, parent_relation, school_name, school_grade, "
                          "status, registration_date, leave_date, leave_reason, id_card_number, discount_percent, "
                          "discount_reason, whatsapp_phone, notify_parent, created_at, updated_at) "
                          "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {newUuid(), i == 0 ? QVariant(studentUserId) : QVariant(), first, last, father,
                       birth.toString(Qt::ISODate), male ? QStringLiteral("male") : QStringLiteral("female"), studentPhone,
                       email,
                       QStringLiteral("Bakı, ") + kStreets[gen.bounded(kStreets.size())] + QStringLiteral(" %1").arg(1 + gen.bounded(150)),
                       parentName, parentPhone, QStringLiteral("Ata"), kSchools[gen.bounded(kSchools.size())],
                       QString::number(grade), status, registered.toString(Qt::ISODate), leaveDate, leaveReason,
                       QStringLiteral("AZE%1").arg(gen.bounded(10000000, 99999999)), discount,
                       discount > 0 ? QVariant(QStringLiteral("Qardaş endirimi")) : QVariant(), parentPhone,
                       gen.bounded(5) != 0 ? 1 : 0, created, created})
            < 0)
            return fail();
        // Appended in every round, whatever the status, so that positions and students stay in
        // step.
        ids.append(db.lastInsertId());
    }
    // Positions 1 and 2, the two children of the parent account. Student 0 has the same father
    // name but is not linked here.
    for (int child : {1, 2}) {
        if (db.exec(QStringLiteral("INSERT INTO parent_children(parent_user_id, student_id) VALUES(?, ?)"),
                      {parentId, ids[child]}) < 0)
            return fail();
    }

    // Between the accounts at 400 days and the first teacher at 380.
    const qint64 listsCreated = now - 390 * day;
    // Written before the teachers and groups, which find subjects by name.
    for (const auto &[name, description] : kSubjects) {
        if (db.exec(QStringLiteral("INSERT INTO subjects(uuid, name, description, created_at, updated_at) VALUES(?,?,?,?,?)"),
                    {newUuid(), name, nullWhenEmpty(description), listsCreated, listsCreated}) < 0)
            return fail();
    }
    for (const DemoRoom &r : kRooms) {
        if (db.exec(QStringLiteral("INSERT INTO rooms(uuid, name, capacity, description, is_active, created_at, "
                                   "updated_at) VALUES(?,?,?,?,?,?,?)"),
                    {newUuid(), r.name, r.capacity, nullWhenEmpty(r.description), r.active, listsCreated, listsCreated}) < 0)
            return fail();
    }

    if (!seedTeachers(db, teacherUserIds, now))
        return fail();
    // Positions 0 to 44 are exactly the active students, student 0 first. Groups come after
    // teachers because their rows look the teacher up.
    if (!seedGroups(db, ids.mid(0, 45), now))
        return fail();

    QJsonObject hours;
    const QStringList weekdays = {QStringLiteral("monday"), QStringLiteral("tuesday"), QStringLiteral("wednesday"),
                                  QStringLiteral("thursday"), QStringLiteral("friday")};
    for (const QString &d : weekdays)
        hours.insert(d, QJsonObject{{QStringLiteral("open"), QStringLiteral("09:00")},
                                    {QStringLiteral("close"), QStringLiteral("20:00")},
                                    {QStringLiteral("closed"), false}});
    hours.insert(QStringLiteral("saturday"), QJsonObject{{QStringLiteral("open"), QStringLiteral("10:00")},
                                                         {QStringLiteral("close"), QStringLiteral("16:00")},
                                                         {QStringLiteral("closed"), false}});
    // A closed day keeps the same three keys, with null times, so that a reader finds one shape
    // for the whole week.
    hours.insert(QStringLiteral("sunday"), QJsonObject{{QStringLiteral("open"), QJsonValue::Null},
                                                       {QStringLiteral("close"), QJsonValue::Null},
                                                       {QStringLiteral("closed"), true}});
    // The holidays are written as full dates of the current year alone; a store made in another
    // year gets that year's.
    const int year = QDate::currentDate().year();
    QJsonArray holidays;
    for (const QString &md : {QStringLiteral("01-01"), QStringLiteral("01-02"), QStringLiteral("03-08"),
                              QStringLiteral("03-20"), QStringLiteral("03-21"), QStringLiteral("03-22"),
                              QStringLiteral("03-23"), QStringLiteral("03-24"), QStringLiteral("05-09"),
                              QStringLiteral("05-28"), QStringLiteral("06-15"), QStringLiteral("06-26"),
                              QStringLiteral("11-08"), QStringLiteral("11-09"), QStringLiteral("12-31")})
        holidays.append(QStringLiteral("%1-%2").arg(year).arg(md));
    const QJsonObject links{{QStringLiteral("instagram"), QStringLiteral("https://instagram.com/dersova.demo")},
                            {QStringLiteral("facebook"), QStringLiteral("https://facebook.com/dersova.demo")},
                            {QStringLiteral("whatsapp"), QStringLiteral("https://wa.me/994502223344")},
                            {QStringLiteral("website"), QStringLiteral("https://dersova.az")}};
    const QJsonArray phones{QStringLiteral("+994502223344"), QStringLiteral("+994124405566")};
    // The lists and objects go into text columns as compact JSON. The row is dated 400 days back
    // and last changed 30 days ago, like settings that have been in use.
    if (db.exec(QStringLiteral("INSERT INTO settings(uuid, center_name, address, phones, email, social_links, "
                                 "working_hours, holidays, currency, tax_id, callmebot_admin_phone, created_at, "
                                 "updated_at) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {newUuid(), QStringLiteral("Dersova Təhsil Mərkəzi"),
                   QStringLiteral("Bakı, Nəsimi rayonu, Füzuli küçəsi 45"),
                   compactJson(phones),
                   QStringLiteral("info@dersova.az"),
                   compactJson(links),
                   compactJson(hours),
                   compactJson(holidays), QStringLiteral("AZN"),
                   QStringLiteral("1234567891"), QStringLiteral("+994502223344"), now - 400 * day, now - 30 * day})
        < 0)
        return fail();
    // Before seedFinance, whose inserts give way to attendance rows that already exist.
    if (!seedExamsAndAttendance(db, now))
        return fail();
    // Needs the group members and their joining dates, and the admin's id as the one who received
    // the money.
    if (!seedPayments(db, adminId, now))
        return fail();
    if (!seedFinance(db, adminId, now))
        return fail();
    // Until this succeeds nothing is kept; a failed commit is rolled back like any other failed
    // step.
    if (!db.commit())
        return fail();
    return true;
}

}  // namespace dersova::devserver
