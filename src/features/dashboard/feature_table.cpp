/*
 * Holds the features and the role menus, and answers lookups in both directions: the menu of a
 * role and the roles that show a feature. The constructor checks the lists and throws on a
 * conflict, and no method changes them afterwards, so the lookups rely on those checks.
 */
#include "features/dashboard/feature_table.h"

#include <QSet>

#include <stdexcept>

namespace dersova {

FeatureTable::FeatureTable(QList<FeatureEntry> features, QList<RoleMenu> menus)
    : m_features(std::move(features)), m_menus(std::move(menus))
{
    QSet<QString> ids;
    QSet<QString> labels;
    // The loops read the members because the parameters have been moved from by now.
    for (const FeatureEntry &f : std::as_const(m_features)) {
        if (ids.contains(f.id))
            throw std::logic_error("feature id twice: " + f.id.toStdString());
        if (labels.contains(f.label))
            throw std::logic_error("feature label twice: " + f.label.toStdString());
        ids.insert(f.id);
        labels.insert(f.label);
    }
    QList<UserRole> roles;
    for (const RoleMenu &m : std::as_const(m_menus)) {
        if (roles.contains(m.role))
            throw std::logic_error("two menus for the role " + userRoleWire(m.role).toStdString());
        roles.append(m.role);
        for (const QString &id : m.featureIds) {
            if (!ids.contains(id))
                throw std::logic_error("menu names an unknown feature: " + id.toStdString());
        }
    }
}

const FeatureEntry *FeatureTable::find(const QString &id) const
{
    for (const FeatureEntry &f : m_features) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

// Returns copies of the entries, and an empty list for a role without a menu.
QList<MenuItem> FeatureTable::menu(UserRole role) const
{
    QList<MenuItem> out;
    for (const RoleMenu &m : m_menus) {
        if (m.role != role)
            continue;
        // find() cannot give null here, since the constructor refused menus with unknown ids.
        for (const QString &id : m.featureIds)
            out.append(*find(id));
    }
    return out;
}

QList<UserRole> FeatureTable::rolesOf(const QString &id) const
{
    QList<UserRole> out;
    for (const RoleMenu &m : m_menus) {
        if (m.featureIds.contains(id))
            out.append(m.role);
    }
    return out;
}

} // namespace dersova
