#include "engine/core/EngineLog.h"
#include "ledger/shell/window/MenuForm.h"
#include "ledger/shell/window/ProgramName.h"
#include "platform/core/Paths.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/QtTranslation.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Every data path from here on is absolute.
    nv::AnchorDataFolder();
    nv::ui::GuardedApplication app(argc, argv, "Menu");
    // Why a component, a file or a printer was refused is kept from the start.
    nv::StartLogFile("nivalo");
    nv::NameMenuProgram();
    nv::ui::LoadQtTranslation(app);
    nv::MenuForm menu;
    menu.Load();
    menu.show();
    return QApplication::exec();
}
