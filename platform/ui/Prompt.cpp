/*
 * Keeps one process-wide Prompt behind a mutex. CurrentPrompt makes it lazily, and SetPrompt and
 * ScopedPrompt swap it out; every message helper here goes through it. MakeDefault chooses
 * AutoPrompt or QtPrompt from an environment variable and from the kind and platform of the
 * running application. Wait steps from the core layer reach the current prompt's ShowProgress
 * through a handler registered during static initialisation. The remaining functions map button
 * sets, answers and classic style words onto Message and back.
 */
#include "platform/ui/Prompt.h"

#include "platform/ui/AutoPrompt.h"
#include "platform/ui/QtPrompt.h"

#include "platform/core/WaitSteps.h"

#include <QGuiApplication>
#include <QThread>

#include <cstdlib>
#include <mutex>

namespace nv::ui {

namespace {

std::mutex& InstanceMutex()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<Prompt>& Instance()
{
    static std::unique_ptr<Prompt> p;
    return p;
}

// Dialogs only where someone can see them; anything else must not block.
std::unique_ptr<Prompt> MakeDefault()
{
    // The checks run in order: the variable set to "auto", in any letter case, wins first. Next
    // come a core-only application or none at all (qobject_cast of a null instance is null), then
    // the offscreen or minimal platform. Only a GUI on a real platform gets QtPrompt.
    const char* mode = std::getenv("NIVALO_PROMPTS");
    if (mode && QString::fromUtf8(mode).compare("auto", Qt::CaseInsensitive) == 0)
        return std::make_unique<AutoPrompt>();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::make_unique<AutoPrompt>();
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal")
        return std::make_unique<AutoPrompt>();
    return std::make_unique<QtPrompt>();
}

// A step of a wait on the program's own thread: said through the prompt,
// then what is due painted; a click or a key waits for the wait's end.
void ShowWaitStep(const WaitStep& step)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Skips steps sent from other threads and steps sent before an application exists, because
    // widgets may only be touched on the application's thread.
    if (!app || QThread::currentThread() != app->thread()) return;
    CurrentPrompt().ShowProgress({QString::fromStdString(step.text), step.percent, step.ended});
    // Up to 10 ms of event processing lets the wait and whatever is due repaint; the ending step
    // returns at once.
    if (!step.ended) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}
// Registers the handler while the library's statics are initialised, so waits are shown without
// the program calling anything.
[[maybe_unused]] const bool g_showsWaits = (SetWaitStepHandler(&ShowWaitStep), true);

} // namespace

Prompt& CurrentPrompt()
{
    std::lock_guard lock(InstanceMutex());
    auto& p = Instance();
    // The default is made under the lock, so two threads never make two. After SetPrompt(nullptr),
    // the choice runs again here.
    if (!p) p = MakeDefault();
    return *p;
}

std::unique_ptr<Prompt> SetPrompt(std::unique_ptr<Prompt> p)
{
    std::lock_guard lock(InstanceMutex());
    // The caller gets the previous prompt back, which ScopedPrompt keeps and reinstalls in its
    // destructor. Nested scopes restore correctly only when they end in reverse order.
    std::swap(Instance(), p);
    return p;
}

ScopedPrompt::ScopedPrompt(std::unique_ptr<Prompt> p) : previous_(SetPrompt(std::move(p))) {}

ScopedPrompt::~ScopedPrompt() { SetPrompt(std::move(previous_)); }

QList<Answer> ButtonsOf(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

Answer DefaultAnswer(const Message& m)
{
    const auto choices = ButtonsOf(m.buttons);
    // A default that is not among the buttons is ignored: YesNo with Cancel as the default answers
    // Yes.
    if (m.defaultAnswer && choices.contains(*m.defaultAnswer)) return *m.defaultAnswer;
    return choices.front();
}

QString AnswerName(Answer a)
{
    switch (a) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    }
    return "?";
}

QString AnswerCaption(Answer a)
{
    switch (a) {
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("キャンセル");
    case Answer::Abort: return QStringLiteral("中止");
    case Answer::Retry: return QStringLiteral("再試行");
    case Answer::Ignore: return QStringLiteral("無視");
    case Answer::Yes: return QStringLiteral("はい");
    case Answer::No: return QStringLiteral("いいえ");
    }
    return {};
}

namespace {
void Tell(const QString& text, Icon icon, QWidget* parent)
{
    Message m;
    m.text = text;
    m.icon = icon;
    m.parent = parent;
    // The answer is dropped; the default Ok buttons offer only one.
    CurrentPrompt().Ask(m);
}
} // namespace

void Inform(const QString& text, QWidget* parent) { Tell(text, Icon::Information, parent); }
void Warn(const QString& text, QWidget* parent) { Tell(text, Icon::Warning, parent); }
void Error(const QString& text, QWidget* parent) { Tell(text, Icon::Error, parent); }

Answer Ask(const QString& text, Buttons buttons, std::optional<Answer> def, QWidget* parent)
{
    Message m;
    m.text = text;
    m.icon = Icon::Question;
    m.buttons = buttons;
    m.defaultAnswer = def;
    m.parent = parent;
    return CurrentPrompt().Ask(m);
}

Message MessageFromStyle(const QString& text, unsigned style)
{
    Message m;
    m.text = text;
    // The low four bits pick the buttons, the next four the icon, and bits 8 to 11 the default
    // button's index. Example: MbYesNoCancel | MbIconQuestion | MbDefButton2 is 0x123, which gives
    // YesNoCancel, Question and No. A button kind above 5 falls back to Ok, and an index past the
    // last button falls back to the first.
    const unsigned kind = style & 0xF;
    m.buttons = kind <= 5 ? static_cast<Buttons>(kind) : Buttons::Ok;
    switch (style & 0xF0) {
    case MbIconStop: m.icon = Icon::Error; break;
    case MbIconQuestion: m.icon = Icon::Question; break;
    case MbIconExclamation: m.icon = Icon::Warning; break;
    case MbIconInformation: m.icon = Icon::Information; break;
    default: m.icon = Icon::None; break;
    }
    const auto choices = ButtonsOf(m.buttons);
    const unsigned index = (style >> 8) & 0xF;
    m.defaultAnswer = index < static_cast<unsigned>(choices.size()) ? choices[index] : choices.front();
    return m;
}

int MessageBox(const QString& text, unsigned style)
{
    // The Answer's value is the classic code, so MbYesNo answered Yes returns 6.
    return static_cast<int>(CurrentPrompt().Ask(MessageFromStyle(text, style)));
}

std::optional<PrinterSetupChoice> Prompt::ChoosePrinterSetup(const PrinterSetupRequest& r)
{
    const auto printer = ChoosePrinter({.title = r.title, .proposed = r.proposed.printer, .parent = r.parent});
    if (!printer) return std::nullopt;
    // Only the printer is asked for; the copy of proposed keeps its paper, sizes and orientation.
    PrinterSetupChoice c = r.proposed;
    c.printer = *printer;
    return c;
}

std::optional<PrintJobChoice> Prompt::ChoosePrintJob(const PrintJobRequest& r)
{
    const auto printer = ChoosePrinter({.title = r.title, .proposed = r.printer, .parent = r.parent});
    if (!printer) return std::nullopt;
    // Copies stay 1 and collate stays true from PrintJobChoice's defaults, and range stays false,
    // meaning all pages.
    return PrintJobChoice{.printer = *printer, .from = r.firstPage, .to = r.lastPage};
}

} // namespace nv::ui
