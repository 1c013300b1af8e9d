#pragma once
// How a window follows one of the journal's commands while its steps run:
// the grid told when lines change or move, the steps a person waits for, the
// cursor taken to the new line, and what each step says shown as it is met.
// The command keeps the order of its steps and what is said; a test follows
// it without a window.
#include "ledger/common/StepOutcome.h"

#include <functional>
#include <string>

namespace nv {

class JournalFollow {
public:
    using Around = std::function<void(const std::function<void()>&)>;

    // Runs a step that adds, drops or reorders lines.
    Around relayout = [](const std::function<void()>& f) { f(); };
    // Runs the steps a person waits for.
    Around working = [](const std::function<void()>& f) { f(); };
    // The lines changed in place.
    std::function<void()> reload = [] {};
    // The cursor to the new line (or the last line), the row left saved.
    std::function<void()> toNewLine = [] {};
    // Shows what a step said, as its tone; with a field, the cursor goes
    // back to that column of its row.
    std::function<void(const StepOutcome&)> say = [](const StepOutcome&) {};

    // A failure is said once in a command, though the steps after it meet
    // it again with words of their own before it.
    void SayOnce(const StepOutcome& out);
    // A new command: nothing said yet.
    void Forget() { said_.clear(); }

private:
    std::string said_;
};

} // namespace nv
