// The record declarations: what a create and an update send (a field without a value left out or
// sent as null), reading the records back from the wire and from their cache rows, and the
// lenient and strict parts of reading subjects and rooms.
#include "data/remote/dto/catalog_dto.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/dto/student_dto.h"

#include <QJsonDocument>
#include <QTest>

using namespace dersova;

namespace {

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

Subject subject(const QString &name, std::optional<QString> description = std::nullopt)
{
    Subject s;
    s.uuid = "00000000-0000-4000-8000-000000000001";
    s.id = 1;
    s.name = name;
    s.description = std::move(description);
    return s;
}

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

Student student()
{
    Student s;
    s.id = 7;
    s.uuid = "00000000-0000-4000-8000-000000000007";
    s.userId = 3;
    s.firstName = "Aysel";
    s.lastName = "Məmmədova";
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
    T sent = decl.fromJson(decl.toJson(record, Absent::sendNull));
    T expected = record;
    dropReadOnly(expected);
    QVERIFY(sent == expected);
    QVERIFY(decl.fromColumns(decl.toColumns(record)) == record);
}

} // namespace

Q_DECLARE_METATYPE(dersova::Absent)

class TestRecords : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("room created") << "room" << Absent::omit << R"({"capacity":12,"is_active":false,"name":"101","uuid":"00000000-0000-4000-8000-000000000002"})";
        QTest::newRow("room updated: description cleared")
            << "room" << Absent::sendNull << R"({"capacity":12,"description":null,"is_active":false,"name":"101","uuid":"00000000-0000-4000-8000-000000000002"})";
        QTest::newRow("student created: only what has a value, never read-only fields")
            << "student" << Absent::omit
            << R"({"birth_date":"0987-03-07","discount_percent":12.5,"first_name":"Aysel","gender":"female","last_name":"Məmmədova","notify_parent":false,"phone":"+994501112233","status":"frozen","uuid":"00000000-0000-4000-8000-000000000007"})";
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
            s.callmebotApikey = QString();
            written = StudentDto::toJson(s, absent);
        } else {
            Setting s = Setting::defaults();
            s.uuid = "00000000-0000-4000-8000-000000000050";
            s.centerName = "Mərkəz";
            s.phones = {"+994501234567"};
            s.holidays = {QDateTime(QDate(2025, 3, 21), QTime(0, 0))};
            s.hasCallmebotApikey = true;
            s.callmebotAdminApikey = " 1234567 ";
            written = SettingDto::toJson(s);
        }
        QCOMPARE(compact(written), json);
    }

    void roundTrip()
    {
        roundTrips<Subject>(SubjectDto::record(), subject("Fizika", "Mexanika"), [](Subject &s) { s.id.reset(); });
        roundTrips<Room>(RoomDto::record(), room("A-1", 30, "Proyektor", false), [](Room &) {});
        roundTrips<Student>(StudentDto::record(), student(), [](Student &s) {
            s.id.reset();
            s.userId.reset();
            s.photoPath.reset();
        });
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
        QVERIFY(!row.contains("callmebot_apikey") && !row.contains("has_callmebot_apikey"));
        QVERIFY(row.value("created_at_ms").toLongLong() > 0 && row.value("updated_at_ms").toLongLong() > 0);
        QVERIFY(row.value("deleted_at_ms").isNull());
        QCOMPARE(row.value("notify_parent").toInt(), 0);
        const Student back = StudentDto::record().fromColumns(row);
        QVERIFY(!back.callmebotApikey && !back.hasCallmebotApikey);
    }

    void roomReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<bool>("active");
        QTest::newRow("absent members") << QByteArray(R"({"name":"101"})") << 20 << true;
        QTest::newRow("capacity 12.0") << QByteArray(R"({"capacity":12.0})") << 12 << true;
        QTest::newRow("capacity 12.7 truncated") << QByteArray(R"({"capacity":12.7})") << 12 << true;
        QTest::newRow("null members keep defaults") << QByteArray(R"({"capacity":null,"is_active":null})") << 20 << true;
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

    void wrongTypesFailTheRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member");
        QTest::newRow("room capacity as text") << QByteArray(R"({"capacity":"12"})") << "capacity";
        QTest::newRow("room active as text") << QByteArray(R"({"is_active":"yes"})") << "is_active";
        QTest::newRow("subject name as number") << QByteArray(R"({"name":5})") << "name";
        QTest::newRow("subject id as text") << QByteArray(R"({"id":"5"})") << "id";
    }

    void wrongTypesFailTheRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        QString message;
        try {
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
