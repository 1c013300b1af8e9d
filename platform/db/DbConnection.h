#pragma once
// Connection state shared by a database and its recordsets (inside the layer).
#include "platform/db/StatementCache.h"

#include <functional>
#include <memory>
#include <string>

struct sqlite3;

namespace nv {

class Database;

struct DbConnection {
    sqlite3* db = nullptr;
    std::string path;
    int depth = 0;   // open transaction levels
    std::string readOnlyNotice; // why the program opened it read-only, for the user
    StatementCache statements;  // of Execute and Query
    // What must pass before the connection writes (Database::SetWriteGate).
    std::function<void(Database&)> writeGate;
    ~DbConnection();
};

// Runs the connection's write gate, if any, before a write (recordsets).
void PassWriteGate(const std::shared_ptr<DbConnection>& conn);

} // namespace nv
