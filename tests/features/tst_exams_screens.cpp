// The exams screen and its dialogs on the offscreen platform against the fake server: the cards,
// a refused list shown as an error (never as "no exams"), the forced delete with the grade count,
// the exam form's rules (and an unreadable date that must be picked), an edit that sends no group,
// and the grade dialog: 87.5 kept exactly, 101 over a maximum of 100, an empty score sent as null.
#include "app/app_container.h"
#include "features/exams/exam_form_dialog.h"
#include "features/exams/exams_screen.h"
#include "features/exams/grade_entry_dialog.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "groups_fixture.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/card_grid.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QDialog>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

// Drives the exams screen, the exam form and the grade dialog against a fake server, checking both
// what the widgets show and which requests were sent. Fixture supplies the container, the server
// and a list with one group; a test adds the answers it needs before the action that asks for
// them. The same exam exists twice, as JSON for the server's answers and as an entity handed to
// the dialogs. The dialogs are submitted by awaiting submit(), whose result is true after a save
// and false after a refusal.
const QString kExam = QStringLiteral("00000000-0000-4000-8000-000000000e01");

// The grade count decides both the card's grades line and the question asked before a delete. The
// date is plain text so that a test can send one that does not parse.
QJsonObject examJson(int grades = 2, const QString &date = "2025-03-05")
{
    return QJsonObject{{"id", 1}, {"uuid", kExam}, {"title", "Mart final imtahanı"}, {"type", "final"}, {"exam_date", date},
                       {"max_score", 100}, {"grades_count", grades}, {"group", QJsonObject{{"id", 4}, {"name", "Fizika B2"}}},
                       {"subject", QJsonObject{{"name", "Fizika"}}}};
}

FakeResponse listOf(const QJsonArray &items) { return FakeResponse::json(QJsonObject{{"data", items}}); }

struct Fixture : GroupsFixture {
    Fixture()
    {
        // Group 4 is the one the sample exam belongs to, and the form tests wait for exactly this
        // single entry. A test that needs other groups registers the path again, as the toolbar
        // test does.
        server.on("GET", "/groups", page({group(4, "Fizika B2")}));
    }
    // The caller owns the screen and must let it go before the fixture, whose container it was
    // built from. Declaring it after the fixture does that.
    std::unique_ptr<ExamsScreen> screen()
    {
        auto s = std::make_unique<ExamsScreen>(*container);
        s->resize(1000, 640);
        s->show();
        return s;
    }
    // Needs at least one matching request, since last() is called on the list. QJsonObject keeps
    // its keys sorted, so the text does not depend on the order in which the dialog filled the
    // body.
    QString lastBody(const QByteArray &method, const QString &path) const
    {
        return QString::fromUtf8(QJsonDocument(server.requests(method, path).last().json().toObject()).toJson(QJsonDocument::Compact));
    }
};


// With dateReadable false the date stays unset and only the raw text is filled in, like a stored
// date that could not be parsed.
Exam anExam(double max = 100, bool dateReadable = true)
{
    Exam e;
    e.id = 1;
    e.uuid = kExam;
    e.title = "Mart final imtahanı";
    e.type = "final";
    e.maxScore = max;
    e.groupId = 4;
    e.groupName = "Fizika B2";
    if (dateReadable)
        e.examDate = QDate(2025, 3, 5);
    else
        e.examDateText = "05/03/2025";
    return e;
}

// The first student has a stored score and feedback; the second has neither, which gives the test
// an empty score field to work with.
FakeResponse gradeSheet()
{
    return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"students", QJsonArray{
        QJsonObject{{"student_id", 7}, {"full_name", "Aysel Əliyeva"}, {"score", 87.5}, {"feedback", "Yaxşı"}, {"grade_id", 3}},
        QJsonObject{{"student_id", 8}, {"full_name", "Kamran Quliyev"}}}}}}});
}

} // namespace

class TestExamsScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. Without it a message left by an earlier
    // test could satisfy snackShown, or break the check that no success message appeared.
    void init() { SnackBar::clearLastShown(); }

    void cardsShowTheExam()
    {
        Fixture f;
        // The two exams differ in count and date: 2025-03-05 is shown as 05.03.2025, while
        // "bilinmir" is no date and has to appear on the card as it came.
        f.server.on("GET", "/exams", listOf({examJson(2), examJson(0, "bilinmir")}));
        auto screen = f.screen();
        QVERIFY(waitUntil([&] { return screen->grid()->cards().size() == 2; }));
        QWidget *first = screen->grid()->cards().at(0);
        QCOMPARE(first->findChild<ElidedLabel *>("cardInfo")->text(), "Fizika B2 • Fizika • 05.03.2025 • Max: 100");
        QCOMPARE(first->findChild<QLabel *>("gradesLine")->text(), "2 qiymət verilib");
        QCOMPARE(first->findChild<QLabel *>("typeChip")->text(), "Final");
        QWidget *second = screen->grid()->cards().at(1);
        QCOMPARE(second->findChild<ElidedLabel *>("cardInfo")->text(), "Fizika B2 • Fizika • bilinmir • Max: 100");
        QCOMPARE(second->findChild<QLabel *>("gradesLine")->text(), "Hələ qiymət yoxdur");
        // The screen asks for 100 exams in its first request.
        QCOMPARE(f.server.requests("GET", "/exams").first().query.queryItemValue("per_page"), "100");
    }

    // In the smallest window (960×600, the section 671 wide) the add button keeps its label,
    // long group names in the filter included.
    void addKeepsItsLabelInTheSmallestWindow()
    {
        Fixture f;
        f.server.on("GET", "/groups", GroupsFixture::page({GroupsFixture::group(4, "Fizika B2"),
                                                            GroupsFixture::group(5, "Riyaziyyat — buraxılış imtahanına hazırlıq, axşam qrupu")}));
        f.server.on("GET", "/exams", listOf({examJson()}));
        // Built directly because the fixture's screen() shows it 1000 wide, and here the narrow
        // width has to be set before the first show.
        ExamsScreen screen(*f.container);
        screen.resize(960 - 241 - 48, 500);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *groups = screen.findChild<PickerField *>("groupPicker");
        // The long name has to be in the picker before the button is checked; earlier, the label
        // could fit merely because the filter was still empty.
        QVERIFY(waitUntil([&] { return groups->entries().size() == 2; }));
        QVERIFY(waitUntil([&] { return screen.stateView()->page() == AsyncStateView::Page::content; }));
        QVERIFY(!screen.toolbar()->isAddCompact());
        QCOMPARE(screen.toolbar()->addButton()->text(), "Yeni imtahan");
    }

    void refusedListIsAnError()
    {
        Fixture f;
        // The server's own message must reach the error page unchanged.
        f.server.on("GET", "/exams", FakeResponse::error(403, "Bu əməliyyat üçün icazə yoxdur"));
        auto screen = f.screen();
        QVERIFY(waitUntil([&] { return screen->stateView()->page() == AsyncStateView::Page::error; }));
        QCOMPARE(screen->stateView()->errorText(), "Bu əməliyyat üçün icazə yoxdur");
    }

    // A successful answer that carries no list is no exams, not an error.
    void listAnswerWithoutDataIsEmpty()
    {
        Fixture f;
        f.server.on("GET", "/exams", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        auto screen = f.screen();
        QVERIFY(waitUntil([&] { return screen->stateView()->page() == AsyncStateView::Page::empty; }));
    }

    // With two grades the question names the count and the request carries force=1; with none the
    // plain question is asked and the request has no query.
    void deleteWithGradesIsForcedAfterTheCount_data()
    {
        QTest::addColumn<int>("grades");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("query");
        QTest::newRow("two grades") << 2 << "Bu imtahanda 2 qiymət var. Hamısı silinəcək. Davam edək?" << "force=1";
        QTest::newRow("no grades") << 0 << "Bu imtahanı silmək istəyirsən?" << "";
    }

    void deleteWithGradesIsForcedAfterTheCount()
    {
        QFETCH(int, grades);
        QFETCH(QString, question);
        QFETCH(QString, query);
        Fixture f;
        f.server.on("GET", "/exams", listOf({examJson(grades)}));
        f.server.on("DELETE", "/exams/*", FakeResponse::json(QJsonObject{{"message", "İmtahan silindi."}}));
        auto screen = f.screen();
        QVERIFY(waitUntil([&] { return screen->grid()->cards().size() == 1; }));
        // click() has to return with the confirmation still open, so the screen must not show it
        // through a blocking exec().
        screen->grid()->cards().first()->findChild<QToolButton *>("deleteButton")->click();
        QDialog *confirm = shownChild<QDialog>(screen.get(), "confirmDialog");
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), "İmtahanı sil");
        // The question is the second label in child order; a label added ahead of it in the
        // confirmation would shift this index.
        QCOMPARE(confirm->findChildren<QLabel *>().at(1)->text(), question);
        confirm->findChild<QPushButton *>("confirmYes")->click();
        // The message follows the server's answer, so once it is shown the request has been
        // recorded and can be counted.
        QVERIFY(waitUntil([&] { return snackShown("İmtahan silindi", SnackKind::success); }));
        const auto sent = f.server.requests("DELETE", "/exams/*");
        // Exactly one request: the force flag goes with the first delete and is not added by a
        // second try after a refusal.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.toString(), query);
    }

    void examFormRules()
    {
        Fixture f;
        ExamFormDialog form(*f.container, std::nullopt);
        form.show();
        // The groups arrive from the server, so the combo is empty at first. Having one entry does
        // not select it, which the missing group error below relies on.
        QVERIFY(waitUntil([&] { return form.findChild<FormComboField *>("groupCombo")->count() == 1; }));
        form.findChild<FormField *>("maxScoreField")->setText("abc");
        // value_or(true) makes a missing result fail the check, so only an explicit false counts
        // as a refusal. The checks for a successful save use value_or(false) for the same reason.
        QVERIFY(!await(form.submit()).value.value_or(true));
        // One submit marks all three fields at once, rather than stopping at the first bad one,
        // and sends nothing.
        QCOMPARE(errorUnder(&form, "titleField"), "Başlıq mütləqdir");
        QCOMPARE(errorUnder(&form, "maxScoreField"), "Bu sahə rəqəm olmalıdır");
        QCOMPARE(errorUnder(&form, "groupCombo"), "Qrup seçilməlidir");
        QCOMPARE(f.server.requests("POST", "/exams").size(), 0);

        form.findChild<FormComboField *>("groupCombo")->setCurrentIndex(0);
        // The spaces around the title have to be gone from the body sent below.
        form.findChild<FormField *>("titleField")->setText(" Aralıq ");
        form.findChild<FormField *>("maxScoreField")->setText("50.5");
        // Only this submit reaches the server. The date and the type are left as the form opened
        // them, so a new form must start with a usable date and with midterm as its type.
        f.server.on("POST", "/exams", FakeResponse::json(201, QJsonObject{{"data", examJson(0)}}));
        QVERIFY(await(form.submit()).value.value_or(false));
        const QJsonObject body = f.server.requests("POST", "/exams").last().json().toObject();
        QCOMPARE(body.value("group_id").toInt(), 4);
        QCOMPARE(body.value("title").toString(), "Aralıq");
        QCOMPARE(body.value("max_score").toDouble(), 50.5);
        QCOMPARE(body.value("type").toString(), "midterm");
        // An empty description is sent as an explicit null; leaving the key out would fail here.
        QVERIFY(body.contains("description") && body.value("description").isNull());
    }

    // An unreadable stored date is not replaced by today: the form asks for one; the edit keeps
    // the group out of the body.
    void editWithUnreadableDateAsksForIt()
    {
        Fixture f;
        // The maximum of 0 and the unreadable date are two separate cases in one exam: the first
        // is replaced by 100, the second is left for the user to fill.
        ExamFormDialog form(*f.container, anExam(0, /*dateReadable=*/false));
        form.show();
        QCOMPARE(form.findChild<FormField *>("maxScoreField")->text(), "100");  // 0 reads as 100
        QVERIFY(!form.findChild<FormDateField *>("examDateField")->date());
        QVERIFY(!await(form.submit()).value.value_or(true));
        QCOMPARE(errorUnder(&form, "examDateField"), "İmtahan tarixi seçin");
        // Counts requests of any kind: opening the edit form loads no groups, and the refused
        // submit sends nothing.
        QCOMPARE(f.server.requestCount(), 0);

        form.findChild<FormDateField *>("examDateField")->setDate(QDate(2025, 3, 6));
        f.server.on("PUT", "/exams/*", FakeResponse::json(QJsonObject{{"data", examJson()}}));
        QVERIFY(await(form.submit()).value.value_or(false));
        const QJsonObject body = f.server.requests("PUT", "/exams/*").last().json().toObject();
        // The new date, picked as 6 March 2025, goes out in ISO form, while the group is absent
        // altogether rather than null.
        QVERIFY(!body.contains("group_id"));
        QCOMPARE(body.value("exam_date").toString(), "2025-03-06");
    }

    void refusedCreateStaysOpenWithTheError()
    {
        Fixture f;
        ExamFormDialog form(*f.container, std::nullopt);
        form.show();
        QVERIFY(waitUntil([&] { return form.findChild<FormComboField *>("groupCombo")->count() == 1; }));
        form.findChild<FormComboField *>("groupCombo")->setCurrentIndex(0);
        form.findChild<FormField *>("titleField")->setText("Aralıq");
        // The error is keyed by the server's field name exam_date, and the form has to place it
        // under its own examDateField.
        f.server.on("POST", "/exams", FakeResponse::error(422, "Bu tarixdə imtahan artıq var", {{"exam_date", QJsonArray{"Bu tarixdə imtahan artıq var"}}}));
        QVERIFY(!await(form.submit()).value.value_or(true));
        // The input must survive a refusal by the server, so the form stays open and no success
        // message is shown.
        QVERIFY(form.isVisible());
        QCOMPARE(errorUnder(&form, "examDateField"), "Bu tarixdə imtahan artıq var");
        QVERIFY(!snackShown("İmtahan yaradıldı", SnackKind::success));
    }

    void gradesKeepStoredScoresExactly()
    {
        Fixture f;
        f.server.on("GET", "/exams/*", gradeSheet());
        GradeEntryDialog dialog(*f.container, anExam());
        dialog.show();
        // The score fields are built from the server's answer, so they are looked up only after
        // loading has finished.
        QVERIFY(waitUntil([&] { return dialog.isLoaded(); }));
        QCOMPARE(dialog.findChild<QLabel *>("gradeBanner")->text(), "Fizika B2 • Max bal: 100");
        const auto scores = dialog.findChildren<QLineEdit *>("scoreField");
        QCOMPARE(scores.size(), 2);
        // The text must be 87.5 as stored, neither rounded nor padded. A student without a score
        // gets an empty field, not a 0, which would read as a grade.
        QCOMPARE(scores.at(0)->text(), "87.5");
        QCOMPARE(scores.at(1)->text(), "");

        // One over the maximum of 100. The message names the student, because the error belongs to
        // one row of many, and the valid 87.5 of the other student is not sent either.
        scores.at(1)->setText("101");
        QVERIFY(!await(dialog.submit()).value.value_or(true));
        QCOMPARE(dialog.formError(), "Kamran Quliyev: 100-dan çox ola bilməz");
        QCOMPARE(f.server.requests("POST", "/grades/bulk").size(), 0);

        // Clearing the field makes the sheet valid again: an empty score means no grade and goes
        // out as null.
        scores.at(1)->clear();
        f.server.on("POST", "/grades/bulk", FakeResponse::json(QJsonObject{{"message", "1 qiymət yadda saxlandı"}}));
        QVERIFY(await(dialog.submit()).value.value_or(false));
        QCOMPARE(dialog.savedMessage(), "1 qiymət yadda saxlandı");
        // Compares the whole body as text, with the keys in alphabetical order. The untouched 87.5
        // is sent again with its feedback, and the student without feedback has no such key at
        // all.
        QCOMPARE(f.lastBody("POST", "/grades/bulk"),
                 QString(R"({"exam_uuid":"%1","grades":[{"feedback":"Yaxşı","score":87.5,"student_id":7},{"score":null,"student_id":8}]})").arg(kExam));
    }

    void refusedGradeSheetShowsTheError()
    {
        Fixture f;
        f.server.on("GET", "/exams/*", FakeResponse::error(403, "Bu qrup sizin deyil"));
        GradeEntryDialog dialog(*f.container, anExam());
        dialog.show();
        // The refusal has to be visible inside the dialog itself, with the server's message after
        // the dialog's own prefix.
        QLabel *error = shownChild<QLabel>(&dialog, "gradesError");
        QVERIFY(error);
        QCOMPARE(error->text(), "Xəta: Bu qrup sizin deyil");
    }
};

QTEST_MAIN(TestExamsScreens)
#include "tst_exams_screens.moc"
