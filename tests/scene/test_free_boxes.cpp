#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <QPainter>
#include <cmath>
#include <limits>
#include <vector>

#include "../FakePicture.h"
#include "ChartPaintFakes.h"
#include "FreeObjFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/IBoxRepaintView.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/ProjectFixture.h"
#include "platform/graphics/CGraphics.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVFreeObjBox.h"
#include "scene/ChartDrawContext.h"
#include "scene/FreeObjectFactory.h"
#include "scene/SelectionMark.h"
#include "text/HFTargets.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/ScreenDpi.h"

using namespace ywx;
using namespace freetest;

namespace {

constexpr double kTol = 1e-9;

void ExpectRect(const CDRect& r, const CDRect& e, double tol = kTol)
{
    EXPECT_NEAR(r.left, e.left, tol);
    EXPECT_NEAR(r.top, e.top, tol);
    EXPECT_NEAR(r.right, e.right, tol);
    EXPECT_NEAR(r.bottom, e.bottom, tol);
}

CDRect Grown(const CDRect& r, double d)
{
    return {r.left - d, r.top - d, r.right + d, r.bottom + d};
}

// The outer rectangle that the drawing's box style puts around a content rectangle.
CDRect OuterOf(CFreeDrawing& drawing, CQVChart& chart, const CDRect& content)
{
    const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(&drawing, &chart);
    CDRect outer;
    return CQVBox::GetFrameOuterRect(outer, style, content);
}

// 100 pixels an inch with the chart scrolled by two inches: pixel sizes must not take the scroll.
class CScrolledView final : public IChartDrawView {
public:
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return 0; }
    double GetZoomFactor() const override { return 1.0; }
    QSize GetClientSize() const override { return {800, 600}; }
    CDSize GetPageSize() const override { return {8.5, 11}; }
    bool ShowsPageFrameOnly() const override { return false; }
    CDPoint DevicePointToChart(QPoint device) override
    {
        return {device.x() / 100.0 + 2, device.y() / 100.0 + 2};
    }
};

struct SBoxes {
    SBoxes()
    {
        // Text boxes measure their text through the hidden rich edits.
        qvtest::EnsureGuiApp();
        static const bool started = RichTextStartup(true);
        EXPECT_TRUE(started);
    }

    SFreeChart c;
    std::vector<XPtr<CFreeDrawing>> drawings;
    std::vector<std::unique_ptr<CQVFreeObjBox>> boxes;

    CQVFreeObjBox& Make(int32_t type, const CDRect& rect, bool page = true,
                        const QString& text = {})
    {
        drawings.push_back(MakeDrawing(type, rect));
        drawings.back()->m_text = text;
        boxes.push_back(std::make_unique<CQVFreeObjBox>(drawings.back().Get(), &c.chart, page));
        return *boxes.back();
    }
    CFreeDrawing& Drawing() { return *drawings.back(); }
};

CDRect Content(const CQVFreeObjBox& box)
{
    CDRect r;
    return box.GetContentRect(r);
}
CDRect Outer(const CQVFreeObjBox& box)
{
    CDRect r;
    return box.GetOuterRect(r);
}
CDRect TextRect(const CQVFreeObjBox& box)
{
    CDRect r;
    return box.GetTextRect(r);
}

}  // namespace

TEST(FreeBoxes, RecalcPlacesTheBoxAtItsAnchorInItsFrame)
{
    SBoxes s;
    // A shape: the frame around the drawing's rectangle.
    CQVFreeObjBox& shape = s.Make(kDrawingShape, {1, 1, 3, 2});
    shape.Recalc();
    ExpectRect(Content(shape), {1, 1, 3, 2});
    ExpectRect(Outer(shape), OuterOf(s.Drawing(), s.c.chart, {1, 1, 3, 2}));
    CDRect bounds;
    shape.GetRect(bounds);
    EXPECT_LE(bounds.left, Outer(shape).left);
    EXPECT_GE(bounds.right, Outer(shape).right);

    // A text drawing keeps the text inset inside its frame, even without text.
    CQVFreeObjBox& text = s.Make(kDrawingTextBox, {1, 1, 3, 2});
    text.Recalc();
    ExpectRect(Outer(text), OuterOf(s.Drawing(), s.c.chart, Grown({1, 1, 3, 2}, 1.0 / 36)));

    // Centre and middle of the 10 by 7.5 page; unplaced it stays where the drawing says.
    CQVFreeObjBox& centred = s.Make(kDrawingShape, {-1, -0.5, 1, 0.5});
    s.Drawing().m_horizontal = CQVFreeObj::kHorizontalCentre;
    s.Drawing().m_vertical = CQVFreeObj::kVerticalMiddle;
    centred.Recalc();
    ExpectRect(Content(centred), {4, 3.25, 6, 4.25});
    centred.RecalcUnplaced();
    ExpectRect(Content(centred), {-1, -0.5, 1, 0.5});

    // Bound to the root box (2, 1, 4, 2) at its bottom-right corner; never kept on the page.
    CQVFreeObjBox& bound = s.Make(kDrawingShape, {6, 6, 8, 8}, false);
    s.Drawing().BindTo(s.c.model->m_root.Get());
    s.Drawing().m_horizontal = CQVFreeObj::kHorizontalRight;
    s.Drawing().m_vertical = CQVFreeObj::kVerticalBottom;
    bound.Recalc();
    ExpectRect(Content(bound), {10, 8, 12, 10});

    // A page object off the page moves back on; its drawing stays as it is.
    CQVFreeObjBox& off = s.Make(kDrawingShape, {-1, 1, 0, 2});
    off.Recalc();
    off.GetRect(bounds);
    EXPECT_NEAR(bounds.left, 0, kTol);
    EXPECT_TRUE(s.Drawing().m_bounds.empty());
}

TEST(FreeBoxes, DamagedRectanglesCountAsEmpty)
{
    SBoxes s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CDRect damaged[] = {{nan, 0, 1, 1}, {0, 0, inf, 1}, {0, -inf, 1, 1e308}};
    for (const CDRect& rect : damaged) {
        CQVFreeObjBox& box = s.Make(kDrawingTextBox, rect, true, QStringLiteral("Text"));
        box.RecalcUnplaced();
        CDRect content = Content(box);
        EXPECT_TRUE(std::isfinite(content.left) && std::isfinite(content.right) &&
                    std::isfinite(content.top) && std::isfinite(content.bottom));
        box.ApplyEditRect(nullptr, rect, 0);
        ExpectRect(Content(box), {});
    }
    // A huge box is measured at a capped size and never grows.
    CQVFreeObjBox& huge = s.Make(kDrawingTextBox, {0, 0, 1e12, 1e12}, true, QStringLiteral("x"));
    huge.RecalcUnplaced();
    EXPECT_TRUE(s.Drawing().m_sizes.empty());
}

TEST(FreeBoxes, ATextBoxGrowsToItsTextAndStoresTheSize)
{
    SBoxes s;
    const QString longText = QStringLiteral("A line of text that is much wider than one inch");
    const CTextStyle style = DefaultTextStyle();
    const SScreenDpi dpi = GetScreenDpi();
    QSize measured;
    ASSERT_TRUE(MeasureRichText(style, longText, static_cast<int>(std::round(dpi.x)),
                                static_cast<int>(std::round(0.2 * dpi.y)), measured));
    const double w = measured.width() / dpi.x;
    const double h = measured.height() / dpi.y;
    ASSERT_GT(w, 1.0);

    CQVFreeObjBox& box = s.Make(kDrawingTextBox, {1, 1, 2, 1.2}, true, longText);
    box.RecalcUnplaced();
    ExpectRect(Content(box), {1, 1, 1 + w, 1 + std::max(0.2, h)}, 1e-6);
    ASSERT_EQ(s.Drawing().m_sizes.size(), 1u);
    EXPECT_NEAR(s.Drawing().m_sizes[0].x, w, 1e-6);
    EXPECT_FALSE(s.Drawing().m_writesRecorded[0]);
    // Once grown, a second recalculation finds it fitting.
    box.RecalcUnplaced();
    EXPECT_EQ(s.Drawing().m_sizes.size(), 1u);

    // A text that fits leaves the box and the drawing alone.
    CQVFreeObjBox& small = s.Make(kDrawingTextBox, {1, 1, 4, 2}, true, QStringLiteral("x"));
    small.RecalcUnplaced();
    ExpectRect(Content(small), {1, 1, 4, 2});
    EXPECT_TRUE(s.Drawing().m_sizes.empty());
    // Shapes carry no text to grow by.
    CQVFreeObjBox& shape = s.Make(kDrawingShape, {1, 1, 2, 1.2}, true, longText);
    shape.RecalcUnplaced();
    ExpectRect(Content(shape), {1, 1, 2, 1.2});
}

TEST(FreeBoxes, TextIsAlignedInsideTheTextArea)
{
    SBoxes s;
    struct SCase {
        uint8_t align;
        int horizontal;  // -1 left, 0 centre, 1 right
    };
    const SCase cases[] = {{kTextAlignLeft, -1}, {kTextAlignCenter, 0}, {kTextAlignRight, 1}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(int(k.align));
        CQVFreeObjBox& box = s.Make(kDrawingTextBox, {1, 1, 5, 3}, true, QStringLiteral("Word"));
        s.Drawing().m_textStyle.align = k.align;
        box.RecalcUnplaced();
        const CDRect t = TextRect(box);
        ASSERT_GT(t.Width(), 0);
        ASSERT_LT(t.Width(), 4);
        const double leftRoom = t.left - 1;
        const double rightRoom = 5 - t.right;
        if (k.horizontal < 0) {
            EXPECT_NEAR(leftRoom, 0, kTol);
        } else if (k.horizontal > 0) {
            EXPECT_NEAR(rightRoom, 0, kTol);
        } else {
            EXPECT_NEAR(leftRoom, rightRoom, kTol);
        }
        // These codes all centre vertically, and the drawn text moves down by half the room.
        EXPECT_NEAR(t.top - 1, 3 - t.bottom, kTol);
        EXPECT_NEAR(box.GetTextOffset(), t.top - 1, 1e-6);
    }
    // An empty text has no text rectangle.
    CQVFreeObjBox& empty = s.Make(kDrawingTextBox, {1, 1, 5, 3});
    empty.RecalcUnplaced();
    ExpectRect(TextRect(empty), {});
    CDRect deflated;
    ExpectRect(empty.DeflateForText(deflated, {0, 0, 1, 1}), Grown({0, 0, 1, 1}, -1.0 / 36));
}

TEST(FreeBoxes, HitTestsTellFrameTextAndBody)
{
    SBoxes s;
    painttest::CPaintView view;  // 100 pixels an inch
    ChartDrawContext context;
    context.view = &view;
    CQVFreeObjBox& shape = s.Make(kDrawingShape, {1, 1, 3, 2});
    shape.RecalcUnplaced();
    CQVFreeObjBox& text = s.Make(kDrawingTextBox, {1, 1, 5, 3}, true, QStringLiteral("Word"));
    s.Drawing().m_textStyle.align = kTextAlignCenter;
    text.RecalcUnplaced();

    const CDRect outer = Outer(shape);
    const CDPoint onePixelIn(outer.left + 0.01, (outer.top + outer.bottom) / 2);
    EXPECT_EQ(shape.HitTest(onePixelIn, 0, &context)->part, kHitPartFrame);
    EXPECT_EQ(shape.HitTest({2, 1.5}, 0, &context)->part, kHitPartNone);
    EXPECT_EQ(shape.HitTest({2, 1.5}, 5, &context)->part, 5);
    EXPECT_NE(dynamic_cast<CRectHitTestInfo*>(shape.HitTest({2, 1.5}, 0, nullptr).get()), nullptr);
    EXPECT_EQ(text.HitTest(TextRect(text).Center(), 0, &context)->part, kHitPartBody);
    EXPECT_EQ(text.HitTest({1.1, 1.1}, 0, &context)->part, kHitPartFrame);

    // Handles only on a selected box, and only with a view.
    EXPECT_EQ(shape.HitHandle(outer.TopLeft(), &context), 0);
    shape.SetSelected(true);
    EXPECT_EQ(shape.HitHandle(outer.TopLeft(), &context), 1);
    EXPECT_EQ(shape.HitHandle(outer.BottomRight(), &context), 5);
    EXPECT_EQ(shape.HitHandle({outer.left, 1.5}, &context), 8);
    EXPECT_EQ(shape.HitHandle({2, 1.5}, &context), 0);
    ChartDrawContext noView;
    EXPECT_EQ(shape.HitHandle(outer.TopLeft(), &noView), 0);

    // Scrolled, the handles and the frame band keep their three pixels.
    CScrolledView scrolled;
    ChartDrawContext scrolledContext;
    scrolledContext.view = &scrolled;
    EXPECT_EQ(shape.HitHandle(outer.TopLeft(), &scrolledContext), 1);
    EXPECT_EQ(shape.HitHandle({outer.left - 0.5, outer.top - 0.5}, &scrolledContext), 0);
    EXPECT_EQ(shape.HitHandle({2, 1.5}, &scrolledContext), 0);
    EXPECT_EQ(shape.HitTest({2, 1.5}, 0, &scrolledContext)->part, kHitPartNone);
    EXPECT_EQ(shape.HitTest(onePixelIn, 0, &scrolledContext)->part, kHitPartFrame);

    // The outer rectangle holds its left and top edges, not its right and bottom ones.
    EXPECT_TRUE(shape.ContainsPoint(outer.TopLeft(), nullptr));
    EXPECT_FALSE(shape.ContainsPoint(outer.BottomRight(), nullptr));
    EXPECT_TRUE(shape.IsInsideRect(Grown(outer, 0.1), nullptr));
    EXPECT_FALSE(shape.IsInsideRect(outer, nullptr));
    SelectionMark mark;
    ASSERT_TRUE(shape.GetSelectionMark(mark));
    ExpectRect(mark.rect, outer);
}

TEST(FreeBoxes, PrintScaledPageBoxesAreHitWhereTheyAreDrawn)
{
    SBoxes s;
    CQVFreeObjBox& box = s.Make(kDrawingShape, {-0.5, 1, 0.5, 2});
    s.Drawing().m_horizontal = CQVFreeObj::kHorizontalCentre;
    box.Recalc();
    const CDRect outer = Outer(box);
    s.c.chart.SetFreeObjectPrintScale(true, false, 0.5);
    // Drawn at half size after moving 5 inches right: the centre stays at the page's centre.
    const CDRect drawn = {(outer.left + 5) / 2, outer.top / 2, (outer.right + 5) / 2,
                          outer.bottom / 2};
    EXPECT_TRUE(box.ContainsPoint(drawn.Center(), nullptr));
    EXPECT_FALSE(box.ContainsPoint(outer.Center(), nullptr));
    s.c.chart.SetFreeObjectPrintScale(true, false, 1.0000001);
    EXPECT_TRUE(box.ContainsPoint(outer.Center(), nullptr));
}

namespace {

// A chart view that notes the chart rectangles it is asked to repaint.
class CRepaintWindow final : public QObject, public IBoxRepaintView {
public:
    void InvalidateChartRect(const CDRect& rect) override { rects.push_back(rect); }
    std::vector<CDRect> rects;
};

}  // namespace

TEST(FreeBoxes, AnEditRectangleBecomesTheContentAndRepaintsOldAndNew)
{
    SBoxes s;
    CQVFreeObjBox& box = s.Make(kDrawingTextBox, {1, 1, 2, 2});
    box.Recalc();
    CDRect before;
    box.GetRect(before);
    CRepaintWindow window;
    box.ApplyEditRect(&window, {3, 3, 5, 4}, 0);
    ExpectRect(Content(box), {3, 3, 5, 4});
    ExpectRect(TextRect(box), {3, 3, 5, 4});
    ExpectRect(Outer(box), OuterOf(s.Drawing(), s.c.chart, Grown({3, 3, 5, 4}, 1.0 / 36)));
    CDRect edit;
    ASSERT_TRUE(box.GetEditRect(edit));
    ExpectRect(edit, {3, 3, 5, 4});
    ASSERT_EQ(window.rects.size(), 2u);
    CDRect after;
    box.GetRect(after);
    EXPECT_LT(window.rects[0].left, after.left);
    EXPECT_GT(window.rects[0].right, after.right);
    EXPECT_LT(window.rects[1].left, before.left);
    EXPECT_GT(window.rects[1].bottom, before.bottom);
}

namespace {

using CProjectChartModel = qvtest::CFakeEntity<XChart>;

class FreeBoxPageFieldsTest : public qvtest::CProjectTest {
protected:
    FreeBoxPageFieldsTest()
    {
        qvtest::EnsureGuiApp();
        StartFieldCodes();
        // A kind the fixture's project takes directly stands in for the chart.
        m_old = BindCreateFunction(kChartType, &qvtest::MakeFake<CProjectChartModel, kChartType>,
                                   kCreateDefault);
        m_project = MakeProject();
        m_model = dynamic_cast<CProjectChartModel*>(Create(*m_project, kChartType, 1));
    }
    ~FreeBoxPageFieldsTest() override { BindCreateFunction(kChartType, m_old, kCreateDefault); }

    // Draws a text box and answers the Page# and Pages texts that its text was read under.
    std::pair<QString, QString> DrawnPageTexts(CQVChart& chart, ChartDrawContext* context)
    {
        XPtr<CFreeDrawing> drawing = MakeDrawing(kDrawingTextBox, {0.1, 0.1, 2, 1});
        drawing->m_text = QStringLiteral("Page");
        CQVFreeObjBox box(drawing.Get(), &chart, true);
        box.RecalcUnplaced();
        std::pair<QString, QString> seen;
        drawing->m_onRead = [&seen] {
            GetHFTargetList()->GetTarget(kHFPageNumber)->GetFixedText(seen.first);
            GetHFTargetList()->GetTarget(kHFPages)->GetFixedText(seen.second);
        };
        QImage image(400, 300, QImage::Format_ARGB32);
        QPainter painter(&image);
        qvplatform::CGraphics g(painter);
        box.Draw(g, context);
        return seen;
    }

    static constexpr int32_t kChartType = kTypeProfile;
    CreateFunction m_old;
    XPtr<CProject> m_project;
    CProjectChartModel* m_model = nullptr;
};

// A view whose print list puts the chart of storage key 77 on page 2 of 9.
class CPrintListView final : public IChartDrawView {
public:
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return 0; }
    double GetZoomFactor() const override { return 1.0; }
    QSize GetClientSize() const override { return {800, 600}; }
    CDSize GetPageSize() const override { return {8.5, 11}; }
    bool ShowsPageFrameOnly() const override { return false; }
    CDPoint DevicePointToChart(QPoint device) override { return {device.x() / 100.0, 0}; }
    bool GetPrintPageNumbers(int64_t key, int& number, int& count) override
    {
        if (key != 77) {
            return false;
        }
        number = 2;
        count = 9;
        return true;
    }
};

}  // namespace

TEST_F(FreeBoxPageFieldsTest, PageFieldsShowThePrintedPageAndComeBackAfterwards)
{
    ASSERT_NE(m_model, nullptr);
    CHFTarget* pageNumber = GetHFTargetList()->GetTarget(kHFPageNumber);
    pageNumber->SetFixedText(QStringLiteral("7"));
    CQVChartAttr attr;
    attr.printPageNumber = 3;
    attr.printPageCount = 5;
    CHandPlacedChart chart(m_model, &attr);
    ChartDrawContext context;

    // Without page numbering the targets are left alone.
    EXPECT_EQ(DrawnPageTexts(chart, &context), std::make_pair(QStringLiteral("7"), QString()));
    chart.SetPageNumbering(true);
    EXPECT_EQ(DrawnPageTexts(chart, &context),
              std::make_pair(QStringLiteral("3"), QStringLiteral("5")));
    QString after;
    pageNumber->GetFixedText(after);
    EXPECT_EQ(after, QStringLiteral("7"));
    EXPECT_FALSE(GetHFTargetList()->GetTarget(kHFPages)->GetFixedText(after));
    // Without a context nothing is set.
    EXPECT_EQ(DrawnPageTexts(chart, nullptr), std::make_pair(QStringLiteral("7"), QString()));
    // A view's print list decides when it knows the chart.
    CPrintListView view;
    context.view = &view;
    m_model->m_storageKey = 77;
    EXPECT_EQ(DrawnPageTexts(chart, &context),
              std::make_pair(QStringLiteral("2"), QStringLiteral("9")));
    m_model->m_storageKey = 78;
    EXPECT_EQ(DrawnPageTexts(chart, &context),
              std::make_pair(QStringLiteral("3"), QStringLiteral("5")));
    pageNumber->SetFixedText(QString());
}

// A drawing of a project, whose changes move the model's change stamp.
using CProjectDrawing = CFreeDrawingOf<qvtest::CFakeEntity<XChDrawing>>;

// A layout places a free box several times over: its drawing's text and style are read once
// while the model stays as it was, and read anew after any change. A date box may show today's
// date, which moves without a change: its text is read every time.
TEST_F(FreeBoxPageFieldsTest, TextAndStyleAreReadAgainAfterAModelChangeOnly)
{
    // Made as the kind the project takes directly, as the chart is.
    const CreateFunction chartMaker = BindCreateFunction(
        kChartType, &qvtest::MakeFake<CProjectDrawing, kChartType>, kCreateDefault);
    auto* drawing = dynamic_cast<CProjectDrawing*>(Create(*m_project, kChartType, 5));
    BindCreateFunction(kChartType, chartMaker, kCreateDefault);
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(drawing->GetDataFactory(), nullptr);
    XPtr<CProjectDrawing> hold(drawing);
    drawing->m_type = kDrawingTextBox;
    drawing->m_rect = {1, 1, 5, 3};
    drawing->m_text = QStringLiteral("Word");
    int reads = 0;
    drawing->m_onRead = [&reads] { ++reads; };
    static const bool started = RichTextStartup(true);
    ASSERT_TRUE(started);
    CQVChartAttr attr;
    CHandPlacedChart chart(m_model, &attr);
    CQVFreeObjBox box(drawing, &chart, true);

    box.RecalcUnplaced();
    const CDRect left = TextRect(box);
    const int once = reads;
    box.RecalcUnplaced();
    EXPECT_EQ(box.GetText(), QStringLiteral("Word"));
    EXPECT_EQ(reads, once);
    ExpectRect(TextRect(box), left);

    // A change of the drawing reaches the box with the model's next change.
    drawing->m_text = QStringLiteral("Words");
    drawing->m_textStyle.align = kTextAlignRight;
    m_project->NotifyChanged(drawing, 1);
    box.RecalcUnplaced();
    EXPECT_EQ(box.GetText(), QStringLiteral("Words"));
    EXPECT_GT(reads, once);
    const CDRect right = TextRect(box);
    EXPECT_NEAR(right.right, 5, kTol);
    EXPECT_GT(right.Width(), left.Width());

    drawing->m_type = kDrawingDateBox;
    m_project->NotifyChanged(drawing, 1);
    box.GetText();
    const int before = reads;
    box.GetText();
    box.GetText();
    EXPECT_EQ(reads, before + 2);
}

TEST(FreeBoxes, TheFactoryMakesFreeBoxesForShapesTextsAndPictures)
{
    SBoxes s;
    CFreeObjectFactory factory;
    const int32_t boxTypes[] = {kDrawingShape, kDrawingTextBox, kDrawingRichTextBox,
                                kDrawingDateBox, kDrawingPicture};
    for (const int32_t type : boxTypes) {
        SCOPED_TRACE(type);
        XPtr<CFreeDrawing> drawing = MakeDrawing(type, {1, 1, 2, 2});
        for (const bool page : {true, false}) {
            std::unique_ptr<CQVFreeObj> made(factory.MakeFreeBox(drawing.Get(), &s.c.chart, page));
            auto* box = dynamic_cast<CQVFreeObjBox*>(made.get());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->IsPageObject(), page);
            EXPECT_EQ(box->GetData(), static_cast<XObj*>(drawing.Get()));
            // Made ready: recomputed from its drawing.
            ExpectRect(Content(*box), {1, 1, 2, 2});
        }
    }
    EXPECT_EQ(factory.MakeFreeBox(nullptr, &s.c.chart, true), nullptr);

    // The chart's rebuild makes them through the registered factory, page and bound apart.
    s.c.model->m_free.push_back(MakeDrawing(kDrawingShape, {1, 1, 2, 2}));
    s.c.model->m_anchored.push_back(MakeDrawing(kDrawingTextBox, {0, 0, 1, 1}));
    s.c.model->m_anchored.back()->BindTo(s.c.a);
    s.c.chart.Rebuild();
    ASSERT_EQ(s.c.chart.GetPageFreeObjects().GetCount(), 1u);
    ASSERT_EQ(s.c.chart.GetChartFreeObjects().GetCount(), 1u);
    EXPECT_TRUE(s.c.chart.GetPageFreeObjects().GetHead()->IsPageObject());
    auto* bound = dynamic_cast<CQVFreeObjBox*>(s.c.chart.GetChartFreeObjects().GetHead());
    ASSERT_NE(bound, nullptr);
    EXPECT_FALSE(bound->IsPageObject());
    EXPECT_TRUE(bound->FreeObjectIsKind512());
}

namespace {

// An image that notes where it is drawn.
class CPlacedImage final : public IQvImage {
public:
    int32_t GetSourceKind() override { return 0; }
    void Release() override {}
    bool DrawOnGraphics(QPainter& /*painter*/, const CImgDrawRequest& request) override
    {
        targets.push_back(request.rectF);
        return true;
    }
    std::vector<QRectF> targets;
};

}  // namespace

TEST(FreeBoxes, DrawingShowsThePictureInTheContentAndSkipsWhatIsNotShown)
{
    SBoxes s;
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    ChartDrawContext context;

    CPlacedImage placed;
    CQVFreeObjBox& picture = s.Make(kDrawingPicture, {10, 20, 110, 70});
    s.Drawing().m_picture = XPtr<XObj>(new qvtest::CFakePicture(&placed));
    picture.RecalcUnplaced();
    picture.Draw(g, &context);
    ASSERT_EQ(placed.targets.size(), 1u);
    EXPECT_EQ(placed.targets[0], QRectF(10, 20, 100, 50));
    EXPECT_EQ(context.pass, kPassTreeBoxes);
    // Printed at half scale, a centred page object is drawn 5 inches further right on the
    // 10 inch page, and then moves back.
    s.Drawing().m_horizontal = CQVFreeObj::kHorizontalCentre;
    s.c.chart.SetFreeObjectPrintScale(true, false, 0.5);
    context.freeObjectsScaled = true;
    picture.Draw(g, &context);
    ASSERT_EQ(placed.targets.size(), 2u);
    EXPECT_EQ(placed.targets[1], QRectF(15, 20, 100, 50));
    ExpectRect(Content(picture), {10, 20, 110, 70});
    context.freeObjectsScaled = false;
    // Bound to a position the chart does not show: nothing is drawn.
    s.Drawing().BindTo(s.c.model->m_root->Add());
    picture.Draw(g, &context);
    EXPECT_EQ(placed.targets.size(), 2u);

    // The text is read for drawing unless the box is edited in place.
    CQVFreeObjBox& text = s.Make(kDrawingTextBox, {10, 100, 200, 150}, true, QStringLiteral("A"));
    text.RecalcUnplaced();
    int reads = 0;
    s.Drawing().m_onRead = [&reads] { ++reads; };
    text.Draw(g, &context);
    EXPECT_EQ(reads, 1);
    text.SetEditing(true);
    text.Draw(g, &context);
    EXPECT_EQ(reads, 1);
}

TEST(FreeBoxes, OnlyRichTextBoxesWithFileFieldsContainThem)
{
    SBoxes s;
    StartFieldCodes();
    QString path;
    GetHFTargetList()->GetCode(kHFPath, path);
    QString page;
    GetHFTargetList()->GetCode(kHFPageNumber, page);
    struct SCase {
        int32_t type;
        QString text;
        bool contains;
    };
    const SCase cases[] = {
        {kDrawingRichTextBox, QStringLiteral("Saved in ") + path, true},
        {kDrawingRichTextBox, QStringLiteral("Page ") + page, false},
        {kDrawingTextBox, QStringLiteral("Saved in ") + path, false},
        {kDrawingRichTextBox, QString(), false},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        EXPECT_EQ(s.Make(k.type, {0, 0, 1, 1}, true, k.text).ContainsFileField(), k.contains);
    }
}
