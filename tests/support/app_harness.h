#pragma once
// The program's own object graph for end-to-end tests: the service container pointed at a
// server address, with an in-memory credential store, a database file and preferences in a
// temporary folder, and the main window with the router showing the sign-in page and the
// dashboard, exactly as the program puts them together. Runs on the offscreen platform.
//
//   DevServerProcess server;  QVERIFY(server.start());
//   AppHarness app(server.baseUrl());
//   QVERIFY(app.waitForRoute(loginRoute));
//   QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), DevServerProcess::demoPassword()));
//   QVERIFY(app.openSection(QStringLiteral("Tələbələr")));
//   auto *button = app.find<QPushButton>("...");
#include "shell/main_window.h"
#include "shell/router.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <memory>

class QDialog;
class QLineEdit;

namespace dersova {
class AppContainer;
class DashboardScreen;
class LoginScreen;
class MemorySecureStore;
class RecordTableView;
} // namespace dersova

namespace dersova::test {

class AppHarness {
public:
    explicit AppHarness(const QUrl &baseUrl);
    ~AppHarness();
    AppHarness(const AppHarness &) = delete;
    AppHarness &operator=(const AppHarness &) = delete;

    AppContainer &container() { return *m_container; }
    MainWindow &window() { return *m_window; }
    Router &router() { return *m_router; }
    MemorySecureStore &secureStore() { return *m_store; }
    QString databasePath() const { return m_dbPath; }
    QSettings &settings() { return *m_settings; }

    bool at(const char *route) const;
    bool waitForRoute(const char *route, int timeoutMs = 15000) const;
    LoginScreen *loginScreen() const;
    DashboardScreen *dashboard() const;

    // Types into the sign-in form with the keyboard and clicks the button (does not wait).
    void submitSignIn(const QString &login, const QString &password);
    // submitSignIn, then waits until the dashboard shows the signed-in shell.
    bool signIn(const QString &login, const QString &password);
    // Chooses "sign out" in the account menu and waits for the sign-in page.
    bool signOut();

    // Clicks the sidebar entry with this label and waits until the top bar shows it.
    bool openSection(const QString &label);
    // The selected section's screen (null when not on the dashboard).
    QWidget *section() const;

    // Shorter intervals for the synchronisation services: the health check every `interval`,
    // the first cycle right after start. Creates the services when they do not exist yet.
    void speedUpSync(std::chrono::milliseconds interval = std::chrono::milliseconds(300));

    // The first widget of type T named `name` in the main window or any visible top-level
    // window (dialogs), or null.
    template<typename T>
    T *find(const QString &name) const
    {
        for (QWidget *root : roots()) {
            if (auto *hit = qobject_cast<T *>(root); hit && root->objectName() == name)
                return hit;
            if (auto *hit = root->findChild<T *>(name))
                return hit;
        }
        return nullptr;
    }
    // Like find(), searching only inside `root`, and only widgets visible there.
    template<typename T>
    static T *findVisible(QWidget *root, const QString &name)
    {
        if (!root)
            return nullptr;
        const auto all = root->findChildren<T *>(name);
        for (T *w : all) {
            if (w->isVisibleTo(root))
                return w;
        }
        return nullptr;
    }

    // Types text key by key (letters outside ASCII, e.g. "ə", "ş", as key events carrying the text).
    static void type(QWidget *widget, const QString &text);
    // Replaces the text of a line edit the way a user does: select all, type (empty: delete).
    static void retype(QLineEdit *edit, const QString &text);

private:
    // The main window first, then every other visible top-level window.
    QList<QWidget *> roots() const;

    QTemporaryDir m_dir;
    QString m_dbPath;
    std::shared_ptr<MemorySecureStore> m_store;
    std::shared_ptr<QSettings> m_settings;
    std::unique_ptr<AppContainer> m_container;
    QPointer<MainWindow> m_window;
    QPointer<Router> m_router;
};

// Helpers of the end-to-end tests.

// The text of the last snack bar the program asked for ("<none>" before any); bars queue, so it
// may still wait for its turn.
QString lastSnack();
// Whether the last snack bar asked for contains `text`.
bool snackShows(const QString &text);
// The visible dialog named `name` (a top-level window or inside one), or null.
QDialog *openDialog(const QString &name);
// openDialog, waited for; null when none came.
QDialog *waitForDialog(const QString &name);
// Waits until the dialog is hidden or gone.
bool waitClosed(QDialog *dialog);
// Presses the form's save button and waits until it closes: empty when it did, else what the form
// says above its buttons.
QString saveAndClose(QDialog *form);
// Chooses the entry with exactly this text in the form's picker of that object name, once the
// picker has loaded; false when the picker or the entry is not there.
bool choose(QWidget *form, const char *picker, const QString &text);
// Clicks the row's action button (0 = the first) where the table paints it.
void clickAction(RecordTableView *table, int row, int action);

} // namespace dersova::test
