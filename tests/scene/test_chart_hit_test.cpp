/*
 * Tests how a chart finds the element at a point or the elements inside a rectangle. SRouteScene
 * builds boxes and routed lines; SHitScene adds free objects and wraps the point query, leaving
 * its result in info for closer checks. Small hand-made scenes fix the order in which layers
 * answer and what selection, see-through boxes and the background mode change. Two larger scenes
 * compare the chart's search with a plain walk at random points, and the last test reorders the
 * line list to see that the answers follow it. The helpers rebuild the index after they change a
 * scene.
 */
#include <gtest/gtest.h>

#include <random>

#include "AuxRoutingFakes.h"
#include "boxes/BoxDrawing.h"
#include "model/PositionCodes.h"
#include "scene/CQVSelection.h"

using namespace ywx;
using namespace auxtest;

namespace {

// A free object of a rectangle; its corners are handles 1 and 3 within 0.05.
class CFakeFreeObject final : public CQVFreeObj {
public:
    CFakeFreeObject(CQVChart* chart, XObj* data, const CDRect& rect, int kind = ekFreeObject,
                    bool front = false)
        : CQVFreeObj(chart), m_data(data), m_rect(rect), m_kind(kind), m_front(front)
    {
    }
    int GetKind() const override { return m_kind; }
    XObj* GetData() const override { return m_data; }
    bool IsInFront() const override { return m_front; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/) override
    {
        return m_rect.PtInRect(point);
    }
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/) override
    {
        return rect.left <= m_rect.left && m_rect.right <= rect.right && rect.top <= m_rect.top &&
               m_rect.bottom <= rect.bottom;
    }
    int HitHandle(const CDPoint& point, ChartDrawContext* /*context*/) override
    {
        const auto near = [&](double x, double y) {
            return std::fabs(point.x - x) < 0.05 && std::fabs(point.y - y) < 0.05;
        };
        // Only the two top corners are handles. The strict limit of 0.05 makes (0.21, 0.21) a hit
        // on a corner at (0.2, 0.2).
        return near(m_rect.left, m_rect.top) ? 1 : near(m_rect.right, m_rect.top) ? 3 : 0;
    }
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& /*point*/, int mode,
                                            ChartDrawContext* /*context*/) override
    {
        // Ignores the point, so a result shows only that the chart asked this object for detail.
        return std::make_unique<CElHitTestInfo>(mode);
    }

    XObj* m_data;
    CDRect m_rect;
    int m_kind;
    bool m_front;
};

// Boxes 0 and 1 joined by a line across box 2, which stands between them; a free object may be
// added over them.
struct SHitScene {
    // Box 2 spans y from -1 to 2, across the straight way from box 0's right side to box 1's left.
    // Boxes and line are all in place before Rebuild, since the tests read the line's points right
    // afterwards.
    SHitScene() : scene(3)
    {
        scene.Place(0, CDRect(0, 0, 1, 1));
        scene.Place(1, CDRect(4, 0, 5, 1));
        scene.Place(2, CDRect(2, -1, 3, 2));
        scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
        scene.Rebuild();
    }
    CFakeFreeObject* AddFree(const CDRect& rect, bool page = false, int kind = ekFreeObject,
                             bool front = false)
    {
        auto* object = new CFakeFreeObject(&scene.chart, scene.model.Get(), rect, kind, front);
        (page ? scene.chart.GetPageFreeObjects() : scene.chart.GetChartFreeObjects())
            .AddTail(object);
        // The index must learn of the new object before a query can be expected to find it.
        scene.chart.RebuildIndex();
        return object;
    }
    CQVElement* Hit(const CDPoint& point, CHitTestContext* context = nullptr, int depth = 2)
    {
        // The first number is the depth of detail, the second a mask of the layers to search.
        // Depth 2 also fills the element's own result, while depth 1 gives the element alone.
        const int request[2] = {depth, CHitTestInfo::kAllCategories};
        // The element is read only on success, because a refused query can leave an older one in
        // info.
        return scene.chart.HitTest(point, &info, context, &request[0]) ? info.element : nullptr;
    }

    SRouteScene scene;
    CHitTestInfo info;
};

}  // namespace

TEST(ChartHitTest, LayersFromTheTop)
{
    SHitScene s;
    CQVChart& chart = s.scene.chart;
    CQVAuxLine* line = s.scene.Line(0);
    const CDPoint onLine = line->GetPoints()[2];  // the channel crosses box 2
    EXPECT_EQ(s.Hit({0.5, 0.5}), s.scene.Box(0));
    EXPECT_NE(dynamic_cast<CBoxHitTestInfo*>(s.info.GetElementResult()), nullptr);
    // x = 1.5 lies in the gap between box 0, which ends at 1, and box 2, which starts at 2, so
    // only the line is there.
    EXPECT_EQ(s.Hit({1.5, onLine.y}), line);
    EXPECT_EQ(s.Hit({2.5, onLine.y}), s.scene.Box(2));  // the box lies above the line
    EXPECT_EQ(s.Hit({9, 9}), nullptr);
    // A miss on a live chart clears both the element and its detail from the hit before.
    EXPECT_EQ(s.info.element, nullptr);
    EXPECT_EQ(s.info.GetElementResult(), nullptr);

    // Below depth 2 the element alone.
    EXPECT_EQ(s.Hit({0.5, 0.5}, nullptr, 1), s.scene.Box(0));
    EXPECT_EQ(s.info.GetElementResult(), nullptr);

    // Only the layers asked.
    const int linesOnly[2] = {2, 0x10};
    EXPECT_TRUE(chart.HitTest({2.5, onLine.y}, &s.info, nullptr, linesOnly));
    EXPECT_EQ(s.info.element, line);

    // A chart that is not live finds nothing and leaves the result alone.
    s.scene.chart.m_live = false;
    EXPECT_FALSE(chart.HitTest({0.5, 0.5}, &s.info, nullptr));
    // Still the line from the query before, which shows that the refused query did not touch the
    // element.
    EXPECT_EQ(s.info.element, line);
    CHitTestGroupInfo group;
    EXPECT_FALSE(chart.HitTestRect(CDRect(-9, -9, 9, 9), &group, nullptr));
}

TEST(ChartHitTest, SeeThroughBoxesTakeOnlyTheirButtonsAndMarks)
{
    SHitScene s;
    CQVAuxLine* line = s.scene.Line(0);
    const double y = line->GetPoints()[2].y;
    s.scene.positions[2]->m_state |= kStateGhost;
    // The state is set on the position, so this makes sure that the box reports it before the hits
    // below depend on it.
    ASSERT_TRUE(s.scene.Box(2)->BaseFlagBit5());
    EXPECT_EQ(s.Hit({2.5, y}), line);                        // through the box to the line below
    EXPECT_EQ(s.Hit({2.5, 1.8}), nullptr);                   // nothing below
    EXPECT_EQ(s.Hit({2.5, y}, nullptr, 1), s.scene.Box(2));  // without a detail: the box
    CHitTestGroupInfo group;
    ASSERT_TRUE(s.scene.chart.HitTestRect(CDRect(-1, -2, 6, 3), &group, nullptr));
    // The rectangle encloses all three boxes, so box 2 is left out for its state, not its place. A
    // count of 1 for the others also rules out duplicates.
    EXPECT_EQ(std::count(group.elements.begin(), group.elements.end(), s.scene.Box(2)), 0);
    EXPECT_EQ(std::count(group.elements.begin(), group.elements.end(), s.scene.Box(0)), 1);
    EXPECT_EQ(std::count(group.elements.begin(), group.elements.end(), line), 1);
}

TEST(ChartHitTest, FreeObjectsHandlesAndBackground)
{
    SHitScene s;
    CFakeFreeObject* under = s.AddFree(CDRect(6, 0, 8, 2));
    CFakeFreeObject* over = s.AddFree(CDRect(7, 1, 9, 3));
    // The two rectangles overlap from 7 to 8 and from 1 to 2, so both hold this point; (6.5, 0.5)
    // lies in the first alone.
    EXPECT_EQ(s.Hit({7.5, 1.5}), over);  // the one added last
    EXPECT_EQ(s.Hit({6.5, 0.5}), under);

    // A selected object over a box: its body is found only after the boxes; its handle first.
    CFakeFreeObject* onBox = s.AddFree(CDRect(0.2, 0.2, 0.8, 0.8));
    CQVSelection selection;
    selection.Add(onBox);
    CHitTestContext context;
    context.selection = &selection;
    EXPECT_EQ(s.Hit({0.5, 0.5}, &context), s.scene.Box(0));
    // At 0.01 from the corner, this point is within handle 1's reach, and the handles of selected
    // objects are tried before the boxes.
    EXPECT_EQ(s.Hit({0.21, 0.21}, &context), onBox);
    ASSERT_NE(s.info.GetElementResult(), nullptr);
    EXPECT_EQ(s.info.GetElementResult()->part, 1);
    // A selected comment is found by its body at once.
    CFakeFreeObject* comment = s.AddFree(CDRect(0.3, 0.3, 0.6, 0.6), false, ekComment);
    selection.Add(comment);
    EXPECT_EQ(s.Hit({0.5, 0.5}, &context), comment);

    // Background objects: only in front, or when the view edits the background, where
    // nothing else but them can be hit.
    CFakeFreeObject* back = s.AddFree(CDRect(10, 0, 11, 1), true);
    EXPECT_EQ(s.Hit({10.5, 0.5}), nullptr);
    back->m_front = true;
    EXPECT_EQ(s.Hit({10.5, 0.5}), back);
    // Outside the background mode such a hit is marked as special and carries the link part; in
    // that mode the same object is an ordinary hit, as checked below.
    EXPECT_TRUE(s.info.specialHit);
    EXPECT_EQ(s.info.GetElementResult()->part, kHitPartLink);
    back->m_front = false;
    CHitTestContext backLayer;
    backLayer.backgroundLayer = true;
    EXPECT_EQ(s.Hit({10.5, 0.5}, &backLayer), back);
    EXPECT_FALSE(s.info.specialHit);
    EXPECT_EQ(s.Hit({0.5, 0.5}, &backLayer), nullptr);  // boxes and list A are left out
    EXPECT_EQ(s.Hit({7.5, 1.5}, &backLayer), nullptr);

    CHitTestGroupInfo group;
    ASSERT_TRUE(s.scene.chart.HitTestRect(CDRect(5, -1, 12, 4), &group, &backLayer));
    // The rectangle also encloses the two objects between x = 6 and 9, so their absence shows that
    // the mode limits rectangle queries as well.
    EXPECT_EQ(group.elements, (std::vector<CQVElement*>{back}));
}

TEST(ChartHitTest, IndexedSearchFindsWhatThePlainWalkFinds)
{
    // The fixed seed repeats the same number sequence in each run, so a failing point can be
    // reproduced.
    std::mt19937 random(103);
    constexpr int kBoxes = 120;
    SRouteScene scene(kBoxes);
    std::uniform_real_distribution<double> place(0, 20);
    std::uniform_real_distribution<double> size(0.2, 2.5);
    std::uniform_int_distribution<int> pick(0, kBoxes - 1);
    for (int i = 0; i < kBoxes; ++i) {
        const double x = place(random);
        const double y = place(random);
        scene.Place(i, CDRect(x, y, x + size(random), y + size(random)));
    }
    for (int i = 0; i < 40; ++i) {
        scene.AddLine(pick(random), pick(random), kAuxSideAny, kAuxSideAny, i % 2);
    }
    scene.Rebuild();
    CQVChart& chart = scene.chart;

    // The plain walk: every box in tree order, then every line from the last.
    const auto plain = [&](const CDPoint& p) -> CQVElement* {
        std::vector<CQVBox*> boxes;
        chart.GetRootGroupBox()->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                // The cast drops visited group boxes that are not a CQVBox.
                if (auto* plainBox = dynamic_cast<CQVBox*>(box)) {
                    static_cast<std::vector<CQVBox*>*>(context)->push_back(plainBox);
                }
            },
            kWalkHidden | kWalkInner, &boxes);
        for (CQVBox* box : boxes) {
            if (box->ContainsPoint(p, nullptr)) {
                return box;
            }
        }
        std::vector<CQVAuxLine*> lines(chart.GetAuxLines().begin(), chart.GetAuxLines().end());
        // Lines come after the boxes and from the tail, since the last line in the list lies on
        // top.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if ((*it)->ContainsPoint(p, nullptr)) {
                return *it;
            }
        }
        return nullptr;
    };
    std::uniform_real_distribution<double> anywhere(-1, 23);
    int onLines = 0;
    int onBoxes = 0;
    CHitTestInfo info;
    for (int i = 0; i < 3000; ++i) {
        // Half of the points on a line's path, where lines and boxes meet.
        CDPoint p(anywhere(random), anywhere(random));
        if (i % 2 == 0) {
            const std::vector<CDPoint>& points = scene.Line(pick(random) % 40)->GetPoints();
            // Six points make five segments, and i / 2 % 5 goes through them in turn: i = 14 gives
            // 7 % 5 = 2, the segment from point 2 to point 3. With another count the random point
            // stays.
            if (points.size() == 6) {
                const CDPoint& a = points[static_cast<size_t>(i / 2 % 5)];
                const CDPoint& b = points[static_cast<size_t>(i / 2 % 5 + 1)];
                p = CDPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
            }
        }
        CQVElement* expected = plain(p);
        CQVElement* found = chart.HitTest(p, &info, nullptr) ? info.element : nullptr;
        ASSERT_EQ(found, expected) << p.x << "," << p.y;
        onLines += expected != nullptr && expected->GetKind() == ekAuxLine;
        onBoxes += expected != nullptr && expected->GetKind() == ekBox;
    }
    // Guards against empty agreement: without enough real hits, both searches could match by
    // finding nothing.
    EXPECT_GT(onLines, 100);
    EXPECT_GT(onBoxes, 100);
}

namespace {

// A label of a line that takes hits inside its rectangle, of the kind given.
class CHitLabel final : public CQVElement {
public:
    CHitLabel(const CDRect& rect, int kind) : CQVElement(nullptr), m_rect(rect), m_kind(kind) {}
    int GetKind() const override { return m_kind; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/) override
    {
        return m_rect.PtInRect(point);
    }
    CDRect m_rect;
    int m_kind;
};

class CHitLabelledLine final : public CQVAuxLine {
public:
    CHitLabelledLine(XChAuxLine* model, CQVChart* chart, const CDRect& label, int kind)
        : CQVAuxLine(model, chart), m_label(label, kind)
    {
    }
    // The label is a member of the line, so the pointer is good for as long as the line lives. The
    // const_cast is needed because the method is const but hands out a non-const element.
    CQVElement* GetLabel() const override { return const_cast<CHitLabel*>(&m_label); }
    CHitLabel m_label;
};

// Replaces the chart's lines by labelled ones with labels away from the paths, as given.
void LabelLines(SRouteScene& scene, const std::vector<CDRect>& labels, int kind)
{
    std::vector<XChAuxLine*> models;
    for (CQVAuxLine* line : scene.chart.GetAuxLines()) {
        models.push_back(line->GetModel());
    }
    scene.chart.GetAuxLines().Clear();
    for (size_t i = 0; i < models.size(); ++i) {
        scene.chart.GetAuxLines().AddTail(
            new CHitLabelledLine(models[i], &scene.chart, labels[i % labels.size()], kind));
    }
    scene.chart.NoteAuxLabelSize(false, 0, CDPoint(0.1, 0.1));
    // Routing comes before RebuildIndex, so that the index is built from the new lines' paths.
    scene.chart.RouteAuxLines();
    scene.chart.RebuildIndex();
}

// Searches with the mask 0x10, so only lines and their labels can answer and boxes do not hide
// them.
CQVElement* HitLines(CQVChart& chart, const CDPoint& p)
{
    CHitTestInfo info;
    const int request[2] = {0, 0x10};
    return chart.HitTest(p, &info, nullptr, &request[0]) ? info.element : nullptr;
}

}  // namespace

// With labels the index is asked for lines and labels near the point; the answer must match
// asking every line from the last, its label before its path, whatever kind the labels have.
TEST(ChartHitTest, LabelledLinesFoundThroughTheIndex)
{
    for (const int kind : {static_cast<int>(ekLineLabel), static_cast<int>(ekNone)}) {
        SCOPED_TRACE(kind);
        std::mt19937 random(57);
        constexpr int kBoxes = 30;
        SRouteScene scene(kBoxes);
        std::uniform_int_distribution<int> pick(0, kBoxes - 1);
        for (int i = 0; i < kBoxes; ++i) {
            const double x = 2.0 * (i % 6);
            const double y = 2.0 * (i / 6);
            scene.Place(i, CDRect(x, y, x + 1, y + 0.8));
        }
        for (int i = 0; i < 12; ++i) {
            scene.AddLine(pick(random), pick(random), kAuxSideAny, kAuxSideAny, i % 2);
        }
        scene.Rebuild();
        // Labels far from most paths, some on top of each other.
        const std::vector<CDRect> labels{CDRect(20, 0, 21, 0.5), CDRect(20.5, 0.2, 22, 1),
                                         CDRect(-3, 5, -2, 6), CDRect(4.1, 1.0, 5.5, 1.6)};
        LabelLines(scene, labels, kind);
        CQVChart& chart = scene.chart;
        const auto plain = [&](const CDPoint& p) -> CQVElement* {
            std::vector<CQVAuxLine*> lines(chart.GetAuxLines().begin(), chart.GetAuxLines().end());
            for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
                // Label before path holds within one line only; the path of a later line still
                // beats the label of an earlier one.
                if ((*it)->GetLabel()->ContainsPoint(p, nullptr)) {
                    return (*it)->GetLabel();
                }
                if ((*it)->ContainsPoint(p, nullptr)) {
                    return *it;
                }
            }
            return nullptr;
        };
        std::uniform_real_distribution<double> x(-4, 23);
        std::uniform_real_distribution<double> y(-1, 11);
        int onLabels = 0;
        int onLines = 0;
        for (int i = 0; i < 3000; ++i) {
            CDPoint p(x(random), y(random));
            // The points take turns by i % 3: 1 aims at a label, 0 at the middle of a line
            // segment, and 2 stays random. For i = 7, 7 / 3 % 4 = 2 picks the third label.
            if (i % 3 == 1) {
                // In or just around a label.
                const CDRect& r = labels[static_cast<size_t>(i / 3 % 4)];
                std::uniform_real_distribution<double> u(-0.1, 1.1);
                p = CDPoint(r.left + u(random) * r.Width(), r.top + u(random) * r.Height());
            } else if (i % 3 == 0) {
                const std::vector<CDPoint>& points = scene.Line(i % 12)->GetPoints();
                if (points.size() == 6) {
                    const CDPoint& a = points[static_cast<size_t>(i % 5)];
                    const CDPoint& b = points[static_cast<size_t>(i % 5 + 1)];
                    p = CDPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
                }
            }
            CQVElement* expected = plain(p);
            ASSERT_EQ(HitLines(chart, p), expected) << p.x << "," << p.y;
            // Counts whatever is not a line as a label, since in the second round the labels
            // report ekNone.
            onLabels += expected != nullptr && expected->GetKind() != ekAuxLine;
            onLines += expected != nullptr && expected->GetKind() == ekAuxLine;
        }
        EXPECT_GT(onLabels, 50);
        EXPECT_GT(onLines, 50);
    }
}

// The order of the list decides between lines at one place, also after the list is put in
// another order without the index hearing of it.
TEST(ChartHitTest, ListOrderFollowsTheList)
{
    SRouteScene scene(2);
    scene.Place(0, CDRect(0, 0, 1, 1));
    scene.Place(1, CDRect(4, 0, 5, 1));
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.Rebuild();
    CQVAuxLineList& lines = scene.chart.GetAuxLines();
    std::vector<CQVAuxLine*> order(lines.begin(), lines.end());
    const std::vector<CDPoint>& points = order[0]->GetPoints();
    ASSERT_EQ(points.size(), 6u);
    const CDPoint p((points[2].x + points[3].x) / 2, (points[2].y + points[3].y) / 2);
    // Confirms that another line shares this point, so that the order of the list has to decide.
    ASSERT_TRUE(order[1]->ContainsPoint(p, nullptr));
    EXPECT_EQ(HitLines(scene.chart, p), order[2]);
    // The rectangle test lists them first to last.
    const auto inRect = [&] {
        CHitTestGroupInfo group;
        const int request[2] = {0, 0x10};
        scene.chart.HitTestRect(CDRect(-1, -3, 6, 4), &group, nullptr, &request[0]);
        return group.elements;
    };
    EXPECT_EQ(inRect(), std::vector<CQVElement*>(order.begin(), order.end()));

    // RemoveAll takes the lines out without destroying them: the same pointers go back in. Nothing
    // here rebuilds the index, so the tie must be settled by the current list order.
    lines.RemoveAll();
    for (CQVAuxLine* line : {order[2], order[0], order[1]}) {
        lines.AddTail(line);
    }
    EXPECT_EQ(HitLines(scene.chart, p), order[1]);
    EXPECT_EQ(inRect(), (std::vector<CQVElement*>{order[2], order[0], order[1]}));
    lines.RemoveAll();
    for (CQVAuxLine* line : {order[1], order[2], order[0]}) {
        lines.AddTail(line);
    }
    // Now each of the three lines has won once by being last: order[2], then order[1], then
    // order[0].
    EXPECT_EQ(HitLines(scene.chart, p), order[0]);
}
