#pragma once
// A program's application whose event delivery is the last resort of every
// screen: what no screen caught (memory run short, a fault in our code) goes
// to the program's log with its own words and the event is dropped, rather
// than the program ended. Nothing but exceptions is thrown in this code base,
// which the failure check keeps.
#include <QApplication>

#include <string>

namespace nv::ui {

class GuardedApplication : public QApplication {
public:
    // source: the program's name in the log ("Menu", "Pagelook").
    GuardedApplication(int& argc, char** argv, std::string source);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::string source_;
};

} // namespace nv::ui
