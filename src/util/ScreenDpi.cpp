/*
 * Measures the primary screen's resolution on the first GetScreenDpi call and caches it together
 * with the width of five pixels derived from it. GetFivePixelsInInches only reads that cache, so
 * it relies on GetScreenDpi having run.
 */
#include "util/ScreenDpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <mutex>

namespace ywx {

namespace {

std::once_flag g_once;
SScreenDpi g_dpi;
std::atomic<double> g_fivePixels{0.0};

}  // namespace

SScreenDpi GetScreenDpi()
{
    std::call_once(g_once, [] {
        // A first call made before the application object exists keeps the 96 defaults for the
        // whole run.
        const QScreen* screen =
            qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                ? QGuiApplication::primaryScreen()
                : nullptr;
        if (screen != nullptr && screen->logicalDotsPerInchX() > 0 &&
            screen->logicalDotsPerInchY() > 0) {
            g_dpi.x = screen->logicalDotsPerInchX();
            g_dpi.y = screen->logicalDotsPerInchY();
        }
        // At 96 dots per inch this stores 5 / 96, about 0.052.
        g_fivePixels.store(5.0 / g_dpi.x);
    });
    return g_dpi;
}

double GetFivePixelsInInches()
{
    return g_fivePixels.load();
}

}  // namespace ywx
