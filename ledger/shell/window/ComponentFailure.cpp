/*
 * Turns a component's exception into the menu's three-line message: the full text goes to the log,
 * and the reason shown is the automation error's own description, a numbered stock sentence when
 * that description is empty or only the status's standard text, or what() for other exceptions.
 */
#include "ledger/shell/window/ComponentFailure.h"

#include "platform/automation/Status.h"
#include "engine/core/EngineLog.h"

namespace nv {

QString DescribeComponentFailure(const QString& what, const std::exception& e)
{
    QString why;
    // Logged before the reason is chosen, so the log keeps the full text even when the person sees
    // only an error number.
    LogLine("Menu", what.toStdString() + " " + LogText(e));
    if (auto* a = dynamic_cast<const AutomationError*>(&e)) {
        // A status without words of its own says only the runtime's stock text.
        if (a->Description().empty() || a->Description() == DescriptionOf(a->Scode())) {
            why = QStringLiteral("部品が処理を終えられませんでした (エラー番号 %1)。").arg(a->Number());
        } else {
            why = QString::fromStdString(a->Description());
        }
    } else {
        why = QString::fromUtf8(e.what());
    }
    return what + QLatin1Char('\n') + why + QLatin1Char('\n') + QString::fromUtf8(kMenuGoesOn);
}

} // namespace nv
