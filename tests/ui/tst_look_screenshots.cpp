// Screenshots of the splash and of the shared look, in light and dark, written into
// DERSOVA_SCREENSHOT_DIR (a temporary folder when it is not set).
#include "app/auth_state_holder.h"
#include "shell/main_window.h"
#include "shell/router.h"
#include "look_gallery.h"
#include "support/screenshots.h"
#include "ui/forms/record_form_dialog.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/busy_button.h"

#include <QDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace dersova;

namespace {
// Each scene is built from real widgets, shown, left to settle, then grabbed and saved as a PNG
// whose name ends in the theme's name. The list scene is fed by the Person rows through a table
// model; the others need no records. The two data rows run the same test function once per theme,
// and the theme is applied before that pass builds a widget. Scenes sit in blocks of their own, so
// one window is destroyed before the next is made. Nothing compares pixels: apart from the snack
// bar check, a pass means the scenes settled and the files were written.
struct Person {
    QString name;
    QString father;
    QString phone;
    bool active;
};

// A list screen built from the kit at the window's minimum size.
QWidget *makeKitList()
{
    auto *page = new QWidget;
    // A dynamic property can be matched by style sheet selectors. It is set before the page is
    // shown, because Qt does not restyle a widget by itself when such a property changes later.
    page->setProperty("page", true);
    page->setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto *toolbar = new ListToolbar;
    toolbar->setSearchPlaceholder(QStringLiteral("Ad, soyad, telefon və ya email..."));
    toolbar->addFilter(QStringLiteral("statusFilter"), QStringLiteral("Status"), {{QStringLiteral("Hamısı"), {}}});
    toolbar->setTotal(120);
    toolbar->setAddAction(QStringLiteral("Yeni tələbə"), QStringLiteral("person_add"));
    // The page is the model's parent because a Qt item view does not take ownership of the model
    // it is given.
    auto *model = new RecordTableModel<Person>(
        {{.header = QStringLiteral("Ad Soyad"), .text = [](const Person &p) { return p.name; },
          .secondLine = [](const Person &p) { return p.father; }, .emphasised = true},
         {.header = QStringLiteral("Telefon"), .text = [](const Person &p) { return p.phone; }, .width = ColumnWidth::fixed(140)},
         {.header = QStringLiteral("Status"),
          .chip = [](const Person &p) {
              // The optional is written out around the whole conditional so that the lambda
              // returns std::optional<TableChip> and not a bare chip. The two records differ in
              // this flag, so both chips appear in the picture.
              return std::optional<TableChip>(p.active ? TableChip{QStringLiteral("Aktiv"), fixedColor(FixedColors::success)}
                                                       : TableChip{QStringLiteral("Dondurulmuş"), fixedColor(FixedColors::warning)});
          },
          .width = ColumnWidth::fixed(130)}},
        {{.id = QStringLiteral("pdfButton"), .icon = QStringLiteral("picture_as_pdf"), .toolTip = QStringLiteral("PDF hesabat")},
         {.id = QStringLiteral("editButton"), .icon = QStringLiteral("edit"), .toolTip = QStringLiteral("Redaktə")},
         {.id = QStringLiteral("deleteButton"), .icon = QStringLiteral("delete"), .toolTip = QStringLiteral("Sil"), .tone = ActionTone::danger}},
        page);
    model->setRecords({{QStringLiteral("Aysel Məmmədova"), QStringLiteral("Rəşid qızı"), QStringLiteral("+994501234567"), true},
                       {QStringLiteral("Əli Hüseynov Vüqar oğlu, Bakı şəhəri, Nəsimi rayonu"), QString(), QStringLiteral("—"), false}});
    auto *card = new QFrame;
    makeCard(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    auto *table = new RecordTableView;
    table->setModel(model);
    cardLayout->addWidget(table);
    auto *body = new AsyncStateView;
    body->setContent(card);
    // No source is bound here, so the page to show is picked by hand, and busy is set on top of it
    // to picture a reload over rows already there.
    body->showContent();
    body->setBusy(true);
    layout->addWidget(toolbar);
    layout->addWidget(body, 1);
    // This has to follow setModel: an index belongs to one model, and giving a view a new model
    // resets its current cell.
    table->setCurrentIndex(model->index(0, model->actionsColumn()));
    table->setFocus();
    return page;
}
} // namespace

// A failed check returns from the test function at once, so the remaining scenes of that theme are
// not written, while the other data row still runs.
class TstLookScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so no pictures are taken
        // without the app's fonts.
        QVERIFY(loadAppFonts());
    }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void shots()
    {
        QFETCH(bool, dark);
        const QDir dir(test::screenshotDir());
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());

        {
            // Declared before the window so that it outlives it: locals are destroyed in reverse
            // order, and the router holds on to this holder's address.
            AuthStateHolder auth(AuthInitial{});
            MainWindow window;
            window.setContent(new Router(&auth, nullptr, nullptr));
            window.applyWindowOptions();
            window.resize(MainWindow::initialWidth, MainWindow::initialHeight);
            window.show();
            QVERIFY(test::settled(&window));
            // The format follows from the .png suffix, and save returns false when the file cannot
            // be written, so an unwritable folder fails the test.
            QVERIFY(window.grab().save(dir.filePath(QStringLiteral("splash-%1.png").arg(suffix))));
        }
        {
            MainWindow window;
            QWidget *gallery = test::makeLookGallery();
            window.setContent(gallery);
            window.applyWindowOptions();
            window.resize(MainWindow::initialWidth, MainWindow::initialHeight);
            window.show();
            QVERIFY(test::settled(&window));
            SnackBar::success(gallery, QStringLiteral("Tələbə əlavə edildi"));
            // The null test comes first, so an absent bar fails the check instead of crashing it.
            QVERIFY(SnackBar::current(gallery) && SnackBar::current(gallery)->isVisible());
            QCoreApplication::processEvents();
            QVERIFY(window.grab().save(dir.filePath(QStringLiteral("look-%1.png").arg(suffix))));
        }
        {
            MainWindow window;
            window.setContent(makeKitList());
            window.applyWindowOptions();
            // Asks for the width a list gets beside the 241 wide sidebar. For a 960 window that is
            // 719, and the page's margins of 24 on both sides leave 671 for the toolbar.
            window.resize(MainWindow::minimumWidth - 241, MainWindow::minimumHeight);
            window.show();
            QVERIFY(test::settled(&window));
            QVERIFY(window.grab().save(dir.filePath(QStringLiteral("kit-list-%1.png").arg(suffix))));
        }
        {
            RecordFormDialog dialog;
            dialog.setTitle(QStringLiteral("Yeni Otaq"), QStringLiteral("meeting_room"));
            auto *name = new FormField(QStringLiteral("Otağın adı / nömrəsi *"));
            auto *capacity = new FormField(QStringLiteral("Tutum (nəfər) *"));
            capacity->setText(QStringLiteral("20"));
            auto *about = new FormTextArea(QStringLiteral("Açıqlama (opsional)"), 2);
            // The casts give the braced list a single element type, which a range-for over
            // different pointer types could not deduce. The order here is the order on the form.
            for (FormFieldBase *f : {static_cast<FormFieldBase *>(name), static_cast<FormFieldBase *>(capacity),
                                     static_cast<FormFieldBase *>(about)})
                dialog.bodyLayout()->addWidget(f);
            dialog.addField(name, QStringLiteral("name"));
            dialog.addField(capacity, QStringLiteral("capacity"));
            dialog.addField(about, QStringLiteral("description"));
            dialog.resize(480, 460);
            dialog.show();
            // Errors are matched by the keys passed to addField, so this message belongs to the
            // first field and the other two get none. They are raised before the wait, so the grab
            // includes the layout with the error text.
            dialog.showErrors(QStringLiteral("Yanlış məlumat"), {{QStringLiteral("name"), {QStringLiteral("Bu ad artıq var")}}});
            QVERIFY(test::settled(&dialog));
            QVERIFY(dialog.grab().save(dir.filePath(QStringLiteral("kit-form-%1.png").arg(suffix))));
            // The save button while saving: the spinner inside it.
            auto *save = dialog.findChild<BusyButton *>(QStringLiteral("saveButton"));
            // Done after the form was grabbed, so that picture keeps the idle button; only the
            // button itself is grabbed here.
            save->setBusy(true);
            QCoreApplication::processEvents();
            QVERIFY(save->grab().save(dir.filePath(QStringLiteral("kit-saving-%1.png").arg(suffix))));
            save->setBusy(false);
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it.
QTEST_MAIN(TstLookScreenshots)
#include "tst_look_screenshots.moc"
