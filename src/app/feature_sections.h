#pragma once
// Plugs every feature's screen into the dashboard's menu entries.
namespace dersova {
class SectionRegistry;
// Called once when the container is created. Each feature adds one line here.
void registerFeatureSections(SectionRegistry &registry);
} // namespace dersova
