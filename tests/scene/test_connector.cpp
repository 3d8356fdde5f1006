#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "RecordingPaintDevice.h"
#include "boxes/CQVGroupBox.h"
#include "core/ProjectFixture.h"
#include "entities/XChConnector.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnector.h"
#include "scene/ChartDrawContext.h"
#include "scene/SelectionMark.h"
#include "styles/CShadowStyle.h"

using namespace ywx;
using qvtest::EPrimitive;

namespace {

CLineStyle StoredStyle()
{
    CLineStyle s(CLineStyle::kAllFieldsMask);
    s.style = kPenSolid;
    s.color = 0xFF0000;  // blue
    s.width = 0.02;
    s.startArrow.kind = CArrowFormat::kArrowHead;
    s.endArrow.kind = CArrowFormat::kArrowHead;
    return s;
}

// A connector entity that answers its stored look and records what it is asked.
class CFakeConnector final : public CObj, public XChConnector {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetModeBit() override { return static_cast<int32_t>(flags & kConnectorModeBit); }
    int32_t GetArrowBits() override { return static_cast<int32_t>(flags & kConnectorArrowMask); }
    void SetModeBit(bool on) override
    {
        modeCalls.push_back(on);
        flags = on ? flags | kConnectorModeBit : flags & ~uint32_t{kConnectorModeBit};
    }
    uint32_t SetFirstArrowShown(bool shown) override { return Switch(kConnectorFirstArrow, shown); }
    uint32_t SetSecondArrowShown(bool shown) override
    {
        return Switch(kConnectorSecondArrow, shown);
    }
    bool GetLineStyle(CLineStyle& out, uint8_t) override
    {
        requested = out.mask;
        const uint32_t wanted = out.mask;
        out.CopyFrom(style);
        out.mask = style.mask & wanted;
        return true;
    }
    bool GetLineShadowStyle(CShadowStyle& out, uint8_t) override
    {
        ++shadowReads;
        out.CopyFrom(shadow);
        return shadow.mask != 0;
    }

    uint32_t flags = kConnectorArrowMask;
    CLineStyle style = StoredStyle();
    CShadowStyle shadow{0};
    uint32_t requested = 0;
    int shadowReads = 0;
    std::vector<bool> modeCalls;

private:
    uint32_t Switch(uint32_t bit, bool on)
    {
        const uint32_t old = flags;
        flags = on ? flags | bit : flags & ~bit;
        return old;
    }
};

class CFakePosition final : public CObj, public XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool FindConnector(int32_t id, XPtr<XChConnector>* out) override
    {
        const auto it = connectors.find(id);
        if (it == connectors.end()) {
            if (out != nullptr) out->ResetObjectPtr();
            return false;
        }
        if (out != nullptr) *out = it->second;
        return true;
    }
    bool GetClampedLineStyle(CLineStyle& out) override
    {
        out.CopyFrom(lineStyle);
        return true;
    }

    std::map<int, XPtr<CFakeConnector>> connectors;
    CLineStyle lineStyle{CLineStyle::kMaskColor};
};

struct SFixture {
    SFixture()
    {
        position = new CFakePosition;
        connector = new CFakeConnector;
        position->connectors[0] = connector;
        box.SetPosition(position.Get());
    }
    CQVConnectorSegment* Segment(double x1, double y1, double x2, double y2, int key = 0)
    {
        auto* s =
            dynamic_cast<CQVConnectorSegment*>(box.GetConnector().CreateSegment(nullptr, key));
        s->SetPoints(x1, y1, x2, y2);
        return s;
    }

    CQVChart chart;
    CQVGroupBox box{&chart};
    XPtr<CFakePosition> position;
    XPtr<CFakeConnector> connector;
};

// A context whose three device pixels are 0.03 in.
ChartDrawContext HitContext()
{
    ChartDrawContext context;
    context.lastDevicePoint = QPoint(3, 3);
    context.lastChartPoint = CDPoint(0.03, 0.03);
    return context;
}

std::vector<qvtest::SRecordedPrimitive> Draw(CQVConnector& connector, ChartDrawContext* context)
{
    qvtest::CRecordingPaintDevice device(800, 800, 100);
    {
        QPainter painter(&device);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        connector.DrawSegments(g, context);
    }
    return device.Primitives();
}

}  // namespace

TEST(Connector, EffectiveStyleTakesOwnFieldsAndShownArrows)
{
    SFixture f;
    f.position->lineStyle.color = 0x0000FF;
    CQVConnectorSegment* s = f.Segment(0, 0, 1, 0);
    s->TakeStyle(&f.box, nullptr);
    EXPECT_EQ(s->GetOwnStyle().mask, uint32_t{CLineStyle::kMaskColor});

    f.connector->flags = kConnectorSecondArrow;
    CLineStyle style = s->GetEffectiveLineStyle();
    EXPECT_EQ(f.connector->requested, CLineStyle::kAllFieldsMask & ~CLineStyle::kMaskColor);
    EXPECT_EQ(style.color, 0x0000FFu);
    EXPECT_DOUBLE_EQ(style.width, 0.02);
    EXPECT_EQ(style.startArrow.kind, CArrowFormat::kArrowNone);  // not shown by the entity
    EXPECT_EQ(style.endArrow.kind, CArrowFormat::kArrowHead);
    s->SetFlag(CQVConnectorSegment::kFlagNoEndArrow, true);
    EXPECT_EQ(s->GetEffectiveLineStyle().endArrow.kind, CArrowFormat::kArrowNone);

    // Another segment's own style is copied; a differing source clears it.
    CQVConnectorSegment* t = f.Segment(1, 0, 2, 0);
    t->TakeStyle(nullptr, s);
    EXPECT_EQ(t->GetOwnStyle().color, 0x0000FFu);
    t->ClearStyleIfDifferent(nullptr, s);
    EXPECT_EQ(t->GetOwnStyle().mask, uint32_t{CLineStyle::kMaskColor});
    f.position->lineStyle.color = 0x00FF00;
    t->ClearStyleIfDifferent(&f.box, nullptr);
    EXPECT_EQ(t->GetOwnStyle().mask, 0u);

    CQVConnectorSegment bare(&f.chart, CDPoint(0, 0), CDPoint(1, 0));
    EXPECT_DOUBLE_EQ(bare.GetLineWidth(), 1.0 / 72);
    EXPECT_EQ(bare.GetData(), nullptr);
}

TEST(Connector, HitTestsWithTolerance)
{
    SFixture f;
    f.connector->style.width = 1.0 / 72;
    CQVConnectorSegment* s = f.Segment(1, 0, 1, 2);
    ChartDrawContext context = HitContext();
    EXPECT_TRUE(s->ContainsPoint({1.035, 1}, &context));
    EXPECT_TRUE(s->ContainsPoint({0.964, 1}, &context));
    EXPECT_FALSE(s->ContainsPoint({1.04, 1}, &context));
    EXPECT_FALSE(s->ContainsPoint({1.035, 1}, nullptr));
    CQVConnectorSegment* dot = f.Segment(3, 3, 3, 3);
    EXPECT_FALSE(dot->ContainsPoint({3, 3}, &context));

    EXPECT_EQ(s->HitHandle({1, 0}, &context), 0);  // not selected
    s->SetSelected(true);
    EXPECT_EQ(s->HitHandle({1.02, 0.01}, &context), 1);
    EXPECT_EQ(s->HitHandle({1, 2}, &context), 5);
    EXPECT_EQ(s->HitHandle({1, 1}, &context), 0);
    EXPECT_EQ(s->HitHandle({1, 0}, nullptr), 0);
    EXPECT_EQ(s->HitTest({1, 1}, 7, &context)->part, 7);
    EXPECT_TRUE(s->IsInsideRect(CDRect(0, -1, 2, 3), nullptr));
    EXPECT_FALSE(s->IsInsideRect(CDRect(0, 0.5, 2, 3), nullptr));

    SelectionMark mark;
    ASSERT_TRUE(s->GetSelectionMark(mark));
    EXPECT_EQ(mark.kind, SelectionMark::kLine);
    EXPECT_EQ(mark.rect, CDRect(1, 0, 1, 2));
    EXPECT_DOUBLE_EQ(mark.lineWidth, 1.0 / 72);
    EXPECT_EQ(mark.lineColour, 0xFF0000u);
}

TEST(Connector, SegmentsBoundsKeysAndLayoutOperations)
{
    SFixture f;
    XPtr<CFakePosition> childPosition(new CFakePosition);
    XPtr<CFakeConnector> childConnector(new CFakeConnector);
    childPosition->connectors[1] = childConnector;
    CQVGroupBox child(&f.chart);
    child.SetPosition(childPosition.Get());

    CQVConnector& c = f.box.GetConnector();
    nsLayout::ISegment* a = c.CreateSegment(&child, 1);
    nsLayout::ISegment* b = c.CreateSegment(nullptr, 5);  // no such connector
    ASSERT_EQ(c.GetSegmentCount(), 2);
    EXPECT_EQ(c.GetConnectorSegment(0)->GetConnector(), childConnector.Get());
    EXPECT_EQ(c.GetConnectorSegment(1)->GetConnector(), nullptr);
    EXPECT_EQ(c.GetSegment(2), nullptr);
    EXPECT_EQ(c.GetSegment(-1), nullptr);
    b->SetLinked(a);
    EXPECT_EQ(b->GetLinked(), a);

    a->SetPoints(0, 0, 1, 0);
    b->SetPoints(1, 0, 1, 1);
    a->SetActive(true);
    EXPECT_TRUE(a->IsActive());
    EXPECT_EQ(childConnector->modeCalls, std::vector<bool>{true});
    a->SetStartArrow(false);
    EXPECT_EQ(childConnector->flags & kConnectorArrowMask, uint32_t{kConnectorSecondArrow});
    c.SetEndArrow(0, false);
    EXPECT_EQ(f.connector->flags & kConnectorArrowMask, uint32_t{kConnectorFirstArrow});
    c.SetStartArrow(9, true);  // no such key: nothing

    CDRect bounds;
    c.GetBounds(bounds, false);
    EXPECT_NEAR(bounds.left, -0.01, 1e-12);            // half the stored 0.02 in line
    EXPECT_NEAR(bounds.bottom, 1 + 1.0 / 144, 1e-12);  // one point without an entity
    a->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, true);
    b->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, true);
    c.GetBounds(bounds, false);
    EXPECT_TRUE(bounds.IsNull());
    c.GetBounds(bounds, true);
    EXPECT_FALSE(bounds.IsNull());

    c.Offset(1, 1);
    double x = 0, y = 0;
    a->GetStart(x, y);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
    c.DeleteAll();
    EXPECT_EQ(c.GetSegmentCount(), 0);
}

// Segments are deleted and made again on every layout; the ones made after DeleteAll start
// from nothing of the deleted ones, and an own width taken from a box sets the bounds.
TEST(Connector, SegmentsMadeAgainStartFreshAndOwnWidthSetsBounds)
{
    SFixture f;
    f.position->lineStyle = CLineStyle(CLineStyle::kMaskWidth | CLineStyle::kMaskColor);
    f.position->lineStyle.width = 0.1;
    f.position->lineStyle.color = 0x00FF00;
    CQVConnector& c = f.box.GetConnector();
    for (int round = 0; round < 3; ++round) {
        CQVConnectorSegment* plain = f.Segment(0, 0, 2, 0);
        CDRect bounds;
        plain->GetRect(bounds);
        EXPECT_NEAR(bounds.top, -0.01, 1e-12) << round;  // the stored 0.02 in line
        EXPECT_EQ(plain->GetOwnStyle().mask, 0u);
        EXPECT_EQ(plain->GetFlags(), 0);
        EXPECT_EQ(plain->GetLinkedSegment(), nullptr);
        EXPECT_EQ(plain->GetConnector(), f.connector.Get());

        auto* own = dynamic_cast<CQVConnectorSegment*>(c.CreateSegment(nullptr, 0));
        ASSERT_NE(own, nullptr);
        own->TakeStyle(&f.box, nullptr);
        own->SetPoints(0, 0, 0, 3);
        own->GetRect(bounds);
        EXPECT_NEAR(bounds.left, -0.05, 1e-12) << round;  // half the box's own 0.1 in
        EXPECT_DOUBLE_EQ(own->GetEffectiveLineStyle().width, 0.1);
        EXPECT_EQ(own->GetEffectiveLineStyle().color, 0x00FF00u);

        // Leave state behind for the next round to not find.
        own->SetLinked(plain);
        own->SetFlag(CQVConnectorSegment::kFlagOutOfBounds | CQVConnectorSegment::kFlagNoEndArrow,
                     true);
        plain->SetActive(true);
        plain->TakeStyle(&f.box, nullptr);
        ASSERT_EQ(c.GetSegmentCount(), 2);
        c.DeleteAll();
        EXPECT_EQ(c.GetSegmentCount(), 0);
    }
}

// An own style keeps its fields when only its mask is cleared: a line whose connector gives no
// width is as wide as the own record says, set or not. Copies between segments carry every
// field, and a copy of an empty record is empty again.
TEST(Connector, OwnStyleKeepsItsFieldsThroughClearsAndCopies)
{
    SFixture f;
    f.connector->style.mask &= ~CLineStyle::kMaskWidth;
    f.position->lineStyle.color = 0x00FF00;
    f.position->lineStyle.width = 0.3;  // not in the mask
    CQVConnectorSegment* s = f.Segment(0, 0, 1, 0);
    CQVConnectorSegment* empty = f.Segment(0, 0, 1, 0);
    const CLineStyle blank(0);
    const auto expectStyle = [](const CQVConnectorSegment& segment, uint32_t mask,
                                COLORREF color, double width, const char* step) {
        EXPECT_EQ(segment.GetOwnStyle().mask, mask) << step;
        EXPECT_EQ(segment.GetOwnStyle().color, color) << step;
        EXPECT_EQ(segment.GetOwnStyle().width, width) << step;
        EXPECT_EQ(segment.GetLineWidth(), width) << step;
    };
    expectStyle(*s, 0, blank.color, blank.width, "made");
    s->TakeStyle(&f.box, nullptr);
    expectStyle(*s, CLineStyle::kMaskColor, 0x00FF00, 0.3, "taken from the box");
    s->TakeStyle(nullptr, nullptr);
    expectStyle(*s, 0, 0x00FF00, 0.3, "mask cleared");
    CQVConnectorSegment* copy = f.Segment(0, 0, 1, 0);
    copy->TakeStyle(nullptr, s);
    expectStyle(*copy, 0, 0x00FF00, 0.3, "copied");
    s->TakeStyle(&f.box, nullptr);
    s->ClearStyleIfDifferent(nullptr, empty);
    expectStyle(*s, 0, 0x00FF00, 0.3, "cleared as different");
    s->TakeStyle(nullptr, empty);
    expectStyle(*s, 0, blank.color, blank.width, "copied from an empty one");
    EXPECT_EQ(s->GetOwnStyle().style, blank.style);
}

// Layouts make more or fewer segments than the one before: each one made starts from nothing
// of the segment it replaces, and what no segment takes goes with the connector.
TEST(Connector, LayoutsOfOtherCountsMakeFreshSegments)
{
    SFixture f;
    XPtr<CFakeConnector> second(new CFakeConnector);
    f.position->connectors[1] = second;
    CQVConnector& c = f.box.GetConnector();
    for (const int count : {3, 1, 4, 0, 2, 5}) {
        c.DeleteAll();
        std::vector<CQVConnectorSegment*> made;
        for (int i = 0; i < count; ++i) {
            auto* s = dynamic_cast<CQVConnectorSegment*>(c.CreateSegment(nullptr, i % 2));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetConnector(), i % 2 == 0 ? f.connector.Get() : second.Get());
            EXPECT_EQ(s->GetFlags(), 0) << count;
            EXPECT_EQ(s->GetLinkedSegment(), nullptr) << count;
            EXPECT_EQ(s->GetOwnStyle().mask, 0u) << count;
            EXPECT_EQ(s->GetOwnStyle().color, 0u) << count;
            EXPECT_FALSE(s->IsSelected(nullptr)) << count;
            // State for the next layout not to find.
            s->TakeStyle(&f.box, nullptr);
            s->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, true);
            s->SetSelected(true);
            s->SetLinked(made.empty() ? nullptr : made.back());
            made.push_back(s);
        }
        ASSERT_EQ(c.GetSegmentCount(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(c.GetConnectorSegment(i), made[static_cast<size_t>(i)]);
        }
    }
}

// The connector keeps its bounds between reads; every change of a segment's place, of what is
// left out of the bounds, and of the segments themselves shows in the next read.
TEST(Connector, KeptBoundsFollowEveryChangeOfTheSegments)
{
    SFixture f;
    CQVConnector& c = f.box.GetConnector();
    CQVConnectorSegment* a = f.Segment(0, 0, 1, 0);
    CQVConnectorSegment* b = f.Segment(1, 0, 1, 2);
    // The union of the counted segments, read from the segments themselves.
    const auto counted = [&c] {
        CDRect all;
        bool any = false;
        for (int i = 0; i < c.GetSegmentCount(); ++i) {
            const CQVConnectorSegment* s = c.GetConnectorSegment(i);
            if ((s->GetFlags() & CQVConnectorSegment::kFlagOutOfBounds) != 0) {
                continue;
            }
            CDRect r;
            s->GetRect(r);
            if (any) {
                all.UnionWith(r);
            } else {
                all = r;
                any = true;
            }
        }
        return all;
    };
    const auto same = [](const CDRect& x, const CDRect& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"points", [&] { a->SetPoints(-3, 5, 4, 5); }},
        {"left out", [&] { a->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, true); }},
        {"other flag", [&] { b->SetFlag(CQVConnectorSegment::kFlagNoEndArrow, true); }},
        {"back in", [&] { a->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, false); }},
        {"connector moved", [&] { c.Offset(0.25, -1.5); }},
        {"segment moved", [&] { b->Offset(10, 10); }},
        {"new segment", [&] { f.Segment(-7, -7, -6, -7); }},
        {"made, not placed", [&] { c.CreateSegment(nullptr, 0); }},
        {"moved by infinity", [&] { c.Offset(inf, 0); }},
        {"all left out",
         [&] {
             for (int i = 0; i < c.GetSegmentCount(); ++i) {
                 c.GetConnectorSegment(i)->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, true);
             }
         }},
        {"none counted, moved", [&] { c.Offset(2, 2); }},
        {"deleted", [&] { c.DeleteAll(); }},
        {"made again", [&] { f.Segment(2, 2, 3, 3); }},
    };
    for (const auto& [what, change] : changes) {
        CDRect before;
        c.GetBounds(before, false);  // kept for the next read
        change();
        CDRect after;
        c.GetBounds(after, false);
        EXPECT_TRUE(same(after, counted())) << what;
    }
}

TEST(Connector, DrawsAllShadowsBeforeAllLines)
{
    SFixture f;
    XPtr<CFakeConnector> second(new CFakeConnector);
    f.position->connectors[1] = second;
    f.connector->flags = 0;  // no arrows shown
    second->flags = 0;
    f.connector->shadow = CShadowStyle(CShadowStyle::kAllFieldsMask);
    f.connector->shadow.style = CShadowStyle::kShadowDrop;
    f.connector->shadow.offsetX = 0.05;
    f.connector->shadow.shadowColor = 0x0000FF;
    f.Segment(3, 3, 3, 3);  // zero length: no shadow
    f.Segment(1, 1, 3, 1)->SetEndJoin(nsLayout::kJoinBox);
    f.Segment(3, 1, 3, 2, 1);
    ChartDrawContext context;
    const auto p = Draw(f.box.GetConnector(), &context);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].penColor, QColor(255, 0, 0));
    EXPECT_EQ(p[1].penColor, QColor(255, 0, 0));  // the first line's shadow, shared
    EXPECT_EQ(p[2].penColor, QColor(0, 0, 255));
    EXPECT_EQ(p[3].penColor, QColor(0, 0, 255));
    EXPECT_EQ(f.connector->shadowReads, 1);
    EXPECT_EQ(second->shadowReads, 0);
    // A line join extends its end by half the line; a box join stops at the box.
    EXPECT_NEAR(p[2].points[0].x(), 99, 1e-9);
    EXPECT_NEAR(p[2].points[1].x(), 300, 1e-9);

    // A hidden line is drawn only when the chart shows hidden lines.
    f.connector->flags |= kConnectorModeBit;
    second->flags |= kConnectorModeBit;
    EXPECT_TRUE(Draw(f.box.GetConnector(), &context).empty());
    f.chart.SetShowHiddenLines(true);
    EXPECT_EQ(Draw(f.box.GetConnector(), &context).size(), 4u);

    // No line style: nothing at all.
    f.connector->style.style = kPenNone;
    second->style.style = kPenNone;
    EXPECT_TRUE(Draw(f.box.GetConnector(), &context).empty());
}

namespace {

// A connector of a project: its style reads are counted, and changing its width here is a
// change behind the model's back (the change stamp does not move).
class CKeptConnector final : public qvtest::CFakeEntity<XChConnector> {
public:
    CKeptConnector(CDataUnknown* owner, int32_t id, double lineWidth)
        : CFakeEntity(owner, id, kTypeConstant), width(lineWidth)
    {
    }
    bool GetLineStyle(CLineStyle& out, uint8_t) override
    {
        ++reads;
        out.mask &= CLineStyle::kMaskWidth | (givesColour ? CLineStyle::kMaskColor : 0u);
        out.width = width;
        out.color = colour;
        return true;
    }

    double width;
    COLORREF colour = 0x00336699;
    bool givesColour = true;
    int reads = 0;
};

// A position of a project whose connectors and link kind change behind the model's back.
class CKeptPosition final : public qvtest::CFakeEntity<XChPosition> {
public:
    CKeptPosition(CDataUnknown* owner, int32_t id) : CFakeEntity(owner, id, kTypeConstant) {}
    bool FindConnector(int32_t id, XPtr<XChConnector>* out) override
    {
        ++lookups;
        const auto it = connectors.find(id);
        XPtr<XChConnector> found(it == connectors.end() ? nullptr : it->second.Get());
        if (out != nullptr) {
            *out = found;
        }
        return !found.IsNull();
    }
    int32_t GetLinkKind() override { return kind; }

    std::map<int, XPtr<CKeptConnector>> connectors;
    int32_t kind = kLinkSubordinate;
    int lookups = 0;
};

class ConnectorReuseTest : public qvtest::CProjectTest {
protected:
    ConnectorReuseTest()
    {
        m_project = MakeProject();
        m_position = XPtr<CKeptPosition>(new CKeptPosition(m_project.Get(), 1));
        m_first = XPtr<CKeptConnector>(new CKeptConnector(m_project.Get(), 0, 0.02));
        m_second = XPtr<CKeptConnector>(new CKeptConnector(m_project.Get(), 0, 0.04));
        m_position->connectors[0] = m_first;
        m_box.SetPosition(m_position.Get());
    }
    ~ConnectorReuseTest() override { m_box.GetConnector().DeleteAll(); }

    // A layout's worth: the old segments go, one is made for the key and placed.
    CQVConnectorSegment* Relayout(int key)
    {
        CQVConnector& connector = m_box.GetConnector();
        connector.DeleteAll();
        auto* s = dynamic_cast<CQVConnectorSegment*>(connector.CreateSegment(nullptr, key));
        s->SetPoints(0, 0, 2, 0);
        return s;
    }
    double HalfHeight(const CQVConnectorSegment& s) const
    {
        CDRect bounds;
        s.GetRect(bounds);
        return bounds.Height() / 2;
    }
    void MoveModelStamp() { m_others.push_back(MakeProject()); }

    XPtr<CProject> m_project;
    std::vector<XPtr<CProject>> m_others;
    XPtr<CKeptPosition> m_position;
    XPtr<CKeptConnector> m_first;
    XPtr<CKeptConnector> m_second;
    CQVChart m_chart;
    CQVGroupBox m_box{&m_chart};
};

}  // namespace

// A layout of an unchanged model makes the same segments again: each takes the connector and
// width the one before it found, and nothing else of it. Any model change, or another key,
// looks them up afresh.
TEST_F(ConnectorReuseTest, SegmentsMadeAgainTakeConnectorAndWidthOnlyWhileTheModelStandsStill)
{
    CQVConnectorSegment* s = Relayout(0);
    EXPECT_EQ(s->GetConnector(), m_first.Get());
    EXPECT_NEAR(HalfHeight(*s), 0.01, 1e-12);
    EXPECT_EQ(m_position->lookups, 1);
    EXPECT_EQ(m_first->reads, 1);
    s->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, true);
    s->SetLinked(s);
    s->TakeStyle(nullptr, s);

    // Behind the model's back: the next layout does not see it.
    m_position->connectors[0] = m_second;
    s = Relayout(0);
    EXPECT_EQ(s->GetConnector(), m_first.Get());
    EXPECT_NEAR(HalfHeight(*s), 0.01, 1e-12);
    EXPECT_EQ(m_position->lookups, 1);
    EXPECT_EQ(m_first->reads, 1);
    EXPECT_EQ(s->GetFlags(), 0);
    EXPECT_EQ(s->GetLinkedSegment(), nullptr);
    EXPECT_EQ(s->GetOwnStyle().mask, 0u);

    MoveModelStamp();
    s = Relayout(0);
    EXPECT_EQ(s->GetConnector(), m_second.Get());
    EXPECT_NEAR(HalfHeight(*s), 0.02, 1e-12);
    EXPECT_EQ(m_position->lookups, 2);

    // The width alone follows the model too.
    m_second->width = 0.08;
    s = Relayout(0);
    EXPECT_NEAR(HalfHeight(*s), 0.02, 1e-12);
    MoveModelStamp();
    s = Relayout(0);
    EXPECT_NEAR(HalfHeight(*s), 0.04, 1e-12);
    EXPECT_EQ(m_position->lookups, 3);

    // Another key in the same place is looked up; no connector is an answer kept too.
    s = Relayout(5);
    EXPECT_EQ(s->GetConnector(), nullptr);
    EXPECT_EQ(m_position->lookups, 4);
    s = Relayout(5);
    EXPECT_EQ(s->GetConnector(), nullptr);
    EXPECT_EQ(m_position->lookups, 4);
    EXPECT_NEAR(HalfHeight(*s), 1.0 / 144, 1e-12);
}

// The colour comes with the width in one read and is kept with it for the model state: the
// search for overlapping lines takes both from the segment. A model change, or a connector that
// gives no colour, leaves it to be read again or taken from the own style.
TEST_F(ConnectorReuseTest, ColourIsKeptWithTheWidthWhileTheModelStandsStill)
{
    CQVConnectorSegment* s = Relayout(0);
    uint32_t colour = 0;
    double width = 0.0;
    ASSERT_TRUE(s->GetKeptColourAndWidth(colour, width));
    EXPECT_EQ(colour, 0x00336699u);
    EXPECT_DOUBLE_EQ(width, 0.02);
    EXPECT_EQ(m_first->reads, 1);
    EXPECT_EQ(s->GetEffectiveLineStyle().color, colour);

    MoveModelStamp();
    EXPECT_FALSE(s->GetKeptColourAndWidth(colour, width));
    m_first->givesColour = false;
    m_first->width = 0.06;
    EXPECT_DOUBLE_EQ(s->GetLineWidth(), 0.06);
    ASSERT_TRUE(s->GetKeptColourAndWidth(colour, width));
    EXPECT_EQ(colour, s->GetOwnStyle().color);
    EXPECT_DOUBLE_EQ(width, 0.06);
    EXPECT_EQ(s->GetEffectiveLineStyle().color, colour);

    // Carried to the segment made in its place by the next layout of the same model.
    s = Relayout(0);
    ASSERT_TRUE(s->GetKeptColourAndWidth(colour, width));
    EXPECT_DOUBLE_EQ(width, 0.06);

    // Without a connector nothing is kept: a reader asks the segment itself.
    s = Relayout(5);
    EXPECT_FALSE(s->GetKeptColourAndWidth(colour, width));
}

// Segments are matched in the order made: a first segment of another key takes nothing of the
// first one of the last layout, and what no segment takes is released with the next layout.
TEST_F(ConnectorReuseTest, SegmentsAreMatchedInTheOrderMadeAndLeftoversReleased)
{
    m_position->connectors[1] = m_second;
    CQVConnector& connector = m_box.GetConnector();
    connector.CreateSegment(nullptr, 0);
    connector.CreateSegment(nullptr, 1);
    EXPECT_EQ(m_position->lookups, 2);
    connector.DeleteAll();
    EXPECT_EQ(connector.CreateSegment(nullptr, 1)->AsConnectorSegment()->GetConnector(),
              m_second.Get());
    EXPECT_EQ(m_position->lookups, 3);
    const auto references = [](CKeptConnector& c) {
        const int count = c.AddRef() - 1;
        c.Release();
        return count;
    };
    // The second segment of the last layout still holds its connector, until the next one.
    const int held = references(*m_second);
    connector.DeleteAll();
    EXPECT_EQ(references(*m_second), held - 1);
}

// The walks ask every child's link kind; a position of a project answers it once per model
// state, and a box given another position asks that one.
TEST_F(ConnectorReuseTest, TheLinkKindIsKeptForAModelStateOfAPositionOfAProject)
{
    EXPECT_FALSE(m_box.IsCoBox());
    m_position->kind = kLinkCoBox;
    EXPECT_FALSE(m_box.IsCoBox());
    MoveModelStamp();
    EXPECT_TRUE(m_box.IsCoBox());

    XPtr<CKeptPosition> other(new CKeptPosition(m_project.Get(), 2));
    m_box.SetPosition(other.Get());
    EXPECT_FALSE(m_box.IsCoBox());
    m_box.SetPosition(nullptr);
    EXPECT_EQ(m_box.GetPositionKind(), kLinkUnbound);
    m_box.SetPosition(m_position.Get());
}
