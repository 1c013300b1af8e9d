/*
 * Decides whether an unsaved screen may close: an attended prompt asks with No as the default,
 * while an unattended one logs the cause under the window title and allows the close.
 */
#include "ledger/master/window/CloseUnsaved.h"

#include "engine/core/EngineLog.h"
#include "platform/ui/Prompt.h"

#include <QWidget>

namespace nv {

bool MayCloseWithoutSaving(const QString& question, const QString& cause, QWidget* screen)
{
    if (!ui::CurrentPrompt().Attended()) {
        LogLine(screen->windowTitle().toStdString(), "保存できなかったため、保存せずに閉じました: " + cause.toStdString());
        return true;
    }
    // Only an explicit Yes lets the window close; No keeps it open with its edits.
    return ui::Ask(question, ui::Buttons::YesNo, ui::Answer::No, screen) == ui::Answer::Yes;
}

} // namespace nv
