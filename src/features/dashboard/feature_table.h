#pragma once
// The program's features, once each: id, label, icon and the builder of its screen, and the
// menu of each role as an ordered list of feature ids. Both the sidebar menus and the section
// area read this one table, so a label is written once.
//
// A feature whose screen is not part of this build has no builder; its entry shows an empty
// section area. Adding a screen is one builder in app_features.cpp:
//   {"subjects", "Fənlər", "book", [](const SectionContext &c) { return new SubjectsScreen(c.container); }},
// A feature shared by several roles builds the screen each role gets (c.user.role).
#include "domain/entities/user.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace dersova {

class AppContainer;

// What a section's screen is built with.
struct SectionContext {
    const User &user;
    AppContainer &container;
    // Selects the first menu entry with this exact label (nothing when none matches).
    std::function<void(const QString &)> navigateToLabel;
};

using SectionBuilder = std::function<QWidget *(const SectionContext &)>;

struct FeatureEntry {
    QString id;     // stable identity
    QString label;  // the menu text; also the identity for navigation by label
    QString icon;   // a name under :/icons
    SectionBuilder builder = {};  // none: not in this build (an empty section area)
};

// One entry of a role's menu.
using MenuItem = FeatureEntry;

struct RoleMenu {
    UserRole role;
    QStringList featureIds;  // in menu order
};

class FeatureTable {
public:
    // Checks the table and throws std::logic_error when an id or a label appears twice, or a
    // menu names an unknown feature.
    FeatureTable(QList<FeatureEntry> features, QList<RoleMenu> menus);

    const QList<FeatureEntry> &features() const { return m_features; }
    const FeatureEntry *find(const QString &id) const;
    // The role's menu, in order.
    QList<MenuItem> menu(UserRole role) const;
    // The roles whose menu shows the feature.
    QList<UserRole> rolesOf(const QString &id) const;

private:
    QList<FeatureEntry> m_features;
    QList<RoleMenu> m_menus;
};

// The program's own table.
const FeatureTable &appFeatureTable();

} // namespace dersova
