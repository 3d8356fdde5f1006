/*
 * Starts the layers once per process, however often it is called, and then sets the message sink
 * on each call that brings one.
 */
#include "app/AppStartup.h"

#include <QGuiApplication>
#include <mutex>

#include "boxes/ChartStartup.h"
#include "find/FindStartup.h"
#include "panels/info/IStandardFields.h"
#include "print/QtPrinterSystem.h"
#include "text/HFTargets.h"
#include "util/ScreenDpi.h"
#include "view/InPlaceEditorFactory.h"
#include "view/ViewHelpers.h"

namespace ywx {

void StartApplication(MessageSink messageSink)
{
    static std::once_flag once;
    std::call_once(once, [] {
        StartChartLayer();
        StartFieldCodes();
        StartInPlaceEditors();
        StartPrinting();
        nsFind::StartFind();
        Report::StartStandardFields();
        SetDefaultZoomLimits(ZoomLimitPair(kDefaultMinimumZoom, kDefaultMaximumZoom));
        // The resolution is read once, from the screen, when there is one.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            // A plain QCoreApplication, or no application at all, fails the cast, so a run without
            // a GUI never asks for the screen here.
            GetScreenDpi();
        }
    });
    if (messageSink) {
        SetMessageSink(messageSink);
    }
}

}  // namespace ywx
