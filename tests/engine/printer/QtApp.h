#pragma once
// Qt's printing classes need an application object; one for the program,
// never destroyed, so that nothing of Qt runs after its own statics are gone.
#include "support/TestApp.h"
#include <QGuiApplication>

namespace nvtest {

inline void EnsureQtApp()
{
    nvtest::EnsureGuiApp();
}

} // namespace nvtest
