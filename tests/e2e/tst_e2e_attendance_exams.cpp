// A teacher's attendance and grades against the real development server: the sheet of his own
// group, "Hamısı Var" and one save (read back from the server), then the grades of one of his
// exams with a half point kept exactly. Also pictures of both sections
// and their dialogs inside the shell at 1280×800 (and 960×600), light and dark.
#include "features/attendance/attendance_screen.h"
#include "ui/forms/picker_field.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/screenshots.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/card_grid.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

#include "app/app_container.h"

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::DevServerProcess;
using dersova::test::lastSnack;
using dersova::test::saveScreenshot;
using dersova::test::settled;
using dersova::test::withDialogs;
using dersova::test::waitUntil;

namespace {

const QString kTeacher = QStringLiteral("teacher1@demo.dersova");
// Used as a prefix, both for the picker's entries and for the info line of the exam cards, so more
// text may follow the name.
const QString kGroup = QStringLiteral("Riyaziyyat A-1");

// Chooses the group on the attendance screen; false when it is not offered.
bool chooseGroup(AttendanceScreen *screen, const QString &name)
{
    // The entries may arrive after the screen is shown, hence the wait. A list that stays empty
    // gives false, just like a list without the group.
    PickerField *picker = screen->groupPicker();
    if (!waitUntil([&] { return !picker->entries().isEmpty(); }))
        return false;
    for (const PickerEntry &entry : picker->entries()) {
        // The first entry with the prefix is taken. It is selected by its id, and the combo's own
        // answer tells whether that worked.
        if (entry.text.startsWith(name))
            return picker->combo()->setCurrentData(QVariant::fromValue(entry.id));
    }
    return false;
}

// Finds the group's first card that already has grades; a card whose line says "Hələ qiymət
// yoxdur" is passed over. It looks once and does not wait, so the caller either loads the grid
// first or calls it repeatedly. Null means that no card fits.
QWidget *examCardOf(QWidget *screen, const QString &group)
{
    for (QWidget *card : screen->findChild<CardGrid *>()->cards()) {
        if (card->findChild<ElidedLabel *>(QStringLiteral("cardInfo"))->text().startsWith(group)
            && card->findChild<QLabel *>(QStringLiteral("gradesLine"))->text() != QStringLiteral("Hələ qiymət yoxdur"))
            return card;
    }
    return nullptr;
}

} // namespace

// Both tests share one server, and Qt Test runs the slots in the order they are declared. The
// pictures are therefore taken before teacherMarksAndGrades changes the records. Each test opens
// its own application window and signs in there, while m_token serves the direct requests that
// check what the server stored.
class TestE2eAttendanceExams : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole test class, so the tests below can rely on a
        // running server.
        if (DevServerProcess::executable().isEmpty())
            QSKIP("DERSOVA_DEVSERVER is not set");
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
        // A sign-in apart from the one in the window, so the checks do not depend on the
        // application's session.
        m_token = m_server->signIn(kTeacher);
        QVERIFY(!m_token.isEmpty());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Runs first, over the seeded records; marks nothing it saves.
    void screenshots()
    {
        QFETCH(bool, dark);
        // Binds the theme of the current row, so both rows can use the same picture names.
        auto save = [dark](const QPixmap &picture, const QString &name) { saveScreenshot(picture, name, dark); };
        AppHarness app(m_server->baseUrl());
        // Repeats the lookup until the dialog exists and is visible, since it may open some time
        // after the click. The last lookup is returned, which is null if no dialog of that name
        // appeared.
        auto dialogNamed = [&app](const QString &name) {
            QDialog *found = nullptr;
            waitUntil([&] { return (found = app.find<QDialog>(name)) && found->isVisible(); });
            return found;
        };
        // Both rows start light; the dark row switches later, with the sheet already open and
        // marked.
        app.container().themeController()->setMode(ThemeMode::light);
        QWidget *window = &app.window();
        window->resize(1280, 800);
        QVERIFY(app.signIn(kTeacher, DevServerProcess::demoPassword()));

        QVERIFY(app.openSection(QStringLiteral("Davamiyyət")));
        auto *attendance = qobject_cast<AttendanceScreen *>(app.section());
        QVERIFY(attendance);
        QVERIFY(settled(window));
        save(window->grab(), QStringLiteral("attendance-empty"));
        QVERIFY(chooseGroup(attendance, kGroup));
        // Yesterday's sheet is pictured; the saving test below works with today's.
        attendance->dateField()->setDate(QDate::currentDate().addDays(-1));
        QVERIFY(waitUntil([&] { return attendance->stateView()->page() == AsyncStateView::Page::content; }));
        // A few unsaved marks: the dots and the badge; the theme switches with them in place.
        const auto rows = attendance->findChildren<QWidget *>(QStringLiteral("attendanceRow"));
        // Guards the access to rows 0 and 2 below.
        QVERIFY(rows.size() >= 3);
        rows.at(0)->findChild<QAbstractButton *>(QStringLiteral("statusButton_late"))->click();
        rows.at(2)->findChild<QAbstractButton *>(QStringLiteral("statusButton_excused"))->click();
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        QVERIFY(settled(window));
        save(window->grab(), QStringLiteral("attendance-sheet"));
        window->resize(960, 600);
        // The window system may apply a resize later, so the new size is awaited before the layout
        // is given time to settle.
        QVERIFY(waitUntil([&] { return window->size() == QSize(960, 600); }));
        QVERIFY(settled(window));
        save(window->grab(), QStringLiteral("attendance-narrow"));
        window->resize(1280, 800);
        // Drops the two unsaved marks before the section is left.
        attendance->findChild<QPushButton *>(QStringLiteral("resetButton"))->click();

        QVERIFY(app.openSection(QStringLiteral("İmtahanlar")));
        QWidget *exams = app.section();
        QVERIFY(waitUntil([&] { return exams->findChild<CardGrid *>()->cards().size() >= 3; }));
        QVERIFY(settled(window));
        save(window->grab(), QStringLiteral("exams"));
        window->resize(960, 600);
        QVERIFY(waitUntil([&] { return window->size() == QSize(960, 600); }));
        QVERIFY(settled(window));
        save(window->grab(), QStringLiteral("exams-narrow"));
        window->resize(1280, 800);

        QTest::mouseClick(exams->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        QDialog *form = dialogNamed(QStringLiteral("examFormDialog"));
        QVERIFY(form);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);  // the rules' messages
        // The form was submitted untouched. One field with an error is enough, whichever it is.
        QVERIFY(waitUntil([&] {
            const auto fields = form->findChildren<FormFieldBase *>();
            return std::any_of(fields.begin(), fields.end(), [](FormFieldBase *f) { return f->hasError(); });
        }));
        QVERIFY(settled(form));
        save(withDialogs(window, {form}, true), QStringLiteral("exams-form"));
        // Closes the form as a cancel, so no exam is added and the seeded records stay as they
        // were.
        form->done(QDialog::Rejected);

        QWidget *card = examCardOf(exams, kGroup);
        QVERIFY(card);
        QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("gradeButton")), Qt::LeftButton);
        QDialog *grades = dialogNamed(QStringLiteral("gradeEntryDialog"));
        QVERIFY(grades);
        // A visible dialog may still be loading its students, so the picture waits for the first
        // score field.
        QVERIFY(waitUntil([&] { return !grades->findChildren<QLineEdit *>(QStringLiteral("scoreField")).isEmpty(); }));
        QVERIFY(settled(grades));
        save(withDialogs(window, {grades}, true), QStringLiteral("exams-grades"));
        grades->done(QDialog::Rejected);

        QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QDialog *confirm = dialogNamed(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        QVERIFY(settled(confirm));
        save(withDialogs(window, {confirm}, true), QStringLiteral("exams-delete"));
        // The question's own wait resumes on its answer and then removes it.
        QPointer<QDialog> asked(confirm);
        confirm->done(QDialog::Rejected);
        // The guarded pointer turns null when the dialog is deleted. Waiting for that here lets
        // the question finish while `app` still exists; at the end of the function the window
        // would be gone.
        QTRY_VERIFY_WITH_TIMEOUT(!asked, 10000);
    }

    // Follows two changes from the window to the server: a whole sheet marked present, then one
    // grade. After each save the success message is awaited first, because a request sent earlier
    // could still read the old records.
    void teacherMarksAndGrades()
    {
        AppHarness app(m_server->baseUrl());
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(kTeacher, DevServerProcess::demoPassword()));
        QVERIFY(app.openSection(QStringLiteral("Davamiyyət")));
        auto *screen = qobject_cast<AttendanceScreen *>(app.section());
        QVERIFY(screen);
        QVERIFY(chooseGroup(screen, kGroup));
        QVERIFY(waitUntil([&] { return screen->stateView()->page() == AsyncStateView::Page::content; }));
        // Counted on the screen and used twice: in the expected message and against the number of
        // rows the server returns.
        const int students = int(screen->findChildren<QWidget *>(QStringLiteral("attendanceRow")).size());
        QVERIFY(students > 0);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("allPresentButton")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        // With 12 students the expected text is "12 tələbə üçün davamiyyət saxlandı", so a save
        // that covers part of the group fails here.
        QVERIFY(waitUntil([&] { return lastSnack() == QStringLiteral("%1 tələbə üçün davamiyyət saxlandı").arg(students); }));

        // The server holds every mark.
        const qint64 groupId = *screen->chosenGroup();
        // The undefined JSON value fills an argument so that the query can follow it. The date is
        // today's, the one the screen opened with, as this test never sets the date field.
        const auto sheet = m_server->request("GET", QStringLiteral("/attendance/sheet"), m_token, QJsonValue(QJsonValue::Undefined),
                                             QUrlQuery(QStringLiteral("group_id=%1&date=%2").arg(groupId).arg(QDate::currentDate().toString(Qt::ISODate))));
        const QJsonArray rows = sheet.dataObject().value(QStringLiteral("students")).toArray();
        // As `students` is above zero, this also keeps the loop below from passing over an empty
        // list.
        QCOMPARE(rows.size(), students);
        for (const QJsonValue &row : rows)
            QCOMPARE(row[QStringLiteral("status")].toString(), QStringLiteral("present"));

        // A half point typed in the grade dialog reaches the server as it is.
        QVERIFY(app.openSection(QStringLiteral("İmtahanlar")));
        QWidget *exams = app.section();
        QWidget *card = nullptr;
        // The lookup is repeated until the exams have loaded, and the assignment inside the
        // condition keeps the card that was found.
        QVERIFY(waitUntil([&] { return (card = examCardOf(exams, kGroup)) != nullptr; }));
        // The title is what links the card to the server's record when the uuid is looked up
        // below.
        const QString title = card->findChild<ElidedLabel *>(QStringLiteral("cardTitle"))->text();
        QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("gradeButton")), Qt::LeftButton);
        QDialog *grades = nullptr;
        QVERIFY(waitUntil([&] { return (grades = app.find<QDialog>(QStringLiteral("gradeEntryDialog"))) && grades->isVisible(); }));
        QList<QLineEdit *> scores;
        QVERIFY(waitUntil([&] { return !(scores = grades->findChildren<QLineEdit *>(QStringLiteral("scoreField"))).isEmpty(); }));
        // Replaces whatever score the field already holds. 92.5 has an exact binary form, so a
        // difference at the end means the value was changed on its way, for example rounded to 92
        // or 93.
        AppHarness::retype(scores.first(), QStringLiteral("92.5"));
        QTest::mouseClick(grades->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        // Only the end of the message is compared, which leaves what comes before it open.
        QVERIFY(waitUntil([&] { return lastSnack().endsWith(QStringLiteral("qiymət yadda saxlandı")); }));

        QString uuid;
        for (const QJsonValue &exam : m_server->request("GET", QStringLiteral("/exams"), m_token, QJsonValue(QJsonValue::Undefined),
                                                        QUrlQuery(QStringLiteral("group_id=%1&per_page=100").arg(groupId)))
                                          .dataArray()) {
            // The second condition mirrors examCardOf, which picks a card with grades. If several
            // exams match, the last one is used.
            if (exam[QStringLiteral("title")].toString() == title && exam[QStringLiteral("grades_count")].toInt() > 0)
                uuid = exam[QStringLiteral("uuid")].toString();
        }
        QVERIFY(!uuid.isEmpty());
        const QJsonArray rowsAfter = m_server->request("GET", QStringLiteral("/exams/%1/students").arg(uuid), m_token)
                                         .dataObject().value(QStringLiteral("students")).toArray();
        // Relies on the server listing the students in the order of the dialog's fields: the first
        // field was typed into, so the first row is read.
        QCOMPARE(rowsAfter.first()[QStringLiteral("score")].toDouble(), 92.5);
    }

    // Resetting an empty pointer does nothing, so this also holds when the tests were skipped
    // before a server was made.
    void cleanupTestCase() { m_server.reset(); }

private:
    // One process for the whole class, so what one test saves is there for the next.
    std::unique_ptr<DevServerProcess> m_server;
    QString m_token;
};

// Widgets need a QApplication, which this main creates because QtWidgets is in use.
QTEST_MAIN(TestE2eAttendanceExams)
#include "tst_e2e_attendance_exams.moc"
