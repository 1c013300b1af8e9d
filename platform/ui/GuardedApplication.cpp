/*
 * Runs each event delivery inside a try block, so an escaped Failure or standard exception is
 * logged under the program's name instead of ending the program.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/core/Failure.h"
#include "platform/core/PlatformLog.h"

#include <utility>

namespace nv::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv, std::string source)
    : QApplication(argc, argv), source_(std::move(source))
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Failure& e) {
        PlatformLog(source_, std::string(e.what()) + " (" + e.Cause() + ")");
    } catch (const std::exception& e) {
        PlatformLog(source_, e.what());
    }
    // The value false reports the event as unhandled; exceptions of other types still propagate.
    return false;
}

} // namespace nv::ui
