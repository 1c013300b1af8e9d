#pragma once
// How a thread that waits for work running elsewhere (a check of the books
// on a thread of its own) tells the person, and lets the screen paint: one
// step about every 10 ms while the wait lasts, then one that ends it. The
// user interface library sets the handler as it loads; without one a step
// does nothing, so code without a screen waits the same way.
#include <functional>
#include <string>

namespace nv {

struct WaitStep {
    std::string text;  // what is waited for, as the person reads it
    int percent = -1;  // how much is done, 0 to 100; -1 when unknown
    bool ended = false;
};

using WaitStepHandler = std::function<void(const WaitStep&)>;
// Installs `handler` for the whole process and returns the one before.
WaitStepHandler SetWaitStepHandler(WaitStepHandler handler);
void TellWaitStep(const WaitStep& step);

} // namespace nv
