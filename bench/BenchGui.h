#pragma once

#include <QGuiApplication>

namespace qvbench {

// Fonts, pictures and the program's services need a GUI application; the benchmarks make one the
// first time any of them asks, and keep it for the whole run.
inline void EnsureGuiApplication()
{
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "qv_bench";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
}

}  // namespace qvbench
