#pragma once
// Reader of the public branding answer.
#include "domain/entities/branding_info.h"

#include <QJsonValue>

namespace dersova::BrandingDto {
// Reads the fields from the "data" object of the answer body. Anything unreadable
// (no object, missing "data", wrong types) gives the default branding; it never throws.
BrandingInfo fromResponseBody(const QJsonValue &body);
} // namespace dersova::BrandingDto
