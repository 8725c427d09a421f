// The groups screen, the group form and the members dialog on the offscreen platform against the
// fake server: the table and its filters, what an edit sends (emptied fields cleared, a left
// teacher and an inactive room kept, a decimal comma), the field rules, a subject added on the
// spot, the membership moves, deletion and the attendance document.
#include "domain/entities/group.h"
#include "features/groups/group_form_dialog.h"
#include "features/groups/group_members_dialog.h"
#include "features/groups/groups_screen.h"
#include "features/subjects/subject_form_dialog.h"
#include "groups_fixture.h"
#include "ui/forms/document_download.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

// Turns a group's JSON into the list row that the form and the screen take, so a case can open a
// dialog or start a deletion without reading the record back from a table. Just the members
// assigned here are copied; any other key in the JSON is ignored.
GroupListItem itemOf(const QJsonObject &json)
{
    GroupListItem item;
    item.group.id = json.value("id").toInteger();
    item.group.uuid = json.value("uuid").toString();
    item.group.name = json.value("name").toString();
    item.group.subjectId = json.value("subject_id").toInteger();
    item.group.teacherId = json.value("teacher_id").toInteger();
    // A JSON null or a missing key is not a number, so the room id keeps its unset state. Calling
    // toInteger on it regardless would give 0, which reads as a room with that id.
    if (json.value("room_id").isDouble())
        item.group.roomId = json.value("room_id").toInteger();
    // toString gives an empty string for a JSON null, so a null level and an empty one look the
    // same from here on.
    item.group.level = json.value("level").toString();
    item.group.maxCapacity = json.value("max_capacity").toInt();
    item.group.monthlyFee = json.value("monthly_fee").toDouble();
    item.group.description = json.value("description").toString();
    // The two names are joined with a space even when there is no teacher object; the result is
    // then a single space, not an empty string.
    item.teacherName = json.value("teacher").toObject().value("first_name").toString() + " "
        + json.value("teacher").toObject().value("last_name").toString();
    return item;
}

// Finds a picker by its object name and waits until its list has arrived. A missing picker and a
// wait that ran out both come back as nullptr, so callers need one check before they read entries
// or set an index, which would mean nothing on a list still loading.
PickerField *loadedPicker(QWidget *dialog, const char *name)
{
    auto *picker = dialog->findChild<PickerField *>(QLatin1String(name));
    return picker && waitUntil([&] { return !picker->isLoading(); }) ? picker : nullptr;
}

} // namespace

// Each case builds its own GroupsFixture, so canned answers and the log of requests do not pass
// from one case to the next. What does outlive a case is global to the process: the last snack,
// the file opener and the theme. The slots below clear or restore these themselves. Qt Test pairs
// a slot with the one of the same name ending in _data and runs it once per row.
class TestGroupsScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every case and every data row. Without the reset, a wait for a
    // snack could be met by a message left over from the case before.
    void init() { SnackBar::clearLastShown(); }

    void tableRowsAndFilters()
    {
        GroupsFixture f;
        // The second row overrides the fixture's defaults with a fractional fee and null room and
        // level, so the two rows cover both forms of the fee cell and the empty room cell.
        f.server.on("GET", "/groups", GroupsFixture::page({GroupsFixture::group(10, "Riyaziyyat A-1"),
                                                           GroupsFixture::group(11, "Fizika 10", {{"status", "paused"}, {"monthly_fee", 60.5},
                                                                                                  {"room", QJsonValue::Null},
                                                                                                  {"level", QJsonValue::Null}})}));
        GroupsScreen screen(*f.container);
        screen.resize(1000, 640);
        screen.show();
        QAbstractItemModel *model = screen.findChild<RecordTableView *>("groupsTable")->model();
        // The screen loads asynchronously; the cells can be read once both rows are in the model.
        QVERIFY(waitUntil([&] { return model->rowCount() == 2; }));
        auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
        QCOMPARE(cell(0, 0), "Riyaziyyat A-1");
        // The students in bold, the capacity muted after them.
        const QModelIndex seats = model->index(0, 4);
        QCOMPARE(cell(0, 4), "9");
        QVERIFY(seats.data(RecordTableModelBase::EmphasisRole).toBool());
        QCOMPARE(seats.data(RecordTableModelBase::TrailingRole).toString(), " / 15");
        // The tooltip joins what the cell keeps apart for styling: "9" from the display role and "
        // / 15" from the trailing role.
        QCOMPARE(seats.data(Qt::ToolTipRole).toString(), "9 / 15");
        QCOMPARE(cell(0, 5), "80 AZN");
        QCOMPARE(cell(1, 5), "60.50 AZN");  // a fee that is not whole keeps its decimals
        QCOMPARE(cell(1, 3), "—");  // no room
        QCOMPARE(screen.findChild<QLabel *>("totalPill")->text(), "Cəmi: 2");
        // The whole query is compared, not single items, so an unset filter must be left out
        // altogether; a bare "search=" or "status=" would fail here.
        QCOMPARE(f.server.requests("GET", "/groups").constLast().query.toString(), "page=1&per_page=50");

        QLineEdit *search = screen.findChild<ListToolbar *>()->searchField()->lineEdit();
        QTest::keyClicks(search, "A-1");
        QTest::keyClick(search, Qt::Key_Return);
        // The canned answer is the same for any query, so the table cannot show that the filter
        // was applied. The proof is the query of the latest request.
        QVERIFY(waitUntil([&] { return f.server.requests("GET", "/groups").constLast().query.queryItemValue("search") == "A-1"; }));
        auto *status = screen.findChild<FormComboField *>("statusFilter");
        status->setCurrentIndex(3);  // "Dayandırılıb"
        // Both items must be in the same request: choosing a status has to keep the search that
        // was applied before it.
        QVERIFY(waitUntil([&] {
            const QUrlQuery q = f.server.requests("GET", "/groups").constLast().query;
            return q.queryItemValue("status") == "paused" && q.queryItemValue("search") == "A-1";
        }));
    }

    // What an edit sends is what the form shows.
    void editSends_data()
    {
        // The change column names the edit that editSends makes in the form: "clear", "fee" or,
        // for "none", no edit at all.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QJsonObject>("expected");  // members of the body that must be so
        // A cleared field has to travel as an explicit null. Leaving the key out would not pass,
        // because editSends asks for the key before it compares the value.
        QTest::newRow("emptied room, level and note are cleared")
            << "clear" << GroupsFixture::group(10, "Riyaziyyat A-1")
            << QJsonObject{{"room_id", QJsonValue::Null}, {"level", QJsonValue::Null}, {"description", QJsonValue::Null}};
        // Teacher 8 and room 3 are choices a new group is not offered, so this row shows that
        // opening and saving an old group does not swap or drop them. The level, fee and capacity
        // expected here are the fixture's defaults, sent back unchanged.
        QTest::newRow("a left teacher and an inactive room stay as they were")
            << "none" << GroupsFixture::group(10, "Rus dili 8", {{"teacher_id", 8}, {"room_id", 3}})
            << QJsonObject{{"teacher_id", 8}, {"room_id", 3}, {"level", "A1"}, {"monthly_fee", 80.0}, {"max_capacity", 15}};
        // The text "85,50" typed by editSends must reach the server as the number 85.5, not as a
        // string or as 85.
        QTest::newRow("a fee with a decimal comma")
            << "fee" << GroupsFixture::group(10, "Riyaziyyat A-1") << QJsonObject{{"monthly_fee", 85.5}};
    }
    // Opens the form on an existing record, waits for its lists, makes the one edit the row asks
    // for, submits and compares the PUT body with the expected members. Keys of the body that a
    // row does not list are not checked.
    void editSends()
    {
        QFETCH(QString, change);
        QFETCH(QJsonObject, row);
        QFETCH(QJsonObject, expected);
        GroupsFixture f;
        f.server.handle("PUT", "/groups/*", GroupsFixture::echo);
        GroupFormDialog dialog(*f.container, itemOf(row));
        dialog.show();
        QCOMPARE(dialog.title(), "Qrupu redaktə et");
        PickerField *teacher = loadedPicker(&dialog, "teacherPicker");
        PickerField *room = loadedPicker(&dialog, "roomPicker");
        // All three lists have to be in before the checks below: the selected ids and the clean
        // state are meant to hold after loading, not before it.
        QVERIFY(teacher && room && loadedPicker(&dialog, "subjectPicker"));
        QCOMPARE(teacher->selectedId(), row.value("teacher_id").toInteger());
        // An id can be kept without a name to show for it, so the visible text is checked as well.
        QCOMPARE(teacher->combo()->currentText().isEmpty(), false);
        QCOMPARE(room->selectedId(), row.value("room_id").toInteger());
        QVERIFY(!dialog.isDirty());  // the lists arriving change nothing the user did
        if (change == "clear") {
            room->combo()->setCurrentIndex(0);  // "— Seçilməyib"
            // Two spaces, not an empty text: a level of nothing but blanks must also be sent as
            // null.
            dialog.findChild<FormField *>("levelField")->setText("  ");
            dialog.findChild<FormTextArea *>("descriptionField")->setText("");
        } else if (change == "fee") {
            dialog.findChild<FormField *>("feeField")->setText("85,50");
        }
        QCOMPARE(dialog.findChild<FormField *>("feeField")->text().isEmpty(), false);
        // The result has two layers: ok says that the call ended without an error, and the value
        // says whether the form was saved. Both are needed for a successful edit.
        const auto saved = await(dialog.submit());
        QVERIFY(saved.ok() && *saved.value);
        const QJsonObject body = f.lastBody("PUT", "/groups/*");
        // The handler is registered with a wildcard, so it answers for any group. The path that
        // was really requested shows that the record is addressed by its uuid.
        QCOMPARE(f.server.requests("PUT", "/groups/*").constLast().routePath, "/groups/" + row.value("uuid").toString());
        // The key is passed as the failure message, so a failed row names the member that differs.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(body.contains(it.key()) && body.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    // A new group: the left teacher and the inactive room are not offered; nothing is sent while a
    // rule fails; an empty capacity goes as 15.
    void newGroupRules_data()
    {
        // The first two columns say which field to spoil and with what text, the other two where
        // the message must appear and how it reads. An empty error means that the form has to
        // save.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("errorField");
        QTest::addColumn<QString>("error");
        QTest::newRow("fee 0") << "feeField" << "0" << "feeField" << "Aylıq ödəniş müsbət olmalıdır";
        QTest::newRow("fee not a number") << "feeField" << "abc" << "feeField" << "Aylıq ödəniş rəqəm olmalıdır";
        QTest::newRow("blank name") << "nameField" << "   " << "nameField" << "Qrup adı mütləqdir";
        // "endDate" is not the name of a field but a mark for the date branch in newGroupRules,
        // which sets both dates itself; the value column is not used for this row.
        QTest::newRow("end before start") << "endDate" << "" << "endDateField" << "Başlama tarixindən əvvəl ola bilməz";
        QTest::newRow("empty capacity is 15") << "capacityField" << "" << "" << "";
    }
    // Fills in a valid form first and then overwrites one thing, so a message can be traced to the
    // field that the row spoils. For the row "fee 0", the 70 entered first is replaced by 0 just
    // before the submit.
    void newGroupRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, errorField);
        QFETCH(QString, error);
        GroupsFixture f;
        f.server.handle("POST", "/groups", GroupsFixture::echo);
        // Passing nullopt in place of a record opens the form for a new group.
        GroupFormDialog dialog(*f.container, std::nullopt);
        dialog.show();
        PickerField *teacher = loadedPicker(&dialog, "teacherPicker");
        PickerField *room = loadedPicker(&dialog, "roomPicker");
        PickerField *subject = loadedPicker(&dialog, "subjectPicker");
        QVERIFY(teacher && room && subject);
        QCOMPARE(teacher->entries().size(), 1);  // Aytən has left
        QCOMPARE(room->entries().size(), 1);     // 103 is inactive
        QCOMPARE(room->combo()->currentText(), "— Seçilməyib");
        QCOMPARE(dialog.findChild<FormField *>("capacityField")->text(), "15");
        QCOMPARE(dialog.findChild<FormField *>("feeField")->text(), "0.00");
        // These positions stand for subject 2 and teacher 5, the ids expected in the body further
        // down. A change to the fixture's lists or their order has to be followed there.
        subject->combo()->setCurrentIndex(1);
        teacher->combo()->setCurrentIndex(0);
        dialog.findChild<FormField *>("nameField")->setText("Fizika 9");
        dialog.findChild<FormField *>("feeField")->setText("70");
        if (field == "endDate") {
            // The end is one day before the start, 31 August against 1 September, the smallest
            // step that breaks the rule.
            dialog.findChild<FormDateField *>("startDateField")->setDate(QDate(2026, 9, 1));
            dialog.findChild<FormDateField *>("endDateField")->setDate(QDate(2026, 8, 31));
        } else {
            dialog.findChild<FormField *>(field)->setText(value);
        }
        const auto saved = await(dialog.submit());
        // A broken rule is not an error of the call: submit still ends with ok, and the refusal is
        // the false value checked below.
        QVERIFY(saved.ok());
        if (error.isEmpty()) {
            QVERIFY(*saved.value);
            const QJsonObject body = f.lastBody("POST", "/groups");
            QCOMPARE(body.value("max_capacity").toInt(), 15);
            // The uuid in the body must be the one the dialog itself reports for the record.
            QCOMPARE(body.value("uuid").toString(), dialog.recordUuid());
            QCOMPARE(body.value("subject_id").toInteger(), 2);
            QCOMPARE(body.value("teacher_id").toInteger(), 5);
            // A new group without a room leaves the key out, unlike an edit, where an emptied room
            // is sent as null to clear the stored one.
            QVERIFY(!body.contains("room_id"));
            return;
        }
        QVERIFY(!*saved.value);
        QCOMPARE(errorUnder(&dialog, qPrintable(errorField)), error);
        // An empty log shows that the rule stopped the form before the request, not that the
        // server turned it down.
        QCOMPARE(f.server.requests("POST", "/groups").size(), 0);
    }

    // Opens the subject form from within the group form, saves a new subject there and expects the
    // picker to reload and select it.
    void subjectAddedOnTheSpotIsChosen()
    {
        GroupsFixture f;
        f.server.on("POST", "/subjects", FakeResponse::json(201, QJsonObject{{"data", GroupsFixture::named(7, "Kimya")}}));
        GroupFormDialog dialog(*f.container, std::nullopt);
        dialog.show();
        PickerField *subject = loadedPicker(&dialog, "subjectPicker");
        QVERIFY(subject);
        // Nothing is selected at the start, so the id 7 seen at the end can come from nowhere but
        // the added subject.
        QVERIFY(!subject->selectedId());
        dialog.findChild<QToolButton *>("addSubjectButton")->click();
        auto *form = shownChild<SubjectFormDialog>(&dialog, "subjectFormDialog");
        QVERIFY(form);
        form->findChild<FormField *>("nameField")->setText("Kimya");
        // The longer list is put in place after the picker's first load and before the save, so
        // Kimya can appear in the picker only through a reload.
        f.server.on("GET", "/subjects", GroupsFixture::list({GroupsFixture::named(1, "Riyaziyyat"), GroupsFixture::named(2, "Fizika"),
                                                             GroupsFixture::named(7, "Kimya")}));
        form->findChild<QPushButton *>("saveButton")->click();
        // The id alone would not show that the reloaded list holds the new subject; the end of
        // loading and the visible name have to agree with it.
        QVERIFY(waitUntil([&] { return subject->selectedId() == 7 && !subject->isLoading() && subject->combo()->currentText() == "Kimya"; }));
    }

    // Walks one dialog through search, add, remove and a refused add. The fake server does not
    // move anyone by itself, so before each successful move the member list it will answer with
    // next is set by hand.
    void membersMoveBothWays()
    {
        GroupsFixture f;
        const QString path = "/groups/" + GroupsFixture::uuidN(10) + "/members";
        auto student = [](int id, const char *first, const char *last, const char *phone) {
            return QJsonObject{{"id", id}, {"uuid", GroupsFixture::uuidN(200 + id)}, {"first_name", QString::fromUtf8(first)},
                               {"last_name", QString::fromUtf8(last)}, {"phone", phone}, {"status", "active"}};
        };
        const QJsonObject ali = student(1, "Əli", "Məmmədov", "+994501000021");
        const QJsonObject aysel = student(2, "Aysel", "Quliyeva", "+994557654321");
        const QJsonObject murad = student(3, "Murad", "Həsənov", "+994701112233");
        // Əli is in both answers, as a member and as an active student. The dialog has to leave
        // him out of the candidates, which is why two are expected from three students.
        f.server.on("GET", path, GroupsFixture::list({ali}));
        f.server.on("GET", "/students", GroupsFixture::page({ali, aysel, murad}));
        f.server.on("POST", path, FakeResponse::json(201, QJsonObject{{"message", "ok"}}));
        f.server.on("DELETE", path + "/1", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        QWidget host;
        host.resize(1280, 800);
        host.show();
        Group g;
        g.uuid = GroupsFixture::uuidN(10);
        // The host is the parent and so owns the dialog. It is declared after the fixture and
        // therefore destroyed before it, which keeps the container alive as long as the dialog
        // uses it.
        auto *dialog = new GroupMembersDialog(*f.container, g, "Riyaziyyat A-1 (Riyaziyyat)", &host);
        dialog->show();
        QVERIFY(waitUntil([&] { return !dialog->isLoading() && dialog->candidates().size() == 2; }));
        const QUrlQuery asked = f.server.requests("GET", "/students").constLast().query;
        QCOMPARE(asked.queryItemValue("status"), "active");
        QCOMPARE(asked.queryItemValue("per_page"), "200");
        QCOMPARE(dialog->members().size(), 1);
        QCOMPARE(dialog->findChildren<QWidget *>("candidateRow").size(), 2);

        // The search goes to the server (every active student, not only the newest 200).
        auto searchFor = [&](const QString &text, const QJsonArray &answer) {
            // The answer is set before the text, because changing the text is what sets off the
            // search.
            f.server.on("GET", "/students", GroupsFixture::page(answer));
            dialog->findChild<FormField *>("candidateSearch")->setText(text);
            // Waits until the dialog reports this search as its current one; the comparison is
            // with the trimmed text, so blanks around it do not count.
            return waitUntil([&] { return dialog->candidatesSearch() == text.trimmed(); });
        };
        // The digits stand in the middle of +994557654321. The matching is the server's work and
        // is canned here; the case checks what was asked and what is then shown.
        QVERIFY(searchFor("765", {aysel}));  // a part of Aysel's phone
        const QUrlQuery searched = f.server.requests("GET", "/students").constLast().query;
        QCOMPARE(searched.queryItemValue("search"), "765");
        QCOMPARE(searched.queryItemValue("status"), "active");
        QCOMPARE(dialog->shownCandidates().size(), 1);
        QCOMPARE(dialog->shownCandidates().first().firstName, "Aysel");
        // A search without a match says so.
        QVERIFY(searchFor("xyz", {}));
        QCOMPARE(dialog->findChild<QWidget *>("candidatesPanel")->findChild<QLabel *>("emptyText")->text(),
                 GroupMembersDialog::kNoSearchMatch);
        // A match that is already a member is no candidate.
        QVERIFY(searchFor("Əli", {ali}));
        // The server did find Əli, but he is already a member. The panel is as empty as after
        // "xyz", yet the text has to tell the two situations apart.
        QVERIFY(dialog->shownCandidates().isEmpty());
        QCOMPARE(dialog->findChild<QWidget *>("candidatesPanel")->findChild<QLabel *>("emptyText")->text(),
                 "Axtarışa uyğun tələbələr artıq qrupdadır");
        QVERIFY(searchFor("murad", {murad}));
        QCOMPARE(dialog->shownCandidates().first().firstName, "Murad");

        f.server.on("GET", path, GroupsFixture::list({ali, murad}));
        // Waits for exactly one button: with rows of an earlier answer still present, findChild
        // could return the button of another student.
        QVERIFY(waitUntil([&] { return dialog->findChildren<QToolButton *>("addMemberButton").size() == 1; }));
        dialog->findChild<QToolButton *>("addMemberButton")->click();
        QVERIFY(waitUntil([&] { return snackShown("Murad Həsənov qrupa əlavə edildi", SnackKind::success); }));
        // The body is compared as a whole, so it may hold nothing but the student's id. The outer
        // parentheses keep the macro from splitting the initializer at commas.
        QCOMPARE(f.lastBody("POST", path), (QJsonObject{{"student_id", 3}}));
        QCOMPARE(dialog->members().size(), 2);
        QCOMPARE(dialog->findChild<FormField *>("candidateSearch")->text(), "murad");  // the filter survives the reload

        f.server.on("GET", path, GroupsFixture::list({murad}));
        QToolButton *remove = nullptr;
        // There are two member rows by now, so the row is found by the student id it carries and
        // not by its position.
        for (auto *row : dialog->findChildren<QWidget *>("memberRow")) {
            if (row->property("studentId").toLongLong() == 1)
                remove = row->findChild<QToolButton *>("removeMemberButton");
        }
        QVERIFY(remove);
        remove->click();
        // The removal goes through a confirmation; the request is expected after its yes button is
        // clicked.
        auto *confirm = shownChild<QDialog>(dialog, "confirmDialog");
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), "Qrupdan çıxar");
        confirm->findChild<QPushButton *>("confirmYes")->click();
        QVERIFY(waitUntil([&] { return snackShown("Əli Məmmədov çıxarıldı", SnackKind::success); }));
        QCOMPARE(f.server.requests("DELETE", path + "/1").size(), 1);

        // A refused add says why and keeps the lists.
        f.server.on("POST", path, FakeResponse::error(422, "Qrup doludur (15 yer)."));
        // An empty search brings the full list back. Murad is the one member now, so the other two
        // can be added and it does not matter whose button is clicked.
        QVERIFY(searchFor("", {ali, aysel, murad}));
        QVERIFY(waitUntil([&] { return !dialog->findChildren<QToolButton *>("addMemberButton").isEmpty(); }));
        dialog->findChild<QToolButton *>("addMemberButton")->click();
        QVERIFY(waitUntil([&] { return snackShown("Qrup doludur (15 yer).", SnackKind::error); }));
        // The count is still that of Murad alone: the refused add has not put anyone into the
        // list.
        QCOMPARE(dialog->members().size(), 1);
    }

    // A theme change re-styles in place: what was typed and chosen stays.
    void themeChangeKeepsWhatWasTyped()
    {
        GroupsFixture f;
        GroupFormDialog form(*f.container, std::nullopt);
        form.show();
        PickerField *subject = loadedPicker(&form, "subjectPicker");
        QVERIFY(subject);
        subject->combo()->setCurrentIndex(1);
        // The name is typed key by key into the inner line edit, as a user would, while the
        // subject is chosen through the combo.
        QTest::keyClicks(form.findChild<FormField *>("nameField")->lineEdit(), "Fizika 9");
        QWidget host;
        host.show();
        auto *members = new GroupMembersDialog(*f.container, Group{}, "Fizika 9", &host);
        members->show();
        QVERIFY(waitUntil([&] { return !members->isLoading(); }));
        members->findChild<FormField *>("candidateSearch")->setText("Ay");
        applyTheme(AppTheme::dark());
        QCoreApplication::processEvents();  // what the theme change posted
        // The outcome is kept in a variable because a failing QVERIFY returns at once. Checking
        // here would leave the dark theme on for the cases that follow; this way the light one is
        // restored first.
        const bool kept = form.findChild<FormField *>("nameField")->text() == "Fizika 9" && subject->selectedId() == 2
                          && members->findChild<FormField *>("candidateSearch")->text() == "Ay";
        applyTheme(AppTheme::light());
        QVERIFY(kept);
    }

    void deleteAndAttendanceDocument()
    {
        GroupsFixture f;
        f.server.on("GET", "/groups", GroupsFixture::page({GroupsFixture::group(10, "Riyaziyyat A-1")}));
        f.server.on("DELETE", "/groups/*", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        f.server.on("GET", "/pdf/group-attendance/*", FakeResponse::raw(200, "%PDF-1.4 test", "application/pdf"));
        GroupsScreen screen(*f.container);
        screen.resize(1000, 640);
        screen.show();
        QAbstractItemModel *model = screen.findChild<RecordTableView *>("groupsTable")->model();
        QVERIFY(waitUntil([&] { return model->rowCount() == 1; }));
        // The same JSON that fills the table is used for the record, so the screen's methods get
        // the group it shows.
        const GroupListItem item = itemOf(GroupsFixture::group(10, "Riyaziyyat A-1"));

        QString opened;
        // Replaces the opener so that no PDF viewer starts, and records the path the screen wanted
        // to open.
        setFileOpener([&](const QString &file) { opened = file; return true; });
        screen.downloadAttendance(item);
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }));
        // The group's uuid is part of the file name.
        QVERIFY(opened.endsWith("qrup-davamiyyet-" + GroupsFixture::uuidN(10) + ".pdf"));
        // The same request now fails; the snack must carry the server's own reason after the fixed
        // beginning.
        f.server.on("GET", "/pdf/group-attendance/*", FakeResponse::error(404, "Qrup tapılmadı."));
        screen.downloadAttendance(item);
        QVERIFY(waitUntil([&] { return snackShown("PDF endirilə bilmədi: Qrup tapılmadı.", SnackKind::error); }));
        // The opener above refers to a local variable of this function, so it is taken out again
        // before that variable goes away.
        setFileOpener({});

        screen.deleteGroup(item);
        auto *confirm = shownChild<QDialog>(&screen, "confirmDialog");
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), "Qrupu sil");
        confirm->findChild<QPushButton *>("confirmYes")->click();
        QVERIFY(waitUntil([&] { return snackShown("Riyaziyyat A-1 silindi", SnackKind::success); }));
        // The path must hold the uuid of the group and not its numeric id 10.
        QCOMPARE(f.server.requests("DELETE", "/groups/*").constLast().routePath, "/groups/" + GroupsFixture::uuidN(10));
    }
};

// QTEST_MAIN supplies main with the application object. The class is declared in a source file, so
// its moc code has to be included after it.
QTEST_MAIN(TestGroupsScreens)
#include "tst_groups_screens.moc"
