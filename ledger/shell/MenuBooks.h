#pragma once
// The menu's work on the books without a window: the data folder, a first
// start's books and settings file, the books opened and the settings
// reconciled with them, the settings read, and the backup offered at the
// exit. The menu puts the questions these return to the person and shows
// what they say; a finding is said once, however often the menu looks again.
//
//   StepOutcome made = books.CreateDatabase();
//   if (!made.question.empty()) made = books.CreateDatabase(asked yes);
//   if (!made.said.empty()) show made.said as made.tone;
#include "ledger/common/ModuleGlobal.h"
#include "ledger/common/MonthFunctions.h"
#include "ledger/common/StepOutcome.h"

#include <optional>
#include <string>
#include <vector>

namespace nv {

class MenuBooks {
public:
    // The books of folder (the data folder, with its trailing slash) under
    // the default name.
    explicit MenuBooks(std::string folder = {});

    ModuleGlobal& Globals() { return g_; }
    const ModuleGlobal& Globals() const { return g_; }
    bool SettingsRead() const { return settingsRead_; }

    // The data folder made (private to the person) and entered, and what a
    // kill inside 自社登録's save left beside company.w1 removed. A folder
    // that cannot be used is said here once: nothing is made in it later.
    StepOutcome EnterFolder();
    // The books made from the template where nothing bears their name; the
    // person is asked first (agreed: the answer; no makes nothing and fails
    // nothing).
    StepOutcome CreateDatabase(std::optional<bool> agreed = std::nullopt);
    // A first start's company.w1 with the fiscal year that runs today,
    // unless the books could not be made.
    StepOutcome CreateSettings(const LineDate& today);
    // The books opened (their pages checked beside the menu) and company.w1
    // reconciled with their record: why they cannot be used, or what the
    // reconciliation found and mended.
    StepOutcome CheckDatabase();
    // company.w1 read: what it could not hold and what it holds to be said,
    // or why it cannot be read (not again when making it failed and said so).
    std::vector<StepOutcome> ReadSettings();
    // Why the registers cannot open on the books; empty when they can.
    std::string RegistersOff() const;
    // The books 自社登録 chose, named as the settings name them; a name
    // wider than the field is refused.
    StepOutcome ChooseBooks(const std::string& name);

    // The exit's question, then the file it proposes and the backup into
    // the file the person chose.
    static StepOutcome OfferBackup();
    std::string ProposedBackup(const LineDate& today) const;
    StepOutcome Backup(const std::string& chosen) const;

private:
    StepOutcome Once(StepOutcome out);
    std::string DatabasePath() const;

    ModuleGlobal g_;
    bool folderUsable_ = true;
    bool databaseFailed_ = false;
    bool settingsFailureSaid_ = false;
    bool settingsRead_ = false;
    std::string databaseProblem_;
    std::string lastSaid_;
};

} // namespace nv
