#pragma once
// A data folder with ledger books of a chosen size, as a bookkeeper with
// years of books has them: suppliers of 1,000 purchase lines each in the
// fiscal year from 2005/4/1, one supplier of a long journal after them, and
// more suppliers of 1,000 lines until the file reaches its size. Balances
// stand on every line, so opening a journal writes nothing.
#include "ledger/common/CompanyFile.h"
#include "ledger/common/LedgerSchema.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace nvbench {

struct BookSpec {
    int parties = 50;         // of 1,000 lines, numbered from 1
    int64_t longLines = 0;    // the lines of supplier parties + 1, none when 0
    int64_t megabytes = 0;    // the file's size at least, filled up with more parties
};

inline constexpr int64_t kLinesPerParty = 1000;

inline int64_t FileBytes(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// A party's lines, made by SQLite in one statement: the carried balance of
// 1,000 first, then purchases of 120 to 600 over the year's months.
inline void AddParty(nv::Database& d, int64_t party, int64_t lines)
{
    d.Execute("INSERT INTO \"仕入れ先\" (\"仕入先No\", \"仕入先名\", \"〆切期日\", \"繰越金額\") VALUES (?, '取引先', '末日', 1000)",
              {party});
    d.Execute("INSERT INTO \"仕入れデータ\" (\"仕入先No\", \"データ数\", \"年\", \"月\", \"日\", \"品名\", \"差引残高\") "
              "VALUES (?, 0, 2005, 4, 1, '前期繰越金額', 1000)",
              {party});
    d.Execute("INSERT INTO \"仕入れデータ\" (\"仕入先No\", \"データ数\", \"年\", \"月\", \"日\", \"品名\", \"仕入金額\", \"差引残高\") "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2 - 1), "
              "m(i, month, amount) AS (SELECT i, 1 + (i * 12 / ?2 + 3) % 12, (1 + i % 5) * 120 FROM n) "
              "SELECT ?1, i, CASE WHEN month >= 4 THEN 2005 ELSE 2006 END, month, 1, '品物', amount, "
              "1000 + sum(amount) OVER (ORDER BY i) FROM m ORDER BY i",
              {party, lines});
}

// The books of `spec` in `dir` with its company.w1; the long party, when
// there is one, is number spec.parties + 1.
inline std::string MakeBooks(const std::filesystem::path& dir, const BookSpec& spec)
{
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "補助簿DB.MDB").string();
    nv::CreateEmptyLedgerDatabase(db);
    {
        nv::Database d = nv::Database::Open(db);
        nv::Transaction t(d);
        int64_t party = 1;
        for (; party <= spec.parties; ++party) AddParty(d, party, kLinesPerParty);
        if (spec.longLines > 0) AddParty(d, party++, spec.longLines);
        t.Commit();
        while (FileBytes(db) < spec.megabytes * 1000 * 1000) {
            nv::Transaction more(d);
            for (int i = 0; i < 20; ++i) AddParty(d, party++, kLinesPerParty);
            more.Commit();
        }
    }
    nv::CompanyFile company;
    company.Settings.StartYear = 2005, company.Settings.StartMonth = 4, company.Settings.StartDay = 1;
    company.Settings.EndYear = 2006, company.Settings.EndMonth = 3, company.Settings.EndDay = 31;
    nv::WriteCompanyFile((dir / nv::kCompanyFileName).string(), company);
    return db;
}

} // namespace nvbench
