#pragma once
// The one application object of a test program. Never destroyed: it must
// outlive every font and image, static ones included.
#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace nvtest {

namespace detail {

// Qt's pool keeps idle workers until they expire, and with the application
// never destroyed nothing ends them: at exit they would still be running, or
// just ending, while the leak check stops every thread to read its stack.
inline void EndPoolThreadsAtExit()
{
    QThreadPool::globalInstance(); // its own statics then outlive the handler
    std::atexit([] {
        if (QThreadPool* pool = QThreadPool::globalInstance()) pool->waitForDone();
    });
}

template <class App>
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new App(argc, argv);
    EndPoolThreadsAtExit();
}

} // namespace detail

inline void EnsureGuiApp() { detail::EnsureApp<QGuiApplication>(); }

inline void EnsureWidgetApp() { detail::EnsureApp<QApplication>(); }

// Once the event loop runs: drive works the modal window then open, which is
// closed afterwards whatever drive did; `drove` tells whether there was one.
inline void DriveNextModal(const std::function<void(QWidget*)>& drive, bool& drove)
{
    QTimer::singleShot(0, [&drive, &drove] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        drive(d);
        drove = true;
        if (d->isVisible()) QMetaObject::invokeMethod(d, "reject");
    });
}

} // namespace nvtest
