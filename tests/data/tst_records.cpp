// The record declarations: what a create and an update send (a field without a value left out or
// sent as null), reading the records back from the wire and from their cache rows, and which
// members are read leniently (numbers sent as text, unusable values) and which still refuse a
// value of the wrong type.
#include "data/remote/dto/catalog_dto.h"
#include "data/remote/dto/exam_dto.h"
#include "data/remote/dto/group_dto.h"
#include "data/remote/dto/schedule_dto.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/dto/student_dto.h"
#include "data/remote/dto/teacher_dto.h"

#include <QJsonDocument>
#include <QTest>

using namespace dersova;

namespace {

// QJsonObject writes its keys in sorted order, so equal objects give equal text. The expected
// strings in writes_data() must therefore list their keys alphabetically and without spaces.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Text that is not valid JSON, or not an object, gives an empty object instead of an error. A
// typing mistake in a test literal would then look like a record whose members are all absent.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The id is filled in although it is read-only, so writes() can show that it stays out of the sent
// JSON and roundTrip() has to reset it before comparing.
Subject subject(const QString &name, std::optional<QString> description = std::nullopt)
{
    Subject s;
    s.uuid = "00000000-0000-4000-8000-000000000001";
    s.id = 1;
    s.name = name;
    s.description = std::move(description);
    return s;
}

// No id is set, which is why the room's entry in roundTrip() has nothing to drop.
Room room(const QString &name, int capacity, std::optional<QString> description, bool active)
{
    Room r;
    r.uuid = "00000000-0000-4000-8000-000000000002";
    r.name = name;
    r.capacity = capacity;
    r.description = std::move(description);
    r.isActive = active;
    return r;
}

// The id, the user id and the photo path are set so that the tests can prove they are not sent.
// The status and the notify flag differ from the defaults, active and true, so a value lost on the
// way cannot pass by falling back to its default.
Student student()
{
    Student s;
    s.id = 7;
    s.uuid = "00000000-0000-4000-8000-000000000007";
    s.userId = 3;
    s.firstName = "Aysel";
    s.lastName = "Məmmədova";
    // A year of three digits checks the padding: it must be written as "0987-03-07", not
    // "987-03-07".
    s.birthDate = QDate(987, 3, 7);
    s.gender = Gender::female;
    s.phone = "+994501112233";
    s.photoPath = "photos/a.png";
    s.status = StudentStatus::frozen;
    s.discountPercent = 12.5;
    s.notifyParent = false;
    return s;
}

// Everything a record declares survives the trip through the wire form (read-only fields
// excepted, which are never sent) and through its cache row.
template<typename T>
void roundTrips(const RecordSpec<T> &decl, T record, const std::function<void(T &)> &dropReadOnly)
{
    // With sendNull the fields without a value travel as explicit nulls, so this also checks that
    // a null is read back as no value.
    T sent = decl.fromJson(decl.toJson(record, Absent::sendNull));
    T expected = record;
    // The expectation is a copy with the unsent fields cleared. The record itself stays whole for
    // the cache comparison below.
    dropReadOnly(expected);
    QVERIFY(sent == expected);
    // The cache row has to restore the read-only fields as well, so the comparison is with the
    // full record.
    QVERIFY(decl.fromColumns(decl.toColumns(record)) == record);
}


template<typename V>
QString shown(const std::optional<V> &v)
{
    // An empty optional becomes "none", which keeps it apart from a zero, shown as "0".
    if (!v)
        return QStringLiteral("none");
    // The branches are chosen at compile time because QString::number() has no overload for dates;
    // an ordinary if would not compile for them. Doubles use its default format, so 12.5 gives
    // "12.5" and 50.0 gives "50".
    if constexpr (std::is_same_v<V, QDate>)
        return v->toString(Qt::ISODate);
    else if constexpr (std::is_same_v<V, QDateTime>)
        return v->toString(Qt::ISODate);
    else
        return QString::number(*v);
}

template<typename V>
QString shown(const V &v)
{
    // Wrapping the value hands it to the overload above. For an optional argument the compiler
    // prefers that more specialised overload, so this call does not come back here.
    return shown(std::optional<V>(v));
}

// The members a record reads, by JSON key, as text ("none" for no value).
QMap<QString, QString> readMembers(const QString &record, const QJsonObject &o)
{
    // The record name comes from the test row and picks the reader. The returned map is keyed by
    // JSON key, so a new row works only if its key is listed in the matching branch.
    if (record == "group") {
        // A list item wraps the group together with values that are not part of Group itself, here
        // the student count and the room's name.
        const GroupListItem item = GroupDto::listItemFromJson(o);
        const Group &g = item.group;
        return {{"id", shown(g.id)}, {"subject_id", shown(g.subjectId)}, {"teacher_id", shown(g.teacherId)},
                {"room_id", shown(g.roomId)}, {"max_capacity", shown(g.maxCapacity)}, {"monthly_fee", shown(g.monthlyFee)},
                {"start_date", shown(g.startDate)}, {"students_count", shown(item.studentsCount)}, {"name", g.name},
                {"status", groupStatusValue(g.status)}, {"room", item.roomName.value_or("none")}};
    }
    if (record == "schedule") {
        const Schedule sc = ScheduleDto::fromJson(o);
        return {{"id", shown(sc.id)}, {"group_id", shown(sc.groupId)}, {"room_id", shown(sc.roomId)},
                {"day_of_week", shown(dayOfWeekNumber(sc.dayOfWeek))}, {"valid_from", shown(sc.validFrom)},
                {"is_active", sc.isActive ? "true" : "false"}};
    }
    if (record == "teacher") {
        const Teacher t = TeacherDto::fromJson(o);
        return {{"user_id", shown(t.userId)}, {"hourly_rate", shown(t.hourlyRate)}, {"monthly_salary", shown(t.monthlySalary)},
                {"rating", shown(t.rating)}, {"birth_date", shown(t.birthDate)}, {"first_name", t.firstName}};
    }
    if (record == "student") {
        const Student st = StudentDto::fromJson(o);
        return {{"id", shown(st.id)}, {"discount_percent", shown(st.discountPercent)}, {"birth_date", shown(st.birthDate)},
                {"created_at", shown(st.createdAt)}};
    }
    if (record == "subject") {
        const Subject su = SubjectDto::record().fromJson(o);
        return {{"id", shown(su.id)}, {"created_at", shown(su.createdAt)}};
    }
    if (record == "exam") {
        const Exam e = ExamDto::fromJson(o);
        // The group's id is entered under two keys because the JSON can give it in two ways: flat
        // as "group_id", or as the "id" of a nested "group" object. Each row looks it up under the
        // key it sent.
        return {{"id", shown(e.id)}, {"group_id", shown(e.groupId)}, {"group", shown(e.groupId)},
                {"grades_count", shown(e.gradesCount)}, {"max_score", shown(e.maxScore)}};
    }
    // There is no check of the name here, so any record name not matched above is read as a grade.
    const GradeRow row = GradeRowDto::fromJson(o);  // "grade"
    return {{"student_id", shown(row.studentId)}, {"grade_id", shown(row.gradeId)}, {"score", shown(row.score)}};
}

} // namespace

// Lets Qt Test carry the enum through a data column and QFETCH. The macro has to stand at global
// scope, hence the qualified name and the place after the namespace is closed.
Q_DECLARE_METATYPE(dersova::Absent)

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a record name, resolved in writes(), with the full JSON expected for it. Omit
    // leaves a field without a value out of the object; sendNull writes it as null, which clears
    // the value the server holds.
    void writes_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<Absent>("absent");
        QTest::addColumn<QString>("json");
        QTest::newRow("subject created without description")
            << "subject" << Absent::omit << R"({"name":"Riyaziyyat","uuid":"00000000-0000-4000-8000-000000000001"})";
        QTest::newRow("subject updated without description: cleared")
            << "subject" << Absent::sendNull << R"({"description":null,"name":"Riyaziyyat","uuid":"00000000-0000-4000-8000-000000000001"})";
        QTest::newRow("subject with description")
            << "subject+description" << Absent::omit << R"({"description":"Cəbr","name":"Riyaziyyat","uuid":"00000000-0000-4000-8000-000000000001"})";
        // The missing description leaves no trace here, but the false flag is still written: a
        // plain field always has a value, and false is not treated as absent.
        QTest::newRow("room created") << "room" << Absent::omit << R"({"capacity":12,"is_active":false,"name":"101","uuid":"00000000-0000-4000-8000-000000000002"})";
        QTest::newRow("room updated: description cleared")
            << "room" << Absent::sendNull << R"({"capacity":12,"description":null,"is_active":false,"name":"101","uuid":"00000000-0000-4000-8000-000000000002"})";
        QTest::newRow("student created: only what has a value, never read-only fields")
            << "student" << Absent::omit
            << R"({"birth_date":"0987-03-07","discount_percent":12.5,"first_name":"Aysel","gender":"female","last_name":"Məmmədova","notify_parent":false,"phone":"+994501112233","status":"frozen","uuid":"00000000-0000-4000-8000-000000000007"})";
        // The uuid and the messaging key are exceptions to sendNull: without a usable value they
        // are left out, while the other optional fields go out as null. The plain fields show
        // their defaults: empty names, a zero discount, true and "active".
        QTest::newRow("student without uuid or key: neither is sent, not even as null")
            << "student-empty" << Absent::sendNull
            << R"({"address":null,"birth_date":null,"discount_percent":0,"discount_reason":null,"email":null,"father_name":null,"first_name":"","gender":null,"id_card_number":null,"last_name":"","leave_date":null,"leave_reason":null,"notify_parent":true,"parent_name":null,"parent_phone":null,"parent_relation":null,"phone":null,"registration_date":null,"school_grade":null,"school_name":null,"status":"active","whatsapp_phone":null})";
        QTest::newRow("settings: optional fields always as null, no identity, key trimmed")
            << "setting" << Absent::sendNull
            << R"({"address":null,"callmebot_admin_apikey":"1234567","callmebot_admin_phone":null,"center_name":"Mərkəz","currency":"AZN","email":null,"holidays":["2025-03-21"],"logo_path":null,"phones":["+994501234567"],"social_links":{},"tax_id":null,"working_hours":{}})";
    }

    void writes()
    {
        QFETCH(QString, record);
        QFETCH(Absent, absent);
        QFETCH(QString, json);
        QJsonObject written;
        if (record == "subject")
            written = SubjectDto::record().toJson(subject("Riyaziyyat"), absent);
        else if (record == "subject+description")
            written = SubjectDto::record().toJson(subject("Riyaziyyat", "Cəbr"), absent);
        else if (record == "room")
            written = RoomDto::record().toJson(room("101", 12, std::nullopt, false), absent);
        else if (record == "student")
            written = StudentDto::toJson(student(), absent);
        else if (record == "student-empty") {
            Student s;
            // An optional that holds an empty string is not the same as one without a value. This
            // covers the first case, which must not be sent either.
            s.callmebotApikey = QString();
            written = StudentDto::toJson(s, absent);
        } else {
            Setting s = Setting::defaults();
            // The uuid and the flag below are set so that their absence from the expected JSON
            // means something.
            s.uuid = "00000000-0000-4000-8000-000000000050";
            s.centerName = "Mərkəz";
            s.phones = {"+994501234567"};
            // Holidays are held as date and time but written as plain dates, so midnight on 21
            // March 2025 becomes "2025-03-21".
            s.holidays = {QDateTime(QDate(2025, 3, 21), QTime(0, 0))};
            s.hasCallmebotApikey = true;
            s.callmebotAdminApikey = " 1234567 ";
            // SettingDto::toJson() is called without an Absent value: optional settings go out as
            // null, apart from the messaging key, which is left out when blank.
            written = SettingDto::toJson(s);
        }
        // The whole text is compared, so an unexpected extra member fails the test just as a
        // missing one does.
        QCOMPARE(compact(written), json);
    }

    void roundTrip()
    {
        // The lambda clears the fields that toJson() does not send. A new read-only field filled
        // in by the helpers above has to be reset here too.
        roundTrips<Subject>(SubjectDto::record(), subject("Fizika", "Mexanika"), [](Subject &s) { s.id.reset(); });
        roundTrips<Room>(RoomDto::record(), room("A-1", 30, "Proyektor", false), [](Room &) {});
        roundTrips<Student>(StudentDto::record(), student(), [](Student &s) {
            s.id.reset();
            s.userId.reset();
            s.photoPath.reset();
        });
        // This record goes through the cache row alone, because toJson() leaves out its uuid and
        // its key flag and the wire trip could not give back an equal record.
        Setting setting = SettingDto::fromJson(parsed(R"({"uuid":"00000000-0000-4000-8000-000000000050","center_name":"M",
            "phones":["1"],"social_links":{"ig":"x"},"working_hours":{"mon":{"open":"09:00"}},
            "holidays":["2025-03-21T00:00:00"],"has_callmebot_apikey":true})"));
        QVERIFY(SettingDto::record().fromColumns(SettingDto::record().toColumns(setting)) == setting);
    }

    // The cache keeps neither messaging key, and a record without time stamps is stored as written now.
    void cacheRowRules()
    {
        Student s = student();
        s.callmebotApikey = "1234567";
        s.hasCallmebotApikey = true;
        const Columns row = StudentDto::record().toColumns(s);
        // The columns must be missing altogether, not merely empty, so neither the key nor the
        // hint that one exists reaches the local database.
        QVERIFY(!row.contains("callmebot_apikey") && !row.contains("has_callmebot_apikey"));
        // student() sets no time stamps, so positive values here must have been filled in by
        // toColumns().
        QVERIFY(row.value("created_at_ms").toLongLong() > 0 && row.value("updated_at_ms").toLongLong() > 0);
        QVERIFY(row.value("deleted_at_ms").isNull());
        QCOMPARE(row.value("notify_parent").toInt(), 0);
        const Student back = StudentDto::record().fromColumns(row);
        // Once a student has been read from the cache, the flag says there is no key even though
        // the record stored had one. It cannot be relied on for a cached student.
        QVERIFY(!back.callmebotApikey && !back.hasCallmebotApikey);
    }

    void roomReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<bool>("active");
        // Shows the defaults the other rows fall back to: a capacity of 20 and an active room.
        QTest::newRow("absent members") << QByteArray(R"({"name":"101"})") << 20 << true;
        QTest::newRow("capacity 12.0") << QByteArray(R"({"capacity":12.0})") << 12 << true;
        // The fraction is cut off, not rounded: 12.7 gives 12, where rounding would give 13.
        QTest::newRow("capacity 12.7 truncated") << QByteArray(R"({"capacity":12.7})") << 12 << true;
        // On reading, null counts as absent and does not turn into zero or false.
        QTest::newRow("null members keep defaults") << QByteArray(R"({"capacity":null,"is_active":null})") << 20 << true;
        // A number is accepted for the flag, with 0 as false. A text is refused, as
        // wrongTypesFailTheRead() shows.
        QTest::newRow("inactive as 0") << QByteArray(R"({"is_active":0})") << 20 << false;
    }

    void roomReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, capacity);
        QFETCH(bool, active);
        const Room r = RoomDto::record().fromJson(parsed(json));
        QCOMPARE(r.capacity, capacity);
        QCOMPARE(r.isActive, active);
    }

    // Each row sets one member of an otherwise plain record and reads the record: the member's
    // value as read, or the failure of the whole read.
    void numbersAsTextAndUnusableValues_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("read");
        // Undefined is the mark for "leave the member out". It is a different case from JSON null,
        // which is inserted as a real value.
        const QJsonValue undefined(QJsonValue::Undefined);
        const QJsonObject object{{"x", 1}};
        // Builds the same short text that the test body makes from a failure, so refused("room")
        // equals "malformed room".
        auto refused = [](const char *key) { return QStringLiteral("malformed %1").arg(key); };
        // Groups: every number leniently, as toInt/toDouble read it.
        QTest::newRow("group subject_id as text") << "group" << "subject_id" << QJsonValue("7") << "7";
        QTest::newRow("group teacher_id as text") << "group" << "teacher_id" << QJsonValue(" 12 ") << "12";
        // A required id that is missing or unusable is read as 0, while the optional room_id
        // further down is read as no value.
        QTest::newRow("group teacher_id missing") << "group" << "teacher_id" << undefined << "0";
        QTest::newRow("group subject_id an object") << "group" << "subject_id" << QJsonValue(object) << "0";
        // Text is read as an integer or not at all: "7.5" gives 0, not 7. A JSON number is treated
        // differently, as the max_capacity row with 19.9 shows.
        QTest::newRow("group subject_id a fraction in text") << "group" << "subject_id" << QJsonValue("7.5") << "0";
        QTest::newRow("group id as text") << "group" << "id" << QJsonValue("41") << "41";
        // 8589934592 is 2 to the power of 33, so it comes through only if the id is kept in 64
        // bits from the parsing to the field.
        QTest::newRow("group id beyond int") << "group" << "id" << QJsonValue("8589934592") << "8589934592";
        QTest::newRow("group room_id as text") << "group" << "room_id" << QJsonValue("3") << "3";
        QTest::newRow("group room_id unusable") << "group" << "room_id" << QJsonValue("abc") << "none";
        QTest::newRow("group max_capacity as text") << "group" << "max_capacity" << QJsonValue("20") << "20";
        // The default of 15 stands in for a missing or null member only. A value that is present
        // but unusable gives 0, as the row with "abc" shows.
        QTest::newRow("group max_capacity missing") << "group" << "max_capacity" << undefined << "15";
        QTest::newRow("group max_capacity null") << "group" << "max_capacity" << QJsonValue(QJsonValue::Null) << "15";
        QTest::newRow("group max_capacity unusable") << "group" << "max_capacity" << QJsonValue("abc") << "0";
        QTest::newRow("group max_capacity truncated") << "group" << "max_capacity" << QJsonValue(19.9) << "19";
        QTest::newRow("group monthly_fee as text") << "group" << "monthly_fee" << QJsonValue("75.5") << "75.5";
        // A boolean is not taken as the number 1; it counts as unusable and gives 0.
        QTest::newRow("group monthly_fee unusable") << "group" << "monthly_fee" << QJsonValue(true) << "0";
        QTest::newRow("group students_count as text") << "group" << "students_count" << QJsonValue("9") << "9";
        QTest::newRow("group students_count an object") << "group" << "students_count" << QJsonValue(object) << "0";
        QTest::newRow("group start_date a number") << "group" << "start_date" << QJsonValue(20250301) << "none";
        // A group's name accepts a number and keeps its text, whereas a teacher's first name
        // refuses one.
        QTest::newRow("group name a number") << "group" << "name" << QJsonValue(5) << "5";
        QTest::newRow("group name an object") << "group" << "name" << QJsonValue(object) << "";
        // An unreadable status falls back to active, so the group stays in the list and the read
        // goes on.
        QTest::newRow("group status unusable") << "group" << "status" << QJsonValue(object) << "active";
        // The one refusal among the groups: the room has to be a nested object, and a bare text
        // there fails the whole record.
        QTest::newRow("group room not an object") << "group" << "room" << QJsonValue("101") << refused("room");
        // Lesson times: the ids and the day leniently; the flag is a boolean.
        QTest::newRow("schedule day_of_week as text") << "schedule" << "day_of_week" << QJsonValue("3") << "3";
        // An unreadable day becomes day 1, so the lesson time is still read.
        QTest::newRow("schedule day_of_week unusable") << "schedule" << "day_of_week" << QJsonValue("x") << "1";
        QTest::newRow("schedule group_id as text") << "schedule" << "group_id" << QJsonValue("4") << "4";
        QTest::newRow("schedule room_id as text") << "schedule" << "room_id" << QJsonValue("5") << "5";
        QTest::newRow("schedule id as text") << "schedule" << "id" << QJsonValue("9") << "9";
        QTest::newRow("schedule valid_from an object") << "schedule" << "valid_from" << QJsonValue(object) << "none";
        QTest::newRow("schedule is_active as text") << "schedule" << "is_active" << QJsonValue("yes") << refused("is_active");
        // Teachers: the amounts and the rating leniently; ids and texts by their JSON type.
        QTest::newRow("teacher hourly_rate as text") << "teacher" << "hourly_rate" << QJsonValue("12.5") << "12.5";
        // An unusable rate becomes 0, while an unusable rating below becomes no value, since a
        // rating may be missing.
        QTest::newRow("teacher hourly_rate unusable") << "teacher" << "hourly_rate" << QJsonValue("abc") << "0";
        QTest::newRow("teacher monthly_salary as text") << "teacher" << "monthly_salary" << QJsonValue("900") << "900";
        QTest::newRow("teacher rating as text") << "teacher" << "rating" << QJsonValue("4.5") << "4.5";
        QTest::newRow("teacher rating unusable") << "teacher" << "rating" << QJsonValue("abc") << "none";
        QTest::newRow("teacher birth_date a number") << "teacher" << "birth_date" << QJsonValue(19870305) << "none";
        QTest::newRow("teacher user_id as text") << "teacher" << "user_id" << QJsonValue("5") << refused("user_id");
        QTest::newRow("teacher first_name a number") << "teacher" << "first_name" << QJsonValue(5) << refused("first_name");
        // Students: the discount may be a numeric text; dates never fail the read.
        QTest::newRow("student discount as text") << "student" << "discount_percent" << QJsonValue("12.5") << "12.5";
        // Numeric text is accepted for the discount, but other text fails the read. A silent 0
        // would look like a real discount of nothing.
        QTest::newRow("student discount unusable")
            << "student" << "discount_percent" << QJsonValue("abc") << refused("discount_percent");
        QTest::newRow("student birth_date a number") << "student" << "birth_date" << QJsonValue(5) << "none";
        QTest::newRow("student created_at an object") << "student" << "created_at" << QJsonValue(object) << "none";
        QTest::newRow("student id as text") << "student" << "id" << QJsonValue("7") << refused("id");
        QTest::newRow("subject created_at a number") << "subject" << "created_at" << QJsonValue(5) << "none";
        // Exams: the ids and the count leniently; the maximum is a number or a numeric text.
        QTest::newRow("exam grades_count as text") << "exam" << "grades_count" << QJsonValue("2") << "2";
        QTest::newRow("exam grades_count unusable") << "exam" << "grades_count" << QJsonValue(object) << "0";
        QTest::newRow("exam group_id as text") << "exam" << "group_id" << QJsonValue("3") << "3";
        // The id sits inside the nested object, and the number in its text ends up in the same
        // field as a flat group_id.
        QTest::newRow("exam group id as text") << "exam" << "group" << QJsonValue(QJsonObject{{"id", "4"}}) << "4";
        QTest::newRow("exam id as text") << "exam" << "id" << QJsonValue("8") << "8";
        QTest::newRow("exam max_score as text") << "exam" << "max_score" << QJsonValue("50") << "50";
        QTest::newRow("exam max_score unusable") << "exam" << "max_score" << QJsonValue("abc") << refused("max_score");
        QTest::newRow("grade student_id as text") << "grade" << "student_id" << QJsonValue("5") << "5";
        // Without a usable student the grade row belongs to nobody, so it is refused, although ids
        // of groups and teachers fall back to 0 in a group.
        QTest::newRow("grade student_id unusable") << "grade" << "student_id" << QJsonValue("abc") << refused("student_id");
        QTest::newRow("grade grade_id as text") << "grade" << "grade_id" << QJsonValue("6") << "6";
        QTest::newRow("grade score unusable") << "grade" << "score" << QJsonValue("abc") << refused("score");
    }

    void numbersAsTextAndUnusableValues()
    {
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, read);
        // The base object is kept small, so that what is read or refused comes from the member
        // under test.
        QJsonObject o{{"uuid", "00000000-0000-4000-8000-000000000001"}};
        // A lesson time needs its start and end beside that member, so both are supplied in
        // advance.
        if (record == "schedule") {
            o.insert("start_time", "09:00");
            o.insert("end_time", "10:00");
        }
        // The student is supplied first because a grade cannot be read without one. When a row
        // tests student_id itself, the insert below replaces this 1.
        if (record == "grade")
            o.insert("student_id", 1);
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        QString got;
        try {
            // The fallback text differs from "none", so a key that readMembers() does not list is
            // seen as a mistake in the test and not as a missing value.
            got = readMembers(record, o).value(key, QStringLiteral("not read"));
        } catch (const UnknownFailure &f) {
            const QString prefix = QStringLiteral("Serverdən gələn cavab düzgün formatda deyil (");
            // Cuts a format failure down to its member: "... deyil (room)" loses the prefix to
            // leave "room)", then the closing bracket, and becomes "malformed room". Any other
            // message is kept whole, so a mismatch shows it in full.
            got = f.message().startsWith(prefix) ? "malformed " + f.message().mid(prefix.size()).chopped(1) : f.message();
        }
        QCOMPARE(got, read);
    }

    void wrongTypesFailTheRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member");
        // Rooms refuse numbers sent as text, unlike the capacity of a group, which takes "20" as
        // 20.
        QTest::newRow("room capacity as text") << QByteArray(R"({"capacity":"12"})") << "capacity";
        QTest::newRow("room active as text") << QByteArray(R"({"is_active":"yes"})") << "is_active";
        QTest::newRow("subject name as number") << QByteArray(R"({"name":5})") << "name";
        QTest::newRow("subject id as text") << QByteArray(R"({"id":"5"})") << "id";
    }

    void wrongTypesFailTheRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        // Stays empty when the read succeeds, so a value wrongly accepted fails the comparison at
        // the end without a separate check.
        QString message;
        try {
            // The member name also picks the reader: the two room fields go to the room and any
            // other name to the subject. A new room row needs its member added to this condition.
            if (member == "capacity" || member == "is_active")
                RoomDto::record().fromJson(parsed(json));
            else
                SubjectDto::record().fromJson(parsed(json));
        } catch (const UnknownFailure &f) {
            message = f.message();
        }
        QCOMPARE(message, QString("Serverdən gələn cavab düzgün formatda deyil (%1)").arg(member));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
