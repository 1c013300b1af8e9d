#pragma once
// Which registration of a party number a journal stands on. A party deleted
// and registered again takes the number it had, and its row alone cannot
// tell the two apart: the books keep, beside the parties' own tables, a
// count per party number that the register raises at every add and delete.
// A number never counted (a book older than the table) counts 0.
#include "ledger/common/JournalSide.h"
#include "platform/db/Database.h"

#include <cstdint>

namespace nv {

inline constexpr const char* kTablePartyRegistrations = "取引先の登録回";

// The table, when the book lacks it, in the caller's transaction when there
// is one.
void CreatePartyRegistrations(Database& db);
// The number's count on the side; 0 when it was never counted or the book
// has no table (one opened read-only is never written by the register).
int64_t PartyRegistration(Database& db, const SideWords& words, int64_t partyNo);
// Raises the number's count: a journal opened on the number before no
// longer stands on the party that holds it now. In the caller's transaction.
void RenewPartyRegistration(Database& db, const SideWords& words, int64_t partyNo);

} // namespace nv
