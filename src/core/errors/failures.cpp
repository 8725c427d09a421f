/*
 * Builds the what() text on demand from the failure's class name and message.
 */
#include "core/errors/failures.h"

namespace dersova {

const char *Failure::what() const noexcept
{
    // Kept in a member because a pointer into a local would dangle on return.
    m_what = toString().toUtf8();
    return m_what.constData();
}

} // namespace dersova
