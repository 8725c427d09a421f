// One user after another on the same program: an administrator loads every kept list and state
// holder, signs out, and a teacher signs in. Nothing the administrator loaded or chose may reach
// the teacher: each holder, asked for again as the teacher's screens ask for it, holds only
// records the server lets the teacher read.
#include "app/app_container.h"
#include "app/async_value.h"
#include "features/attendance/attendance_controller.h"
#include "features/attendance/attendance_providers.h"
#include "features/groups/groups_controller.h"
#include "features/groups/groups_providers.h"
#include "features/rooms/rooms_providers.h"
#include "features/schedule/schedule_providers.h"
#include "features/schedule/schedules_controller.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_providers.h"
#include "features/students/students_controller.h"
#include "features/students/students_providers.h"
#include "features/subjects/subjects_providers.h"
#include "features/teachers/teachers_controller.h"
#include "features/teachers/teachers_providers.h"
#include "shell/router.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"

#include <QDate>
#include <algorithm>
#include <QJsonArray>
#include <QSet>
#include <QtTest>
#include <functional>

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::DevServerProcess;

namespace {

using Held = std::optional<QSet<QString>>;  // none while the holder is still loading

// What a list holder shows: none while loading or reloading, nothing after an error.
template<typename Controller, typename Key>
Held listHeld(Controller *c, Key key)
{
    if (c->kind() == ListControllerBase::Kind::Loading || c->isBusy())
        return std::nullopt;
    QSet<QString> out;
    if (const auto *loaded = c->loaded())
        for (const auto &item : loaded->items)
            out.insert(key(item));
    return out;
}

template<typename T, typename Key>
Held valueHeld(AsyncValue<QList<T>> *v, Key key)
{
    if (v->isLoading())
        return std::nullopt;
    QSet<QString> out;
    for (const T &item : v->valueOr({}))
        out.insert(key(item));
    return out;
}

const auto byUuid = [](const auto &record) { return record.uuid; };
const auto groupUuid = [](const GroupListItem &g) { return g.group.uuid; };
const auto lessonUuid = [](const ScheduleListItem &l) { return l.schedule.uuid; };

struct Row {
    QString name;
    std::function<Held(AppContainer &)> held;  // asks the container, as a screen does
    QString path;                              // the server's list that the user may read
    QString key = QStringLiteral("uuid");       // the member that identifies a record there
};

QList<Row> rows()
{
    const QString kAll = QStringLiteral("per_page=500");
    return {
        {"studentsController", [](AppContainer &c) { return listHeld(studentsController(c), byUuid); }, "/students?" + kAll},
        {"studentsList", [](AppContainer &c) { return valueHeld(studentsList(c), byUuid); }, "/students?" + kAll},
        {"teachersController", [](AppContainer &c) { return listHeld(teachersController(c), byUuid); }, "/teachers?" + kAll},
        {"teachersList", [](AppContainer &c) { return valueHeld(teachersList(c), byUuid); }, "/teachers?" + kAll},
        {"groupsController", [](AppContainer &c) { return listHeld(groupsController(c), groupUuid); }, "/groups?" + kAll},
        {"groupsList", [](AppContainer &c) { return valueHeld(groupsList(c), groupUuid); }, "/groups?" + kAll},
        {"subjectsController", [](AppContainer &c) { return listHeld(subjectsController(c), byUuid); }, "/subjects"},
        {"subjectsList", [](AppContainer &c) { return valueHeld(subjectsList(c), byUuid); }, "/subjects"},
        {"roomsController", [](AppContainer &c) { return listHeld(roomsController(c), byUuid); }, "/rooms"},
        {"roomsList", [](AppContainer &c) { return valueHeld(roomsList(c), byUuid); }, "/rooms"},
        {"schedulesController", [](AppContainer &c) { return listHeld(schedulesController(c), lessonUuid); },
         "/schedules?" + kAll},
        // The chosen sheet: its group must be one of the user's.
        {"attendanceController",
         [](AppContainer &c) -> Held {
             AttendanceController *a = attendanceController(c);
             if (std::holds_alternative<AttendanceLoading>(a->state()))
                 return std::nullopt;
             QSet<QString> out;
             if (const AttendanceLoaded *l = a->loaded())
                 out.insert(QString::number(l->sheet.groupId));
             if (a->groupId())
                 out.insert(QString::number(*a->groupId()));
             return out;
         },
         "/groups?" + kAll, "id"},
        {"settingsController",
         [](AppContainer &c) -> Held {
             SettingsController *s = settingsController(c);
             if (std::holds_alternative<SettingsLoading>(s->state()))
                 return std::nullopt;
             if (const auto *l = std::get_if<SettingsLoaded>(&s->state()))
                 return QSet<QString>{l->setting.centerName};
             return QSet<QString>{};
         },
         "/settings/center", "center_name"},
    };
}

// The records of `path` that the holder of `token` may read, by `key`.
QSet<QString> readable(DevServerProcess &server, const QString &token, const Row &row)
{
    const QStringList parts = row.path.split(u'?');
    const auto r = server.request("GET", parts.first(), token, QJsonValue(QJsonValue::Undefined),
                                  QUrlQuery(parts.value(1)));
    QSet<QString> out;
    if (r.status != 200)
        return out;
    const QJsonValue data = r.json().value(QStringLiteral("data"));
    const QJsonArray items = data.isArray() ? data.toArray() : QJsonArray{data};
    for (const QJsonValue &item : items) {
        const QJsonValue v = item.toObject().value(row.key);
        out.insert(v.isDouble() ? QString::number(v.toInteger()) : v.toString());
    }
    return out;
}

// Waits until every row's holder has settled and answers what each holds.
QMap<QString, QSet<QString>> settleAll(AppContainer &c, const QList<Row> &table)
{
    QMap<QString, QSet<QString>> out;
    for (const Row &row : table) {
        Held held;
        if (!test::waitUntil([&] { return (held = row.held(c)).has_value(); }, 20000))
            qWarning("%s never settled", qPrintable(row.name));
        out.insert(row.name, held.value_or(QSet<QString>{QStringLiteral("<still loading>")}));
    }
    return out;
}

} // namespace

class TestE2eUserChange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nextUserSeesNothingOfThePrevious();
    void cleanupTestCase();

private:
    std::unique_ptr<DevServerProcess> m_server;
};

void TestE2eUserChange::initTestCase()
{
    if (DevServerProcess::executable().isEmpty())
        QSKIP("DERSOVA_DEVSERVER is not set");
    m_server = std::make_unique<DevServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
}

void TestE2eUserChange::cleanupTestCase() { m_server.reset(); }

void TestE2eUserChange::nextUserSeesNothingOfThePrevious()
{
    const QString adminLogin = QStringLiteral("admin@demo.dersova");
    const QString teacherLogin = QStringLiteral("teacher1@demo.dersova");
    const QString adminToken = m_server->signIn(adminLogin);
    const QString teacherToken = m_server->signIn(teacherLogin);
    QVERIFY(!adminToken.isEmpty() && !teacherToken.isEmpty());
    const QList<Row> table = rows();

    AppHarness app(m_server->baseUrl());
    AppContainer &c = app.container();
    QVERIFY(app.signIn(adminLogin, DevServerProcess::demoPassword()));
    for (const QString &section : {QStringLiteral("Tələbələr"), QStringLiteral("Qruplar"), QStringLiteral("Cədvəl")})
        QVERIFY(app.openSection(section));
    // The administrator chooses a sheet of a group the teacher does not teach.
    const QSet<QString> teachersGroups = readable(*m_server, teacherToken, Row{"groups", {}, "/groups?per_page=500", "id"});
    qint64 otherGroup = 0;
    for (const QJsonValue &g : m_server->request("GET", "/groups", adminToken, QJsonValue(QJsonValue::Undefined),
                                                 QUrlQuery(QStringLiteral("per_page=500"))).dataArray()) {
        const qint64 id = g.toObject().value(QStringLiteral("id")).toInteger();
        if (!teachersGroups.contains(QString::number(id)))
            otherGroup = id;
    }
    QVERIFY(otherGroup != 0);
    attendanceController(c)->load(QDate::currentDate(), otherGroup);
    const QMap<QString, QSet<QString>> adminHeld = settleAll(c, table);

    // The table is worth something: the administrator's holders had records the teacher may not read.
    int leaksPossible = 0;
    for (const Row &row : table)
        if (!(adminHeld.value(row.name) - readable(*m_server, teacherToken, row)).isEmpty())
            ++leaksPossible;
    QVERIFY2(leaksPossible >= 5, qPrintable(QString::number(leaksPossible)));

    QVERIFY(app.signOut());
    QCOMPARE(c.userHolderCount(), 0);  // every holder of the administrator is let go of
    QVERIFY(app.signIn(teacherLogin, DevServerProcess::demoPassword()));
    for (const QString &section : {QStringLiteral("Cədvəlim"), QStringLiteral("Davamiyyət"), QStringLiteral("İmtahanlar")})
        QVERIFY(app.openSection(section));
    const QMap<QString, QSet<QString>> teacherHeld = settleAll(c, table);
    for (const Row &row : table) {
        const QSet<QString> foreign = teacherHeld.value(row.name) - readable(*m_server, teacherToken, row);
        QVERIFY2(foreign.isEmpty(), qPrintable(row.name + QStringLiteral(" holds ") + QStringList(foreign.values()).join(u',')));
    }
    // The teacher's own timetable is what the server gives the teacher, not empty.
    const Row &lessons = *std::find_if(table.begin(), table.end(), [](const Row &r) { return r.name == "schedulesController"; });
    QVERIFY(!teacherHeld.value(lessons.name).isEmpty());
    QCOMPARE(teacherHeld.value(lessons.name), readable(*m_server, teacherToken, lessons));
}

QTEST_MAIN(TestE2eUserChange)
#include "tst_e2e_user_change.moc"
