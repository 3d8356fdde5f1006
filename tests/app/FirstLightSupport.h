#pragma once

// What the end-to-end tests of opening a chart share: the program's own start-up with a widget
// application, the sample chart of the repository, and painting a whole chart scene onto any
// paint device the way pictures of a chart are painted.

#include <QApplication>
#include <QDir>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include "app/AppStartup.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"

namespace qvtest {

// The widget application and the program's start-up (field codes, printing).
inline void EnsureReaderStarted()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "qv-app-tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    ywx::StartApplication(nullptr);
}

inline QString SampleChartPath()
{
    return QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml"));
}

// Paints the whole chart at 100 % onto the device at its resolution.
inline void PaintWholeChart(ywx::CQVChart& chart, QPaintDevice& device)
{
    QPainter painter(&device);
    qvplatform::CGraphics g(painter, device.logicalDpiX(), device.logicalDpiY());
    chart.PrepareGraphics(g, nullptr, nullptr);
    ywx::ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    context.offScreen = true;
    chart.Draw(g, &context);
}

}  // namespace qvtest
