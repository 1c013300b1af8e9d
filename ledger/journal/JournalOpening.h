#pragma once
// What a journal opens before its book: the data folder's database, the
// company settings, what the settings record says against company.w1, and
// the registered item names its 品名 cell offers.
#include "ledger/common/ModuleGlobal.h"
#include "ledger/common/StepOutcome.h"
#include "ledger/journal/JournalLine.h"
#include "ledger/journal/PartyRecord.h"
#include "platform/db/Database.h"

#include <string>
#include <vector>

namespace nv {

// Opens the entry's database into db and reads the settings into global and
// the entry. Throws a Failure with the cause when there is no database or it
// cannot be opened; the journal must then not be shown. Returns what the
// person is told of the settings at the first paint, or "".
std::string OpenJournalBooks(JournalEntry& entry, ModuleGlobal& global, Database& db);

// The registered item names in their order; Failed (the 品名 cell then takes
// typed text only) with the words that say so.
StepOutcome ReadItemNames(Database& db, std::vector<std::string>& names);

} // namespace nv
