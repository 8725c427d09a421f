#pragma once
// The SQLite store: its tables and the demo data of a new database.

#include "sqlite_db.h"

#include <QString>

namespace dersova::devserver {

struct DevServerOptions;

// Creates the tables that are missing (CREATE TABLE IF NOT EXISTS). False with a reason on failure.
bool createSchema(SqliteDb &db, QString *error);
// Fills a new store with the demo centre in one transaction. False with a reason on failure.
bool seedDemoData(SqliteDb &db, const DevServerOptions &options, QString *error);

}  // namespace dersova::devserver
