#pragma once
// What the fuzz targets share: a failed property ends the run as a crash, and the targets that
// need Qt's event loop (database work, timers) get one application object for the process.
#include <QCoreApplication>

#include <cstdlib>

namespace dersova::fuzz {

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace dersova::fuzz
