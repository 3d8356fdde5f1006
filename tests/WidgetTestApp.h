#pragma once

#include <QApplication>

namespace qvtest {

// Widgets, dialogs and panels need a widget application: made once, on first use, and kept for
// the whole test program.
inline void EnsureWidgetTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-widget-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace qvtest
