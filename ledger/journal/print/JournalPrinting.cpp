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
    return StepOutcome::Failed(before + text, e.Cause().empty() ? text : e.Cause());
}

// The drawing said why already.
StepOutcome NotDrawn(const char* what)
{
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
        follow_.reload();
        return FailedStep(e);
    }
    follow_.reload();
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
        path = ReportDocumentFile(book_.Words(), report);
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    return StepOutcome::Done();
}

} // namespace nv
