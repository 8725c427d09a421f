/*
 * Builds the default settings record and compares two records field by field.
 */
#include "domain/entities/setting.h"

namespace dersova {

Setting Setting::defaults()
{
    Setting s;
    s.centerName = QStringLiteral("Dersova");
    return s;
}

// Two records that differ only in a newly typed callmebotAdminApikey are equal, so this comparison
// cannot reveal a key waiting to be saved.
bool Setting::operator==(const Setting &o) const
{
    return id == o.id && uuid == o.uuid && centerName == o.centerName && address == o.address
        && phones == o.phones && email == o.email && logoPath == o.logoPath && socialLinks == o.socialLinks
        && workingHours == o.workingHours && holidays == o.holidays && currency == o.currency
        && taxId == o.taxId && callmebotAdminPhone == o.callmebotAdminPhone
        && hasCallmebotApikey == o.hasCallmebotApikey;
}

} // namespace dersova
