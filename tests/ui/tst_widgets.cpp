// Form fields, snack bars and the progress ring.
#include "shell/main_window.h"
#include "support/screenshots.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snack_bar.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

// Exercises the widgets as a user would, by typing, clicking and waiting, then reads back text,
// visibility, geometry and colours. Inner parts are reached by object name, so those names are a
// contract between the widgets and these tests. The form fields share one pattern: a validator
// returns a message or nothing, validate() shows the message, and new input clears it. The date
// picker tests go down into Qt's own calendar widget, and the last tests cover snack bar queueing,
// the main window's start geometry and the progress ring.
class TstWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Loads the font and theme first, because later tests measure text and compare theme colours.
    void initTestCase()
    {
        loadAppFonts();
        applyTheme(AppTheme::light());
    }

    void formFieldValidatesAndShowsError()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new FormField(QStringLiteral("Login"));
        // The layout hands the field to the window, which deletes it; that is why it is created
        // with new and never deleted here.
        layout->addWidget(field);
        // isVisible() is true only when all parents are shown too, so the checks on the error
        // label need a shown window.
        window.show();
        field->setValidator([](const QString &t) -> std::optional<QString> {
            // Trimming makes a login of nothing but spaces count as empty.
            if (t.trimmed().isEmpty())
                return QStringLiteral("Login daxil edin");
            return std::nullopt;
        });
        auto *edit = field->findChild<QLineEdit *>(QStringLiteral("formFieldEdit"));
        auto *error = field->findChild<QLabel *>(QStringLiteral("formFieldError"));
        QVERIFY(edit && error);

        QVERIFY(!field->validate());
        QCOMPARE(field->error().value_or(QString()), QStringLiteral("Login daxil edin"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Login daxil edin"));
        // The edit's "error" property has to change together with the label, so it is checked here
        // and again after typing.
        QVERIFY(edit->property("error").toBool());

        // Typing clears the shown error; validation decides again.
        QTest::keyClicks(edit, QStringLiteral("admin"));
        QVERIFY(!field->hasError());
        QVERIFY(!error->isVisible());
        QVERIFY(!edit->property("error").toBool());
        QVERIFY(field->validate());
        QCOMPARE(field->text(), QStringLiteral("admin"));
    }

    // The eye's tooltip names what the next click will do: "Göstər" while the text is hidden,
    // "Gizlət" while it can be read. Switching back and forth must leave the text itself
    // untouched.
    void passwordEyeTogglesVisibility()
    {
        FormField field(QStringLiteral("Şifrə"));
        field.setPasswordMode(true);
        field.setText(QStringLiteral("secret1"));
        auto *edit = field.lineEdit();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QAction *eye = field.findChild<QAction *>(QStringLiteral("formFieldEye"));
        QVERIFY(eye);
        QCOMPARE(eye->toolTip(), QStringLiteral("Göstər"));
        eye->trigger();
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), QStringLiteral("Gizlət"));
        eye->trigger();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(field.text(), QStringLiteral("secret1"));
    }

    void comboFieldStartsEmptyAndValidates()
    {
        FormComboField field(QStringLiteral("Qrup"));
        field.addItem(QStringLiteral("Riyaziyyat"), 7);
        field.addItem(QStringLiteral("Fizika"), 9);
        // No item is chosen in advance: adding the first item must not select it, or the required
        // check below could not fail.
        QCOMPARE(field.currentIndex(), -1);
        field.setValidator([](const QVariant &data, const QString &) -> std::optional<QString> {
            // With nothing selected the validator receives an invalid QVariant. It tests the data
            // and not the text, so a chosen item with the value 0 would still pass.
            if (!data.isValid())
                return QStringLiteral("Qrup seçin");
            return std::nullopt;
        });
        QVERIFY(!field.validate());
        QCOMPARE(field.error().value_or(QString()), QStringLiteral("Qrup seçin"));
        // Selects by the stored value, not by position: 9 finds "Fizika". Choosing a value also
        // clears the shown error before validate() runs again.
        QVERIFY(field.setCurrentData(9));
        QVERIFY(!field.hasError());
        QVERIFY(field.validate());
        QCOMPARE(field.currentText(), QStringLiteral("Fizika"));
        // A value that no item carries is refused with false.
        QVERIFY(!field.setCurrentData(42));
    }

    // The picker speaks Azerbaijani (month names as the program writes them, weeks from Monday),
    // has no week-number column and leaves room for two-digit days.
    void datePickerIsAzerbaijani()
    {
        FormDateField field(QStringLiteral("Doğum tarixi"));
        field.setRange(QDate(1950, 1, 1), QDate(2025, 12, 31));
        field.setDate(QDate(2011, 6, 17));
        QCOMPARE(field.text(), QStringLiteral("17.06.2011"));
        field.show();
        // openPicker() returns while the dialog is still open, which lets the test go on to
        // inspect and click it.
        QDialog *picker = field.openPicker();
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        QVERIFY(calendar);
        QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        QCOMPARE(calendar->locale().language(), QLocale::Azerbaijani);
        // The names starting with qt_calendar_ are those Qt's calendar gives its own inner
        // widgets, so these lookups depend on Qt and not on the field.
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("İyun"));
        calendar->setCurrentPage(2011, 3);
        // The button has to be renamed on every page change, not just when the picker opens.
        QCOMPARE(month->text(), QStringLiteral("Mart"));
        // The menu of months is checked apart from the button, since its entries carry texts of
        // their own.
        QStringList menu;
        for (QAction *a : month->menu()->actions())
            menu << a->text();
        QCOMPARE(menu.first(), QStringLiteral("Yanvar"));
        QVERIFY(menu.contains(QStringLiteral("Avqust")));
        // Every cell leaves room for "28" and for the widest day name, after the item padding.
        auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        // Seven columns, one for each weekday; a week-number column would make eight.
        QCOMPARE(days->model()->columnCount(), 7);
        for (int c = 0; c < 7; ++c) {
            for (const QString &text : {QStringLiteral("28"), QStringLiteral("Ç.a.")}) {
                // Row 0 of the calendar's table holds the day names and the rows below it hold the
                // days, so each text is measured in a cell of its own kind.
                const QModelIndex cell = days->model()->index(text == QStringLiteral("28") ? 3 : 0, c);
                // Rebuilds by hand the option a delegate would paint the cell with. The style can
                // then tell how much of the cell is left for text once its padding is taken off,
                // which the cell's own width would not show.
                QStyleOptionViewItem option;
                option.initFrom(days->viewport());
                option.rect = days->visualRect(cell);
                option.features = QStyleOptionViewItem::HasDisplay;
                option.text = text;
                option.font = days->font();
                const QRect room = days->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, days);
                // Two pixels of slack beyond the bare text width, so a text that fits only just
                // does not pass.
                QVERIFY2(room.width() >= QFontMetrics(days->font()).horizontalAdvance(text) + 2,
                         qPrintable(QStringLiteral("%1 in column %2: %3 px").arg(text).arg(c).arg(room.width())));
            }
        }

        // Choosing a day sets the field.
        calendar->setSelectedDate(QDate(2011, 3, 7));
        // The field is checked after OK is pressed; 7 March 2011 must then read "07.03.2011", with
        // leading zeros.
        picker->findChild<QPushButton *>(QStringLiteral("datePickerOk"))->click();
        QCOMPARE(field.date(), std::optional<QDate>(QDate(2011, 3, 7)));
        QCOMPARE(field.text(), QStringLiteral("07.03.2011"));
    }

    // The year field of the picker, in both themes: its digits have room once it opens, Enter
    // shows the typed year and leaves the picker open, a day clicked after typing a year is that
    // day of that year, and the days the picker does not offer look disabled.
    void datePickerYearField_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void datePickerYearField()
    {
        QFETCH(bool, dark);
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());
        FormDateField field(QStringLiteral("Tarix"));
        // The range ends on 10 March 2026, inside a month, so the end of the test can compare the
        // last offered day with the first one that is not.
        field.setRange(QDate(2020, 1, 1), QDate(2026, 3, 10));
        field.setDate(QDate(2025, 6, 17));
        field.show();
        QDialog *picker = field.openPicker();
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        auto *yearButton = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
        auto *year = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
        auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(yearButton && year && days);

        // The year is a button until it is clicked; the spin box for typing takes its place only
        // then.
        QTest::mouseClick(yearButton, Qt::LeftButton);
        QVERIFY(year->isVisible());
        auto *digits = year->findChild<QLineEdit *>();
        QVERIFY(digits);
        // Padding from the stylesheet can squeeze the edit inside the spin box, so its height and
        // width are compared with what the font needs for the digits.
        QVERIFY2(digits->height() >= digits->fontMetrics().height(),
                 qPrintable(QStringLiteral("%1 px for digits %2 px tall").arg(digits->height()).arg(digits->fontMetrics().height())));
        QVERIFY2(digits->width() >= digits->fontMetrics().horizontalAdvance(QStringLiteral("2026")),
                 qPrintable(QStringLiteral("%1 px wide").arg(digits->width())));

        // Enter applies the year; the picker stays open and the field keeps its date.
        year->selectAll();
        QTest::keyClicks(year, QStringLiteral("2024"));
        // In a dialog, Enter can also press the default button, so the next check makes sure that
        // it did not close the picker.
        QTest::keyClick(year, Qt::Key_Return);
        QVERIFY(picker->isVisible());
        QCOMPARE(calendar->yearShown(), 2024);
        // The year changes alone; the page stays on June.
        QCOMPARE(calendar->monthShown(), 6);
        // Browsing in the picker does not touch the field before OK is pressed.
        QCOMPARE(field.date(), std::optional<QDate>(QDate(2025, 6, 17)));

        // A typed year, then a click on "10" of the page on screen: 10 June of the typed year.
        QTest::mouseClick(yearButton, Qt::LeftButton);
        QVERIFY(year->isVisible());
        year->selectAll();
        // No Enter this time: the typed year is still being edited when the day is clicked below.
        QTest::keyClicks(year, QStringLiteral("2023"));
        // Taken while the year is still being edited, so the picture shows the open year field in
        // the row's theme.
        saveScreenshot(picker->grab(), QStringLiteral("dialogs-date-picker-year"), dark);
        QModelIndex ten;
        // Days of the neighbouring months fill the first and last weeks of the grid, so only the
        // middle rows are searched, where a 10 can belong only to the month shown.
        for (int r = 2; r <= 4 && !ten.isValid(); ++r) {
            for (int c = 0; c < 7; ++c) {
                if (days->model()->index(r, c).data().toInt() == 10) {
                    ten = days->model()->index(r, c);
                    break;
                }
            }
        }
        QVERIFY(ten.isValid());
        // The click goes to the viewport because a table view gets its mouse input there, and
        // visualRect() is given in the viewport's coordinates.
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(ten).center());
        // 10 June is a Monday in 2024 but a Saturday in 2023, so one cell can mean different days
        // in the two years. The result must join the day number that was clicked with the year
        // that was typed.
        QCOMPARE(calendar->selectedDate(), QDate(2023, 6, 10));
        QCOMPARE(calendar->yearShown(), 2023);
        // The day click also ends the editing of the year, yet the picker waits for OK.
        QVERIFY(!year->isVisible());
        QVERIFY(picker->isVisible());
        picker->findChild<QPushButton *>(QStringLiteral("datePickerOk"))->click();
        QCOMPARE(field.date(), std::optional<QDate>(QDate(2023, 6, 10)));

        // Days past the last one offered are drawn in the disabled colour; offered days are not.
        field.openPicker();
        QVERIFY(field.picker());
        // Looked up again, so that the checks use the calendar of the picker now open and not the
        // pointer from the first one.
        calendar = field.picker()->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        calendar->setCurrentPage(2026, 3);
        // 11 March is the first day past the range, so it carries the theme's tertiary text colour
        // as an explicit format.
        QCOMPARE(calendar->dateTextFormat(QDate(2026, 3, 11)).foreground().color(), AppTheme::current().tertiaryTextColor);
        // NoBrush means that no colour was set for this day, so it is drawn in the calendar's
        // normal colour.
        QCOMPARE(calendar->dateTextFormat(QDate(2026, 3, 10)).foreground().style(), Qt::NoBrush);
        field.picker()->reject();
        // The theme is global; going back to light keeps the dark row from affecting the tests
        // that follow.
        applyTheme(AppTheme::light());
    }

    // Initials are Azerbaijani capitals.
    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("ə") << QStringLiteral("əli Həsənov") << QStringLiteral("Ə");
        QTest::newRow("Ə") << QStringLiteral("Əli") << QStringLiteral("Ə");
        // Plain Unicode upper-casing turns "i" into "I", which in Azerbaijani is the capital of
        // "ı". These two rows together require the Azerbaijani pairs i/İ and ı/I.
        QTest::newRow("i") << QStringLiteral("ilqar") << QStringLiteral("İ");
        QTest::newRow("ı") << QStringLiteral("ırmaq") << QStringLiteral("I");
        // A name of only spaces has no letter to show and gives "?".
        QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("?");
    }
    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(AvatarWithFallback::initialOf(name), initial);
    }

    void snackBarsQueueInTheWindow()
    {
        QWidget window;
        window.resize(800, 600);
        auto *inner = new QWidget(&window);
        window.show();
        // The last message is kept outside any single window, so what an earlier test showed is
        // cleared first.
        SnackBar::clearLastShown();

        SnackBar::success(inner, QStringLiteral("Tələbə əlavə edildi"), 150);
        SnackBar::error(inner, QStringLiteral("Şəbəkə xətası"), 150);
        // lastShown() already reports the second message while the first is still on screen: it
        // follows the latest request, not the visible bar.
        QCOMPARE(SnackBar::lastShown()->text, QStringLiteral("Şəbəkə xətası"));
        QCOMPARE(SnackBar::lastShown()->kind, SnackKind::error);

        // One bar at a time, at the bottom centre, in order.
        SnackBar *bar = SnackBar::current(inner);
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("snackBar"));
        QCOMPARE(bar->text(), QStringLiteral("Tələbə əlavə edildi"));
        QCOMPARE(bar->kind(), SnackKind::success);
        QCOMPARE(bar->property("kind").toString(), QStringLiteral("success"));
        // The waiting message has no widget yet; a second bar would lie over the first.
        QCOMPARE(window.findChildren<SnackBar *>().size(), 1);
        // One pixel of tolerance for rounding when a width is halved.
        QVERIFY(qAbs(bar->geometry().center().x() - window.width() / 2) <= 1);
        // In this window of height 600 the bar's lower edge must lie between 560 and 600, both
        // ends excluded.
        QVERIFY(bar->geometry().bottom() < window.height() && bar->geometry().bottom() > window.height() - 40);

        // Checks the pointer before the text, because there may be no current bar for a moment
        // between two messages.
        QTRY_VERIFY(SnackBar::current(inner) && SnackBar::current(inner)->text() == QStringLiteral("Şəbəkə xətası"));
        QCOMPARE(SnackBar::current(inner)->kind(), SnackKind::error);
        QTRY_VERIFY(!SnackBar::current(inner));  // hides after its time

        // Four seconds instead of 150 ms, so the bar can't run out before the next line reads it.
        SnackBar::warning(inner, QStringLiteral("Əvvəlcə qeydi yadda saxlayın, sonra şəkil yükləyin"), 4000);
        QCOMPARE(SnackBar::current(inner)->kind(), SnackKind::warning);
    }

    // Worked numbers, with the frame included: 1280 + 16 = 1296 and 800 + 40 = 840, so the large
    // screen gives x = (1920 - 1296) / 2 = 312 and y = (1040 - 840) / 2 = 100. On the laptop x =
    // (1366 - 1296) / 2 = 35 and the height is cut to 728 - 40 = 688. The last area has room for
    // neither side, so the minimum of 960 x 600 stands and runs past its edges.
    void windowStartsWhereItsTitleBarCanBeReached_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("start");
        // A large screen: the usual size, centred (the frame's 16 x 40 counted).
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(312, 100, 1280, 800);
        // A 1366 x 768 laptop with its taskbar: as tall as fits, from the top.
        QTest::newRow("1366x728") << QRect(0, 0, 1366, 728) << QRect(35, 0, 1280, 688);
        // Smaller than the minimum: the minimum, at the area's corner (a second screen's too).
        QTest::newRow("800x600 at 1920,0") << QRect(1920, 0, 800, 600) << QRect(1920, 0, 960, 600);
    }
    void windowStartsWhereItsTitleBarCanBeReached()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, start);
        // A static calculation on a given rectangle, so no window or matching screen is needed.
        QCOMPARE(MainWindow::startGeometry(available), start);
    }

    // The ring spins only when it is both visible and without a value. A value of 0.5 stops it,
    // taking the value away starts it again, and hiding it stops it, so a hidden ring does not
    // keep a timer busy.
    void progressRingSpinsOnlyWhileVisible()
    {
        ProgressRing ring(24);
        QVERIFY(!ring.isAnimating());
        ring.show();
        QVERIFY(ring.isAnimating());
        ring.setValue(0.5);
        QVERIFY(!ring.isAnimating());
        ring.setValue(std::nullopt);
        QVERIFY(ring.isAnimating());
        ring.hide();
        QVERIFY(!ring.isAnimating());
        // Given no colour of its own, the ring uses the brand colour of the current theme.
        QCOMPARE(ring.effectiveColor(), AppTheme::current().brandColor);
    }
};

QTEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
