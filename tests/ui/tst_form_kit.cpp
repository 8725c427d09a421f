// The record form base (unsaved changes, the saving state, one uuid, server field errors), the
// blocking progress and the wheel guard of drop-downs.
#include "support/await.h"
#include "app/async_value.h"
#include "core/errors/failures.h"
#include "ui/forms/blocking_progress.h"
#include "ui/forms/picker_field.h"
#include "ui/forms/record_form_dialog.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

// Holds a save step open until the test lets it answer.
class Gate : public QObject {
    Q_OBJECT
signals:
    // The test emits this to let a waiting step go on. An emission that nobody is waiting for is
    // lost, so the step must have reached its wait first.
    void opened();
};

namespace {

// A room form with a name, a capacity and, when asked, many fillers above them.
struct RoomForm {
    // The struct deletes the dialog alone; the two field pointers refer to widgets inside it and
    // are invalid once it is gone.
    RecordFormDialog *dialog;
    FormField *name;
    FormField *capacity;

    // The fillers enter the layout before the name field, so a large count pushes the name below
    // the visible part. They are registered without a server key, unlike the name and the
    // capacity.
    explicit RoomForm(int fillers = 0)
    {
        dialog = new RecordFormDialog;
        dialog->setTitle(QStringLiteral("Yeni Otaq"), QStringLiteral("meeting_room"));
        for (int i = 0; i < fillers; ++i) {
            auto *f = new FormField(QStringLiteral("Sahə %1").arg(i));
            dialog->bodyLayout()->addWidget(f);
            dialog->addField(f);
        }
        name = new FormField(QStringLiteral("Otağın adı / nömrəsi *"));
        name->setObjectName(QStringLiteral("nameField"));
        // A message means the value is refused and nullopt means it passes. Text of spaces alone
        // is trimmed to nothing, so it is refused too.
        name->setValidator([](const QString &v) {
            return v.trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Ad mütləqdir")) : std::nullopt;
        });
        capacity = new FormField(QStringLiteral("Tutum (nəfər) *"));
        capacity->setObjectName(QStringLiteral("capacityField"));
        // This is filled in before the dialog opens, so it belongs to the starting state and must
        // not count as a change.
        capacity->setText(QStringLiteral("20"));
        dialog->bodyLayout()->addWidget(name);
        dialog->bodyLayout()->addWidget(capacity);
        // The second argument is the key under which a failed save reports errors for this field.
        dialog->addField(name, QStringLiteral("name"));
        dialog->addField(capacity, QStringLiteral("capacity"));
        dialog->resize(480, 420);
    }
    ~RoomForm() { delete dialog; }

    // The search goes by object name and gives null when nothing matches. Callers use the result
    // directly, so the names here must match those in the dialog.
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(QLatin1String(name)); }
    // Null here means that no question exists, which the tests use as their check that none was
    // asked or that it has gone.
    QDialog *question() const { return dialog->findChild<QDialog *>(QStringLiteral("discardQuestion")); }
};

// The result is taken by value, so it is fixed when the save starts; changing the caller's
// variable afterwards affects the next press only. The gate is kept as a pointer and must outlive
// the wait.
QCoro::Task<SubmitResult> waitFor(Gate *gate, SubmitResult result)
{
    co_await qCoro(gate, &Gate::opened);
    co_return result;
}

} // namespace

// Qt Test runs the private slots one by one in the order declared, and each test builds its own
// widgets. Checks placed straight after an action demand an immediate effect, while waitUntil is
// used where the effect may come later through the event loop.
class TstFormKit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(AppTheme::light()); }

    // A change is judged by comparing values, not by counting edits: the capacity goes from "20"
    // to "205" and back to "20", and the form is unchanged again. The rest follows both answers to
    // the question, first staying with the typed text kept, then closing as rejected.
    void unsavedChangesAskBeforeClosing()
    {
        RoomForm form;
        form.dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(form.dialog));
        QVERIFY(!form.dialog->isDirty());
        // Typing and taking it back again is no change.
        QTest::keyClicks(form.capacity->lineEdit(), QStringLiteral("5"));
        QVERIFY(form.dialog->isDirty());
        QTest::keyClick(form.capacity->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!form.dialog->isDirty());

        QTest::keyClicks(form.name->lineEdit(), QStringLiteral("101"));
        QTest::keyClick(form.dialog, Qt::Key_Escape);
        QVERIFY(form.dialog->isVisible());
        QVERIFY(waitUntil([&] { return form.question() && form.question()->isVisible(); }));
        form.question()->findChild<QPushButton *>(QStringLiteral("confirmNo"))->click();  // "Geri"
        // Waiting for null rather than for a hidden window matters, because findChild also finds
        // hidden dialogs. After this the next search can only return a new question.
        QVERIFY(waitUntil([&] { return !form.question(); }));
        QVERIFY(form.dialog->isVisible());
        QCOMPARE(form.name->text(), QStringLiteral("101"));

        form.button("cancelButton")->click();
        QVERIFY(waitUntil([&] { return form.question() && form.question()->isVisible(); }));
        form.question()->findChild<QPushButton *>(QStringLiteral("confirmYes"))->click();  // "Bağla"
        QVERIFY(waitUntil([&] { return !form.dialog->isVisible(); }));
        QCOMPARE(form.dialog->result(), int(QDialog::Rejected));

        // Unchanged: closes at once, no question.
        RoomForm clean;
        clean.dialog->open();
        // No waiting follows, so an unchanged dialog has to be hidden by the time close() returns.
        clean.dialog->close();
        QVERIFY(!clean.dialog->isVisible());
        QVERIFY(!clean.question());
    }

    // One dialog is saved twice, first with a failure and then with success. The gate holds each
    // save open, so the saving state can be examined before the answer arrives.
    void savingBlocksClosingAndKeepsOneUuid()
    {
        RoomForm form;
        Gate gate;
        QStringList uuids;
        SubmitResult next = SubmitResult::failure(QStringLiteral("Şəbəkə xətası"));
        form.dialog->setSubmitTask([&]() {
            // The uuid is read inside the task, so the list gains one entry per save that really
            // starts.
            uuids << form.dialog->recordUuid();
            return waitFor(&gate, next);
        });
        form.dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(form.dialog));
        QTest::keyClicks(form.name->lineEdit(), QStringLiteral("101"));
        QPushButton *save = form.button("saveButton");

        save->click();
        // Checked without waiting: click() must run the task up to its wait on the gate and switch
        // the form to the saving state before it returns.
        QVERIFY(form.dialog->isSaving());
        QCOMPARE(save->text(), QStringLiteral("Saxlanılır..."));
        QVERIFY(!save->isEnabled());
        QVERIFY(!form.name->lineEdit()->isEnabled());
        QVERIFY(!form.button("cancelButton")->isEnabled());
        QVERIFY(!form.dialog->findChild<QToolButton *>(QStringLiteral("closeButton"))->isEnabled());
        // Esc, the title bar (close()) and reject() do nothing while the save runs; no question either.
        QTest::keyClick(form.dialog, Qt::Key_Escape);
        form.dialog->close();
        form.dialog->reject();
        // A close or a question that was only queued would otherwise appear after the checks below
        // and go unnoticed.
        QCoreApplication::processEvents();  // anything these posted
        QVERIFY(form.dialog->isVisible());
        QVERIFY(!form.question());

        emit gate.opened();
        QVERIFY(waitUntil([&] { return !form.dialog->isSaving(); }));
        QVERIFY(form.dialog->isVisible());
        QCOMPARE(save->text(), QStringLiteral("Yadda saxla"));
        QVERIFY(form.name->lineEdit()->isEnabled());
        QCOMPARE(form.dialog->formError(), QStringLiteral("Şəbəkə xətası"));

        // The second press sends the same record identity.
        next = SubmitResult::success();
        // The spy records from its creation on, so it has to exist before the press that leads to
        // the signal.
        QSignalSpy saved(form.dialog, &RecordFormDialog::saved);
        save->click();
        // Emitting at once works because the task is already waiting when click() returns.
        emit gate.opened();
        QVERIFY(waitUntil([&] { return !form.dialog->isVisible(); }));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(form.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(uuids.size(), 2);
        // A uuid written without braces has 32 hex digits and 4 hyphens, 36 characters; with
        // braces it would have 38.
        QCOMPARE(uuids.at(0).size(), 36);
        QCOMPARE(uuids.at(1), uuids.at(0));
    }

    // The name is left empty, so its validator refuses it and the submit task must not run at all.
    // The counter shows whether it did.
    void fieldRulesStopTheSave()
    {
        RoomForm form;
        int sent = 0;
        form.dialog->setSubmitTask([&]() -> QCoro::Task<SubmitResult> {
            ++sent;
            co_return SubmitResult::success();
        });
        form.dialog->open();
        form.button("saveButton")->click();
        QCOMPARE(sent, 0);
        QCOMPARE(form.name->error().value_or(QString()), QStringLiteral("Ad mütləqdir"));
        QVERIFY(form.dialog->isVisible());
    }

    void serverErrorsUnderTheirFieldsTheRestAboveTheButtons()
    {
        RoomForm form(14);  // the name field starts below the fold
        form.dialog->setSubmitTask([]() -> QCoro::Task<SubmitResult> {
            // The first text is the general message, followed by messages per key. "name" was
            // registered with addField, so its message goes under that field; "building_code" was
            // not, so its message is added to the general one on a new line.
            co_return SubmitResult::failure(QStringLiteral("Yanlış məlumat"),
                                            {{QStringLiteral("name"), {QStringLiteral("Bu ad artıq var")}},
                                             {QStringLiteral("building_code"), {QStringLiteral("Kod yanlışdır")}}});
        });
        form.dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(form.dialog));
        // The name must pass its own rule, or the save would stop before the task and no server
        // error would arrive.
        form.name->setText(QStringLiteral("101"));
        auto *scroll = form.dialog->findChild<QScrollArea *>();
        // Starting from 0 proves that the later offset comes from the failed save and not from
        // opening the dialog.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);

        form.button("saveButton")->click();
        QVERIFY(waitUntil([&] { return !form.dialog->formError().isEmpty(); }));
        QCOMPARE(form.name->error().value_or(QString()), QStringLiteral("Bu ad artıq var"));
        QVERIFY(!form.capacity->hasError());
        QCOMPARE(form.dialog->formError(), QStringLiteral("Yanlış məlumat\nKod yanlışdır"));
        // The field in error was scrolled into view and has the focus.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        // The field's corner is converted to viewport coordinates, where the visible part starts
        // at (0, 0). Overlapping the viewport is enough, so a partly visible field passes.
        const QRect inView(form.name->mapTo(scroll->viewport(), QPoint(0, 0)), form.name->size());
        QVERIFY(scroll->viewport()->rect().intersects(inView));
        QCOMPARE(form.dialog->focusWidget(), form.name->lineEdit());

        // A step that throws still ends the saving state with a message.
        form.dialog->setSubmitTask([]() -> QCoro::Task<SubmitResult> {
            // The co_return below is not reached, but it makes the lambda a coroutine. The
            // exception is therefore stored in the task and comes out when the task is awaited,
            // not from the call itself.
            throw std::runtime_error("boom");
            co_return SubmitResult::success();
        });
        form.button("saveButton")->click();
        QVERIFY(waitUntil([&] { return !form.dialog->isSaving() && !form.dialog->formError().isEmpty(); }));
        QCOMPARE(form.dialog->formError(), QStringLiteral("Naməlum xəta: boom"));
        // The server error from the previous save must not outlive the new one.
        QVERIFY(!form.name->hasError());
    }

    // Follows the keyboard order from name to capacity to cancel to save. The wait is for an
    // active window, not just an exposed one, since keyboard focus depends on activation.
    void tabStartsAtTheFirstField()
    {
        RoomForm form;
        form.dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(form.dialog));
        QCOMPARE(form.dialog->focusWidget(), form.name->lineEdit());
        QTest::keyClick(form.name->lineEdit(), Qt::Key_Tab);
        QCOMPARE(form.dialog->focusWidget(), form.capacity->lineEdit());
        QTest::keyClick(form.capacity->lineEdit(), Qt::Key_Tab);
        QCOMPARE(form.dialog->focusWidget(), form.button("cancelButton"));
        QTest::keyClick(form.button("cancelButton"), Qt::Key_Tab);
        QCOMPARE(form.dialog->focusWidget(), form.button("saveButton"));
    }

    // Esc and close() must leave the dialog open, and finish() must hide it at once with an
    // accepted result.
    void blockingProgressEndsOnlyWhenFinished()
    {
        QWidget parent;
        parent.show();
        auto *progress = new BlockingProgress(&parent);
        progress->open();
        QVERIFY(QTest::qWaitForWindowExposed(progress));
        QTest::keyClick(progress, Qt::Key_Escape);
        progress->close();
        QVERIFY(progress->isVisible());
        progress->finish();
        QVERIFY(!progress->isVisible());
        QCOMPARE(progress->result(), int(QDialog::Accepted));

        // The scoped form ends it however the step ends.
        QPointer<BlockingProgress> scoped;
        try {
            ScopedBlockingProgress guard(&parent);
            scoped = guard.dialog();
            QVERIFY(scoped->isVisible());
            // Unwinding destroys the guard before the handler is entered, so the dialog must have
            // ended by the time the try block is left.
            throw std::runtime_error("download failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!scoped || !scoped->isVisible());
    }

    void wheelOverAnUnfocusedDropDownChangesNothing()
    {
        QScrollArea area;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *field = new FormComboField(QStringLiteral("Status"));
        for (const char *item : {"Aktiv", "Dondurulmuş", "Məzun", "Ayrılıb"})
            field->addItem(QString::fromUtf8(item));
        field->setCurrentIndex(1);
        auto *plain = new QComboBox;  // a drop-down a form builds itself, guarded by the helper
        plain->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        plain->setCurrentIndex(1);
        auto *other = new QLineEdit;
        layout->addWidget(other);
        layout->addWidget(field);
        layout->addWidget(plain);
        // This makes the content far taller than the 300 pixel area. Without it the scroll bar
        // would have no range, and a passed-on wheel event could not be seen.
        layout->addSpacing(2000);
        // Adding the drop-downs to the layout has already made them children of the content, so
        // the helper can find them here.
        guardWheelInChildren(content);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        other->setFocus();

        // Sends one notch of the wheel, turned towards the user, to the middle of the target: 120
        // eighths of a degree are 15 degrees. If the target ignores the event, Qt passes it to the
        // parent widgets, which is how it reaches the scroll area.
        auto wheel = [](QWidget *target) {
            const QPointF pos(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
        };
        for (QComboBox *combo : {field->comboBox(), plain}) {
            // StrongFocus accepts Tab and clicks. The usual WheelFocus of a QComboBox would let
            // the wheel itself give the focus, and the guard could then be bypassed.
            QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
            // Read afresh for each drop-down, because the first pass has already scrolled the
            // area.
            const int before = area.verticalScrollBar()->value();
            wheel(combo);
            QCOMPARE(combo->currentIndex(), 1);
            QVERIFY(area.verticalScrollBar()->value() > before);  // the form scrolled instead
            // Once focused, the wheel is the drop-down's.
            combo->setFocus();
            QVERIFY(combo->hasFocus());
            wheel(combo);
            QCOMPARE(combo->currentIndex(), 2);
            other->setFocus();
        }
    }

    void pickerOffersARetryAfterAFailedLoad()
    {
        // The list fails while the server is away, then loads.
        bool serverAway = true;
        // The loader reads the flag through a reference on each run, so changing the flag decides
        // how the next load ends.
        AsyncValue<QList<PickerEntry>> list([&serverAway]() -> QCoro::Task<QList<PickerEntry>> {
            if (serverAway)
                throw NetworkFailure(QStringLiteral("Şəbəkə xətası"));
            co_return QList<PickerEntry>{{7, QStringLiteral("Otaq 101")}};
        });
        auto same = [](const QList<PickerEntry> &all) { return all; };
        // Declared after the list, so it is destroyed before the list it is bound to.
        PickerField field(QStringLiteral("Otaq"));
        bindPicker(&field, &list, QStringLiteral("Otaqlar yüklənmədi: "), same);
        QVERIFY(test::waitUntil([&] { return list.hasError(); }));
        // A child counts as visible only when its window is shown, so the checks on the retry
        // button need this first.
        field.show();
        QCOMPARE(field.errorText(), QStringLiteral("Otaqlar yüklənmədi: Şəbəkə xətası"));
        auto *retry = field.findChild<QToolButton *>(QStringLiteral("pickerRetry"));
        QVERIFY(retry && retry->isVisible());

        serverAway = false;
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return field.entries().size() == 1; }));
        QVERIFY(!retry->isVisible());
        QVERIFY(field.combo()->isVisible());

        // A field bound later to a list that had failed reads it again.
        serverAway = true;
        list.invalidate();
        QVERIFY(test::waitUntil([&] { return list.hasError(); }));
        serverAway = false;
        // The count is taken once the failure has settled and is compared right after binding,
        // with no wait between. Binding to a failed list must therefore start exactly one load by
        // itself.
        const int loads = list.loadCount();
        PickerField later(QStringLiteral("Otaq"));
        bindPicker(&later, &list, QString(), same);
        QCOMPARE(list.loadCount(), loads + 1);
        QVERIFY(test::waitUntil([&] { return later.entries().size() == 1; }));
    }
};

// Supplies main(), which creates the application object and runs the test slots. The moc output is
// included below because the Q_OBJECT classes are defined in this source file, not in a header.
QTEST_MAIN(TstFormKit)
#include "tst_form_kit.moc"
