/*
 * Keeps one process-wide handler behind a mutex; TellWaitStep copies it under the lock and calls
 * the copy outside it, so a handler may replace the handler without deadlock.
 */
#include "platform/core/WaitSteps.h"

#include <mutex>
#include <utility>

namespace nv {

namespace {

std::mutex gHandlerMutex;

WaitStepHandler& Handler()
{
    static WaitStepHandler handler;
    return handler;
}

} // namespace

WaitStepHandler SetWaitStepHandler(WaitStepHandler handler)
{
    std::lock_guard lock(gHandlerMutex);
    std::swap(Handler(), handler);
    return handler;
}

void TellWaitStep(const WaitStep& step)
{
    WaitStepHandler handler;
    {
        std::lock_guard lock(gHandlerMutex);
        handler = Handler();
    }
    if (handler) handler(step);
}

} // namespace nv
