/*
 * Builds the program's services and main window over a temporary folder and drives them with
 * synthetic keys, clicks and triggered actions. The constructor makes the container first and the
 * window from it; the destructor takes them apart the other way round. Page actions start from the
 * router's current page, find widgets by object name, act, and where they wait, spin the event
 * loop until the expected state shows or time runs out. The free functions at the end work on
 * dialogs, pickers, tables and snack bars.
 */
#include "support/app_harness.h"
#include "support/quick_retries.h"

#include "app/app_container.h"
#include "shell/app_window.h"
#include "shell/main_window.h"
#include "data/local/memory_secure_store.h"
#include "data/local/secure_store.h"
#include "features/auth/auth_controller.h"
#include "features/auth/login_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "support/await.h"
#include "sync/sync_coordinator.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/record_table_delegate.h"
#include "ui/lists/record_table_model.h"
#include "ui/lists/record_table_view.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace dersova::test {

AppHarness::AppHarness(const QUrl &baseUrl)
{
    // Nothing of the program may reach the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    // A function-local static loads the fonts once per process, however many harnesses the tests
    // build.
    static const bool fontsLoaded = loadAppFonts();
    Q_UNUSED(fontsLoaded);

    m_dbPath = m_dir.filePath(QStringLiteral("dersova.sqlite"));
    // Shared with the container through the config, so a test can look into the same store through
    // secureStore().
    m_store = std::make_shared<MemorySecureStore>();
    m_store->setPersistent(true);  // stands in for the platform's credential store
    m_settings = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);

    AppConfig config;
    config.baseUrl = baseUrl;
    config.secureStore = m_store;
    config.databasePath = m_dbPath;
    config.pdfDirectory = m_dir.path();
    config.settings = m_settings;
    config.retryDelaysMs = kQuickRetryDelaysMs;
    m_container = std::make_unique<AppContainer>(std::move(config));
    m_container->themeController()->setAutoApply(true);

    // The window is built on the container's services, so the container must exist before it.
    // Window and router are kept in QPointers, which turn null when the objects are destroyed
    // elsewhere.
    const AppWindow built = makeAppWindow(*m_container);
    m_window = built.window;
    m_router = built.router;
    // The offscreen screen is 800 x 600: the tests see the window at its usual start size.
    m_window->resize(MainWindow::initialWidth, MainWindow::initialHeight);
    m_window->showAndFocus();
}

AppHarness::~AppHarness()
{
    // The window (and the screens watching the container) go first, then the services.
    delete m_window.data();
    // Carries out pending deleteLater calls now, without an event loop, while the services those
    // objects may use still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_container.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<QWidget *> AppHarness::roots() const
{
    QList<QWidget *> out;
    if (m_window)
        out << m_window.data();
    // Hidden top-level windows are left out, so find() does not hit a dialog that was closed but
    // not yet destroyed.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != m_window.data() && top->isVisible())
            out << top;
    }
    return out;
}

bool AppHarness::at(const char *route) const
{
    return m_router && m_router->currentLocation() == QLatin1String(route);
}

bool AppHarness::waitForRoute(const char *route, int timeoutMs) const
{
    return waitUntil([&] { return at(route); }, timeoutMs);
}

LoginScreen *AppHarness::loginScreen() const
{
    // The cast gives null while another page is shown, so callers can use it as the test for being
    // on this page.
    return m_router ? qobject_cast<LoginScreen *>(m_router->currentPage()) : nullptr;
}

DashboardScreen *AppHarness::dashboard() const
{
    return m_router ? qobject_cast<DashboardScreen *>(m_router->currentPage()) : nullptr;
}

void AppHarness::type(QWidget *widget, const QString &text)
{
    // keyClick takes a char and derives the key from it, which works for ASCII only. For "şa", the
    // "ş" (351) is sent as an unknown key carrying its text, and the "a" (97) as an ordinary
    // click.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void AppHarness::retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Typing replaces the selection with its first key. Empty text sends no key at all, so the
    // selected text needs an explicit Delete.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        type(edit, text);
}

void AppHarness::submitSignIn(const QString &login, const QString &password)
{
    LoginScreen *screen = loginScreen();
    if (!screen)
        return;
    // The fields and the button are found by object name; renaming them in the login screen means
    // renaming them here too.
    retype(screen->findChild<FormField *>(QStringLiteral("loginField"))->lineEdit(), login);
    retype(screen->findChild<FormField *>(QStringLiteral("passwordField"))->lineEdit(), password);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("loginButton")), Qt::LeftButton);
}

bool AppHarness::signIn(const QString &login, const QString &password)
{
    if (!waitForRoute(loginRoute))
        return false;
    submitSignIn(login, password);
    // The dashboard shows its waiting ring until the user is known, then the shell.
    return waitUntil(
        [&] {
            // Looked up again on each poll, because the router swaps the login page for the
            // dashboard during this wait.
            DashboardScreen *d = dashboard();
            if (!d)
                return false;
            auto *shell = d->findChild<QWidget *>(QStringLiteral("dashboardShell"));
            return shell && shell->isVisible() && !d->currentMenu().isEmpty();
        },
        15000);
}

bool AppHarness::signOut()
{
    DashboardScreen *d = dashboard();
    if (!d)
        return false;
    auto *logout = d->findChild<QAction *>(QStringLiteral("accountLogout"));
    if (!logout)
        return false;
    // Triggers the action directly, so the account menu does not have to be opened first.
    logout->trigger();
    return waitForRoute(loginRoute);
}

bool AppHarness::openSection(const QString &label)
{
    DashboardScreen *d = dashboard();
    if (!d)
        return false;
    // The entry's object name is the prefix plus the visible label, so the label must match the
    // sidebar's text exactly.
    auto *entry = d->findChild<QPushButton *>(QStringLiteral("sidebarEntry:") + label);
    if (!entry)
        return false;
    QTest::mouseClick(entry, Qt::LeftButton);
    return waitUntil([&] {
        auto *title = d->findChild<QLabel *>(QStringLiteral("sectionTitle"));
        return title && title->text() == label && d->sectionWidget() && d->sectionWidget()->isVisible();
    });
}

QWidget *AppHarness::section() const
{
    DashboardScreen *d = dashboard();
    return d ? d->sectionWidget() : nullptr;
}

void AppHarness::speedUpSync(std::chrono::milliseconds interval)
{
    m_container->connectivityService()->setCheckInterval(interval);
    // The pull runs at a tenth of the health check's rate: the default 300 ms gives a pull every 3
    // seconds.
    m_container->pullEngine()->setPullInterval(interval * 10);
    m_container->syncCoordinator()->setStartDelay(std::chrono::milliseconds(10));
}

QString lastSnack()
{
    const std::optional<SnackBar::Shown> last = SnackBar::lastShown();
    return last ? last->text : QStringLiteral("<none>");
}

bool snackShows(const QString &text)
{
    const std::optional<SnackBar::Shown> last = SnackBar::lastShown();
    return last && last->text.contains(text);
}

QDialog *openDialog(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(top); d && d->objectName() == name && d->isVisible())
            return d;
        // Covers dialogs that are children of a top-level widget. Hidden matches are passed over,
        // so an old dialog of the same name does not hide the open one.
        for (QDialog *d : top->findChildren<QDialog *>(name)) {
            if (d->isVisible())
                return d;
        }
    }
    return nullptr;
}

QDialog *waitForDialog(const QString &name)
{
    QDialog *found = nullptr;
    // The predicate stores each lookup in found, so after a timeout it holds the null of the last
    // try.
    waitUntil([&] { return (found = openDialog(name)) != nullptr; });
    return found;
}

bool waitClosed(QDialog *dialog)
{
    // Closing may also destroy the dialog; the QPointer then turns null, which counts as closed,
    // and no dead pointer is read.
    QPointer<QDialog> guard(dialog);
    return waitUntil([&] { return !guard || !guard->isVisible(); }, 15000);
}

QString saveAndClose(QDialog *form)
{
    QPointer<QDialog> guard(form);
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    if (waitClosed(form))
        return QString();
    auto *error = guard ? guard->findChild<QLabel *>(QStringLiteral("formError")) : nullptr;
    return guard ? QStringLiteral("still open: ") + (error ? error->text() : QString()) : QStringLiteral("gone");
}

bool choose(QWidget *form, const char *picker, const QString &text)
{
    auto *field = form->findChild<PickerField *>(QLatin1String(picker));
    if (!field || !waitUntil([&] { return !field->isLoading(); }))
        return false;
    const int index = field->combo()->comboBox()->findText(text);
    // findText gives -1 for an unknown text. That clears the selection instead of leaving an
    // earlier choice in place, and the function returns false.
    field->combo()->setCurrentIndex(index);
    return index >= 0;
}

void clickAction(RecordTableView *table, int row, int action)
{
    // The unchecked cast requires the view to sit directly on a RecordTableModelBase, with no
    // proxy model between.
    auto *model = static_cast<RecordTableModelBase *>(table->model());
    const QModelIndex cell = model->index(row, model->actionsColumn());
    // Scroll before asking for the rectangle: visualRect is in viewport coordinates, and the click
    // must land inside the viewport.
    table->scrollTo(cell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(table->visualRect(cell), action).center());
}

} // namespace dersova::test
