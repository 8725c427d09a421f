#pragma once
// The endpoints, one file per resource. Each add...Routes() puts its routes into the table,
// which the server builds once (DevServer's constructor lists them).

#include "api.h"
#include "records.h"

namespace dersova::devserver {

void addMiscRoutes(RouteTable &t);       // /health, /branding, /app/latest
void addAuthRoutes(RouteTable &t);       // /auth/...
void addSettingsRoutes(RouteTable &t);   // /settings/center...
void addStudentRoutes(RouteTable &t);    // /students...
void addSubjectRoutes(RouteTable &t);    // /subjects...
void addRoomRoutes(RouteTable &t);       // /rooms...
void addSyncRoutes(RouteTable &t);       // /sync/pull
void addPdfRoutes(RouteTable &t);        // /pdf/...

// Shared between resources.
QJsonObject userJson(const QVariantMap &row);
QJsonObject studentJson(const QVariantMap &row);
QJsonObject settingsJson(const QVariantMap &row);
QJsonObject subjectJson(const QVariantMap &row);
QJsonObject roomJson(const QVariantMap &row);
QVariantMap settingsRow(SqliteDb &db);   // the one settings row, or empty
// Narrows students to those the user may see (administrators and teachers: all; a student:
// the record linked to his account; a parent: the linked children).
void scopeStudents(Ctx &c, Where &where);
// The live student with that uuid that the user may see; refuses with 404 or 403.
QVariantMap requireReadableStudent(Ctx &c, const QString &uuid);

}  // namespace dersova::devserver
