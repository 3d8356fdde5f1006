/*
 * Paints one rectangle and then one clipped line through CGraphics onto a recording device, and
 * checks that the log holds positions, pen width and clip in device units. The page unit is inches
 * and the device has 100 units to the inch.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"

using namespace qvtest;

TEST(RecordingPaintDevice, LogsPrimitivesInDeviceUnitsWithPenBrushAndClip)
{
    CRecordingPaintDevice device(400, 400, 100);
    {
        // The painter ends with this block, so the log is read after painting has finished.
        QPainter painter(&device);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        QPen pen(QColor(255, 0, 0), 0.02, Qt::DashLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(QColor(0, 0, 255));
        painter.drawRect(QRectF(1, 1, 1, 0.5));
        g.SetClip(QRectF(0, 0, 2, 2));
        painter.drawLine(QPointF(0, 0), QPointF(1, 1));
    }
    const auto& p = device.Primitives();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].kind, EPrimitive::Rect);
    // One inch becomes 100 units, so the half-inch height is 50 and the 0.02 pen is 2 wide.
    EXPECT_EQ(p[0].bounds, QRectF(100, 100, 100, 50));
    EXPECT_EQ(p[0].penColor, QColor(255, 0, 0));
    EXPECT_NEAR(p[0].penWidth, 2.0, 1e-9);
    EXPECT_EQ(p[0].penStyle, Qt::DashLine);
    EXPECT_EQ(p[0].penCap, Qt::FlatCap);
    EXPECT_FALSE(p[0].dashes.isEmpty());
    EXPECT_EQ(p[0].brushColor, QColor(0, 0, 255));
    EXPECT_FALSE(p[0].clipped);
    EXPECT_EQ(p[1].kind, EPrimitive::Line);
    EXPECT_EQ(p[1].points.last(), QPointF(100, 100));
    EXPECT_TRUE(p[1].clipped);
    EXPECT_EQ(p[1].clipBounds, QRectF(0, 0, 200, 200));
}
