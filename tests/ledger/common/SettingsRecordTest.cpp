// company.w1 against the database's record of the last save: which of the
// two a crash left behind, mended by the menu's start and only read by every
// other screen.
#include "ledger/common/CompanyFile.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/SettingsStore.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace nv;

namespace {

std::string FileOf(int year, int month)
{
    CompanyFile f = DefaultCompanyFile(year);
    f.Settings.StartMonth = float(month);
    DeriveFiscalEnd(f.Settings);
    return FormatCompanyFile(f);
}

// The same settings under another first label: other bytes, the same start.
std::string Relabelled(std::string bytes)
{
    bytes.replace(bytes.find('\''), 1, "#");
    return bytes;
}

TEST(SettingsRecord, TheFileIsComparedWithTheSaveTheDatabaseRecorded)
{
    const std::string old = FileOf(2004, 10), saved = FileOf(2005, 4);
    std::string month13 = old;
    month13.replace(month13.find(" 2004  10  1 "), 13, " 2005  13  1 ");
    const struct {
        const char* what;
        bool record;
        std::string previous;
        std::optional<std::string> file;   // nullopt: no company.w1
        SettingsAgreement state;
        std::string after;
        const char* said;
        std::optional<std::string> recorded = {};   // the record's file, when not the save's
        const char* spoil = nullptr;                // what another program did to the record
    } cases[] = {
        {"a database of an earlier version", false, old, old, SettingsAgreement::Unknown, old, ""},
        {"the file the save wrote", true, old, saved, SettingsAgreement::Agree, saved, ""},
        {"the save stopped before the file", true, old, old, SettingsAgreement::Finished, saved,
         "company.w1 を補助簿DBに合わせて書き直しました (期首 2005年4月1日)"},
        {"a save of the same start stopped before the file", true, Relabelled(saved), Relabelled(saved),
         SettingsAgreement::Finished, saved, "を補助簿DBに合わせて書き直しました (期首 2005年4月1日)"},
        {"the first save stopped before the file", true, "", std::nullopt, SettingsAgreement::Finished, saved, ""},
        {"the file changed since, the same start", true, old, Relabelled(saved), SettingsAgreement::Agree,
         Relabelled(saved), ""},
        {"a start the database was not carried to", true, old, FileOf(2006, 4), SettingsAgreement::Differ,
         FileOf(2006, 4), "期首 2005年4月1日 の事業年度に繰り越されていますが、設定ファイル"},
        // A start the file does not hold is never compared: the save's file
        // comes back.
        {"the file lost", true, old, std::nullopt, SettingsAgreement::Restored, saved, "がありませんでした"},
        {"the file emptied", true, "", std::string(), SettingsAgreement::Restored, saved, "が空でした"},
        {"the file overwritten with bytes", true, old, std::string("\x89PNG\r\n\x1a\n"), SettingsAgreement::Restored,
         saved, "期首がなく"},
        {"a start of month 13", true, old, month13, SettingsAgreement::Restored, saved,
         "の期首を読めませんでした (company.w1 の 18 行目 (項目9"},
        // Put back only when whole and agreeing with itself; else nothing is
        // written.
        {"the file emptied, the record cut short", true, "", std::string(), SettingsAgreement::Lost, std::string(),
         "記録された設定ファイルが壊れています", saved.substr(0, 120)},
        {"the file emptied, the record's file of another start", true, "", std::string(), SettingsAgreement::Lost,
         std::string(), "2004年10月1日 が記録の期首 2005年4月1日 と違います", old},
        // A record that cannot be read says what 自社登録's save does with it.
        {"a record that is no hex beside a file with its start", true, old, old, SettingsAgreement::Damaged, old,
         "自社登録を閉じると、保存する期首の記録に書き直します。", {}, "UPDATE 自社設定 SET 設定ファイル = 'zz'"},
        {"a record that is no hex beside no file", true, old, std::nullopt, SettingsAgreement::Damaged, "",
         "設定ファイルに期首がないため、自社登録を閉じると、この記録を消します", {}, "UPDATE 自社設定 SET 設定ファイル = 'zz'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nvtest::TempDir dir;
        const std::string w1 = dir.file(kCompanyFileName);
        CreateEmptyLedgerDatabase(dir.file("補助簿DB.MDB"));
        Database db = OpenLedgerDatabase(dir.file("補助簿DB.MDB"));
        if (c.record) WriteSettingsRecord(db, {{2005, 4, 1}, c.recorded.value_or(saved), c.previous, {}});
        if (c.spoil) db.Execute(c.spoil);
        if (c.file) nvtest::WriteFileBytes(w1, *c.file);
        SettingsStore store(db, dir.path().string());
        // Read alone, nothing is written; what the menu would put back is
        // handed over instead.
        const SettingsCheck read = store.Compare();
        EXPECT_EQ(read.State, c.state);
        EXPECT_EQ(std::filesystem::exists(w1), c.file.has_value());
        if (c.file) {
            EXPECT_EQ(nvtest::ReadFileBytes(w1), *c.file);
        }
        const bool mends = c.state == SettingsAgreement::Finished || c.state == SettingsAgreement::Restored;
        EXPECT_EQ(read.RecordBytes, mends ? std::optional<std::string>(saved) : std::nullopt);
        const SettingsCheck check = store.Reconcile();
        EXPECT_EQ(check.State, c.state);
        EXPECT_NE(check.Message.find(c.said), std::string::npos) << check.Message;
        if (std::filesystem::exists(w1) || !c.after.empty()) {
            EXPECT_EQ(nvtest::ReadFileBytes(w1), c.after);
        }
    }
}

} // namespace
