/*
 * Builds the shell around the menu and the section area once, in the constructor, and afterwards
 * refills it in place. Auth changes, theme changes and new selections all end in rebuild(), which
 * takes the user from the auth controller, looks up the role's menu and refreshes the sidebar and
 * top bar. The section's screen is replaced for a new selection, for another user or role, or when
 * the old screen is gone. These steps share m_menu and m_selected, so rebuild() brings the index
 * into range before they read it. Without a user, rebuild() shows the waiting ring instead.
 */
#include "features/dashboard/dashboard_screen.h"

#include "app/app_container.h"
#include "features/account/change_password_dialog.h"
#include "features/account/edit_profile_dialog.h"
#include "features/auth/auth_controller.h"
#include "features/dashboard/connectivity_indicator.h"
#include "features/dashboard/sync_indicator.h"
#include "features/update/update_badge.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/progress_ring.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace dersova {

namespace {
constexpr int kSidebarWidth = 240;
constexpr int kTopBarHeight = 64;

// Gives the colour as #rrggbb for use in a style sheet; the alpha part is dropped.
QString hex(QRgb rgb) { return QColor::fromRgba(rgb).name(); }

// A menu row whose text and icon are red (sign-out).
class DangerMenuRow : public QWidget {
public:
    // The row is the default widget of a QWidgetAction, so it handles its own click and needs both
    // the action to trigger and the menu to close. Neither pointer is owned here.
    DangerMenuRow(const QString &icon, const QString &text, QAction *action, QMenu *menu)
        : m_action(action), m_menu(menu)
    {
        setObjectName(QStringLiteral("dangerMenuRow"));
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(12, 8, 24, 8);
        h->setSpacing(10);
        const QColor red = fixedColor(FixedColors::danger);
        auto *i = new QLabel;
        i->setPixmap(Icons::pixmap(icon, red, 18));
        auto *t = new QLabel(text);
        t->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(red.name()));
        h->addWidget(i);
        h->addWidget(t, 1);
        setStyleSheet(QStringLiteral("QWidget#dangerMenuRow:hover { background: rgba(239,68,68,0.08); border-radius: 6px; }"));
        // A QWidget subclass paints a style sheet background only with this attribute; without it
        // the hover colour would not show.
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    // Acts on a left release inside the row, so pressing the row, dragging off it and letting go
    // chooses nothing.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            // Closed first because trigger() runs the connected slot before it returns, and the
            // popup should be gone by then.
            m_menu->close();
            m_action->trigger();
        }
    }

private:
    QAction *m_action;
    QMenu *m_menu;
};
} // namespace

// Reads the program's table, not m_features, so for a screen built with another table the result
// can differ from currentMenu().
QList<MenuItem> DashboardScreen::menuForRole(UserRole role) { return appFeatureTable().menu(role); }

DashboardScreen::DashboardScreen(AppContainer &container, QWidget *parent)
    : DashboardScreen(container, appFeatureTable(), parent)
{
}

DashboardScreen::DashboardScreen(AppContainer &container, const FeatureTable &features, QWidget *parent)
    : QWidget(parent), m_container(container), m_features(features)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Pages are chosen by number in rebuild(): the ring is added first and gets index 0, the shell
    // second and gets index 1. Changing the order of the two addWidget calls would swap them.
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    // Between sign-out and the router's redirect: only a ring.
    auto *waiting = new QWidget;
    auto *wl = new QVBoxLayout(waiting);
    wl->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    m_pages->addWidget(waiting);

    auto *shell = new QWidget;
    shell->setObjectName(QStringLiteral("dashboardShell"));
    auto *row = new QHBoxLayout(shell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // ---- sidebar
    m_sidebar = new QWidget;
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setFixedWidth(kSidebarWidth);
    m_sidebar->setAttribute(Qt::WA_StyledBackground);
    auto *side = new QVBoxLayout(m_sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);

    auto *header = new QWidget;
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(20, 20, 20, 20);
    hl->setSpacing(12);
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    logo->setFixedSize(40, 40);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(Icons::pixmap(QStringLiteral("school"), fixedColor(FixedColors::onAccent), 22));
    auto *product = new QLabel(QStringLiteral("Dersova"));
    product->setObjectName(QStringLiteral("sidebarTitle"));
    hl->addWidget(logo);
    hl->addWidget(product, 1);
    side->addWidget(header);
    auto divider = [] {
        auto *d = new QFrame;
        d->setObjectName(QStringLiteral("sidebarDivider"));
        d->setFixedHeight(1);
        return d;
    };
    side->addWidget(divider());

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *entries = new QWidget;
    entries->setObjectName(QStringLiteral("sidebarEntries"));
    m_entriesLayout = new QVBoxLayout(entries);
    m_entriesLayout->setContentsMargins(12, 12, 12, 12);
    m_entriesLayout->setSpacing(2);
    // The stretch keeps the entries at the top. rebuildSidebar() inserts each button at its own
    // index, which leaves the stretch behind them.
    m_entriesLayout->addStretch(1);
    scroll->setWidget(entries);
    side->addWidget(scroll, 1);
    side->addWidget(divider());

    auto *account = new QWidget;
    account->setObjectName(QStringLiteral("accountRow"));
    auto *al = new QHBoxLayout(account);
    al->setContentsMargins(16, 14, 8, 14);
    al->setSpacing(10);
    // Starts without a name or photo; rebuildSidebar() sets both once a user is known.
    m_avatar = new AvatarWithFallback(QString(), std::nullopt, container.baseUrl(), 20, fixedColor(FixedColors::accentLime));
    m_avatar->setObjectName(QStringLiteral("sidebarAvatar"));
    m_avatar->setTint(0.18);
    m_avatar->setInitialPixelSize(14);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_userName = new QLabel;
    m_userName->setObjectName(QStringLiteral("sidebarUserName"));
    m_userRole = new QLabel;
    m_userRole->setObjectName(QStringLiteral("sidebarUserRole"));
    names->addWidget(m_userName);
    names->addWidget(m_userRole);
    m_moreButton = new QToolButton;
    m_moreButton->setObjectName(QStringLiteral("accountMenuButton"));
    m_moreButton->setToolTip(QStringLiteral("Hesab menyusu"));
    m_moreButton->setIcon(Icons::icon(QStringLiteral("more_vert"), fixedColor(FixedColors::sidebarMuted), 20));
    m_moreButton->setAutoRaise(true);
    m_moreButton->setCursor(Qt::PointingHandCursor);
    al->addWidget(m_avatar);
    al->addLayout(names, 1);
    al->addWidget(m_moreButton);
    side->addWidget(account);
    row->addWidget(m_sidebar);

    // Account menu.
    m_accountMenu = new QMenu(this);
    m_accountMenu->setObjectName(QStringLiteral("accountMenu"));
    auto *profile = m_accountMenu->addAction(QStringLiteral("Profilim"));
    // The data string is the action's identity: applyStyles() finds the action by it to set the
    // icon, and handleAccountChoice() compares against it. The strings must stay equal in all
    // three places.
    profile->setData(QStringLiteral("edit_profile"));
    profile->setObjectName(QStringLiteral("accountEditProfile"));
    auto *password = m_accountMenu->addAction(QStringLiteral("Şifrəni dəyiş"));
    password->setData(QStringLiteral("change_password"));
    password->setObjectName(QStringLiteral("accountChangePassword"));
    m_accountMenu->addSeparator();
    auto *logout = new QWidgetAction(m_accountMenu);
    logout->setText(QStringLiteral("Çıxış"));
    logout->setData(QStringLiteral("logout"));
    logout->setObjectName(QStringLiteral("accountLogout"));
    // The row receives its own action, so a click on it takes the same triggered path as the two
    // plain actions.
    logout->setDefaultWidget(new DangerMenuRow(QStringLiteral("logout"), QStringLiteral("Çıxış"), logout, m_accountMenu));
    m_accountMenu->addAction(logout);
    // The action is captured by value, since the loop variable is gone by the time a choice is
    // made.
    for (QAction *a : {profile, password, static_cast<QAction *>(logout)})
        connect(a, &QAction::triggered, this, [this, a] { handleAccountChoice(a->data().toString()); });
    connect(m_moreButton, &QToolButton::clicked, this, &DashboardScreen::openAccountMenu);

    auto *vline = new QFrame;
    vline->setObjectName(QStringLiteral("shellDivider"));
    vline->setFixedWidth(1);
    row->addWidget(vline);

    // ---- main column
    auto *main = new QWidget;
    auto *ml = new QVBoxLayout(main);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(0);
    m_topBar = new QWidget;
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    m_topBar->setFixedHeight(kTopBarHeight);
    auto *tl = new QHBoxLayout(m_topBar);
    tl->setContentsMargins(24, 0, 20, 0);
    tl->setSpacing(10);
    m_titleIcon = new QLabel;
    m_titleIcon->setObjectName(QStringLiteral("sectionIcon"));
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    tl->addWidget(m_titleIcon);
    tl->addWidget(m_title);
    tl->addStretch(1);
    tl->addWidget(new UpdateBadge(container.appUpdate(), m_topBar), 0, Qt::AlignVCenter);
    m_themeToggle = new QToolButton;
    m_themeToggle->setObjectName(QStringLiteral("themeToggle"));
    m_themeToggle->setAutoRaise(true);
    m_themeToggle->setCursor(Qt::PointingHandCursor);
    m_themeToggle->setIconSize(QSize(20, 20));
    tl->addWidget(m_themeToggle);
    ThemeController *theme = container.themeController();
    connect(m_themeToggle, &QToolButton::clicked, theme, &ThemeController::toggle);
    // The button changes the mode through the controller and its icon follows from this signal, so
    // a mode change made elsewhere updates it too.
    connect(theme, &ThemeController::modeChanged, this, &DashboardScreen::refreshThemeToggle);
    ml->addWidget(m_topBar);
    auto *hline = new QFrame;
    hline->setObjectName(QStringLiteral("topBarDivider"));
    hline->setFixedHeight(1);
    ml->addWidget(hline);

    m_sectionArea = new QWidget;
    m_sectionArea->setObjectName(QStringLiteral("sectionArea"));
    m_sectionArea->setAttribute(Qt::WA_StyledBackground);
    m_sectionLayout = new QVBoxLayout(m_sectionArea);
    m_sectionLayout->setContentsMargins(24, 24, 24, 24);
    ml->addWidget(m_sectionArea, 1);
    row->addWidget(main, 1);
    m_pages->addWidget(shell);

    // The indicators: their first display starts the synchronisation services.
    tl->addWidget(SyncIndicator::create(container, m_topBar), 0, Qt::AlignVCenter);
    // Both indicators are appended after the theme toggle and therefore stand to its right,
    // although they are created last.
    tl->addWidget(ConnectivityIndicator::create(container, m_topBar), 0, Qt::AlignVCenter);

    AuthController *auth = container.authController();
    connect(auth, &AuthController::stateChanged, this, &DashboardScreen::onAuthStateChanged);
    // Re-styled in place: the section's screen keeps what was typed in it.
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
        // The style sheets cover backgrounds and text, but icons are pixmaps drawn in a fixed
        // colour. rebuild(false) draws the title icon again in the new theme's colour.
        applyStyles();
        rebuild(false);
    });
    applyStyles();
    refreshThemeToggle();
    // The signal covers later changes only, so the state that already holds is applied by hand.
    // This comes last because rebuild() uses the sidebar, top bar and section widgets made above.
    onAuthStateChanged();
}

DashboardScreen::~DashboardScreen() = default;

QString DashboardScreen::selectedLabel() const
{
    // The range check covers an empty menu, where m_selected can be 0 with no entry behind it; the
    // label is then empty.
    return (m_selected >= 0 && m_selected < m_menu.size()) ? m_menu.at(m_selected).label : QString();
}

void DashboardScreen::applyStyles()
{
    const AppTheme &t = AppTheme::current();
    // Only the two plain actions take the theme's text colour. The sign-out row draws its own icon
    // in the fixed danger colour and is left alone.
    for (QAction *a : m_accountMenu->actions()) {
        if (a->data() == QStringLiteral("edit_profile"))
            a->setIcon(Icons::icon(QStringLiteral("person"), t.textColor, 20));
        else if (a->data() == QStringLiteral("change_password"))
            a->setIcon(Icons::icon(QStringLiteral("lock"), t.textColor, 20));
    }
    // The sidebar's colours come from FixedColors and not from the current theme, so they are the
    // same in light and dark mode. The arguments fill the markers in order: %1 background, %2
    // divider, %3 accent for the logo and the selected entry, %4 muted text, %5 text on the
    // accent.
    m_sidebar->setStyleSheet(QStringLiteral(
        "QWidget#sidebar { background: %1; }"
        "QWidget#sidebarEntries, QScrollArea#sidebarScroll, QScrollArea#sidebarScroll > QWidget > QWidget { background: transparent; }"
        "QFrame#sidebarDivider { background: %2; border: none; }"
        "QLabel#sidebarLogo { background: %3; border-radius: 10px; }"
        "QLabel#sidebarTitle { color: white; font-weight: 700; font-size: 18px; }"
        "QLabel#sidebarUserName { color: white; font-size: 13px; }"
        "QLabel#sidebarUserRole { color: %4; font-size: 11px; }"
        "QPushButton[sidebarEntry=\"true\"] { text-align: left; padding: 10px 12px; border: none; border-radius: 10px;"
        "  background: transparent; color: %4; font-size: 14px; font-weight: 400; }"
        "QPushButton[sidebarEntry=\"true\"]:hover { background: rgba(255,255,255,0.06); }"
        "QPushButton[sidebarEntry=\"true\"][selected=\"true\"] { background: %3; color: %5; font-weight: 600; }"
        "QToolButton#accountMenuButton { border: none; background: transparent; border-radius: 8px; padding: 4px; }"
        "QToolButton#accountMenuButton:hover { background: rgba(255,255,255,0.06); }")
                                 .arg(hex(FixedColors::sidebar), hex(FixedColors::sidebarDivider), hex(FixedColors::accentLime),
                                      hex(FixedColors::sidebarMuted), hex(FixedColors::onAccent)));
    // These rules take their colours from the current theme, so they are set again on each theme
    // change. The selectors use object names, which keeps the backgrounds from spreading to
    // widgets inside a section's screen.
    setStyleSheet(QStringLiteral("QWidget#topBar { background: %1; }"
                                 "QFrame#topBarDivider, QFrame#shellDivider { background: %2; border: none; }"
                                 "QWidget#sectionArea { background: %3; }")
                      .arg(t.surfaceColor.name(), t.borderColor.name(), t.bgColor.name()));
    setTextStyle(m_title, TextRole::titleLarge);
    refreshThemeToggle();
}

void DashboardScreen::refreshThemeToggle()
{
    if (!m_themeToggle)
        return;
    // The icon and tooltip name the mode to switch to, not the present one: in dark mode the
    // button shows light_mode.
    const bool dark = m_container.themeController()->mode() == ThemeMode::dark;
    const QColor c = AppTheme::current().mutedTextColor;
    m_themeToggle->setIcon(Icons::icon(dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"), c, 20));
    m_themeToggle->setToolTip(dark ? QStringLiteral("Açıq rejim") : QStringLiteral("Qaranlıq rejim"));
}

// Passes false because an auth change may be no more than an edited profile; rebuild() compares
// the id and role itself to see whether the screen must go.
void DashboardScreen::onAuthStateChanged() { rebuild(false); }

void DashboardScreen::rebuild(bool rebuildScreen)
{
    // Kept in a local for the whole method, because the user pointer is taken from it and is
    // handed on to the steps below.
    const AuthState state = m_container.authController()->state();
    const User *user = authenticatedUser(state);
    // The section and the selection are left as they are behind the ring. If the next user has the
    // same id and role, the existing screen is shown again; otherwise it is replaced below.
    if (!user) {
        m_pages->setCurrentIndex(0);
        return;
    }
    // The selection is an index and the new menu may be shorter. With index 5 and a menu of 4
    // entries it goes back to 0, while index 2 stays and now means the third entry of the new
    // menu. An empty menu also gives 0, so the later steps check the range again.
    m_menu = m_features.menu(user->role);
    if (m_selected < 0 || m_selected >= m_menu.size())
        m_selected = 0;
    rebuildSidebar(*user);
    rebuildTopBar();
    // A profile or photo update of the same user keeps the open screen (and its dialogs).
    const bool sameUser = m_section && m_sectionUserId == user->id && m_sectionRole == user->role;
    // m_section is a QPointer, so a screen that was destroyed elsewhere reads as null, counts as
    // not the same user and is built again.
    if (rebuildScreen || !sameUser)
        rebuildSection(*user);
    // Switched last, so the shell appears already filled for this user.
    m_pages->setCurrentIndex(1);
}

void DashboardScreen::rebuildSidebar(const User &user)
{
    // A click on one of these buttons can be what led here, through selectIndex(), so deleting it
    // at once would destroy the sender inside its own signal. Until the event loop removes them,
    // the old buttons sit below the new ones in the layout.
    for (QAbstractButton *b : std::as_const(m_entries))
        b->deleteLater();
    m_entries.clear();
    for (int i = 0; i < m_menu.size(); ++i) {
        const MenuItem &item = m_menu.at(i);
        const bool selected = i == m_selected;
        auto *b = new QPushButton(item.label);
        b->setObjectName(QStringLiteral("sidebarEntry:") + item.label);
        b->setProperty("sidebarEntry", true);
        // Set before the button is first shown, so the [selected="true"] rule applies when its
        // style is worked out. Changing the property on a shown button would need an explicit
        // re-polish; new buttons avoid that.
        b->setProperty("selected", selected);
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setIconSize(QSize(20, 20));
        // The style sheet's text colour does not reach the icon, so its colour is picked here to
        // match the entry's text.
        b->setIcon(Icons::icon(item.icon, fixedColor(selected ? FixedColors::onAccent : FixedColors::sidebarMuted), 20));
        // The index is captured by value and stays right because the buttons are made anew
        // whenever m_menu is refilled.
        connect(b, &QPushButton::clicked, this, [this, i] { selectIndex(i); });
        m_entriesLayout->insertWidget(i, b);
        m_entries.append(b);
    }
    m_avatar->setName(user.fullName);
    m_avatar->setPhoto(user.avatarPath);
    const QString name = user.fullName;
    // Cut to 140 pixels with an ellipsis so that a long name cannot widen the row; the tooltip
    // keeps the full name.
    m_userName->setText(m_userName->fontMetrics().elidedText(name, Qt::ElideRight, 140));
    m_userName->setToolTip(name);
    m_userRole->setText(userRoleLabel(user.role));
}

void DashboardScreen::rebuildTopBar()
{
    // An empty menu leaves the previous title and icon standing.
    if (m_selected < 0 || m_selected >= m_menu.size())
        return;
    const MenuItem &item = m_menu.at(m_selected);
    m_titleIcon->setPixmap(Icons::pixmap(item.icon, AppTheme::current().mutedTextColor, 22));
    m_title->setText(item.label);
}

// Replaces the section's screen with one from the selected entry's builder and records who it was
// built for, which rebuild() compares next time.
void DashboardScreen::rebuildSection(const User &user)
{
    if (m_section) {
        // Focus leaves first: a line edit losing it while its form is being destroyed would
        // report editingFinished into a half-destroyed parent.
        if (QWidget *focused = QApplication::focusWidget(); focused && m_section->isAncestorOf(focused))
            focused->clearFocus();
        // Taken out and hidden at once so the old and new screens never share the area. The
        // deletion is deferred because the call may come from inside the old screen, through the
        // navigateToLabel callback it was given.
        m_sectionLayout->removeWidget(m_section);
        m_section->hide();
        m_section->deleteLater();
    }
    QWidget *screen = nullptr;
    if (m_selected >= 0 && m_selected < m_menu.size() && m_menu.at(m_selected).builder) {
        // ctx lives only for the builder call, and its user refers to the state held by rebuild().
        // A screen that needs the user later must keep its own copy.
        SectionContext ctx{user, m_container, [this](const QString &l) { navigateToLabel(l); }};
        screen = m_menu.at(m_selected).builder(ctx);
    }
    // Covers an entry without a builder, an index outside the menu and a builder that returned
    // null, so m_section is set in each case.
    if (!screen) {
        screen = new QWidget;  // the entry's screen is not part of this build yet
        screen->setObjectName(QStringLiteral("emptySection"));
    }
    m_section = screen;
    m_sectionUserId = user.id;
    m_sectionRole = user.role;
    m_sectionLayout->addWidget(screen);
}

// An index outside the menu is ignored. Choosing the entry that is already selected still passes
// true, so its screen is built afresh and what was typed in it is lost.
void DashboardScreen::selectIndex(int index)
{
    if (index < 0 || index >= m_menu.size())
        return;
    m_selected = index;
    rebuild(true);
}

void DashboardScreen::navigateToLabel(const QString &label)
{
    for (int i = 0; i < m_menu.size(); ++i) {
        if (m_menu.at(i).label == label) {
            // Returns straight after the selection, because selectIndex() leads to rebuild(),
            // which assigns m_menu anew while this loop is walking it.
            selectIndex(i);
            return;
        }
    }
}

void DashboardScreen::openAccountMenu()
{
    // Below the button where it fits in the window; the button sits at the bottom of the sidebar,
    // so usually the menu opens above it instead.
    const QSize size = m_accountMenu->sizeHint();
    // Worked in global coordinates, as popup() expects. With a window top of 100 and a height of
    // 700, bottom() is 799. If the button ends at 780 and the menu is 120 high, 900 is past 799,
    // so the menu is placed 120 above the button's top edge.
    const QRect windowRect(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    QPoint at = m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height()));
    if (at.y() + size.height() > windowRect.bottom())
        at = m_moreButton->mapToGlobal(QPoint(0, -size.height()));
    // popup() returns at once; the choice arrives later through the actions' triggered signals.
    m_accountMenu->popup(at);
}

// Also callable without the menu, since it works from the string alone; an unknown value does
// nothing. The dialogs are given the top-level window, not this screen.
void DashboardScreen::handleAccountChoice(const QString &value)
{
    if (value == QLatin1String("edit_profile"))
        showEditProfileDialog(window(), m_container.authController(), m_container.baseUrl());
    else if (value == QLatin1String("change_password"))
        showChangePasswordDialog(window(), m_container.authRepository());
    else if (value == QLatin1String("logout"))
        m_container.authController()->logout();  // at once, without a question
}

} // namespace dersova
