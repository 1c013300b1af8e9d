/*
 * Turns a StepOutcome into prompts. Its words appear in a message whose icon follows its tone, and
 * its question is put with No as the default.
 */
#include "ledger/master/window/OutcomePrompt.h"

#include "platform/ui/Prompt.h"

namespace nv {

bool ShowOutcome(const StepOutcome& outcome, QWidget* screen)
{
    // By StepOutcome::Tone.
    static constexpr ui::Icon kIcons[] = {ui::Icon::Information, ui::Icon::Warning, ui::Icon::Error};
    if (!outcome.said.empty()) {
        ui::Message m;
        m.text = QString::fromStdString(outcome.said);
        m.icon = kIcons[int(outcome.tone)];
        m.parent = screen;
        ui::CurrentPrompt().Ask(m);
    }
    return bool(outcome);
}

bool AgreedTo(const StepOutcome& outcome, QWidget* screen)
{
    // An empty question counts as not agreed, and no prompt is shown.
    return !outcome.question.empty() && ui::Ask(QString::fromStdString(outcome.question), ui::Buttons::YesNo,
                                                ui::Answer::No, screen) == ui::Answer::Yes;
}

} // namespace nv
