#include "Viewer/PagelookApp.h"
#include "engine/core/EngineLog.h"
#include "platform/qt/QtPrinterCatalog.h"
#include "platform/ui/QtTranslation.h"

#include <QApplication>
#include <QDir>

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
            nv::LogLine("Pagelook", nv::CurrentExceptionText());
            return false;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    nv::viewer::PagelookApp::NameProgram(nv::viewer::PagelookApp::ProgramIconAt::FirstPaint);
    nv::StartLogFile("pagelook");
    nv::ui::LoadQtTranslation(app);
    nv::InstallQtPrinterCatalog();
    int rc = 0;
    {
        nv::viewer::PagelookApp viewer;
        rc = viewer.Start(app.arguments().mid(1), QDir::currentPath());
        if (rc == nv::viewer::PagelookApp::kContinue) rc = QApplication::exec();
    }
    return rc;
}
