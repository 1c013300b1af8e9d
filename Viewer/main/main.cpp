/*
 * Starts the viewer: it sets up the application, its log, translation and printer catalog, then
 * hands PagelookApp the arguments after the program name and the current folder, running the event
 * loop only on kContinue.
 */
#include "Viewer/PagelookApp.h"
#include "engine/core/EngineLog.h"
#include "platform/qt/QtPrinterCatalog.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/QtTranslation.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    nv::ui::GuardedApplication app(argc, argv, "Pagelook");
    nv::viewer::PagelookApp::NameProgram(nv::viewer::PagelookApp::ProgramIconAt::FirstPaint);
    nv::StartLogFile("pagelook");
    nv::ui::LoadQtTranslation(app);
    nv::InstallQtPrinterCatalog();
    int rc = 0;
    {
        // The inner scope destroys the viewer before main returns, while the application still
        // exists.
        nv::viewer::PagelookApp viewer;
        rc = viewer.Start(app.arguments().mid(1), QDir::currentPath());
        if (rc == nv::viewer::PagelookApp::kContinue) rc = QApplication::exec();
    }
    return rc;
}
