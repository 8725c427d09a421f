// Pictures of the students and settings screens and the student form, light and dark, for the
// documentation. Written only when DERSOVA_SCREENSHOT_DIR names a folder; otherwise each case
// still builds and paints its screen.
#include "features/settings/settings_screen.h"
#include "features/students/student_form_dialog.h"
#include "features/students/students_screen.h"
#include "support/await.h"
#include "tst_students_fixture.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

QJsonObject richPage()
{
    const QStringList first{"Aysel", "Murad", "Nigar", "Elvin", "Ləman", "Tural", "Səbinə", "Orxan"};
    const QStringList last{"Məmmədova", "Həsənov", "Quliyeva", "Əliyev", "Kərimova", "İsmayılov", "Rzayeva", "Babayev"};
    const QStringList statuses{"active", "active", "frozen", "active", "graduated", "left", "active", "frozen"};
    QJsonArray items;
    for (int i = 0; i < first.size(); ++i) {
        QJsonObject extra{{"last_name", last[i]}, {"status", statuses[i]}, {"phone", QStringLiteral("+99450%1").arg(1234560 + i)}};
        if (i % 2 == 0)
            extra.insert("father_name", QStringLiteral("Rəşad qızı"));
        if (i % 3 != 1) {
            extra.insert("parent_name", QStringLiteral("Valideyn %1").arg(i + 1));
            extra.insert("parent_phone", QStringLiteral("+99455%1").arg(7654320 + i));
        }
        if (i % 4 != 3)
            extra.insert("school_name", QStringLiteral("%1 saylı məktəb").arg(20 + i));
        if (i % 2 == 1)
            extra.insert("school_grade", QStringLiteral("%1").arg(7 + i % 5));
        if (i % 3 == 0)
            extra.insert("user_id", 100 + i);
        items.append(ContainerFixture::student(i + 1, first[i], extra));
    }
    return {{"data", items}, {"meta", QJsonObject{{"total", 120}, {"current_page", 1}, {"last_page", 15}}}};
}

} // namespace

class TestStudentsScreenshots : public QObject {
    Q_OBJECT
private:
    void snap(QWidget *w, const QString &name, bool dark)
    {
        const QString dirName = qEnvironmentVariable("DERSOVA_SCREENSHOT_DIR");
        const QPixmap pm = w->grab();
        QVERIFY(!pm.isNull());
        if (!dirName.isEmpty())
            QVERIFY(pm.save(QDir(dirName).filePath(name + (dark ? "-dark.png" : "-light.png"))));
    }

private slots:
    void initTestCase() { loadAppFonts(); }

    void screens_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screens()
    {
        QFETCH(bool, dark);
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());

        struct Case {
            const char *name;
            FakeResponse answer;
            const char *view;
        };
        const QList<Case> cases{{"students-loaded", FakeResponse::json(richPage()), "studentsTableCard"},
                                {"students-empty", FakeResponse::json(ContainerFixture::page(0, 0)), "emptyView"},
                                {"students-error", FakeResponse::json(403, QJsonObject{}), "errorView"}};
        for (const Case &c : cases) {
            ContainerFixture f;
            f.server.enqueue("GET", "/students", c.answer);
            StudentsScreen screen(*f.container);
            screen.resize(1180, 720);
            screen.show();
            QVERIFY(waitUntil([&] { return screen.findChild<QStackedWidget *>()->currentWidget()->objectName() == c.view; }));
            QTest::qWait(150);
            snap(&screen, c.name, dark);
        }

        {
            ContainerFixture f;
            f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(0, 0)));
            StudentFormDialog form(*f.container, std::nullopt);
            form.resize(720, 720);
            form.QWidget::show();
            form.findChild<FormField *>("firstNameField")->setText(" ");
            QVERIFY(await(form.save()).ok());
            QTest::qWait(100);
            snap(&form, "form-new", dark);
        }
        {
            ContainerFixture f;
            f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(0, 0)));
            Student s;
            s.uuid = ContainerFixture::uuidN(3);
            s.firstName = "Aysel";
            s.lastName = "Məmmədova";
            s.fatherName = "Rəşad";
            s.birthDate = QDate(2011, 4, 17);
            s.gender = Gender::female;
            s.phone = "+994501234567";
            s.schoolName = "20 saylı məktəb";
            s.schoolGrade = "8";
            s.hasCallmebotApikey = true;
            StudentFormDialog form(*f.container, s);
            form.resize(720, 720);
            form.QWidget::show();
            QTest::qWait(100);
            snap(&form, "form-edit", dark);
        }
        {
            ContainerFixture f;
            f.server.on("GET", "/settings/center",
                        FakeResponse::json(QJsonObject{{"data", QJsonObject{{"uuid", ContainerFixture::uuidN(1)},
                                                                           {"center_name", "Bilik Tədris Mərkəzi"},
                                                                           {"address", "Bakı, Nizami küç. 10"},
                                                                           {"phones", QJsonArray{"+994501234567", "+994551234567"}},
                                                                           {"email", "info@bilik.az"},
                                                                           {"tax_id", "1234567890"},
                                                                           {"callmebot_admin_phone", "+994501234567"},
                                                                           {"has_callmebot_apikey", true}}}}));
            SettingsScreen screen(*f.container);
            screen.resize(1000, 1500);
            screen.show();
            QVERIFY(waitUntil([&] { return screen.findChild<QStackedWidget *>()->currentWidget()->objectName() == "formView"; }));
            QTest::qWait(150);
            snap(&screen, "settings", dark);
        }
    }
};

QTEST_MAIN(TestStudentsScreenshots)
#include "tst_students_screenshots.moc"
