#include "ledger/common/SettingsStore.h"

#include "ledger/common/CompanyFile.h"
#include "ledger/common/ShownFailure.h"
#include "platform/core/Failure.h"
#include "platform/core/FileErrors.h"
#include "platform/db/DbError.h"

#include <sys/stat.h>

#include <utility>

namespace nv {

namespace {

LineDate StartOf(const CompanySettings& s)
{
    return {int(s.StartYear), int(s.StartMonth), int(s.StartDay)};
}

// The settings file as it is now; empty when there is none.
std::string FileBytesOrNone(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return ReadCompanyFileBytes(path);
}

// What became of an unreadable record is what 自社登録's save does with it:
// rewritten with the start it saves when company.w1 holds a start of its
// own, else removed (unless a carry-forward records the start it carried to).
std::string DamagedText(const std::string& dbName, const SettingsRecord& record, const CompanyFile& file)
{
    std::string text = "補助簿DB " + dbName + " の自社設定の記録を読めません (" + record.Damage + ")。";
    if (file.StartHeld) return text + "自社登録を閉じると、保存する期首の記録に書き直します。";
    return text + "設定ファイルに期首がないため、自社登録を閉じると、この記録を消します"
                  "(繰越の計算をしたときは、繰り越した期首の記録に書き直します)。";
}

// Why the file lost its start, in words after its path.
std::string LostWhat(bool exists, const std::string& bytes, const CompanyFile& file)
{
    std::string what = !exists ? " がありませんでした" : bytes.empty() ? " が空でした" : " に期首がなく、読めませんでした";
    for (const CompanyFileError& e : file.Problems)
        if (e.Item() == 9 || e.Item() == 10) return " の期首を読めませんでした (" + std::string(e.what()) + ")";
    return what;
}

std::string Interrupted(const std::string& dbName)
{
    return "前回の自社登録の保存は、補助簿DB " + dbName + " に書き込んだ後、設定ファイルを書き換える前に中断されました。";
}

} // namespace

SettingsStore::SettingsStore(Database& db, std::string folder) : db_(db), folder_(std::move(folder)) {}

std::string SettingsStore::FilePath() const
{
    std::string path = folder_;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + kCompanyFileName;
}

std::optional<SettingsRecord> SettingsStore::Record()
{
    return ReadSettingsRecord(db_);
}

SettingsCheck SettingsStore::Reconcile()
{
    return Check(true);
}

SettingsCheck SettingsStore::Compare()
{
    return Check(false);
}

SettingsCheck SettingsStore::Check(bool mend)
{
    SettingsCheck check;
    const std::optional<SettingsRecord> record = ReadSettingsRecord(db_);
    if (!record) return check;
    check.Carried = record->CarriedStart;
    const std::string dbName = db_.Path();
    const std::string path = FilePath();
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    const bool readable = !exists || NotAFileText(path) == "";
    const std::string bytes = exists && readable ? ReadCompanyFileBytes(path) : std::string();
    const CompanyFile file = ParseCompanyFileKeeping(bytes, ThisYear());
    if (!record->Damage.empty()) {
        check.State = SettingsAgreement::Damaged;
        check.Message = DamagedText(dbName, *record, file);
        return check;
    }
    // A file that cannot be read is said by the settings reader.
    if (!readable) return check;
    check.FileStart = StartOf(file.Settings);
    if (bytes == record->FileBytes) {
        check.State = SettingsAgreement::Agree;
        return check;
    }
    // Put back only when whole and agreeing with itself: any other file
    // would make up a start the books were never carried to.
    const std::string fault = RecordFault(*record);
    // A missing file the save replaced nothing with is that save stopped
    // short; an emptied one is lost.
    const bool lost = !file.StartHeld && (bytes != record->PreviousBytes || (exists && bytes.empty()));
    const bool restore = lost || (!fault.empty() && !file.StartHeld);
    // The save committed the database and stopped before the file was
    // replaced: the file it wrote goes in place, whether or not it moved the
    // start.
    const bool finished = !restore && bytes == record->PreviousBytes && fault.empty();
    if (!restore && !finished && file.StartHeld && check.FileStart == check.Carried) {
        check.State = SettingsAgreement::Agree;
        return check;
    }
    if (!restore && !finished) {
        check.State = SettingsAgreement::Differ;
        check.Message = "補助簿DB " + dbName + " は期首 " + JapaneseDate(check.Carried) + " の事業年度に繰り越されていますが、" +
                        "設定ファイル " + path + " の期首は " + JapaneseDate(check.FileStart) + " です。";
        return check;
    }
    // Whatever start the reader made up, the books keep theirs: the
    // settings of the last save come back.
    const std::string found = restore ? "設定ファイル " + path + LostWhat(exists, bytes, file) + "。" : Interrupted(dbName);
    std::string failure = fault;
    if (failure.empty() && mend) {
        try {
            WriteCompanyFileBytes(path, record->FileBytes);
        } catch (const CompanyFileError& e) {
            failure = e.what();
        }
    }
    check.State = restore ? SettingsAgreement::Restored : SettingsAgreement::Finished;
    if (!failure.empty() && restore) {
        check.State = SettingsAgreement::Lost;
        check.Message = found + "補助簿DB " + dbName + " に記録された最後の設定に戻せません: " + failure + "。何も書き換えていません。";
    } else if (!failure.empty()) {
        check.State = SettingsAgreement::Differ;
        check.Message = found + "\n設定ファイルを書き直せません: " + failure;
    } else if (!mend) {
        check.FileStart = check.Carried;
        check.RecordBytes = record->FileBytes;
        check.Message = found;
    } else if (restore) {
        check.FileStart = check.Carried;
        check.Message = found + "補助簿DB " + dbName + " に記録された最後の設定 (期首 " + JapaneseDate(check.Carried) +
                        ") に戻しました。変更は自社登録で行えます。";
    } else {
        check.FileStart = check.Carried;
        check.Message = found + "\n設定ファイル " + path + " を補助簿DBに合わせて書き直しました (期首 " +
                        JapaneseDate(check.Carried) + ")。";
    }
    return check;
}

std::string SettingsStore::Save(const ModuleGlobal& next, RecordStep record, const std::function<void(Database&)>& work)
{
    const std::string path = next.CompanyFilePath();
    const std::string bytes = FormatCompanyFile(next.ToCompanyFile());
    const std::string before = FileBytesOrNone(path);
    // Made whole before the database commits, so a full disk or a read-only
    // file stops the save with nothing written.
    CompanyFileReplacement file(path, bytes);
    {
        Transaction t(db_);
        work(db_);
        if (record == RecordStep::Write) WriteSettingsRecord(db_, {StartOf(next.Settings), bytes, before, {}});
        if (record == RecordStep::Forget) ForgetSettingsRecord(db_);
        t.Commit();
    }
    FaultPoint("company.w1");
    try {
        file.Replace();
    } catch (const Failure& e) {
        return "補助簿DBには保存しましたが、設定ファイルを書き換えられませんでした。次に開いたときに書き直します。\n" +
               ShownFailure("Company", e);
    }
    return {};
}

void SettingsStore::SaveFileAlone(const ModuleGlobal& next)
{
    next.gsWriteCompany();
}

} // namespace nv
