#include "ledger/journal/JournalOpening.h"

#include "ledger/common/LedgerSchema.h"
#include "ledger/common/SettingsStore.h"
#include "ledger/common/ShownFailure.h"

#include <filesystem>

namespace nv {

namespace {

constexpr int kBusyTimeoutMs = 1500;

} // namespace

JournalOpening::JournalOpening(JournalEntry& entry)
{
    global_.AppFolderPath = entry.AppFolderPath;
    global_.MenuMode = entry.MenuMode;
    global_.Settings = entry.Settings;
    global_.gsSetDBPath();
    if (!std::filesystem::exists(std::filesystem::u8path(global_.DbPath)))
        throw JournalError("補助簿DBがありません: " + global_.DbPath);
    // The lines are read and painted while the books' check goes on; the
    // first save waits for it.
    db_ = OpenLedgerDatabase(global_.DbPath, LedgerPageCheck::Background);
    db_.SetBusyTimeout(kBusyTimeoutMs);
    // The menu's start mended what a stopped save of 自社登録 left; a start
    // the database was not carried to is said.
    std::string notice;
    try {
        const SettingsCheck check = SettingsStore(db_, global_.AppFolderPath).Compare();
        notice = check.Message;
        if (check.State == SettingsAgreement::Differ) notice += "\n自社登録で繰越の計算を行ってください。";
        if (check.RecordBytes) notice += "\n自社登録を開いて閉じると、設定ファイルを書き直します。";
    } catch (const Failure& e) {
        notice = "補助簿DBの自社設定の記録を読めません。\n" + ShownFailure("Journal", e);
    }
    global_.gsReadCompany();
    entry.Settings = global_.Settings;
    if (!notice.empty()) notice_ = StepOutcome::DoneSaying(notice, StepOutcome::Tone::Warning);
}

StepOutcome JournalOpening::ItemNames(std::vector<std::string>& names)
{
    names.clear();
    try {
        for (const auto& row : db_.Query("SELECT \"品名\" FROM \"品名\" WHERE \"品名\" IS NOT NULL ORDER BY _rowid_"))
            if (auto s = std::get_if<std::string>(&row[0])) names.push_back(*s);
    } catch (const Failure& e) {
        const std::string said = "品名の一覧を読めません。品名は入力してください。\n" + ShownFailure("Journal", e);
        return StepOutcome::Failed(said, e.Cause().empty() ? said : e.Cause());
    }
    return StepOutcome::Done();
}

std::unique_ptr<JournalBook> JournalOpening::Book(const JournalEntry& entry, StatusBarPanels* status)
{
    return std::make_unique<JournalBook>(db_, entry, status);
}

} // namespace nv
