/*
 * Drives a margins preview control through layout, hit testing, dragging and painting without the
 * dialog around it. One fake supplies the paper size, margins and bounds in inches; a second
 * receives the control's notifications and answers which marker is active. The tests set the
 * fakes' fields directly, and those that change the paper call RecalcLayout afterwards so that the
 * pixel geometry follows.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "PageSetupTestSupport.h"
#include "print/CPgMarginsCtl.h"

namespace {

using namespace ywx;

// Paper, margins and bounds as a test sets them.
class CPreviewSettings final : public IMarginsCtrlIface {
public:
    double width = 8.5;
    double height = 11.0;
    CDRect minimum{0.25, 0.25, 0.25, 0.25};
    // A margin may take up at most a third of the paper in its direction, so left and right stop
    // at 2.83 inches, top and bottom at 3.67.
    CDRect maximum{8.5 / 3, 11.0 / 3, 8.5 / 3, 11.0 / 3};
    CDRect margins{1.0, 1.0, 1.0, 1.0};

    void GetPaperSize(double& w, double& h) override
    {
        w = width;
        h = height;
    }
    void GetMinMargins(CDRect& r) override { r = minimum; }
    void GetMaxMargins(CDRect& r) override { r = maximum; }
    void GetMargins(CDRect& r) override { r = margins; }
    double GetTopOffset() override { return 0.0; }
    double GetBottomOffset() override { return 0.0; }
    void SetMargins(const CDRect& r) override { margins = r; }
    bool GetUseMinMargins() override { return false; }
    void SetUseMinMargins(bool) override {}
};

// Records the notifications, and takes the tracked value into the settings as the tab does.
class CPreviewEvents final : public IPgMarginsEvents, public IMarker {
public:
    CPgMarginsCtl* control = nullptr;
    CPreviewSettings* settings = nullptr;
    std::vector<std::pair<int, double>> moved;
    int hovers = 0;
    int active = kMarkerNone;
    std::vector<int> focusAsked;

    // The tracked value is read inside the notification, while the drag is still on; once the
    // button is released it reads 0.
    void Moved(int index) { moved.emplace_back(index, control->GetTrackedValue()); }
    void OnLeftMarginMoved() override { Moved(kPageMarginLeft); }
    void OnTopMarginMoved() override { Moved(kPageMarginTop); }
    void OnRightMarginMoved() override { Moved(kPageMarginRight); }
    void OnBottomMarginMoved() override { Moved(kPageMarginBottom); }
    void OnMouseHover() override { ++hovers; }
    void OnTopOffsetMoved() override {}
    void OnBottomOffsetMoved() override {}
    void SetActiveMarker(int kind, bool focusEdit) override
    {
        if (focusEdit) {
            focusAsked.push_back(kind);
        } else {
            active = kind;
        }
    }
    int GetActiveMarker() override { return active; }
    int GetPreviousMarker() override { return kMarkerNone; }
};

class MarginsPreviewTest : public ::testing::Test {
protected:
    // The control gets its sources before the layout is computed from them. A size of 206 by 106
    // leaves 200 by 100 pixels inside an inset of 3 on each side, which keeps the expected
    // coordinates simple.
    void SetUp() override
    {
        qvtest::EnsurePageSetupApp();
        events.control = &control;
        events.settings = &settings;
        control.SetSettings(&settings);
        control.SetEvents(&events);
        control.SetMarker(&events);
        control.resize(206, 106);
        control.RecalcLayout();
    }

    // Declared before the control, the fakes are destroyed after it, so its pointers to them stay
    // valid for its whole life.
    CPreviewSettings settings;
    CPreviewEvents events;
    CPgMarginsCtl control;
};

TEST_F(MarginsPreviewTest, CentresThePaperFromTheEdgeNotTheInset)
{
    // Height is the tighter fit: 100 / 11 is 9.09 pixels an inch against 200 / 8.5 = 23.5 for the
    // width. The page is then 77 pixels wide, and half of the remaining 123 puts its left edge at
    // 61, with no inset added.
    EXPECT_DOUBLE_EQ(control.Scale(), 100.0 / 11.0);
    EXPECT_EQ(control.PageRect(), (SPixelRect{61, 3, 138, 103}));
    // One inch is 9.09 pixels: the lines lie 9 pixels inside the page.
    EXPECT_EQ(control.Band(kMarkerLeft), (SPixelRect{68, 3, 72, 103}));
    EXPECT_EQ(control.Band(kMarkerBottom), (SPixelRect{61, 92, 138, 96}));

    settings.width = 11.0;
    settings.height = 8.5;
    control.resize(106, 206);
    control.RecalcLayout();
    EXPECT_DOUBLE_EQ(control.Scale(), 100.0 / 11.0);
    EXPECT_EQ(control.PageRect(), (SPixelRect{3, 61, 103, 138}));
}

// The top line lies at 3 + 9 = 12 and the right one at 138 - 9 = 129. A band reaches two pixels to
// each side of its line, so the first two points lie in two bands at once.
TEST_F(MarginsPreviewTest, HitTestPrefersSidesWhereBandsCross)
{
    struct SCase {
        QPoint at;
        int kind;
    } const cases[] = {
        {{70, 13}, kMarkerLeft},     // left crosses top
        {{128, 93}, kMarkerRight},   // right crosses bottom
        {{100, 12}, kMarkerTop},     // offsets 0: the inner top coincides and loses
        {{100, 94}, kMarkerBottom},  // likewise the inner bottom
        {{100, 50}, kMarkerNone},   {{20, 50}, kMarkerNone},  // outside the page
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(control.HitTest(c.at), c.kind) << c.at.x() << "," << c.at.y();
    }
    // The active marker goes before the fixed order, so an inner line that coincides with the
    // outer one can still be grabbed.
    events.active = kMarkerInnerTop;
    EXPECT_EQ(control.HitTest({100, 12}), kMarkerInnerTop);
}

TEST_F(MarginsPreviewTest, DraggingKeepsTheMarginBetweenItsBounds)
{
    control.show();
    const QPoint leftLine(70, 50);
    EXPECT_EQ(control.CursorAt(leftLine), Qt::SizeHorCursor);
    EXPECT_EQ(control.CursorAt({100, 12}), Qt::SizeVerCursor);
    EXPECT_EQ(control.CursorAt({100, 50}), Qt::ArrowCursor);

    QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, leftLine);
    ASSERT_TRUE(control.IsDragging());
    EXPECT_EQ(events.focusAsked, std::vector<int>{kMarkerLeft});
    EXPECT_DOUBLE_EQ(control.GetTrackedValue(), 1.0);

    QTest::mouseMove(&control, {62, 50});  // far below the minimum
    ASSERT_FALSE(events.moved.empty());
    EXPECT_EQ(events.moved.back().first, kPageMarginLeft);
    EXPECT_DOUBLE_EQ(events.moved.back().second, 0.25);
    QTest::mouseMove(&control, {137, 50});  // past the maximum, a third of the paper
    EXPECT_DOUBLE_EQ(events.moved.back().second, 8.5 / 3);
    // 79 is 18 pixels from the page's left edge at 61, about 1.98 inches and inside the bounds, so
    // it is passed on unchanged.
    QTest::mouseMove(&control, {79, 50});
    EXPECT_DOUBLE_EQ(events.moved.back().second, 18 / (100.0 / 11.0));

    const size_t sent = events.moved.size();
    QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, {79, 50});
    EXPECT_FALSE(control.IsDragging());
    EXPECT_EQ(events.moved.size(), sent) << "the release sends nothing";
    EXPECT_EQ(control.GetTrackedValue(), 0.0);

    // Off the markers a press starts nothing, and a move is a hover.
    QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, {100, 50});
    EXPECT_FALSE(control.IsDragging());
    const int hovers = events.hovers;
    QTest::mouseMove(&control, {101, 51});
    EXPECT_GT(events.hovers, hovers);
}

TEST_F(MarginsPreviewTest, PaintsPaperFrameShadowAndLines)
{
    events.active = kMarkerTop;
    QImage image(206, 106, QImage::Format_RGB32);
    // Green is none of the expected colours, so a background pixel left unpainted shows up.
    image.fill(Qt::green);
    {
        QPainter painter(&image);
        control.Paint(painter);
    }
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255));  // paper
    EXPECT_EQ(image.pixel(61, 50), qRgb(0, 0, 0));         // frame
    EXPECT_EQ(image.pixel(138, 50), qRgb(0, 0, 0));        // shadow, right of the page
    EXPECT_EQ(image.pixel(100, 104), qRgb(0, 0, 0));       // shadow, below
    EXPECT_EQ(image.pixel(70, 50), qRgb(198, 195, 198));   // left margin line
    EXPECT_EQ(image.pixel(100, 12), qRgb(255, 0, 255));    // the active top line
    EXPECT_NE(image.pixel(20, 50), qRgb(0, 255, 0));       // background filled
}

// A zero width gives scale 0, and pixels cannot be turned back into inches by dividing by it, so a
// press on a marker must not start a drag. A margin of 1e300 does not fit a pixel coordinate
// either, and painting has to come through that too.
TEST_F(MarginsPreviewTest, APaperWithoutSizeShowsNothingToDrag)
{
    settings.width = 0.0;
    settings.margins = {1e300, -1e300, 5.0, 5.0};
    control.RecalcLayout();
    control.show();
    EXPECT_EQ(control.Scale(), 0.0);
    ASSERT_EQ(control.HitTest({4, 50}), kMarkerLeft);
    QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, {4, 50});
    EXPECT_FALSE(control.IsDragging());
    QImage image(206, 106, QImage::Format_RGB32);
    QPainter painter(&image);
    control.Paint(painter);
}

}  // namespace
