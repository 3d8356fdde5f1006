#pragma once

#include <QGuiApplication>

namespace qvtest {

// Fonts and text layout need a GUI application; tests make one on first use and keep it.
inline void EnsureGuiApp()
{
    if (QGuiApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace qvtest
