// What the journal's buttons run on its book, each step's failure in the
// words a person reads with its cause (logged as it is said).
#include "ledger/journal/JournalBook.h"

#include "ledger/common/ShownFailure.h"

namespace nv {

namespace {

StepOutcome FailedStep(const Failure& e, const std::string& before = {})
{
    // Without its own cause the words are the cause, the same for every
    // step that meets the failure, so a window says it once.
    const std::string text = ShownFailure("Journal", e);
    return StepOutcome::Failed(before + text, e.Cause().empty() ? text : e.Cause());
}

} // namespace

StepOutcome JournalBook::SaveEdits()
{
    if (!Dirty()) return StepOutcome::Done();
    try {
        Save();
    } catch (const Failure& e) {
        return FailedStep(e, kSaveFailedPrefix);
    }
    return StepOutcome::Done();
}

StepOutcome JournalBook::SaveAtClose()
{
    FixLineYears();
    return SaveEdits();
}

StepOutcome JournalBook::OfferNewLine()
{
    try {
        if (!newLine_) AppendNewLine();
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    return StepOutcome::Done();
}

JournalBook::Rebalanced JournalBook::Rebalance(int passes)
{
    // A pass that failed is not run a second time.
    Rebalanced out;
    for (int i = 0; i < passes && out.balance; ++i) {
        try {
            CalcRunningBalance();
        } catch (const Failure& e) {
            out.balance = FailedStep(e);
        }
    }
    out.newLine = OfferNewLine();
    if (!out.newLine) out.newLine.said = kNewLineFailedMessage + out.newLine.said;
    return out;
}

StepOutcome JournalBook::Redisplay()
{
    try {
        SearchPeriod();
        AppendNewLine();
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    return StepOutcome::Done();
}

StepOutcome JournalBook::RemoveLine(size_t index)
{
    try {
        DeleteLine(index);
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    return StepOutcome::Done();
}

void JournalBook::KeepALineOffered()
{
    if (!newLine_ && lines_.empty()) AppendNewLine();
}

} // namespace nv
