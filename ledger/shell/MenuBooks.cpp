#include "ledger/shell/MenuBooks.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/BooksBackup.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/SettingsStore.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/shell/DatabaseFiles.h"
#include "platform/core/Failure.h"
#include "platform/core/FileErrors.h"

#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace nv {

namespace {

using Tone = StepOutcome::Tone;

// The menu shows every failure of its own as a warning: the menu goes on.
StepOutcome Failed(const std::string& head, const Failure& e, const std::string& tail = {})
{
    return StepOutcome::Failed(head + ShownFailure("Menu", e) + tail, LogText(e)).ShownAs(Tone::Warning);
}

} // namespace

MenuBooks::MenuBooks(std::string folder)
{
    g_.AppFolderPath = std::move(folder);
    g_.gsSetAppPath();
    g_.Settings.DatabaseName = FixedText(kDefaultDatabaseName, kDatabaseNameWidth);
}

std::string MenuBooks::DatabasePath() const
{
    return DbPathFor(g_.AppFolderPath, g_.Settings.DatabaseName);
}

StepOutcome MenuBooks::Once(StepOutcome out)
{
    if (out.said.empty()) return out;
    if (out.said == lastSaid_) out.said.clear();
    else lastSaid_ = out.said;
    return out;
}

StepOutcome MenuBooks::EnterFolder()
{
    const std::string& folder = g_.AppFolderPath;
    std::string why = MakePrivateFolder(folder);
    std::error_code ec;
    if (why.empty()) fs::current_path(folder, ec);
    if (why.empty() && ec) why = folder + ": " + FileErrorText(ec.value(), folder);
    folderUsable_ = why.empty();
    if (!folderUsable_)
        return StepOutcome::Failed("データフォルダを使用できません: " + folder + "\n" + why, why).ShownAs(Tone::Warning);
    // What a kill inside 自社登録's save left beside company.w1 goes first.
    RemoveCompanyFileLeftovers(folder);
    return StepOutcome::Done();
}

StepOutcome MenuBooks::CreateDatabase(std::optional<bool> agreed)
{
    // Without the folder nothing can be made in it: said once already.
    if (!folderUsable_) {
        databaseFailed_ = true;
        return StepOutcome::Failed({}, "no data folder");
    }
    const std::string path = DatabasePath();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return StepOutcome::Done();
    // A newcomer is told where the books will be, before they are made.
    if (!agreed)
        return StepOutcome::Asking(
            "補助簿DBが作成されていません。初めて補助簿を使用するには補助簿DBが必要です。補助簿DBを作成しますか。"
            "\n\n作成するフォルダ: " +
            fs::u8path(path).parent_path().string());
    if (!*agreed) return StepOutcome::Done();
    try {
        CreateDatabaseFromTemplate(path);
    } catch (const Failure& e) {
        databaseFailed_ = true;
        return Failed({}, e);
    }
    return StepOutcome::Done();
}

StepOutcome MenuBooks::CreateSettings(const LineDate& today)
{
    // The read that follows does not say again what was said here.
    settingsFailureSaid_ = true;
    if (databaseFailed_) return StepOutcome::Done();
    try {
        CreateSettingsFile(g_.AppPath + kCompanyFileName, today);
    } catch (const Failure& e) {
        return Failed({}, e);
    }
    settingsFailureSaid_ = false;
    return StepOutcome::Done();
}

StepOutcome MenuBooks::CheckDatabase()
{
    const std::string path = DatabasePath();
    std::error_code ec;
    // No database: the person declined to make one, or its failure was said.
    if (!fs::exists(fs::symlink_status(path, ec))) {
        databaseProblem_ = "補助簿DBがありません: " + path;
        return StepOutcome::Done();
    }
    databaseProblem_.clear();
    Database db;
    try {
        // The menu only reads the settings record: the check of the books'
        // pages runs beside it, and only the first write waits for its
        // result, so the menu and the screens paint in the same time
        // whatever the size of the books.
        db = OpenLedgerDatabase(path, LedgerPageCheck::Background);
    } catch (const Failure& e) {
        StepOutcome out = Failed({}, e);
        if (!BooksBusy(e)) databaseProblem_ = out.said;
        return Once(std::move(out));
    }
    try {
        const SettingsCheck check = SettingsStore(db, g_.AppFolderPath).Reconcile();
        switch (check.State) {
        case SettingsAgreement::Finished:
        case SettingsAgreement::Restored:
            return Once(StepOutcome::DoneSaying(check.Message, Tone::Information));
        case SettingsAgreement::Lost:
        case SettingsAgreement::Damaged:
            return Once(StepOutcome::DoneSaying(check.Message, Tone::Warning));
        case SettingsAgreement::Differ:
            return Once(
                StepOutcome::DoneSaying(check.Message + "\n自社登録を開くと、繰越の計算を行えます。", Tone::Warning));
        default:
            return StepOutcome::Done();
        }
    } catch (const Failure& e) {
        return Once(Failed("補助簿DBの自社設定の記録を読めません。\n", e));
    }
}

std::vector<StepOutcome> MenuBooks::ReadSettings()
{
    std::vector<StepOutcome> said;
    try {
        g_.gsReadCompany();
        settingsRead_ = true;
        if (!g_.ReadProblems.empty())
            said.push_back(Once(StepOutcome::DoneSaying(
                DescribeProblems(g_.ReadProblems) + "\n自社登録で確かめて閉じると、設定ファイルを書き直します。",
                Tone::Warning)));
        if (!g_.ReadCautions.empty())
            said.push_back(Once(StepOutcome::DoneSaying(DescribeCautions(g_.ReadCautions), Tone::Warning)));
    } catch (const Failure& e) {
        settingsRead_ = false;
        // A file that could not be made is not said a second time as missing.
        if (!settingsFailureSaid_) said.push_back(Once(Failed({}, e, "\n自社登録で設定を入力してください。")));
    }
    settingsFailureSaid_ = false;
    return said;
}

std::string MenuBooks::RegistersOff() const
{
    if (!settingsRead_) return "設定ファイル company.w1 を読めません。自社登録で設定を入力してください。";
    std::error_code ec;
    if (databaseProblem_.empty() && !fs::is_regular_file(DatabasePath(), ec))
        return "補助簿DBがありません: " + DatabasePath();
    return databaseProblem_;
}

StepOutcome MenuBooks::ChooseBooks(const std::string& name)
{
    if (Utf8CharCount(TrimRight(name)) > kDatabaseNameWidth)
        return StepOutcome::Refused("補助簿DBの名前は" + std::to_string(kDatabaseNameWidth) +
                                    "文字までです: " + TrimRight(name));
    g_.Settings.DatabaseName = FixedText(name, kDatabaseNameWidth);
    return StepOutcome::Done();
}

StepOutcome MenuBooks::OfferBackup()
{
    return StepOutcome::Asking("お疲れ様でした。補助簿DBのバックアップを作成しますか？");
}

std::string MenuBooks::ProposedBackup(const LineDate& today) const
{
    return g_.AppFolderPath +
           BooksBackup({}, g_.Settings.DatabaseName).ProposedName(today.year, today.month, today.day);
}

StepOutcome MenuBooks::Backup(const std::string& chosen) const
{
    return BooksBackup(g_.AppFolderPath, g_.Settings.DatabaseName).Backup(chosen).ShownAs(Tone::Warning);
}

} // namespace nv
