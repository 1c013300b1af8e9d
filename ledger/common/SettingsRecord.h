#pragma once
// What the ledger database knows of company.w1, so that a crash between
// committing the database and replacing the settings file is found and
// mended: the fiscal start the database was carried to, and the settings
// file the same save wrote, with the one it replaced. The record is written
// in the transaction of the save or of the carry-forward; company.w1 is
// replaced after the commit.
//
// A database without the record (made by an older version, or never saved
// through 自社登録 since) is taken as agreeing with company.w1: nothing can
// be compared, and the next save writes the record when the start it saves
// is one the books hold (the file's own, or typed and carried to).
#include "ledger/common/MonthFunctions.h"
#include "platform/db/Database.h"

#include <optional>
#include <string>

namespace nv {

inline constexpr const char* kTableSettingsRecord = "自社設定";

struct SettingsRecord {
    LineDate CarriedStart;       // the fiscal start of the database's opening lines
    std::string FileBytes;       // company.w1 as the save wrote it
    std::string PreviousBytes;   // company.w1 before (empty when there was none)
    // Why the stored text cannot be read (not the hex it is written as);
    // empty when it reads. Such a record tells nothing of the books.
    std::string Damage;
};

// The record; nullopt when the database has none.
std::optional<SettingsRecord> ReadSettingsRecord(Database& db);
// Stores the record (the table is made when missing), in the caller's
// transaction when there is one.
void WriteSettingsRecord(Database& db, const SettingsRecord& record);
// Removes the record, so that the database says nothing of the settings.
void ForgetSettingsRecord(Database& db);
// Why the record's file cannot be put back as company.w1: not a whole
// settings file, or its 期首 is not the start the record says the books were
// carried to. Empty when it can.
std::string RecordFault(const SettingsRecord& record);

// "2005年4月1日"
std::string JapaneseDate(const LineDate& date);

} // namespace nv
