#include "app/feature_sections.h"

#include "features/dashboard/section_registry.h"

namespace dersova {

void registerFeatureSections(SectionRegistry &registry)
{
    // One line per feature screen, e.g.
    //   registry.add(QStringLiteral("Tələbələr"), [](const SectionContext &c) { return new StudentsScreen(c.container); });
    Q_UNUSED(registry);
}

} // namespace dersova
