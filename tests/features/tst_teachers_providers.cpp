// The teachers providers: the pickers' list is the first 200 newest teachers, and a change made
// through the screen's controller reloads it for every picker. The screen's subjects column.
#include "features/teachers/teachers_controller.h"
#include "features/teachers/teachers_providers.h"
#include "features/teachers/teachers_screen.h"
#include "features/teachers/teachers_table_model.h"
#include "support/await.h"
#include "tst_students_fixture.h"

#include "ui/lists/record_table_view.h"
#include "ui/widgets/snack_bar.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// Checks that the shared teachers list, the screen's controller and the screen itself stay in step
// when the server's data changes. Each test sets standing answers, takes the provider or screen
// from a fresh container, and waits, since loading is asynchronous. Replacing a standing answer
// changes nothing on the client by itself; a create or a refresh has to cause the next read. The
// helper here numbers its teachers from 1 on each call, so ids from two calls overlap.
QJsonObject teachers(const QStringList &names)
{
    QJsonArray items;
    int id = 0;
    for (const QString &name : names) {
        ++id;
        items.append(QJsonObject{{"id", id}, {"uuid", ContainerFixture::uuidN(id)}, {"first_name", name}, {"last_name", "X"}});
    }
    return {{"data", items}, {"meta", QJsonObject{{"total", int(items.size())}}}};
}

} // namespace

class TestTeachersProviders : public QObject {
    Q_OBJECT
private slots:
    void pickersListFollowsChanges()
    {
        ContainerFixture f;
        f.server.on("GET", "/teachers", FakeResponse::json(teachers({"Kamran"})));
        // The same pointer is read again at the end, so the reload has to update this object and
        // not hand out a new one.
        AsyncValue<QList<Teacher>> *pickers = teachersList(*f.container);
        QVERIFY(waitUntil([&] { return pickers->hasData(); }));
        QCOMPARE(pickers->value()->first().firstName, QString("Kamran"));
        const QUrlQuery asked = f.server.requests("GET", "/teachers").first().query;
        QCOMPARE(asked.queryItemValue("per_page"), "200");
        QCOMPARE(asked.queryItemValue("sort_dir"), "desc");

        TeachersController *screen = teachersController(*f.container);
        // The controller's first load must finish while the server still lists one teacher;
        // otherwise the second name could come from that load and not from the create.
        QVERIFY(waitUntil([&] { return screen->kind() == ListControllerBase::Kind::Loaded; }));
        f.server.on("GET", "/teachers", FakeResponse::json(teachers({"Kamran", "Leyla"})));
        // The created teacher comes back with id 1, the id Kamran has in the list. That does no
        // harm here, as the test looks only at the size of the list read again.
        f.server.on("POST", "/teachers", FakeResponse::json(201, QJsonObject{{"data", teachers({"Leyla"})["data"][0]}}));
        Teacher leyla;
        leyla.firstName = "Leyla";
        // The awaited result wraps another one, and the inner ok() tells whether the teacher was
        // created.
        QVERIFY(await(screen->create(leyla)).value->ok());
        QVERIFY(waitUntil([&] { return pickers->hasData() && pickers->value()->size() == 2; }));
    }

    void subjectNamesComeBackWithTheList()
    {
        // The server was away for both reads; the list's retry brings the subjects' names too.
        ContainerFixture f;
        f.server.on("GET", "/subjects", FakeResponse::error(403, QStringLiteral("İcazə yoxdur")));
        f.server.on("GET", "/teachers", FakeResponse::error(403, QStringLiteral("İcazə yoxdur")));
        TeachersScreen screen(*f.container);
        TeachersController *controller = teachersController(*f.container);
        // Waits for the error first, so that the later refresh is a retry and not part of the
        // first load.
        QVERIFY(waitUntil([&] { return controller->kind() == ListControllerBase::Kind::Error; }));

        QJsonObject list = teachers({"Kamran"});
        // Reading a nested JSON value gives a copy, so the teacher is taken out, changed, and put
        // back in a new array.
        QJsonObject kamran = list["data"][0].toObject();
        // The teacher names the subject by id alone. "Fizika" can therefore reach the cell only
        // through the subjects list, which shows that it was read again.
        kamran.insert("subjects", QJsonArray{QJsonObject{{"id", 1}}});
        list["data"] = QJsonArray{kamran};
        f.server.on("GET", "/teachers", FakeResponse::json(list));
        f.server.on("GET", "/subjects", FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"uuid", ContainerFixture::uuidN(1)}, {"name", "Fizika"}}}}}));
        // Only the teachers are asked to refresh; the test makes no call for the subjects.
        controller->refresh();
        auto *model = screen.findChild<RecordTableView *>("teachersTable")->model();
        QVERIFY(waitUntil([&] { return model->rowCount() == 1; }));
        // A separate wait, because the row and the subject's name come from two answers and the
        // row may be there first.
        QVERIFY(waitUntil([&] { return model->index(0, TeachersTableModel::Subjects).data().toString() == "Fizika"; }));
    }

    // A deleted teacher is said for 4 seconds, as every bar of the teachers screen.
    void deletedTeacherBarLastsFourSeconds()
    {
        ContainerFixture f;
        f.server.on("GET", "/subjects", FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
        f.server.on("GET", "/teachers", FakeResponse::json(teachers({"Kamran"})));
        f.server.on("DELETE", "/teachers/*", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        // The last bar is static, so one left by an earlier test could be taken for this one.
        SnackBar::clearLastShown();
        TeachersScreen screen(*f.container);
        screen.resize(1000, 640);
        screen.show();
        auto *table = screen.findChild<RecordTableView *>("teachersTable");
        QVERIFY(waitUntil([&] { return table->model()->rowCount() == 1; }));
        // Sends the table's own signal for row 0 in place of a click on its delete action.
        emit table->actionTriggered(TeachersTableModel::kDelete, 0);
        QPushButton *yes = nullptr;
        QVERIFY(waitUntil([&] {
            // Looks through all dialogs of that name and takes the button only from a visible one,
            // so a hidden dialog is not answered.
            for (auto *dialog : screen.findChildren<QDialog *>("confirmDialog")) {
                if (dialog->isVisible())
                    yes = dialog->findChild<QPushButton *>("confirmYes");
            }
            return yes != nullptr;
        }));
        yes->click();
        QVERIFY(waitUntil([] { return SnackBar::lastShown() && SnackBar::lastShown()->text == "Kamran X silindi"; }));
        // Compares the duration the bar was given, in milliseconds, without waiting for it to
        // pass.
        QCOMPARE(SnackBar::lastShown()->durationMs, 4000);
    }
};

QTEST_MAIN(TestTeachersProviders)
#include "tst_teachers_providers.moc"
