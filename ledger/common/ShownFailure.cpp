/*
 * Logs a failure under the screen's name, returns its message to show, and tells busy or damaged
 * books from other exceptions.
 */
#include "ledger/common/ShownFailure.h"

#include "engine/core/EngineLog.h"
#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace nv {

std::string ShownFailure(std::string_view screen, const Failure& e)
{
    LogLine(screen, LogText(e));
    return e.what();
}

bool BooksBusy(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db && db->IsBusy();
}

bool BooksDamaged(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    // The low byte is SQLite's primary code; a non-DbError gives 0.
    const int primary = db ? db->Code() & 0xff : 0;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace nv
