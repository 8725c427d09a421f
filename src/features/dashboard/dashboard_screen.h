#pragma once
// The signed-in user's shell: the dark sidebar with the role's menu and the account row, the top
// bar with the section title and the status controls, and the selected section's screen.
// Sections are not routes: choosing an entry only changes the selection.
#include "domain/entities/auth_state.h"
#include "features/dashboard/feature_table.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace dersova {

class AppContainer;
class AvatarWithFallback;

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    // Menus and screens from the program's feature table.
    explicit DashboardScreen(AppContainer &container, QWidget *parent = nullptr);
    // Menus and screens from `features` (kept by reference: it must outlive the screen).
    DashboardScreen(AppContainer &container, const FeatureTable &features, QWidget *parent = nullptr);
    ~DashboardScreen() override;

    // The menu of a role in the program's feature table, in order.
    static QList<MenuItem> menuForRole(UserRole role);

    // Selects the first entry of the current menu whose label is exactly `label`; nothing
    // changes when none matches.
    void navigateToLabel(const QString &label);
    void selectIndex(int index);

    int selectedIndex() const { return m_selected; }
    QString selectedLabel() const;
    const QList<MenuItem> &currentMenu() const { return m_menu; }
    // The selected section's screen (an empty area when the entry has no screen yet).
    QWidget *sectionWidget() const { return m_section; }
    QMenu *accountMenu() const { return m_accountMenu; }

    // Runs an account menu choice: "edit_profile", "change_password" or "logout".
    void handleAccountChoice(const QString &value);

private:
    void onAuthStateChanged();
    // Rebuilds the menu and the top bar; the section's screen only when `rebuildScreen` (a new
    // selection or another user), so what was typed in it survives a theme change or a
    // profile update.
    void rebuild(bool rebuildScreen);
    void rebuildSidebar(const User &user);
    void rebuildTopBar();
    void rebuildSection(const User &user);
    void applyStyles();
    void refreshThemeToggle();
    void openAccountMenu();

    AppContainer &m_container;
    const FeatureTable &m_features;
    QList<MenuItem> m_menu;
    int m_selected = 0;
    // Who the section's screen was built for: a new user (or role) builds it anew.
    std::optional<qint64> m_sectionUserId;
    std::optional<UserRole> m_sectionRole;

    QStackedWidget *m_pages = nullptr;     // 0: waiting ring, 1: the shell
    QWidget *m_sidebar = nullptr;
    QVBoxLayout *m_entriesLayout = nullptr;
    QList<QAbstractButton *> m_entries;
    AvatarWithFallback *m_avatar = nullptr;
    QLabel *m_userName = nullptr;
    QLabel *m_userRole = nullptr;
    QToolButton *m_moreButton = nullptr;
    QMenu *m_accountMenu = nullptr;
    QWidget *m_topBar = nullptr;
    QLabel *m_titleIcon = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_themeToggle = nullptr;
    QWidget *m_sectionArea = nullptr;
    QVBoxLayout *m_sectionLayout = nullptr;
    QPointer<QWidget> m_section;
    bool m_indicatorsAdded = false;
};

} // namespace dersova
