// The students screen on the offscreen platform against the fake server.
#include "features/students/students_screen.h"
#include "features/students/students_table_model.h"
#include "tst_students_fixture.h"
#include "support/await.h"
#include "ui/widgets/form_field.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

struct ScreenFixture : ContainerFixture {
    std::unique_ptr<StudentsScreen> screen;

    explicit ScreenFixture(const FakeResponse &first)
    {
        server.enqueue("GET", "/students", first);
        screen = std::make_unique<StudentsScreen>(*container);
        screen->resize(1200, 800);
        screen->show();
    }
    QWidget *current() const { return screen->findChild<QStackedWidget *>()->currentWidget(); }
    bool showing(const char *name) const
    {
        return waitUntil([&] { return current()->objectName() == QLatin1String(name); });
    }
    QTableView *table() const { return screen->findChild<QTableView *>("studentsTable"); }
};

} // namespace

class TestStudentsScreen : public QObject {
    Q_OBJECT
private slots:
    void totalAndRows()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(50, 120)));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 50; }));
        QCOMPARE(f.screen->findChild<QLabel *>("totalPill")->text(), "Cəmi: 120");
        QCOMPARE(f.table()->model()->columnCount(), 6);
        QCOMPARE(f.table()->model()->headerData(3, Qt::Horizontal).toString(), "Məktəb / Sinif");
    }

    void cellTexts_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("school without grade") << QJsonObject{{"school_name", "5 saylı"}} << 3 << "5 saylı";
        QTest::newRow("school with grade") << QJsonObject{{"school_name", "5 saylı"}, {"school_grade", "9"}} << 3 << "5 saylı, 9";
        QTest::newRow("parent without phone") << QJsonObject{{"parent_name", "Vali"}} << 2 << "—";
        QTest::newRow("no phone") << QJsonObject{} << 1 << "—";
        QTest::newRow("frozen") << QJsonObject{{"status", "frozen"}} << 4 << "Dondurulmuş";
    }
    void cellTexts()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(int, column);
        QFETCH(QString, text);
        ScreenFixture f(FakeResponse::json(QJsonObject{{"data", QJsonArray{ContainerFixture::student(1, "Ali", extra)}}}));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 1; }));
        QCOMPARE(f.table()->model()->index(0, column).data().toString(), text);
    }

    void searchIsDebounced()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(2, 2)));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 2; }));
        f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(1, 1)));
        QLineEdit *edit = f.screen->findChild<FormField *>("studentSearch")->lineEdit();
        QTest::keyClicks(edit, "Ali", Qt::NoModifier, 30);
        QTest::qWait(250);
        QCOMPARE(f.listRequests().size(), 1);  // nothing before 400 ms of quiet
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 2; }));
        QTest::qWait(500);
        QCOMPARE(f.listRequests().size(), 2);  // one request for the three keys
        QCOMPARE(f.listRequests().last().query.queryItemValue("search"), "Ali");

        edit->clear();
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 3; }));
        QVERIFY(!f.listRequests().last().query.hasQueryItem("search"));
    }

    void statusFilter()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(1, 1)));
        QVERIFY(f.showing("studentsTableCard"));
        f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(1, 1)));
        auto *combo = f.screen->findChild<FormComboField *>("statusFilter");
        combo->setCurrentIndex(combo->comboBox()->findText("Dondurulmuş"));
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 2; }));
        QCOMPARE(f.listRequests().last().query.queryItemValue("status"), "frozen");
        combo->setCurrentIndex(0);
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 3; }));
        QVERIFY(!f.listRequests().last().query.hasQueryItem("status"));
    }

    void emptyAndErrorViews()
    {
        ScreenFixture empty(FakeResponse::json(ContainerFixture::page(0, 0)));
        QVERIFY(empty.showing("emptyView"));

        ScreenFixture refused(FakeResponse::json(403, QJsonObject{}));
        QVERIFY(refused.showing("errorView"));
        QCOMPARE(refused.screen->findChild<QLabel *>("errorMessage")->text(), "Bu əməliyyat üçün icazə yoxdur");
        refused.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(3, 3)));
        QTest::mouseClick(refused.screen->findChild<QPushButton *>("retryButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return refused.table()->model()->rowCount() == 3; }));

        ScreenFixture malformed(FakeResponse::json(200, QJsonObject{{"data", QJsonArray{QJsonObject{{"first_name", 7}}}}}));
        QVERIFY(malformed.showing("errorView"));
        QVERIFY(malformed.screen->findChild<QLabel *>("errorMessage")->text().startsWith("Serverdən gələn cavab"));
    }

    void accountIconFollowsTheAccount()
    {
        QJsonArray items{ContainerFixture::student(1, "Ali", {{"user_id", 9}}), ContainerFixture::student(2, "Vali")};
        ScreenFixture f(FakeResponse::json(QJsonObject{{"data", items}}));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 2; }));
        auto accountAt = [&](int row) {
            return f.table()->indexWidget(f.table()->model()->index(row, StudentsTableModel::Actions))
                ->findChild<QToolButton *>("accountButton");
        };
        QVERIFY(!accountAt(0)->isEnabled());
        QCOMPARE(accountAt(0)->toolTip(), "Login hesabı var");
        QVERIFY(accountAt(1)->isEnabled());
        QCOMPARE(accountAt(1)->toolTip(), "Login hesabı yarat");
    }

    void cancelledDeleteSendsNothing()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(1, 1)));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 1; }));
        QWidget *actions = f.table()->indexWidget(f.table()->model()->index(0, StudentsTableModel::Actions));
        QTest::mouseClick(actions->findChild<QToolButton *>("deleteButton"), Qt::LeftButton);
        QDialog *confirm = nullptr;
        QVERIFY(waitUntil([&] { return (confirm = f.screen->findChild<QDialog *>("confirmDialog")) && confirm->isVisible(); }));
        QVERIFY(confirm->findChild<QLabel *>() != nullptr);
        QTest::mouseClick(confirm->findChild<QPushButton *>("confirmNo"), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(f.server.requests("DELETE", "/students/*").size(), 0);
        QCOMPARE(f.server.requestCount(), 1);
    }
};

QTEST_MAIN(TestStudentsScreen)
#include "tst_students_screen.moc"
