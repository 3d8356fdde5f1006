/*
 * Tests the bitmap that off-screen painting draws into, and the copy of a paint rectangle from it
 * to a target. Every test gets a new object with the screen size pinned to 800 x 600, so the
 * expected sizes don't depend on the machine. The paint tests end their painter before they read
 * pixels back from the target image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ViewTestApp.h"
#include "view/COffscreenDC.h"

namespace {

using ywx::COffscreenDC;

class OffscreenDCTest : public testing::Test {
protected:
    void SetUp() override
    {
        // m_dc is a member, so it is already constructed when this runs.
        qvtest::EnsureViewTestApp();
        m_dc.SetScreenSizeForTest(QSize(800, 600));
    }
    COffscreenDC m_dc;
};

TEST_F(OffscreenDCTest, StartsAtScreenSizeAndGrowsOnlyBeyondIt)
{
    struct Case {
        QSize client;
        QSize expected;
    };
    // Each step keeps what the steps before it grew.
    const Case cases[] = {
        {{100, 100}, {800, 600}},
        {{1000, 100}, {1002, 600}},  // wider than the screen: client + 2
        {{100, 700}, {1002, 702}},   // taller: the width stays
        {{50, 50}, {1002, 702}},     // never shrinks
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_dc.EnsureBitmap(c.client.width(), c.client.height(), 1.0));
        EXPECT_EQ(m_dc.GetBitmapSize(), c.expected) << c.client.width() << "x" << c.client.height();
    }
}

TEST_F(OffscreenDCTest, PixelRatioScalesTheImage)
{
    ASSERT_TRUE(m_dc.EnsureBitmap(10, 10, 2.0));
    // A 10 x 10 client still gets the full screen size, and the ratio multiplies it: 800 * 2 by
    // 600 * 2.
    EXPECT_EQ(m_dc.GetBitmapSize(), QSize(1600, 1200));
    EXPECT_DOUBLE_EQ(m_dc.GetPixelRatio(), 2.0);
}

TEST_F(OffscreenDCTest, AFailedImageKeepsTheOldOne)
{
    ASSERT_TRUE(m_dc.EnsureBitmap(100, 100, 1.0));
    // Three refusals in turn: a size too large, a negative width and a zero ratio.
    EXPECT_FALSE(m_dc.EnsureBitmap(100000, 100000, 1.0));
    EXPECT_FALSE(m_dc.EnsureBitmap(-1, 10, 1.0));
    EXPECT_FALSE(m_dc.EnsureBitmap(10, 10, 0.0));
    EXPECT_EQ(m_dc.GetBitmapSize(), QSize(800, 600));
}

TEST_F(OffscreenDCTest, CopiesOnlyThePaintRectangle)
{
    QImage target(200, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    const QRect paintRect(50, 20, 40, 30);
    ASSERT_TRUE(m_dc.RenderClient(painter, target.size(), paintRect, QColor(160, 160, 160),
                                  [](QPainter& p) { p.fillRect(QRect(0, 0, 100, 100), Qt::red); }));
    painter.end();
    EXPECT_EQ(target.pixelColor(60, 30), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(150, 30), QColor(Qt::white));  // outside the paint rectangle
    // The content paints red here too, so white shows that the copy was clipped.
    EXPECT_EQ(target.pixelColor(10, 10), QColor(Qt::white));
    // The fill shows where the content does not reach, inside the paint rectangle only.
    QImage second(200, 100, QImage::Format_RGB32);
    second.fill(Qt::white);
    QPainter p2(&second);
    ASSERT_TRUE(m_dc.RenderClient(p2, second.size(), QRect(120, 10, 20, 20), QColor(160, 160, 160),
                                  [](QPainter& p) { p.fillRect(QRect(0, 0, 100, 100), Qt::red); }));
    p2.end();
    // Inside the paint rectangle, but right of the red, which ends at x 99.
    EXPECT_EQ(second.pixelColor(130, 20), QColor(160, 160, 160));
}

TEST_F(OffscreenDCTest, AClientTooLargeFailsAndLeavesTheTargetAlone)
{
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    bool painted = false;
    EXPECT_FALSE(m_dc.RenderClient(painter, QSize(100000, 100000), QRect(0, 0, 20, 20), Qt::gray,
                                   [&](QPainter&) { painted = true; }));
    painter.end();
    EXPECT_FALSE(painted);
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
