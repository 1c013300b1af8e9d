#include "ledger/journal/JournalFollow.h"

#include "ledger/journal/JournalBook.h"

#include <string_view>

namespace nv {

void JournalFollow::SayOnce(const StepOutcome& out)
{
    if (out || out.said.empty()) return;
    // The words the failure itself says, whatever the step put before them.
    std::string_view cause = out.said;
    if (cause.starts_with(kNewLineFailedMessage)) cause.remove_prefix(std::string_view(kNewLineFailedMessage).size());
    if (cause == said_) return;
    said_ = cause;
    say(out);
}

} // namespace nv
