/*
 * Runs the journal's print steps and the button and menu flows around them, returning StepOutcome
 * values rather than showing messages. A button clears what was said, shows the working status and
 * runs Ledger or Summary. It says the result once, previews the document when one was written,
 * then runs the balance passes and moves to a new line. The drawing control is made lazily by
 * MakeControl and reused for every later print from this object.
 */
#include "ledger/journal/print/JournalPrinting.h"

#include "ledger/common/ShownFailure.h"
#include "ledger/journal/MonthTotals.h"
#include "platform/automation/Automation.h"

namespace nv {

namespace {

StepOutcome FailedStep(const Failure& e, const std::string& before = {})
{
    // Without its own cause the words are the cause, the same for every
    // step that meets the failure, so a window says it once.
    const std::string text = ShownFailure("Journal", e);
    // When Cause is empty, the shown text serves as the cause too, so every step meeting the same
    // failure carries the same cause for SayOnce to match.
    return StepOutcome::Failed(before + text, e.Cause().empty() ? text : e.Cause());
}

// The drawing said why already.
StepOutcome NotDrawn(const char* what)
{
    // Carries no words of its own, since RunDrawingJob has already warned; only a cause is
    // returned.
    return StepOutcome::Failed({}, std::string("the drawing control did not finish the ") + what);
}

} // namespace

JournalPrinting::JournalPrinting(JournalBook& book, Database& db, const CompanySettings& settings, bool portraitSummary,
                                 PrintContext context, PrintFollow follow)
    : book_(book), db_(db), settings_(settings), portrait_(portraitSummary), context_(context), follow_(std::move(follow))
{
}

StepOutcome JournalPrinting::MakeControl()
{
    // A control given by SetDrawingControl or made earlier is reused; controlMade fires only when
    // one is created here.
    if (ink_) return StepOutcome::Done();
    try {
        ink_ = ObjectRef(CreateObject(kDrawingControlProgId));
    } catch (const AutomationError& e) {
        return FailedStep(e);
    }
    follow_.controlMade(ink_);
    return StepOutcome::Done();
}

StepOutcome JournalPrinting::Ledger(OutputMode mode)
{
    try {
        book_.CalcRunningBalance();
    } catch (const Failure& e) {
        // reload runs on both paths, so the window shows the book after the pass however the pass
        // ended.
        follow_.reload();
        return FailedStep(e);
    }
    follow_.reload();
    // Checked after the pass and before the control is made, so an empty journal creates no
    // control.
    if (book_.Lines().empty()) return StepOutcome::Refused(kNoLinesToPrintMessage);
    if (StepOutcome made = MakeControl(); !made) return made;
    if (!PrintLedger(ink_, mode, book_.Words(), settings_, book_.Party(), book_.Lines(), context_))
        return NotDrawn("ledger");
    return StepOutcome::Done();
}

JournalReport JournalPrinting::SummaryReport() const
{
    return portrait_ ? JournalReport::PortraitSummary : JournalReport::LandscapeSummary;
}

StepOutcome JournalPrinting::Summary(OutputMode mode)
{
    StepOutcome saved;
    // The save runs only for unsaved edits, inside relayout because it reorders lines. A failed
    // save ends the step before any data is read.
    if (book_.Dirty()) follow_.relayout([&] { saved = book_.SaveEdits(); });
    if (!saved) return saved;
    SummaryData data;
    try {
        data = BuildSummaryData(db_, book_.Words(), book_.Period());
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    if (StepOutcome made = MakeControl(); !made) return made;
    const bool drawn = portrait_ ? PrintSummaryPortrait(ink_, mode, book_.Words(), settings_, data, context_)
                                 : PrintSummaryLandscape(ink_, mode, book_.Words(), settings_, data, context_);
    return drawn ? StepOutcome::Done() : NotDrawn("summary");
}

StepOutcome JournalPrinting::DocumentFile(JournalReport report, std::string& path) const
{
    try {
        // Recomputed from the side's words, which makes the print folder again and can throw.
        path = ReportDocumentFile(book_.Words(), report);
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    return StepOutcome::Done();
}

void JournalPrinting::Status(const char* text) const
{
    // Without a status panel nothing is shown.
    if (context_.Status) gsStatusText(*context_.Status, text);
}

void JournalPrinting::Preview(JournalReport report, bool doneWhenStarted)
{
    std::string document;
    if (const StepOutcome found = DocumentFile(report, document); !found) {
        follow_.SayOnce(found);
        return;
    }
    // The viewer is handed the document; the done status waits for it to start only when asked.
    follow_.show(document, [this, doneWhenStarted] {
        if (doneWhenStarted) Status(kStatusWorkDone);
    });
}

void JournalPrinting::BalancesAfter(int passes)
{
    // As after the balance button; what the print has said already is not
    // said again, and a pass that failed is not run a second time.
    const JournalBook::Rebalanced out = book_.Rebalance(passes);
    // Both outcomes are said once and then forgotten, so the next button starts clean.
    follow_.SayOnce(out.balance);
    follow_.SayOnce(out.newLine);
    follow_.Forget();
    follow_.reload();
    follow_.toNewLine();
    // The balance pass leaves its working text; the work is done.
    Status(kStatusWorkDone);
}

StepOutcome JournalPrinting::LedgerButton()
{
    follow_.Forget();
    Status(kStatusWorking);
    const StepOutcome printed = Ledger(OutputMode::Document);
    follow_.SayOnce(printed);
    if (printed) Preview(JournalReport::Ledger, false);
    Status(kStatusWorkDone);
    // On the sales side the ledger is drawn again after its preview, only when the first draw
    // succeeded; its outcome is said but not returned.
    if (DrawsLedgerAgain() && printed) follow_.SayOnce(Ledger(OutputMode::Document));
    // One pass follows on the sales side, two after a purchases ledger.
    BalancesAfter(PassesAfterLedger());
    return printed;
}

StepOutcome JournalPrinting::SummaryButton()
{
    follow_.Forget();
    Status(kStatusWorking);
    const StepOutcome printed = Summary(OutputMode::Document);
    follow_.SayOnce(printed);
    // The done status is tied to the viewer starting only on the sales side; it is also set
    // straight after on every side.
    if (printed) Preview(SummaryReport(), DrawsLedgerAgain());
    Status(kStatusWorkDone);
    BalancesAfter(1);
    return printed;
}

StepOutcome JournalPrinting::PrintMenu(int item)
{
    follow_.Forget();
    // Any other item returns Done with nothing printed and no balance pass.
    if (item != 0 && item != 1) return StepOutcome::Done();
    const StepOutcome printed = item == 0 ? Ledger(OutputMode::Printer) : Summary(OutputMode::Printer);
    follow_.SayOnce(printed);
    BalancesAfter(1);
    return printed;
}

} // namespace nv
