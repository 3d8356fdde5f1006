#pragma once

#include <QApplication>

namespace qvtest {

// The grids are widgets: their tests need an application, made once.
inline void EnsureGridTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-grid-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace qvtest

namespace qvtest {

// A fixture member declared before any widget member makes the application first.
struct SGridAppReady {
    SGridAppReady() { EnsureGridTestApp(); }
};

}  // namespace qvtest
