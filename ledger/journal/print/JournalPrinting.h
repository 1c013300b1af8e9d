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

// How a window follows the prints, beyond the journal's steps: relayout
// runs a save that reorders lines, reload is called once a balance pass has
// run, controlMade once the control is made, before it draws, and show runs
// the preview of a document written, calling started once it is running.
struct PrintFollow : JournalFollow {
    std::function<void(const ObjectRef&)> controlMade = [](const ObjectRef&) {};
    std::function<void(const std::string& document, const std::function<void()>& started)> show =
        [](const std::string&, const std::function<void()>&) {};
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

    // The buttons and the print menu, each with the balances again and a
    // new line after it; what their steps say is said once through the
    // follow, and only a document written now is shown. What the print came
    // to is returned.
    // The ledger button: the ledger's document shown (the sales ledger then
    // drawn once more), then the balances, twice after a purchases ledger.
    StepOutcome LedgerButton();
    // 集計表: the summary's document shown, then the balances.
    StepOutcome SummaryButton();
    // The print menu's items to the printer: 0 the ledger, 1 the summary.
    StepOutcome PrintMenu(int item);

    // Balances first: a failure or an empty journal starts nothing.
    StepOutcome Ledger(OutputMode mode);
    // The edits saved first, then the side's summary of the period.
    StepOutcome Summary(OutputMode mode);

private:
    JournalReport SummaryReport() const;
    // The document a preview of the report shows, written by the step before.
    StepOutcome DocumentFile(JournalReport report, std::string& path) const;
    // The sales ledger is drawn once more after its preview; the balance
    // passes that follow a ledger print.
    bool DrawsLedgerAgain() const { return book_.Words().Side == JournalSide::Sales; }
    int PassesAfterLedger() const { return DrawsLedgerAgain() ? 1 : 2; }
    // The document of the report shown; doneWhenStarted: the status says
    // the work is done once the viewer runs.
    void Preview(JournalReport report, bool doneWhenStarted);
    void BalancesAfter(int passes);
    void Status(const char* text) const;

    JournalBook& book_;
    Database& db_;
    const CompanySettings& settings_;
    bool portrait_;
    PrintContext context_;
    PrintFollow follow_;
    ObjectRef ink_;
};

} // namespace nv
