// The dashboard shell: role menus, selection, navigation by label, sign-out and a new sign-in.
#include "shell/router.h"
#include "app/shell_env.h"
#include "features/dashboard/dashboard_screen.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "support/screenshots.h"

#include "ui/theme/stylesheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPointer>
#include <QJsonArray>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

// Most tests drive the whole path from sign-in through the router to the shell. The feature table
// is also tested by itself, and one test puts a DashboardScreen on a small table of its own.
class TestDashboard : public QObject {
    Q_OBJECT

    // The program's router with a plain sign-in page and the real shell.
    struct Shell {
        // Declared before the router so that it is destroyed after it: the pages are built on the
        // container that env owns.
        ShellEnv env;
        std::unique_ptr<Router> router;
        Shell()
        {
            // Set up before the router exists, so a question about a newer program is already
            // answered with no when the first page opens.
            env.server.on("GET", "/app/latest", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{{"has_update", false}}}}));
            // The router gets functions and not finished pages, so each page is built when it is
            // needed and a new sign-in gets a new shell. The second function holds this, so a
            // Shell must stay where it was created.
            router = std::make_unique<Router>(
                env.container->authRouterNotifier(),
                [] {
                    auto *w = new QWidget;
                    w->setObjectName(QStringLiteral("loginPage"));
                    return w;
                },
                [this] { return new DashboardScreen(*env.container); });
            router->resize(1280, 800);
            router->show();
        }
        // Gives nullptr while the sign-in page is the current one. Tests therefore wait for a
        // value that is not null after signIn, and ask again after a sign-out instead of keeping
        // the pointer.
        DashboardScreen *dashboard() const { return qobject_cast<DashboardScreen *>(router->currentPage()); }
        QStringList entryLabels() const
        {
            QStringList out;
            for (auto *b : dashboard()->findChildren<QAbstractButton *>()) {
                // Entries marked as deleted can still be children until they are really gone.
                // Without this check they would be listed next to the entries that replaced them.
                if (b->objectName().startsWith(QStringLiteral("sidebarEntry:")) && !b->property("deleted").toBool())
                    out << b->text();
            }
            return out;
        }
    };

private slots:
    // The labels stand in menu order, and the order counts: the lists are compared as a whole, and
    // the first label is also the section expected on opening.
    void eachRoleSeesItsMenu_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("roleLabel");
        QTest::newRow("admin") << "admin"
                               << QStringList{"Dashboard", "Tələbələr", "Müəllimlər", "Fənlər", "Otaqlar", "Qruplar", "Cədvəl",
                                              "Davamiyyət", "İmtahanlar", "Ödənişlər", "Maaşlar", "Hesabatlar", "Elanlar",
                                              "Tapşırıqlar", "Materiallar", "Xərc-Gəlir", "Toplu İdxal", "Bildirişlər",
                                              "Tənzimləmələr"}
                               << "Müdriyyət";
        QTest::newRow("teacher") << "teacher"
                                 << QStringList{"Ana səhifə", "Cədvəlim", "Davamiyyət", "İmtahanlar", "Tapşırıqlar", "Materiallar",
                                                "Elanlar", "Maaşım"}
                                 << "Müəllim";
        QTest::newRow("student") << "student"
                                 << QStringList{"Ana səhifə", "Cədvəlim", "Qiymətlərim", "Davamiyyət", "Ödənişlərim",
                                                "Tapşırıqlarım", "Materiallar", "Elanlar"}
                                 << "Tələbə";
        QTest::newRow("parent") << "parent" << QStringList{"Uşaqlarım", "Elanlar"} << "Valideyn";
    }
    void eachRoleSeesItsMenu()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, labels);
        QFETCH(QString, roleLabel);
        Shell shell;
        QVERIFY(shell.env.settle());
        QVERIFY(shell.env.signIn(role));
        // The sign-in reaches the router by a notification, so the new location is waited for
        // before the page is used.
        QVERIFY(waitUntil([&] { return shell.router->currentLocation() == QLatin1String("/dashboard"); }));
        DashboardScreen *d = shell.dashboard();
        QVERIFY(d);
        QCOMPARE(shell.entryLabels(), labels);
        QCOMPARE(d->selectedIndex(), 0);
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text(), labels.first());
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("sidebarUserRole"))->text(), roleLabel);
        // A section without a screen in this build shows an empty area, never a crash.
        for (int i = 0; i < labels.size(); ++i) {
            // The index is the position in the role's own menu, not in the whole feature table,
            // which is why it can be checked against labels.at(i).
            d->selectIndex(i);
            QVERIFY(d->sectionWidget());
            QCOMPARE(d->selectedLabel(), labels.at(i));
        }
    }

    // A label that is not found leaves the selection where it was. The first jump moves away from
    // the opening section, so a fallback to that section would be noticed too.
    void navigateToLabel()
    {
        Shell shell;
        QVERIFY(shell.env.signIn(QStringLiteral("admin")));
        QVERIFY(waitUntil([&] { return shell.dashboard() != nullptr; }));
        DashboardScreen *d = shell.dashboard();
        d->navigateToLabel(QStringLiteral("Ödənişlər"));
        QCOMPARE(d->selectedLabel(), QStringLiteral("Ödənişlər"));
        d->navigateToLabel(QStringLiteral("Uşaqlarım"));  // not in the administrator's menu
        QCOMPARE(d->selectedLabel(), QStringLiteral("Ödənişlər"));
        d->navigateToLabel(QStringLiteral("ödənişlər"));  // exact text only
        QCOMPARE(d->selectedLabel(), QStringLiteral("Ödənişlər"));
    }

    void signOutFromTheMenuThenSignInAsAnotherRole()
    {
        Shell shell;
        QVERIFY(shell.env.signIn(QStringLiteral("admin")));
        QVERIFY(waitUntil([&] { return shell.dashboard() != nullptr; }));
        // Leaves the first section on purpose. After the next sign-in the first entry must be
        // selected again, which shows that nothing of the old selection is carried over.
        shell.dashboard()->navigateToLabel(QStringLiteral("Hesabatlar"));
        QMenu *menu = shell.dashboard()->accountMenu();
        QAction *logout = nullptr;
        // The action is found by its data, which stays the same when the wording changes; the text
        // is then checked by itself.
        for (QAction *a : menu->actions())
            if (a->data().toString() == QLatin1String("logout"))
                logout = a;
        QVERIFY(logout);
        QCOMPARE(logout->text(), QStringLiteral("Çıxış"));
        logout->trigger();  // no question asked
        QVERIFY(waitUntil([&] { return shell.router->currentLocation() == QLatin1String("/login"); }, 3000));
        // One click sends one request, so the sign-out is neither repeated nor skipped on the way
        // to the sign-in page.
        QCOMPARE(shell.env.server.requests("POST", "/auth/logout").size(), 1);
        // The token must be gone from the store as well, or a later start could take the old
        // session up again.
        QVERIFY(!shell.env.store->contains(QStringLiteral("dv_auth_token")));

        QVERIFY(shell.env.signIn(QStringLiteral("parent")));
        QVERIFY(waitUntil([&] { return shell.router->currentLocation() == QLatin1String("/dashboard"); }));
        QCOMPARE(shell.dashboard()->selectedLabel(), QStringLiteral("Uşaqlarım"));
        // Only the parent's entries may remain; one left over from the administrator's menu would
        // make the lists differ.
        QCOMPARE(shell.entryLabels(), (QStringList{"Uşaqlarım", "Elanlar"}));
    }

    void accountMenuChoices()
    {
        Shell shell;
        QVERIFY(shell.env.signIn(QStringLiteral("teacher")));
        QVERIFY(waitUntil([&] { return shell.dashboard() != nullptr; }));
        QStringList values;
        // Text and data are joined into one string, so a single comparison checks the wording, the
        // value behind it and the order.
        for (QAction *a : shell.dashboard()->accountMenu()->actions())
            if (!a->isSeparator())
                values << a->text() + QLatin1Char('=') + a->data().toString();
        QCOMPARE(values, (QStringList{"Profilim=edit_profile", "Şifrəni dəyiş=change_password", "Çıxış=logout"}));
        for (QAction *a : shell.dashboard()->accountMenu()->actions())
            if (!a->isSeparator() && a->data() != QStringLiteral("logout"))
                QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));  // person and lock

        // The button is at the bottom of the window: the menu opens where it fits, inside it.
        QVERIFY(QTest::qWaitForWindowExposed(shell.router.get()));
        QMenu *menu = shell.dashboard()->accountMenu();
        QTest::mouseClick(shell.dashboard()->findChild<QToolButton *>(QStringLiteral("accountMenuButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return menu->isVisible(); }));
        // A menu is a window of its own with a geometry in screen coordinates, so the router's
        // rectangle is mapped to the screen before the two are compared.
        const QRect windowRect(shell.router->mapToGlobal(QPoint(0, 0)), shell.router->size());
        QVERIFY2(windowRect.contains(menu->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(menu->x()).arg(menu->y()).arg(menu->width()).arg(menu->height())));
        // An open popup takes the mouse and the keyboard, so it is closed before the test goes on.
        menu->hide();
        QCOMPARE(shell.dashboard()->findChild<QWidget *>(QStringLiteral("accountMenuButton"))->toolTip(),
                 QStringLiteral("Hesab menyusu"));
    }

    void emptyNameShowsQuestionMark()
    {
        Shell shell;
        // Three blanks are not an empty string, so the initial has to be taken from the trimmed
        // name; otherwise the avatar would show a blank.
        QVERIFY(shell.env.signIn(QStringLiteral("student"), QStringLiteral("   ")));
        QVERIFY(waitUntil([&] { return shell.dashboard() != nullptr; }));
        auto *avatar = shell.dashboard()->findChild<AvatarWithFallback *>(QStringLiteral("sidebarAvatar"));
        QVERIFY(avatar);
        QCOMPARE(avatar->initial(), QStringLiteral("?"));
    }

    // The table checks itself when it is built and throws std::logic_error for a repeated id, a
    // repeated label or a menu that names an unknown id. A mistake in it thus shows at start and
    // not on a click.
    void featureTableRejectsRepeatsAndUnknownIds()
    {
        // The third value is the same in all four entries, and the valid table below accepts that:
        // only ids and labels have to be unique.
        const FeatureEntry a{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("home")};
        const FeatureEntry b{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("home")};
        const FeatureEntry sameId{QStringLiteral("a"), QStringLiteral("C"), QStringLiteral("home")};
        const FeatureEntry sameLabel{QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("home")};
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FeatureTable({a, sameId}, {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FeatureTable({a, sameLabel}, {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FeatureTable({a}, {{UserRole::admin, {QStringLiteral("x")}}}));
        // The administrator's menu names b before a, the reverse of the entries. The check on the
        // first label shows that the menu's own order decides.
        const FeatureTable ok({a, b}, {{UserRole::admin, {QStringLiteral("b"), QStringLiteral("a")}},
                                       {UserRole::parent, {QStringLiteral("a")}}});
        QCOMPARE(ok.menu(UserRole::admin).first().label, QStringLiteral("B"));
        QCOMPARE(ok.rolesOf(QStringLiteral("a")), (QList<UserRole>{UserRole::admin, UserRole::parent}));
        // A role without a row in the table gets an empty menu and not an exception.
        QVERIFY(ok.menu(UserRole::teacher).isEmpty());
        // The program's own table: every label once, and the shared screens in more than one menu.
        const FeatureTable &app = appFeatureTable();
        QCOMPARE(app.rolesOf(QStringLiteral("announcements")),
                 (QList<UserRole>{UserRole::admin, UserRole::teacher, UserRole::student, UserRole::parent}));
        QCOMPARE(app.rolesOf(QStringLiteral("students")), QList<UserRole>{UserRole::admin});
    }

    // The section's screen comes from the table's builder; restyling or a profile update keeps it
    // (and what was typed in it), choosing an entry builds it anew.
    void sectionsComeFromTheTableAndSurviveRestyling()
    {
        // There is no router here, so the test signs in first and then builds the dashboard
        // itself; the menu depends on the role of the signed-in user.
        ShellEnv env;
        QVERIFY(env.signIn(QStringLiteral("admin")));
        // The first entry has a builder and the second has none. That gives a section with a
        // recognizable widget and one that falls back to the empty area checked further down.
        const FeatureTable table(
            {{QStringLiteral("notes"), QStringLiteral("Qeydlər"), QStringLiteral("article"),
              [](const SectionContext &) -> QWidget * {
                  auto *edit = new QLineEdit;
                  edit->setObjectName(QStringLiteral("notesScreen"));
                  return edit;
              }},
             {QStringLiteral("later"), QStringLiteral("Sonra"), QStringLiteral("home")}},
            {{UserRole::admin, {QStringLiteral("notes"), QStringLiteral("later")}}});
        // The table is declared before the dashboard and so outlives it.
        DashboardScreen d(*env.container, table);
        d.resize(1280, 800);
        d.show();
        QCOMPARE(d.selectedLabel(), QStringLiteral("Qeydlər"));
        // Turns null if the section is rebuilt, so the comparisons below cannot be met by a new
        // widget at the same address.
        QPointer<QLineEdit> screen = qobject_cast<QLineEdit *>(d.sectionWidget());
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), QStringLiteral("notesScreen"));
        screen->setText(QStringLiteral("yazılmış mətn"));

        // Two changes in a row put more strain on the section and leave the light theme in place
        // for the tests that follow.
        applyTheme(AppTheme::dark());
        applyTheme(AppTheme::light());
        QCOMPARE(d.sectionWidget(), screen.data());
        env.server.on("PUT", "/auth/me",
                      FakeResponse::json(200, QJsonObject{{"user", userJson(QStringLiteral("admin"), QStringLiteral("Yeni Ad"))}}));
        // The new name reaches the sidebar through the signed-in user's state. The await makes
        // sure the answer has been handled before the tooltip is read.
        QVERIFY(await(env.container->authController()->updateProfile(std::nullopt, QStringLiteral("Yeni Ad"), std::nullopt)).ok());
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("sidebarUserName"))->toolTip(), QStringLiteral("Yeni Ad"));
        QCOMPARE(d.sectionWidget(), screen.data());
        QCOMPARE(screen->text(), QStringLiteral("yazılmış mətn"));

        d.navigateToLabel(QStringLiteral("Sonra"));
        QCOMPARE(d.sectionWidget()->objectName(), QStringLiteral("emptySection"));
        // Going away and back builds the section again, so the typed text is gone. This is the
        // counterpart of the checks above, where the widget had to stay.
        d.selectIndex(0);
        auto *again = qobject_cast<QLineEdit *>(d.sectionWidget());
        QVERIFY(again && again->text().isEmpty());
    }

    void themeToggleWithFocusInAField()
    {
        // Typing in the students search box and then clicking the moon: the screen, the text and
        // the focus survive (a rebuild here once sent the field's signal into a half-deleted form).
        Shell shell;
        // An empty list is enough, since only the search box is needed; the route keeps the screen
        // from ending in an error.
        shell.env.server.on("GET", "/students", FakeResponse::json(200, QJsonObject{{"data", QJsonArray{}}}));
        QVERIFY(shell.env.signIn(QStringLiteral("admin")));
        QVERIFY(waitUntil([&] { return shell.dashboard() != nullptr; }));
        // Keyboard focus belongs to the active window only, so without this wait the focus set
        // below might not take effect.
        QVERIFY(QTest::qWaitForWindowActive(shell.router.get()));
        shell.dashboard()->navigateToLabel(QStringLiteral("Tələbələr"));
        QPointer<QWidget> section = shell.dashboard()->sectionWidget();
        QLineEdit *search = nullptr;
        QVERIFY(waitUntil([&] {
            for (auto *e : section->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return (search = e) != nullptr;
            return false;
        }));
        search->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(search, QStringLiteral("Nigar"));
        QPointer<QLineEdit> alive(search);
        auto *toggle = shell.dashboard()->findChild<QAbstractButton *>(QStringLiteral("themeToggle"));
        // A real mouse press and not click(), so the focus is handled as it would be for a user.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(settled(shell.router.get()));
        QVERIFY(alive);
        QCOMPARE(shell.dashboard()->sectionWidget(), section.data());
        QCOMPARE(alive->text(), QStringLiteral("Nigar"));
        // Switches back, because the theme belongs to the application and the next test expects to
        // start in the light one.
        QTest::mouseClick(toggle, Qt::LeftButton);
    }

    void themeToggle()
    {
        Shell shell;
        QVERIFY(shell.env.signIn(QStringLiteral("admin")));
        QVERIFY(waitUntil([&] { return shell.dashboard() != nullptr; }));
        auto *toggle = shell.dashboard()->findChild<QAbstractButton *>(QStringLiteral("themeToggle"));
        // The tooltip names the mode a click would bring, not the current one: in the light theme
        // it offers the dark. The two clicks below end where the test began.
        QCOMPARE(toggle->toolTip(), QStringLiteral("Qaranlıq rejim"));
        toggle->click();
        QCOMPARE(toggle->toolTip(), QStringLiteral("Açıq rejim"));
        toggle->click();
        QCOMPARE(toggle->toolTip(), QStringLiteral("Qaranlıq rejim"));
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
