// The subjects and rooms providers: the screen's list controller and the pickers' cached list share
// one load, follow each other's reloads, and a change through the controller reloads both.
#include "domain/repositories/rooms_repository.h"
#include "domain/repositories/subjects_repository.h"
#include "features/rooms/rooms_providers.h"
#include "features/subjects/subjects_providers.h"
#include "support/await.h"
#include "tst_students_fixture.h"

#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// A list answer whose ids count from 1 by position, each with the uuid of the same number: for
// Fizika and Kimya these are 1 and 2. A name moved to another position becomes another subject.
QJsonObject subjects(const QStringList &names)
{
    QJsonArray items;
    int id = 0;
    for (const QString &name : names) {
        ++id;
        items.append(QJsonObject{{"id", id}, {"uuid", ContainerFixture::uuidN(id)}, {"name", name}});
    }
    return {{"data", items}};
}

// Gives an empty list while nothing is loaded, so a wait can poll it during a reload without
// checking the state first.
QStringList namesOf(const SubjectsController &c)
{
    QStringList out;
    if (c.loaded())
        for (const Subject &s : c.loaded()->items)
            out.append(s.name);
    return out;
}

} // namespace

class TestCatalogProviders : public QObject {
    Q_OBJECT
private slots:
    void controllerAndPickersShareTheList()
    {
        ContainerFixture f;
        f.server.on("GET", "/subjects", FakeResponse::json(subjects({"Fizika"})));
        AsyncValue<QList<Subject>> *pickers = subjectsList(*f.container);
        SubjectsController *screen = subjectsController(*f.container);
        // Both are waited for before the requests are counted, so a second load by either one
        // would show.
        QVERIFY(waitUntil([&] { return screen->kind() == ListControllerBase::Kind::Loaded && pickers->hasData(); }));
        QCOMPARE(f.server.requests("GET", "/subjects").size(), 1);  // one load for both
        QCOMPARE(namesOf(*screen), QStringList{"Fizika"});
        QCOMPARE(screen->total(), 1);

        // A change made elsewhere invalidates the list: the screen follows.
        f.server.on("GET", "/subjects", FakeResponse::json(subjects({"Fizika", "Kimya"})));
        // The new answer is set before this call, because invalidating leads to the next request.
        // The total of 2 shows one reload serving both sides.
        invalidateSubjectsList(*f.container);
        QVERIFY(waitUntil([&] { return namesOf(*screen).size() == 2; }));
        QCOMPARE(f.server.requests("GET", "/subjects").size(), 2);

        // The screen's refresh reloads from the server, and the pickers get it too.
        f.server.on("GET", "/subjects", FakeResponse::json(subjects({"Biologiya"})));
        screen->refresh();
        QVERIFY(waitUntil([&] { return namesOf(*screen) == QStringList{"Biologiya"}; }));
        // No further wait is needed: once the screen shows the new list, the pickers hold it too.
        QCOMPARE(pickers->value()->first().name, QString("Biologiya"));
        QCOMPARE(f.server.requests("GET", "/subjects").size(), 3);
    }

    void changeThroughTheControllerReloadsEveryone()
    {
        ContainerFixture f;
        f.server.on("GET", "/subjects", FakeResponse::json(subjects({"Fizika"})));
        SubjectsController *screen = subjectsController(*f.container);
        AsyncValue<QList<Subject>> *pickers = subjectsList(*f.container);
        QVERIFY(waitUntil([&] { return screen->kind() == ListControllerBase::Kind::Loaded; }));

        // The 200 ms delay keeps the reload open, so that the pickers can still be seen loading
        // after the save has been answered.
        f.server.on("GET", "/subjects", FakeResponse::json(subjects({"Fizika", "Kimya"})).withDelay(200));
        f.server.on("POST", "/subjects", FakeResponse::json(201, QJsonObject{{"data", QJsonObject{{"uuid", ContainerFixture::uuidN(2)}, {"name", "Kimya"}}}}));
        Subject kimya;
        kimya.name = " Kimya ";
        auto saved = await(screen->mutate(subjectsRepository(*f.container)->create(kimya)));
        // Two layers again: the awaited call must finish, and the result it carries must itself be
        // a success.
        QVERIFY(saved.ok() && saved.value->ok());
        QCOMPARE(saved.value->value().name, QString("Kimya"));
        QVERIFY(pickers->isLoading());  // reloading behind the answer
        QVERIFY(waitUntil([&] { return namesOf(*screen).size() == 2 && pickers->hasData(); }));
        QCOMPARE(pickers->value()->size(), 2);
        QCOMPARE(f.server.requests("GET", "/subjects").size(), 2);  // one reload for both
    }

    void failedListIsRetried()
    {
        ContainerFixture f;
        // The queued error answers the first request only; the standing route below then serves
        // the retry.
        f.server.enqueue("GET", "/rooms", FakeResponse::error(404, "Yoxdur"));
        f.server.on("GET", "/rooms", FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"name", "101"}}}}}));
        RoomsController *screen = roomsController(*f.container);
        QVERIFY(waitUntil([&] { return screen->kind() == ListControllerBase::Kind::Error; }));
        QCOMPARE(screen->errorText(), QString("Yoxdur"));  // the server's words, not the bare status
        screen->retry();
        QVERIFY(waitUntil([&] { return screen->kind() == ListControllerBase::Kind::Loaded; }));
        // The room was sent with a name only, so 20 is the capacity used when the answer has none.
        QCOMPARE(screen->loaded()->items.first().capacity, 20);
        // The pickers' list is asked for here for the first time and has data at once, since it
        // shares the load the screen's controller has already made.
        QVERIFY(roomsList(*f.container)->hasData());
    }
};

QTEST_MAIN(TestCatalogProviders)
#include "tst_catalog_providers.moc"
