/*
 * Ties the dashboard registry to concrete screens: each entry pairs a role and a menu title with a
 * lambda that builds the screen from the context's container when called.
 */
#include "app/feature_sections.h"

#include "features/dashboard/section_registry.h"
#include "features/settings/settings_screen.h"
#include "features/students/students_screen.h"

namespace dersova {

void registerFeatureSections(SectionRegistry &registry)
{
    // One line per feature screen.
    registry.add(UserRole::admin, QStringLiteral("Tələbələr"),
                 [](const SectionContext &c) { return new StudentsScreen(c.container); });
    registry.add(UserRole::admin, QStringLiteral("Tənzimləmələr"),
                 [](const SectionContext &c) { return new SettingsScreen(c.container); });
}

} // namespace dersova
