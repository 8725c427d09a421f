#pragma once
// Record identities: the program gives every record it creates a version-4 UUID.
#include <QString>

namespace dersova {

// A fresh version-4 UUID: 36 lowercase characters, no braces.
QString newUuidV4();
// The local database accepts a record identity of exactly 36 characters.
bool isUuid36(const QString &text);
// The 8-4-4-4-12 hexadecimal form (either case). Use it before a server-supplied
// identity goes into a file name or a path.
bool isCanonicalUuid(const QString &text);

} // namespace dersova
