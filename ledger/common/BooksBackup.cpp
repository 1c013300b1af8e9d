#include "ledger/common/BooksBackup.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/CompanySettings.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/ModuleGlobal.h"
#include "ledger/common/ShownFailure.h"
#include "platform/core/Failure.h"
#include "platform/db/Database.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace nv {

namespace {

constexpr const char* kLogName = "Backup";

std::string Absolute(const std::string& folder, const std::string& name)
{
    fs::path p = fs::path(name);
    if (p.is_relative()) p = fs::path(folder) / p;
    return p.lexically_normal().string();
}

StepOutcome Refused(std::string text)
{
    LogLine(kLogName, text);
    StepOutcome refused = StepOutcome::Refused(text).ShownAs(StepOutcome::Tone::Error);
    refused.cause = std::move(text);
    return refused;
}

// The copy through Database::BackupTo; a failure becomes the outcome, its
// cause logged, with `head` before the failure's own text.
template <typename Copy>
StepOutcome Copied(const std::string& head, Copy&& copy)
{
    try {
        copy();
        return StepOutcome::Done();
    } catch (const Failure& e) {
        const std::string said = ShownFailure(kLogName, e);
        return StepOutcome::Failed(head + said, LogText(e));
    }
}

} // namespace

BooksBackup::BooksBackup(std::string folder, std::string databaseName)
    : folder_(std::move(folder)), databaseName_(std::move(databaseName))
{
}

std::string BooksBackup::ProposedName(int year, int month, int day) const
{
    char date[32];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", month, day, year);
    return fs::path(TrimRight(databaseName_)).filename().string() + "バックアップ" + date + ".MDB";
}

StepOutcome BooksBackup::Backup(const std::string& chosen) const
{
    const std::string target = chosen.empty() ? TrimRight(databaseName_) + "バックアップ.MDB" : chosen;
    const std::string from = Absolute(folder_, DbPathFor(folder_, databaseName_));
    const std::string to = Absolute(folder_, target);
    std::error_code ec;
    if (from == to || (fs::exists(to, ec) && fs::equivalent(from, to, ec)))
        return Refused("補助簿DBそのものにはバックアップできません: " + to);
    if (!fs::is_regular_file(from, ec)) return Refused("補助簿DBがありません: " + from);
    // A check of the books still running ends first, as for a write: the
    // copy does not slow it, and a damaged file is known before it is kept.
    WaitForLedgerCheck(from);
    return Copied("バックアップを作成できません: " + to + "\n", [&] {
        Database db = Database::Open(from, OpenMode::ReadOnly);
        db.BackupTo(to);
    });
}

StepOutcome BooksBackup::Copy(Database& books, const std::string& target)
{
    return Copied("", [&] { books.BackupTo(target); });
}

} // namespace nv
