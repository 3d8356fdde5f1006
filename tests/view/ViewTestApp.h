#pragma once

#include <QApplication>

namespace qvtest {

// The chart view's tests need a widget application; made on first use and kept.
inline void EnsureViewTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-chart-view-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace qvtest
