#include "engine/core/EngineLog.h"
#include "ledger/shell/MenuForm.h"
#include "ledger/shell/ProgramName.h"
#include "platform/core/Paths.h"
#include "platform/ui/QtTranslation.h"

#include <QApplication>

namespace {

// The last resort of every screen: what no screen caught, being no failure of
// ours (memory run short, a fault in our code), is logged with its own text
// and the event dropped, rather than the program ended.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            nv::LogLine("Menu", nv::CurrentExceptionText());
            return false;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Every data path from here on is absolute.
    nv::AnchorDataFolder();
    GuardedApplication app(argc, argv);
    // Why a component, a file or a printer was refused is kept from the start.
    nv::StartLogFile("nivalo");
    nv::NameMenuProgram();
    nv::ui::LoadQtTranslation(app);
    nv::MenuForm menu;
    menu.Load();
    menu.show();
    return QApplication::exec();
}
