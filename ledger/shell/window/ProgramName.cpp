/*
 * Sets on the QApplication the organisation and application names, the display name from
 * kMenuCaption and the window icon that every window of the process then takes.
 */
#include "ledger/shell/window/ProgramName.h"

#include "ledger/shell/window/MenuForm.h"
#include "platform/ui/ProgramIcon.h"

#include <QApplication>

namespace nv {

void NameMenuProgram()
{
    QApplication::setOrganizationName(QStringLiteral("Ardel"));
    QApplication::setApplicationName(QStringLiteral("Nivalo"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kMenuCaption));
    QApplication::setWindowIcon(ui::ProgramIcon(QStringLiteral("nivalo")));
}

} // namespace nv
