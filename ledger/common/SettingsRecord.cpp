/*
 * Stores the settings record as a single row of its own table and reads it back. The settings-file
 * bytes are kept as lowercase hex text. FromHex reports text that Hex did not write as Damage
 * instead of throwing. RecordFault then decides whether the stored file could stand as company.w1.
 */
#include "ledger/common/SettingsRecord.h"

#include "ledger/common/CompanyFile.h"
#include "platform/core/FileErrors.h"
#include "platform/db/DbError.h"

namespace nv {

namespace {

// The file is CP932 and the column text: its bytes go in as hex.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Each byte becomes two digits, high nibble first: byte 0x8a becomes "8a".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The bytes of hex; nullopt when it is not the hex Hex writes.
std::optional<std::string> FromHex(const std::string& hex)
{
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    // An odd length, or any uppercase or other character, means text that Hex did not write.
    if (hex.size() % 2) return std::nullopt;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi * 16 + lo);
    }
    return out;
}

std::string Table()
{
    return "\"" + std::string(kTableSettingsRecord) + "\"";
}

LineDate StartOf(const CompanySettings& s)
{
    // The float settings are cast to int, which drops any fraction.
    return {int(s.StartYear), int(s.StartMonth), int(s.StartDay)};
}

} // namespace

std::string JapaneseDate(const LineDate& d)
{
    return std::to_string(d.year) + "年" + std::to_string(d.month) + "月" + std::to_string(d.day) + "日";
}

std::optional<SettingsRecord> ReadSettingsRecord(Database& db)
{
    const DbValue tables =
        db.QueryValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {kTableSettingsRecord});
    if (IntegerOf(tables).value_or(0) == 0) return std::nullopt;
    const auto rows = db.Query("SELECT \"期首年\", \"期首月\", \"期首日\", \"設定ファイル\", \"前の設定ファイル\" FROM " +
                               Table() + " WHERE \"行\" = 1");
    // A table without row 1 also counts as no record.
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    SettingsRecord record;
    // A Null date part reads as 0.
    record.CarriedStart = {int(IntegerOf(r[0]).value_or(0)), int(IntegerOf(r[1]).value_or(0)),
                           int(IntegerOf(r[2]).value_or(0))};
    const std::optional<std::string> file = FromHex(TextOf(r[3]).value_or(""));
    const std::optional<std::string> previous = FromHex(TextOf(r[4]).value_or(""));
    // When both columns fail, Damage names 設定ファイル; the date is kept either way.
    if (!file || !previous) {
        record.Damage = std::string(kTableSettingsRecord) + " の記録の" + (file ? "前の設定ファイル" : "設定ファイル") +
                        "が16進の文字ではありません";
        return record;
    }
    record.FileBytes = *file;
    record.PreviousBytes = *previous;
    return record;
}

void ForgetSettingsRecord(Database& db)
{
    const DbValue tables =
        db.QueryValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {kTableSettingsRecord});
    // Deleting only when the table exists lets a book without the table pass untouched.
    if (IntegerOf(tables).value_or(0) > 0) db.Execute("DELETE FROM " + Table());
}

std::string RecordFault(const SettingsRecord& record)
{
    // The checks run in order: unreadable hex, parse problems, a missing 期首, then a start other
    // than CarriedStart. The first one found is the answer.
    if (!record.Damage.empty()) return record.Damage;
    const CompanyFile file = ParseCompanyFileKeeping(record.FileBytes, ThisYear());
    if (!file.Problems.empty()) return "記録された設定ファイルが壊れています: " + std::string(file.Problems.front().what());
    if (!file.StartHeld) return "記録された設定ファイルに期首がありません";
    // LineDate's defaulted == compares year, month and day; on a mismatch the message quotes both
    // starts in 年月日 form.
    if (StartOf(file.Settings) != record.CarriedStart)
        return "記録された設定ファイルの期首 " + JapaneseDate(StartOf(file.Settings)) + " が記録の期首 " +
               JapaneseDate(record.CarriedStart) + " と違います";
    return {};
}

void WriteSettingsRecord(Database& db, const SettingsRecord& record)
{
    Transaction t(db);
    // The CHECK on 行 = 1 allows only one row, so the INSERT OR REPLACE below overwrites the
    // previous record.
    db.Execute("CREATE TABLE IF NOT EXISTS " + Table() +
               " (\"行\" INTEGER PRIMARY KEY CHECK (\"行\" = 1), \"期首年\" INTEGER NOT NULL,"
               " \"期首月\" INTEGER NOT NULL, \"期首日\" INTEGER NOT NULL, \"設定ファイル\" TEXT NOT NULL,"
               " \"前の設定ファイル\" TEXT NOT NULL) STRICT");
    db.Execute("INSERT OR REPLACE INTO " + Table() +
                   " (\"行\", \"期首年\", \"期首月\", \"期首日\", \"設定ファイル\", \"前の設定ファイル\")"
                   " VALUES (1, ?, ?, ?, ?, ?)",
               {int64_t{record.CarriedStart.year}, int64_t{record.CarriedStart.month},
                int64_t{record.CarriedStart.day}, Hex(record.FileBytes), Hex(record.PreviousBytes)});
    t.Commit();
}

} // namespace nv
