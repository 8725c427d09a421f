#pragma once
// The screens of the dashboard's menu entries, registered by label.
//
// A feature registers its screen once at start-up (see registerFeatureSections in
// app/feature_sections.cpp):
//   registry.add(QStringLiteral("Tələbələr"), [](const SectionContext &ctx) { return new StudentsScreen(ctx.container); });
//   registry.add(UserRole::student, QStringLiteral("Cədvəlim"), ...);   // only for one role
// A role-specific builder wins over the label-only one. An entry without a builder shows an
// empty section area.
#include "domain/entities/user.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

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

class SectionRegistry {
public:
    // For every role whose menu has this label.
    void add(const QString &label, SectionBuilder builder) { m_byLabel.insert(label, std::move(builder)); }
    // Only for this role's entry of this label.
    void add(UserRole role, const QString &label, SectionBuilder builder)
    {
        m_byRole.insert(key(role, label), std::move(builder));
    }
    // The builder for the role's entry, or none.
    std::optional<SectionBuilder> find(UserRole role, const QString &label) const
    {
        if (auto it = m_byRole.constFind(key(role, label)); it != m_byRole.cend())
            return *it;
        if (auto it = m_byLabel.constFind(label); it != m_byLabel.cend())
            return *it;
        return std::nullopt;
    }
    bool contains(UserRole role, const QString &label) const { return find(role, label).has_value(); }

private:
    static QString key(UserRole role, const QString &label) { return userRoleWire(role) + QLatin1Char('|') + label; }

    QHash<QString, SectionBuilder> m_byLabel;
    QHash<QString, SectionBuilder> m_byRole;
};

} // namespace dersova
