/*
 * Keeps a registration count per side and party number in a table of its own: PartyRegistration
 * reads it and RenewPartyRegistration raises it.
 */
#include "ledger/common/PartyRegistrations.h"

#include <optional>
#include <string>

namespace nv {

namespace {

const std::string& TableName()
{
    // The name is built and quoted once, for use in SQL.
    static const std::string name = std::string("\"") + kTablePartyRegistrations + "\"";
    return name;
}

} // namespace

void CreatePartyRegistrations(Database& db)
{
    db.Execute("CREATE TABLE IF NOT EXISTS " + TableName() +
               " (\"取引先\" TEXT NOT NULL, \"番号\" INTEGER NOT NULL, \"登録回\" INTEGER NOT NULL,"
               " PRIMARY KEY (\"取引先\", \"番号\")) STRICT");
}

int64_t PartyRegistration(Database& db, const SideWords& words, int64_t partyNo)
{
    // The table is looked up first, so a book without it reads 0 with no failing query and no
    // write.
    const bool present = IntegerOf(db.QueryValue("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?",
                                                 {std::string(kTablePartyRegistrations)}))
                             .value_or(0) > 0;
    if (!present) return 0;
    return IntegerOf(db.QueryValue("SELECT \"登録回\" FROM " + TableName() + " WHERE \"取引先\" = ? AND \"番号\" = ?",
                                   {std::string(words.PartyTable), partyNo}))
        .value_or(0);
}

void RenewPartyRegistration(Database& db, const SideWords& words, int64_t partyNo)
{
    CreatePartyRegistrations(db);
    // The first raise inserts 1; each later one adds 1 to the stored count, keyed by the side's
    // party table and the number.
    db.Execute("INSERT INTO " + TableName() + " (\"取引先\", \"番号\", \"登録回\") VALUES (?, ?, 1)"
               " ON CONFLICT (\"取引先\", \"番号\") DO UPDATE SET \"登録回\" = \"登録回\" + 1",
               {std::string(words.PartyTable), partyNo});
}

} // namespace nv
