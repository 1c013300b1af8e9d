#pragma once
// What a journal opens before its book: the data folder's database, the
// company settings, what the settings record says against company.w1, and
// the registered item names its 品名 cell offers; then the party's book, and
// what its prints take.
#include "ledger/common/ModuleGlobal.h"
#include "ledger/common/StepOutcome.h"
#include "ledger/journal/JournalBook.h"
#include "platform/db/Database.h"

#include <memory>
#include <string>
#include <vector>

namespace nv {

class JournalOpening {
public:
    // Opens the entry's database and reads the settings into the entry.
    // Throws a Failure with the cause when there is no database or it
    // cannot be opened; the journal must then not be shown.
    explicit JournalOpening(JournalEntry& entry);

    bool ReadOnly() const { return db_.IsReadOnly(); }
    const std::string& ReadOnlyNotice() const { return db_.ReadOnlyNotice(); }
    // What the person is told of the settings as the lines are first shown,
    // after the read-only notice; done, saying nothing, when they agree.
    const StepOutcome& SettingsNotice() const { return notice_; }

    // The registered item names in their order; Failed (the 品名 cell then
    // takes typed text only) with the words that say so.
    StepOutcome ItemNames(std::vector<std::string>& names);

    std::unique_ptr<JournalBook> Book(const JournalEntry& entry, StatusBarPanels* status);
    Database& Db() { return db_; }
    const CompanySettings& Settings() const { return global_.Settings; }
    // The summary printed upright, else across.
    bool PortraitSummary() const { return IsTrue(global_.PortraitSummary); }

private:
    ModuleGlobal global_;
    Database db_;
    StepOutcome notice_;
};

} // namespace nv
