// The administrator's subjects and rooms sections against the real development server: add, edit
// (a changed name, an emptied description), a name another subject already has, delete after the
// question; the server's records are read back after every step. Also
// pictures of both sections and their dialogs inside the shell, light and dark.
#include "features/rooms/room_form_dialog.h"
#include "features/subjects/subject_form_dialog.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/screenshots.h"
#include "ui/lists/card_grid.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

#include "app/app_container.h"

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::DevServerProcess;
using dersova::test::lastSnack;
using dersova::test::saveAndClose;
using dersova::test::waitClosed;
using dersova::test::waitForDialog;
using dersova::test::waitUntil;

namespace {

const QString kAdmin = QStringLiteral("admin@demo.dersova");

// Finds a one-line field by its object name. The field must exist, as the result is used
// unchecked; the description is a FormTextArea and has to be fetched separately.
QLineEdit *edit(QWidget *root, const char *field) { return root->findChild<FormField *>(QLatin1String(field))->lineEdit(); }

// Reads the grid anew on each call. Hold on to a card only while the list is not reloaded, since a
// save or a deletion may replace it.
QList<QWidget *> cards(QWidget *screen) { return screen->findChild<CardGrid *>()->cards(); }

// The card whose title is `name`, or null.
QWidget *cardNamed(QWidget *screen, const QString &name)
{
    // The whole title is compared, so after the rename below "Rəqs" is not confused with a card
    // still called "Rəqs sənəti".
    for (QWidget *card : cards(screen)) {
        if (card->findChild<ElidedLabel *>(QStringLiteral("cardTitle"))->text() == name)
            return card;
    }
    return nullptr;
}

// The server's record of that name in the whole list ({} when there is none).
QJsonObject named(const QJsonArray &list, const QString &name)
{
    // An exact match, letter case included; callers use isEmpty() on the result to prove that a
    // record is gone.
    for (const QJsonValue &v : list) {
        if (v.toObject().value("name").toString() == name)
            return v.toObject();
    }
    return {};
}

// Answers the delete question with "Sil".
bool confirmDeletion(QWidget *card)
{
    // The card must not be null. True means that the question was answered, not that the record is
    // deleted, so callers still wait for the message and ask the server.
    QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QDialog *confirm = waitForDialog(QStringLiteral("confirmDialog"));
    if (!confirm)
        return false;
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("confirmYes")), Qt::LeftButton);
    return true;
}

// The window with a dialog laid over it, as the user sees them.
QPixmap withDialog(QWidget *window, QWidget *dialog)
{
    // The dialog is a window of its own and is missing from the main window's grab, so the two
    // pictures are put together here. A black veil of 96/255, about 38 %, dims the back. The
    // dialog is centred: on a picture 1280 wide, one of 480 starts at x = (1280 - 480) / 2 = 400.
    QPixmap picture = window->grab();
    QPainter p(&picture);
    p.fillRect(picture.rect(), QColor(0, 0, 0, 96));
    const QPixmap front = dialog->grab();
    p.drawPixmap((picture.width() - front.width()) / 2, (picture.height() - front.height()) / 2, front);
    return picture;
}

} // namespace

// One server is shared by all the tests, which run in the order declared: pictures first, while
// the records are still the seeded ones. The subjects and rooms tests each add a record, change it
// and delete it, and finish by checking that the seeded count is back. The window is driven like a
// user would, while list() asks the server directly what was really stored.
class TestE2eCatalog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void screenshots_data();
    void screenshots();
    void subjects();
    void rooms();
    void cleanupTestCase() { m_server.reset(); }

private:
    // Asks the server anew on each call, so a result shows the records at that moment and not what
    // the window believes.
    QJsonArray list(const QString &path) { return m_server->request("GET", path, m_token).dataArray(); }

    std::unique_ptr<DevServerProcess> m_server;
    QString m_token;
};

void TestE2eCatalog::initTestCase()
{
    // Skipping here skips the whole class, which is why the tests below use m_server without a
    // check.
    if (DevServerProcess::executable().isEmpty())
        QSKIP("DERSOVA_DEVSERVER is not set");
    m_server = std::make_unique<DevServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
    // This token is for the test's own requests; each window signs in separately.
    m_token = m_server->signIn(kAdmin);
    QVERIFY(!m_token.isEmpty());
}

void TestE2eCatalog::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Runs first, over the seeded records.
void TestE2eCatalog::screenshots()
{
    const QString dirName = test::screenshotDir();
    QFETCH(bool, dark);
    const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
    // The name and the suffix form the file name, such as "subjects-form-dark.png". A QVERIFY in
    // the lambda ends just the lambda, but a picture that cannot be written still fails the test.
    auto save = [&](const QPixmap &picture, const QString &name) {
        QVERIFY(picture.save(QDir(dirName).filePath(name + suffix)));
    };
    AppHarness app(m_server->baseUrl());
    app.container().themeController()->setMode(ThemeMode::light);
    QVERIFY(app.signIn(kAdmin, DevServerProcess::demoPassword()));
    QWidget *window = &app.window();

    // One window goes through both sections, and the label decides which names and dialogs are
    // used in the round.
    for (const QString &label : {QStringLiteral("Fənlər"), QStringLiteral("Otaqlar")}) {
        const bool subjects = label == QStringLiteral("Fənlər");
        const QString name = subjects ? QStringLiteral("subjects") : QStringLiteral("rooms");
        // The previous round ended with the smallest window, so the size is set back first.
        window->resize(1280, 800);
        QVERIFY(app.openSection(label));
        QWidget *screen = app.section();
        // The cards may come after the section has opened; waiting for them avoids a picture of a
        // half-filled grid.
        QVERIFY(waitUntil([&] { return cards(screen).size() >= 8; }));
        // The dark pictures show the subjects re-styled in place after the switch, not built dark.
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        QVERIFY(test::settled(window));
        save(window->grab(), name);

        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        QDialog *form = waitForDialog(subjects ? QStringLiteral("subjectFormDialog") : QStringLiteral("roomFormDialog"));
        QVERIFY(form);
        if (subjects) {
            // The name another subject has: the server's answer under the field.
            AppHarness::type(edit(form, "nameField"), QStringLiteral("riyaziyyat"));
            form->findChild<FormTextArea *>(QStringLiteral("descriptionField"))->setText(QStringLiteral("Cəbr, həndəsə və analiz"));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
            // The answer comes from the server, so the error appears some time after the click.
            QVERIFY(waitUntil([&] { return form->findChild<FormField *>(QStringLiteral("nameField"))->hasError(); }));
        } else {
            AppHarness::type(edit(form, "nameField"), QStringLiteral("0"));
            // A new room's capacity starts with a value, which must go before 250 is typed or the
            // digits would mix.
            edit(form, "capacityField")->clear();
            AppHarness::type(edit(form, "capacityField"), QStringLiteral("250"));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
            // Either field may be the one that reports an error; the picture needs at least one.
            QVERIFY(waitUntil([&] {
                const auto fields = form->findChildren<FormFieldBase *>();
                return std::any_of(fields.begin(), fields.end(), [](FormFieldBase *f) { return f->hasError(); });
            }));
        }
        QVERIFY(test::settled(form));
        save(withDialog(window, form), name + QStringLiteral("-form"));
        form->done(QDialog::Rejected);
        // The next dialog has the same object name, so this one must be gone before the lookup, or
        // the old one could be found again.
        QVERIFY(waitClosed(form));

        // Editing the first card's record.
        QTest::mouseClick(cards(screen).first()->findChild<QToolButton *>(QStringLiteral("editButton")), Qt::LeftButton);
        form = waitForDialog(subjects ? QStringLiteral("subjectFormDialog") : QStringLiteral("roomFormDialog"));
        QVERIFY(form);
        QVERIFY(test::settled(form));
        save(withDialog(window, form), name + QStringLiteral("-edit"));
        form->done(QDialog::Rejected);
        QVERIFY(waitClosed(form));

        // The smallest window.
        window->resize(960, 600);
        // A resize may take effect later; grabbing at once could still show the wide layout.
        QVERIFY(waitUntil([&] { return window->size() == QSize(960, 600); }));
        QVERIFY(test::settled(window));
        save(window->grab(), name + QStringLiteral("-narrow"));
    }
}

// Takes one subject through its whole life and keeps its uuid at hand, to prove that each step
// touches the same record.
void TestE2eCatalog::subjects()
{
    AppHarness app(m_server->baseUrl());
    QVERIFY(app.signIn(kAdmin, DevServerProcess::demoPassword()));
    QVERIFY(app.openSection(QStringLiteral("Fənlər")));
    QWidget *screen = app.section();
    QCOMPARE(screen->objectName(), QStringLiteral("subjectsScreen"));
    auto *total = screen->findChild<QLabel *>(QStringLiteral("totalPill"));
    // The count is read from the server and not written into the test, so the seeded data may grow
    // without breaking it.
    const int seeded = int(list("/subjects").size());
    QVERIFY(seeded > 0);
    // With 8 subjects the text is "Cəmi: 8 fənn". Once it is there, the cards are counted without
    // a further wait.
    QVERIFY2(waitUntil([&] { return total->text() == QStringLiteral("Cəmi: %1 fənn").arg(seeded); }), qPrintable(total->text()));
    QCOMPARE(cards(screen).size(), seeded);

    // ---- Add: the dialog's uuid becomes the record's.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    auto *form = qobject_cast<SubjectFormDialog *>(waitForDialog(QStringLiteral("subjectFormDialog")));
    QVERIFY(form);
    // The dialog has this id before anything is saved. It has to be read now, because the form is
    // closed by the save.
    const QString uuid = form->recordUuid();
    // The spaces around the name are deliberate: the record is looked up below as "Rəqs sənəti",
    // so they must be trimmed before it is stored.
    AppHarness::type(edit(form, "nameField"), QStringLiteral("  Rəqs sənəti "));
    AppHarness::type(form->findChild<FormTextArea *>(QStringLiteral("descriptionField"))->textEdit(), QStringLiteral("Xalq rəqsləri"));
    QCOMPARE(saveAndClose(form), QString());
    QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Fənn əlavə olundu"); }), qPrintable(lastSnack()));
    QJsonObject stored = named(list("/subjects"), QStringLiteral("Rəqs sənəti"));
    QCOMPARE(stored.value("uuid").toString(), uuid);
    QCOMPARE(stored.value("description").toString(), QStringLiteral("Xalq rəqsləri"));
    // The message and the reloaded grid are separate events, so the card gets a wait of its own.
    QVERIFY(waitUntil([&] { return cardNamed(screen, QStringLiteral("Rəqs sənəti")) != nullptr; }));
    QCOMPARE(total->text(), QStringLiteral("Cəmi: %1 fənn").arg(seeded + 1));

    // ---- A name another subject has (in other letters' case): said under the name and above the buttons, nothing stored.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    form = qobject_cast<SubjectFormDialog *>(waitForDialog(QStringLiteral("subjectFormDialog")));
    QVERIFY(form);
    AppHarness::type(edit(form, "nameField"), QStringLiteral("RƏQS SƏNƏTI"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    auto *nameField = form->findChild<FormField *>(QStringLiteral("nameField"));
    QVERIFY(waitUntil([&] { return nameField->hasError(); }));
    // The error is dereferenced, which relies on the hasError() wait just above.
    QCOMPARE(*nameField->error(), QStringLiteral("Bu adla fənn artıq mövcuddur"));
    QCOMPARE(form->formError(), QStringLiteral("Bu adla fənn artıq mövcuddur"));
    QVERIFY(form->isVisible());
    // Still one more than seeded: the first subject was stored, the refused one was not.
    QCOMPARE(int(list("/subjects").size()), seeded + 1);
    form->done(QDialog::Rejected);
    // The edit below opens a dialog with the same name, so the refused form must have closed
    // first.
    QVERIFY(waitClosed(form));

    // ---- Edit: a new name, the description emptied.
    QTest::mouseClick(cardNamed(screen, QStringLiteral("Rəqs sənəti"))->findChild<QToolButton *>(QStringLiteral("editButton")),
                      Qt::LeftButton);
    form = qobject_cast<SubjectFormDialog *>(waitForDialog(QStringLiteral("subjectFormDialog")));
    QVERIFY(form);
    // Retyping replaces the old name; typing alone would add to the text the dialog was filled
    // with.
    AppHarness::retype(edit(form, "nameField"), QStringLiteral("Rəqs"));
    QPlainTextEdit *description = form->findChild<FormTextArea *>(QStringLiteral("descriptionField"))->textEdit();
    // Emptied through the keyboard, as a user does it, so the field sees an ordinary edit.
    description->setFocus();
    description->selectAll();
    QTest::keyClick(description, Qt::Key_Delete);
    QCOMPARE(saveAndClose(form), QString());
    QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Fənn yeniləndi"); }), qPrintable(lastSnack()));
    stored = named(list("/subjects"), QStringLiteral("Rəqs"));
    // The same uuid shows that the record was renamed in place and not replaced by a new one.
    QCOMPARE(stored.value("uuid").toString(), uuid);
    // Null and an empty text both count as no description.
    QVERIFY2(stored.value("description").isNull() || stored.value("description").toString().isEmpty(),
             qPrintable(stored.value("description").toString()));
    QVERIFY(waitUntil([&] { return cardNamed(screen, QStringLiteral("Rəqs")) != nullptr; }));

    // ---- Delete: "Geri" keeps it, "Sil" removes it.
    QTest::mouseClick(cardNamed(screen, QStringLiteral("Rəqs"))->findChild<QToolButton *>(QStringLiteral("deleteButton")),
                      Qt::LeftButton);
    // Answered by hand, because confirmDeletion presses "Sil" and this first question is to be
    // declined.
    QDialog *confirm = waitForDialog(QStringLiteral("confirmDialog"));
    QVERIFY(confirm);
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("confirmNo")), Qt::LeftButton);
    QVERIFY(waitClosed(confirm));
    QVERIFY(!named(list("/subjects"), QStringLiteral("Rəqs")).isEmpty());
    // The card is looked up again and not kept from before the question, so a grid rebuilt
    // meanwhile does no harm.
    QVERIFY(confirmDeletion(cardNamed(screen, QStringLiteral("Rəqs"))));
    QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Fənn silindi"); }), qPrintable(lastSnack()));
    QVERIFY(named(list("/subjects"), QStringLiteral("Rəqs")).isEmpty());
    // The server has already dropped the record; the grid follows after its own reload.
    QVERIFY(waitUntil([&] { return !cardNamed(screen, QStringLiteral("Rəqs")); }));
    QCOMPARE(total->text(), QStringLiteral("Cəmi: %1 fənn").arg(seeded));
}

// The same course as for subjects, with the capacity and the active switch added: a room is made
// inactive, then active again, and the badge on its card must follow.
void TestE2eCatalog::rooms()
{
    AppHarness app(m_server->baseUrl());
    QVERIFY(app.signIn(kAdmin, DevServerProcess::demoPassword()));
    QVERIFY(app.openSection(QStringLiteral("Otaqlar")));
    QWidget *screen = app.section();
    QCOMPARE(screen->objectName(), QStringLiteral("roomsScreen"));
    const int seeded = int(list("/rooms").size());
    // The number of cards is the sign that loading is done; the lookup of room 103 below does not
    // wait.
    QVERIFY(waitUntil([&] { return cards(screen).size() == seeded; }));
    // The seeded inactive room keeps its place, with its badge.
    QWidget *inactive = cardNamed(screen, QStringLiteral("103"));
    QVERIFY(inactive && inactive->findChild<QLabel *>(QStringLiteral("inactiveBadge")));

    // ---- Add an inactive room of 16 places.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    auto *form = qobject_cast<RoomFormDialog *>(waitForDialog(QStringLiteral("roomFormDialog")));
    QVERIFY(form);
    // Pins the starting capacity of a new room, which is why the 16 below is retyped and not just
    // typed.
    QCOMPARE(edit(form, "capacityField")->text(), QStringLiteral("20"));
    AppHarness::type(edit(form, "nameField"), QStringLiteral("Kimya laboratoriyası 2"));
    AppHarness::retype(edit(form, "capacityField"), QStringLiteral("16"));
    form->findChild<FormTextArea *>(QStringLiteral("descriptionField"))->setText(QStringLiteral("Soyuducu şkaf"));
    form->findChild<QCheckBox *>(QStringLiteral("activeSwitch"))->setChecked(false);
    QCOMPARE(saveAndClose(form), QString());
    QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Otaq əlavə olundu"); }), qPrintable(lastSnack()));
    QJsonObject stored = named(list("/rooms"), QStringLiteral("Kimya laboratoriyası 2"));
    QCOMPARE(stored.value("capacity").toInt(), 16);
    // The default is the opposite of what is expected, so a record without the field fails and
    // does not pass as inactive.
    QCOMPARE(stored.value("is_active").toBool(true), false);
    QCOMPARE(stored.value("description").toString(), QStringLiteral("Soyuducu şkaf"));
    QWidget *card = nullptr;
    // The card is kept for the badge, the capacity and the edit button below, all used before the
    // next save.
    QVERIFY(waitUntil([&] { return (card = cardNamed(screen, QStringLiteral("Kimya laboratoriyası 2"))) != nullptr; }));
    QVERIFY(card->findChild<QLabel *>(QStringLiteral("inactiveBadge")));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("cardCapacity"))->text(), QStringLiteral("16 nəfərlik"));

    // ---- Edit: more places, active again, the description emptied.
    QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("editButton")), Qt::LeftButton);
    form = qobject_cast<RoomFormDialog *>(waitForDialog(QStringLiteral("roomFormDialog")));
    QVERIFY(form);
    AppHarness::retype(edit(form, "capacityField"), QStringLiteral("18"));
    form->findChild<FormTextArea *>(QStringLiteral("descriptionField"))->setText(QString());
    form->findChild<QCheckBox *>(QStringLiteral("activeSwitch"))->setChecked(true);
    QCOMPARE(saveAndClose(form), QString());
    QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Otaq yeniləndi"); }), qPrintable(lastSnack()));
    // Found under the unchanged name, as this edit leaves the name alone.
    stored = named(list("/rooms"), QStringLiteral("Kimya laboratoriyası 2"));
    QCOMPARE(stored.value("capacity").toInt(), 18);
    // The default is turned round here as well: a missing field would read as false and fail.
    QCOMPARE(stored.value("is_active").toBool(false), true);
    QVERIFY(stored.value("description").isNull() || stored.value("description").toString().isEmpty());
    QVERIFY(waitUntil([&] {
        // A fresh lookup in each round, because the card held above may have been replaced after
        // the save. The card must be there and its badge gone; a missing card alone does not
        // count.
        QWidget *c = cardNamed(screen, QStringLiteral("Kimya laboratoriyası 2"));
        return c && !c->findChild<QLabel *>(QStringLiteral("inactiveBadge"));
    }));

    // ---- Delete.
    QVERIFY(confirmDeletion(cardNamed(screen, QStringLiteral("Kimya laboratoriyası 2"))));
    QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Otaq silindi"); }), qPrintable(lastSnack()));
    QVERIFY(named(list("/rooms"), QStringLiteral("Kimya laboratoriyası 2")).isEmpty());
    // Back to the seeded number, so the test leaves as many rooms as it found.
    QVERIFY(waitUntil([&] { return cards(screen).size() == seeded; }));
}

// The sections are made of widgets, so this main sets up a QApplication before the tests run.
QTEST_MAIN(TestE2eCatalog)
#include "tst_e2e_catalog.moc"
