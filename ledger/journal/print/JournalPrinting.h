#pragma once
// The journal's print and preview steps without a window: the ledger of the
// party after its balances, the side's summary after the edits are saved,
// each through the drawing control made by its ProgID, and the document a
// preview shows. Each step returns what it came to; the drawing's own
// failures are said through the prompt as the pages go out, so a step that
// failed there carries the cause and no words of its own.
#include "ledger/common/StepOutcome.h"
#include "ledger/journal/JournalBook.h"
#include "ledger/journal/print/JournalPrint.h"

#include <functional>
#include <string>

namespace nv {

struct CompanySettings;

// How a window follows the steps: relayout runs a step that reorders
// lines, reload is called once a balance pass has run, controlMade once
// the control is made, before it draws.
struct PrintFollow {
    std::function<void(const std::function<void()>&)> relayout = [](const std::function<void()>& f) { f(); };
    std::function<void()> reload = [] {};
    std::function<void(const ObjectRef&)> controlMade = [](const ObjectRef&) {};
};

class JournalPrinting {
public:
    JournalPrinting(JournalBook& book, Database& db, const CompanySettings& settings, bool portraitSummary,
                    PrintContext context, PrintFollow follow = {});

    // The control to drive instead of one made by its ProgID.
    void SetDrawingControl(ObjectRef control) { ink_ = std::move(control); }
    // The control, made on first use; Failed when its ProgID makes nothing.
    StepOutcome MakeControl();
    const ObjectRef& Control() const { return ink_; }

    // Balances first: a failure or an empty journal starts nothing.
    StepOutcome Ledger(OutputMode mode);
    // The edits saved first, then the side's summary of the period.
    StepOutcome Summary(OutputMode mode);
    JournalReport SummaryReport() const;
    // The document a preview of the report shows, written by the step before.
    StepOutcome DocumentFile(JournalReport report, std::string& path) const;

    // The sales ledger is drawn once more after its preview; the balance
    // passes that follow a ledger print.
    bool DrawsLedgerAgain() const { return book_.Words().Side == JournalSide::Sales; }
    int PassesAfterLedger() const { return DrawsLedgerAgain() ? 1 : 2; }

private:
    JournalBook& book_;
    Database& db_;
    const CompanySettings& settings_;
    bool portrait_;
    PrintContext context_;
    PrintFollow follow_;
    ObjectRef ink_;
};

} // namespace nv
