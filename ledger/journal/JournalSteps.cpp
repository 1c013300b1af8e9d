// What the journal's buttons run on its book, each step's failure in the
// words a person reads with its cause (logged as it is said), and the
// buttons themselves: their steps in order, shown through the window's
// follow as they are met.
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

// A failure the cursor answers in the month of its row.
StepOutcome AtMonth(StepOutcome out)
{
    if (!out) out.field = static_cast<int>(JournalColumn::Month);
    return out;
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

void JournalBook::Open(JournalFollow& f)
{
    std::string message;
    f.relayout([&] {
        try {
            message = OpenPass();
        } catch (const Failure& e) {
            f.say(FailedStep(e));
        }
    });
    if (!message.empty()) f.say(StepOutcome::DoneSaying(message, StepOutcome::Tone::Information));
    f.say(OfferNewLine());
}

StepOutcome JournalBook::SaveTyped(JournalFollow& f)
{
    if (!Dirty()) return StepOutcome::Done();
    StepOutcome saved;
    f.working([&] { f.relayout([&] { saved = SaveEdits(); }); });
    f.say(saved);
    return saved;
}

JournalBook::Rebalanced JournalBook::UpdateBalances(JournalFollow& f)
{
    Rebalanced out;
    f.Forget();
    f.working([&] {
        out = Rebalance(1);
        f.reload();
        if (!out.balance) {
            out.balance = AtMonth(out.balance);
            f.SayOnce(out.balance);
        } else if (readOthersLines_) {
            out.balance = StepOutcome::DoneSaying(kReadOthersLinesMessage, StepOutcome::Tone::Information);
            f.say(out.balance);
        }
        f.SayOnce(out.newLine);
        f.reload();
        f.toNewLine();
        // Replaces the balance pass's working text, also after a failure, so
        // the status never says it is still working.
        Status(kStatusWorkDone);
    });
    return out;
}

void JournalBook::ShowAgain(JournalFollow& f)
{
    if (!SaveTyped(f)) return;
    f.working([&] {
        f.say(Redisplay());
        f.reload();
        f.toNewLine();
    });
}

bool JournalBook::DeleteAt(size_t index, JournalFollow& f)
{
    if (const StepOutcome removed = RemoveLine(index); !removed) {
        f.say(AtMonth(removed));
        return false;
    }
    f.reload();
    SaveTyped(f);
    KeepALineOffered();
    f.reload();
    return true;
}

StepOutcome JournalBook::Close(JournalFollow& f, bool withoutSaving)
{
    if (withoutSaving) return StepOutcome::Done();
    StepOutcome saved;
    f.working([&] {
        f.relayout([&] {
            FixLineYears();
            saved = SaveEdits();
        });
    });
    if (saved) return saved;
    StepOutcome ask = StepOutcome::Asking(saved.said + "\n" + kCloseWithoutSaving);
    ask.cause = saved.cause;
    return ask;
}

} // namespace nv
