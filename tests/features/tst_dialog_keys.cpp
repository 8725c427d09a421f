// The keyboard in every dialog of the program, as one table: Enter with invalid input does what
// the main button does (the dialog stays open and says what is wrong; no side button such as a
// photo picker or "add a subject" runs, nothing else opens), the main button is the only default,
// and Tab follows the inputs in the order they are read.
#include "app/shell_env.h"
#include "data/remote/api_client.h"
#include "domain/entities/exam.h"
#include "domain/entities/group.h"
#include "features/account/account_creation_dialog.h"
#include "features/account/change_password_dialog.h"
#include "features/account/edit_profile_dialog.h"
#include "features/exams/exam_form_dialog.h"
#include "features/exams/grade_entry_dialog.h"
#include "features/groups/group_form_dialog.h"
#include "features/groups/group_members_dialog.h"
#include "features/payments/payment_form_dialog.h"
#include "features/rooms/room_form_dialog.h"
#include "features/schedule/schedule_form_dialog.h"
#include "features/students/student_form_dialog.h"
#include "features/subjects/subject_form_dialog.h"
#include "features/teachers/teacher_form_dialog.h"
#include "ui/forms/record_form_dialog.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/photo_upload_widget.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// Opens one dialog per table row against a fake server and checks its default button, the Enter
// key and the Tab order on the live widgets. The row's short dialog name ties the helpers
// together: makeDialog picks the class by it, makeInvalid picks the bad input, and the test body
// decides by it what has to load first. Env registers the server's answers in its constructor, so
// they are in place before sign-in and before the dialog exists. Widgets are looked up by
// objectName, so renaming one in a dialog means changing its row or helper here.
const QString kExam = QStringLiteral("6b1c3d1e-1f5a-4c1e-9e2b-0a7d4e5f6a7b");

// Pads the id to twelve decimal digits, so id 1 gives a uuid ending in 000000000001. One shape
// serves both subjects and rooms, which is why a capacity goes along with a subject too.
QJsonObject named(int id, const char *name)
{
    return {{"id", id}, {"uuid", QStringLiteral("00000000-0000-4000-8000-%1").arg(id, 12, 10, QLatin1Char('0'))},
            {"name", QString::fromUtf8(name)}, {"capacity", 12}};
}

// The total is taken from the array itself, so it always agrees with the items; an empty list
// answers with total 0.
FakeResponse listOf(const QJsonArray &items)
{
    return FakeResponse::json(QJsonObject{{"data", items}, {"meta", QJsonObject{{"total", items.size()}}}});
}

struct Env : ShellEnv {
    // The base ShellEnv is built before this body runs, so the server is ready to take the
    // answers.
    Env()
    {
        server.on("GET", "/subjects", listOf({named(1, "Riyaziyyat")}));
        server.on("GET", "/rooms", listOf({named(1, "101")}));
        server.on("GET", "/teachers", listOf({}));
        server.on("GET", "/groups", listOf({}));
        server.on("GET", "/schedules", listOf({}));
        server.on("GET", "/students", listOf({}));
        server.on("GET", "/groups/*", listOf({}));
        // These two students become the two grade rows. The wait for two score fields and the
        // places ending in @0 and @1 in the Tab chain depend on there being exactly two.
        server.on("GET", "/exams/*", FakeResponse::json(QJsonObject{{"data", QJsonObject{{"students", QJsonArray{
            QJsonObject{{"student_id", 7}, {"full_name", "Aysel Əliyeva"}},
            QJsonObject{{"student_id", 8}, {"full_name", "Kamran Quliyev"}}}}}}}));
    }
};

// The maximum of 100 is what makes the 101 typed by makeInvalid one point too many.
Exam anExam()
{
    Exam e;
    e.id = 1;
    e.uuid = kExam;
    e.title = QStringLiteral("Mart final imtahanı");
    e.maxScore = 100;
    e.groupId = 4;
    e.groupName = QStringLiteral("Fizika B2");
    return e;
}

// The dialog has no parent, so the caller owns it. A std::nullopt record opens a form for a new
// entry. An unknown name gives nullptr, which the test reports as a failure of that row.
QDialog *makeDialog(const QString &name, Env &env)
{
    AppContainer &c = *env.container;
    if (name == "student")
        return new StudentFormDialog(c, std::nullopt);
    if (name == "teacher")
        return new TeacherFormDialog(c, std::nullopt);
    if (name == "group")
        return new GroupFormDialog(c, std::nullopt);
    if (name == "members") {
        Group g;
        g.id = 4;
        g.uuid = QStringLiteral("00000000-0000-4000-8000-000000000004");
        g.name = QStringLiteral("Fizika B2");
        return new GroupMembersDialog(c, g, g.name);
    }
    if (name == "subject")
        return new SubjectFormDialog(c, std::nullopt);
    if (name == "room")
        return new RoomFormDialog(c, std::nullopt);
    if (name == "lesson")
        return new ScheduleFormDialog(c, std::nullopt);
    if (name == "exam")
        return new ExamFormDialog(c, std::nullopt);
    if (name == "payment")
        return new PaymentFormDialog(c);
    if (name == "grades")
        return new GradeEntryDialog(c, anExam());
    if (name == "account")
        return new AccountCreationDialog(c.apiClient(), QString(), QString(), QStringLiteral("Ali"), AccountTarget::student,
                                         QStringLiteral("s-1"));
    if (name == "password")
        return new ChangePasswordDialog(c.authRepository());
    if (name == "profile")
        return new EditProfileDialog(c.authController(), c.baseUrl());
    return nullptr;
}

// Invalid input in the inputs the user would have filled.
void makeInvalid(const QString &name, QDialog *d)
{
    // A name that finds no line edit is skipped without a failure, so the names passed in must
    // match the dialog's objectNames exactly.
    auto set = [d](const char *objectName, const QString &text) {
        if (auto *e = d->findChild<QLineEdit *>(QString::fromLatin1(objectName)))
            e->setText(text);
    };
    // last() needs at least one score field, so the grade rows must have loaded before this is
    // called. In the password case both new fields get the same text, so a mismatch between them
    // cannot be the reason for the refusal.
    if (name == "grades") {
        d->findChildren<QLineEdit *>(QStringLiteral("scoreField")).last()->setText(QStringLiteral("101"));
    } else if (name == "password") {
        set("currentPassword", QStringLiteral("old-pass"));
        set("newPassword", QStringLiteral("short"));
        set("confirmPassword", QStringLiteral("short"));
    } else if (name == "profile") {
        set("profileFullName", QString());
    }
    // The other forms open empty, and their required inputs are the invalid part.
}

// Any error text on show: a field's error line or the box above the buttons.
bool errorShown(QDialog *d)
{
    const auto labels = d->findChildren<QLabel *>();
    for (QLabel *l : labels) {
        // Leaving out the first letter lets one case-sensitive search find both "error" and
        // "Error" in a name. Empty labels do not count, so a blank line kept for a message is not
        // taken for one.
        if (l->objectName().contains(QStringLiteral("rror")) && l->isVisibleTo(d) && !l->text().isEmpty())
            return true;
    }
    return false;
}

// Searches the top-level widgets of the whole application, so a dialog is found whatever its
// parent is. Other windows, such as popups, fail the cast and are ignored.
bool anotherDialogOpen(QDialog *d)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != d && w->isVisible() && qobject_cast<QDialog *>(w))
            return true;
    }
    return false;
}

// "objectName@row" of a widget, the row being the index of the grade row that holds it.
QString place(QDialog *d, QWidget *w)
{
    // No focus at all becomes readable text, which then shows up in the comparison of the chains.
    if (!w)
        return QStringLiteral("(none)");
    const auto rows = d->findChildren<QWidget *>(QStringLiteral("gradeRow"));
    for (int i = 0; i < rows.size(); ++i) {
        // The index tells apart widgets that share a name: the second student's score field
        // becomes "scoreField@1", while a button outside the rows stays "cancelButton".
        if (rows.at(i)->isAncestorOf(w))
            return w->objectName() + QLatin1Char('@') + QString::number(i);
    }
    return w->objectName();
}

} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(AppTheme::light()); }

    // Qt Test pairs this with the test through the _data suffix and runs the test once per row.
    // QFETCH reads the columns by these names and types, so both places change together. An empty
    // tabChain skips the Tab check.
    void enterIsTheMainButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("mainButton");    // empty: the dialog has none, Enter closes nothing
        QTest::addColumn<QStringList>("tabChain");  // from the first input, as Tab walks it
        QTest::newRow("student form") << "student" << "saveButton" << QStringList{};
        QTest::newRow("teacher form") << "teacher" << "saveButton" << QStringList{};
        QTest::newRow("group form") << "group" << "saveButton" << QStringList{};
        // With no main button, not one push button in the window may be a default, and Enter only
        // has to leave the dialog open; no error text is expected.
        QTest::newRow("group members") << "members" << "" << QStringList{};
        QTest::newRow("subject form") << "subject" << "saveButton" << QStringList{};
        QTest::newRow("room form") << "room" << "saveButton" << QStringList{};
        QTest::newRow("lesson form") << "lesson" << "saveButton" << QStringList{};
        QTest::newRow("exam form") << "exam" << "saveButton" << QStringList{};
        // The method's segments come between the amounts and the day, one Tab stop.
        QTest::newRow("payment form") << "payment" << "saveButton" << QStringList{"segment0", "formFieldEdit"};
        QTest::newRow("grade entry") << "grades" << "saveButton"
                                     << QStringList{"scoreField@0", "commentField@0", "scoreField@1", "commentField@1", "cancelButton"};
        QTest::newRow("account creation") << "account" << "accountCreateButton"
                                          << QStringList{"accountEmail", "accountPhone", "accountPassword", "accountCancelButton"};
        QTest::newRow("change password") << "password" << "changePasswordSubmit"
                                         << QStringList{"currentPassword", "newPassword", "confirmPassword", "changePasswordCancel"};
        QTest::newRow("profile") << "profile" << "profileSave"
                                 << QStringList{"profileFullName", "profileEmail", "profilePhone", "profileCancel"};
    }

    // The order of the steps matters: the dialog is shown and loaded before the bad input is set,
    // and the bad input is in place before Enter is pressed, since a valid form could be submitted
    // and close.
    void enterIsTheMainButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, mainButton);
        QFETCH(QStringList, tabChain);
        Env env;
        QVERIFY(env.signIn(QStringLiteral("admin")));
        int filesAsked = 0;
        // Counts the requests for a file and returns a null QString, so a photo button set off by
        // Enter is noticed without a file chooser opening.
        PhotoUploadWidget::setFilePicker([&filesAsked](QWidget *) {
            ++filesAsked;
            return QString();
        });
        // Declared after env, so the dialog is destroyed first, while the container it was built
        // from still exists.
        std::unique_ptr<QDialog> d(makeDialog(dialog, env));
        QVERIFY(d);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // The rows appear only once the exam's answer has arrived. Without this wait makeInvalid
        // would call last() on an empty list.
        if (dialog == "grades")
            QVERIFY(waitUntil([&] {
                const auto scores = d->findChildren<QLineEdit *>(QStringLiteral("scoreField"));
                return scores.size() == 2 && scores.last()->isVisible();
            }));
        // The search field must exist as soon as the dialog is built, because the lambda
        // dereferences it at once; only its becoming visible is waited for.
        if (dialog == "members")
            QVERIFY(waitUntil([&] { return d->findChild<QWidget *>(QStringLiteral("candidateSearch"))->isVisible(); }));
        makeInvalid(dialog, d.get());

        // The main button is the one default; no other push button takes Enter.
        QPushButton *main = mainButton.isEmpty() ? nullptr : d->findChild<QPushButton *>(mainButton);
        // Without this check a misspelt button name would pass for a dialog with no main button,
        // and the error check below would be skipped.
        QVERIFY(mainButton.isEmpty() || main);
        const auto buttons = d->findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            // Default buttons work per window, so a button living in a window of its own is left
            // out.
            if (b->window() != d.get())
                continue;
            // In a QDialog a push button is autoDefault unless told otherwise, and such a button
            // takes Enter while it has focus. Side buttons therefore need autoDefault turned off,
            // not just the default left unset.
            if (b == main)
                QVERIFY2(b->isDefault(), qPrintable(b->objectName()));
            else
                QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName() + " takes Enter"));
        }

        // Enter in every one-line input and on every other button: the dialog stays open and
        // says what is wrong.
        QList<QWidget *> targets;
        for (QLineEdit *e : d->findChildren<QLineEdit *>()) {
            if (e->isVisibleTo(d.get()) && e->isEnabled() && e->window() == d.get())
                targets << e;
        }
        // A focused button without autoDefault leaves Enter to the dialog, which clicks the
        // default button. That is why the side buttons are expected to lead to the same error as
        // the inputs.
        for (QPushButton *b : buttons) {
            if (b != main && b->isVisibleTo(d.get()) && b->isEnabled() && b->window() == d.get())
                targets << b;
        }
        // An empty list would let the loop below pass without testing anything.
        QVERIFY(!targets.isEmpty());
        for (QWidget *w : std::as_const(targets)) {
            w->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w, Qt::Key_Return);
            const QString where = dialog + ": Enter on " + w->objectName();
            QVERIFY2(d->isVisible(), qPrintable(where + " closed the dialog"));
            QVERIFY2(!anotherDialogOpen(d.get()), qPrintable(where + " opened another dialog"));
            // The message may come only after the event loop has turned, so it is waited for.
            if (main)
                QVERIFY2(waitUntil([&] { return errorShown(d.get()); }), qPrintable(where + " showed no error"));
        }
        QCOMPARE(filesAsked, 0);
        // Matters for the password row: the new password "short" has to be refused in the dialog,
        // before a request goes out.
        QCOMPARE(env.server.requests("POST", "/auth/change-password").size(), 0);

        // Tab follows the inputs in reading order.
        if (!tabChain.isEmpty()) {
            QWidget *w = nullptr;
            // Cuts "scoreField@0" down to "scoreField" for the search, then place() picks the one
            // in the right row. A name without @ passes through whole.
            for (QWidget *candidate : d->findChildren<QWidget *>(tabChain.first().section('@', 0, 0))) {
                if (place(d.get(), candidate) == tabChain.first()) {
                    w = candidate;
                    break;
                }
            }
            QVERIFY(w);
            w->setFocus(Qt::TabFocusReason);
            // The first entry is read back from the dialog, so focus that landed on another widget
            // shows up in the comparison.
            QStringList walked{place(d.get(), d->focusWidget())};
            // The start is already in the list, so a chain of five stops takes four Tab presses,
            // each sent to the widget that has focus at that moment.
            for (int i = 1; i < tabChain.size(); ++i) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                walked << place(d.get(), d->focusWidget());
            }
            QCOMPARE(walked, tabChain);
        }
        PhotoUploadWidget::setFilePicker({});
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialog_keys.moc"
