#pragma once
// The centre's public branding, readable without signing in.
#include <QString>
#include <QStringList>
#include <optional>

namespace dersova {

struct BrandingInfo {
    QString centerName = QStringLiteral("Dersova");
    std::optional<QString> address;
    QStringList phones;
    std::optional<QString> email;
    bool hasLogo = false;

    // The branding used whenever the read fails.
    static BrandingInfo defaults() { return {}; }

    bool operator==(const BrandingInfo &o) const
    {
        return centerName == o.centerName && address == o.address && phones == o.phones && email == o.email
            && hasLogo == o.hasLogo;
    }
};

} // namespace dersova
