#pragma once
// The one application object of a test program. Never destroyed: it must
// outlive every font and image, static ones included.
#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace nvtest {

namespace detail {

// Threads of Qt's pool still in this process ("Thread (pooled)" is the name
// Qt gives them).
inline int PooledThreads()
{
    int n = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        n += name == "Thread (pooled)";
    }
    return n;
}

// Qt's pool keeps idle workers until they expire, and with the application
// never destroyed nothing ends them: at exit one could be ending while the
// leak check runs and still hold its thread data, which the check then
// reports as leaked. So the pool is emptied first, and since a worker is
// reported finished before its thread has ended, its end is awaited too.
inline void EndPoolThreadsAtExit()
{
    QThreadPool::globalInstance(); // its own statics then outlive the handler
    std::atexit([] {
        if (QThreadPool* pool = QThreadPool::globalInstance()) pool->waitForDone();
        for (int i = 0; i < 5000 && PooledThreads() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
