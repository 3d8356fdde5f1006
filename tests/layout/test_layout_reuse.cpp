// A layout of a chart whose inputs did not change keeps what the last pass computed; after any
// edit the chart must come out exactly as a full layout, and as a scene built afresh, lays it
// out: the same boxes, connecting and auxiliary lines, free objects and page.

#include <gtest/gtest.h>

#include <QImage>
#include <QRectF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../storage/xml/ContentChartBuilder.h"
#include "../storage/xml/ContentReadFixture.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVBoxCommands.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "core/ChangeStamp.h"
#include "core/CurrentChart.h"
#include "entities/CDrawing.h"
#include "layout/CLayoutInfo.h"
#include "layout/makers/MakerPool.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/CQVFreeObj.h"
#include "scene/ChartPicture.h"
#include "storage/FileResult.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CChartStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "text/page/PageSettings.h"

// A named namespace: the sources of this area compile together, and the directive must not
// reach the others.
namespace layoutreuse {

using namespace ywx;

// Where a layout left everything a chart draws.
struct SLaidOutScene {
    std::vector<CDRect> boxes;
    std::vector<CDPoint> connectors;
    std::vector<std::vector<CDPoint>> auxLines;
    std::vector<CDRect> freeObjects;
    CDRect extent;
    CDSize content;
    CDRect frameMargins;
    QRectF pageFrame;
};

SLaidOutScene LaidOutSceneOf(CQVChart& chart)
{
    SLaidOutScene out;
    if (CQVGroupBox* root = chart.GetRootGroupBox()) {
        root->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                CDRect r;
                static_cast<SLaidOutScene*>(context)->boxes.push_back(box->GetRect(r));
            },
            kWalkHidden | kWalkCollapsed | kWalkInner, &out);
    }
    std::vector<CQVConnectorSegment*> segments;
    chart.CollectConnectorSegments(segments);
    for (const CQVConnectorSegment* segment : segments) {
        out.connectors.push_back(segment->GetStartPoint());
        out.connectors.push_back(segment->GetEndPoint());
    }
    for (const CQVAuxLine* line : chart.GetAuxLines()) {
        out.auxLines.push_back(line->GetPoints());
    }
    for (CQVFreeObjList* list : {&chart.GetPageFreeObjects(), &chart.GetChartFreeObjects()}) {
        for (const CQVFreeObj* object : *list) {
            CDRect r;
            out.freeObjects.push_back(object->GetRect(r));
        }
    }
    out.extent = chart.GetExtent();
    out.content = chart.GetContentSize();
    out.frameMargins = chart.GetFrameMargins();
    out.pageFrame = chart.GetOutputPageFrame();
    return out;
}

// Compares two scenes part by part, naming the first place they differ.
void ExpectSameScene(const SLaidOutScene& a, const SLaidOutScene& b, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(a.boxes.size(), b.boxes.size());
    for (size_t i = 0; i < a.boxes.size(); ++i) {
        ASSERT_TRUE(a.boxes[i] == b.boxes[i]) << "box " << i;
    }
    ASSERT_EQ(a.connectors.size(), b.connectors.size());
    for (size_t i = 0; i < a.connectors.size(); ++i) {
        ASSERT_TRUE(a.connectors[i] == b.connectors[i]) << "connecting line point " << i;
    }
    ASSERT_EQ(a.auxLines.size(), b.auxLines.size());
    for (size_t i = 0; i < a.auxLines.size(); ++i) {
        ASSERT_TRUE(a.auxLines[i] == b.auxLines[i]) << "auxiliary line " << i;
    }
    ASSERT_EQ(a.freeObjects.size(), b.freeObjects.size());
    for (size_t i = 0; i < a.freeObjects.size(); ++i) {
        ASSERT_TRUE(a.freeObjects[i] == b.freeObjects[i]) << "free object " << i;
    }
    EXPECT_TRUE(a.extent == b.extent);
    EXPECT_TRUE(a.content == b.content);
    EXPECT_TRUE(a.frameMargins == b.frameMargins);
    EXPECT_EQ(a.pageFrame, b.pageFrame);
}

bool SameScene(const SLaidOutScene& a, const SLaidOutScene& b)
{
    return a.boxes == b.boxes && a.connectors == b.connectors && a.auxLines == b.auxLines &&
           a.freeObjects == b.freeObjects && a.extent == b.extent && a.content == b.content &&
           a.frameMargins == b.frameMargins && a.pageFrame == b.pageFrame;
}

class LayoutReuseTest : public qvtest::ContentReadTest {
public:
    // Public for the table of edits.
    void SetUp() override
    {
        qvtest::EnsureGuiApp();
        qvtest::CContentChartBuilder builder(11);
        builder.SetMixedArrangements(true);
        ASSERT_EQ(Load(builder.Generate(160)), kFileOk);
        ASSERT_TRUE(GetCurrentChart(*m_project, &m_model));
        m_chart = std::make_unique<CQVChart>(m_model.Get());
        m_chart->Rebuild();
        ASSERT_TRUE(m_chart->IsLaidOut());
        ASSERT_FALSE(m_chart->GetAuxLines().IsEmpty());
        ASSERT_FALSE(m_chart->GetChartFreeObjects().IsEmpty() &&
                     m_chart->GetPageFreeObjects().IsEmpty());
    }

    CChart* Model() const { return dynamic_cast<CChart*>(m_model.Get()); }

    // The position of the n-th box of the full walk that shows a person.
    CPosition* NthBoxPosition(size_t n) const
    {
        CQVBoxList boxes;
        m_chart->CollectBoxes(boxes, false);
        size_t seen = 0;
        for (CQVBox* box : boxes) {
            auto* position = dynamic_cast<CPosition*>(box->GetPosition());
            if (position != nullptr && !box->IsCoBox() && PersonOf(position) && seen++ == n) {
                return position;
            }
        }
        return nullptr;
    }

    static void SetName(CPosition* position, const QString& text)
    {
        XPtr<XChFieldVal> value;
        const XPtr<XChPerson> person = PersonOf(position);
        ASSERT_TRUE(person &&
                    person->FindFieldValue(qvtest::CContentChartBuilder::kFieldName, value) &&
                    value);
        value->AsDataObject()->SetName(XVariant::InitString(text));
    }

    // Lays the chart out as a view does after an edit, then checks it against a full layout of
    // the same scene and against a scene built afresh; and that the edit moved something.
    void ExpectAsFullLayout(const std::string& what)
    {
        m_chart->Layout(CLayoutInfo());
        const SLaidOutScene incremental = LaidOutSceneOf(*m_chart);
        EXPECT_FALSE(SameScene(incremental, m_before)) << what << " changed nothing";
        m_chart->LayoutFull(CLayoutInfo());
        ExpectSameScene(incremental, LaidOutSceneOf(*m_chart), what + ", against a full layout");
        CQVChart fresh(m_model.Get());
        fresh.PageViewOptions() = m_chart->GetPageViewOptions();
        fresh.Rebuild();
        ExpectSameScene(incremental, LaidOutSceneOf(fresh), what + ", against a new scene");
        // Nothing changed since: the next layout keeps it all.
        m_chart->Layout(CLayoutInfo());
        EXPECT_TRUE(m_chart->KeptLastLayout()) << what;
        ExpectSameScene(incremental, LaidOutSceneOf(*m_chart), what + ", kept");
    }

    void Remember() { m_before = LaidOutSceneOf(*m_chart); }

    // Every box's active arrangement is whole; some boxes keep another by its size alone.
    void ExpectWholeActive(const std::string& what) const
    {
        SCOPED_TRACE(what);
        CQVBoxList boxes;
        m_chart->CollectBoxes(boxes, true);
        size_t sizesAlone = 0;
        for (CQVBox* box : boxes) {
            const CQVBoxLayoutInfo* active = box->GetActiveLayout();
            ASSERT_TRUE(active == nullptr || !active->IsSummary());
            for (int slot : {0, 1}) {
                const CQVBoxLayoutInfo* kept = box->GetCachedLayout(slot);
                if (kept != nullptr && kept->IsSummary()) {
                    ++sizesAlone;
                    EXPECT_EQ(kept->GetElementCount(), 0);
                }
            }
        }
        EXPECT_GT(sizesAlone, 0u);
    }

    // The chart as a picture, and as a scene built afresh with the same view options draws it.
    static constexpr int kPictureSide = 1200;
    void ExpectDrawnAsANewScene(const std::string& what)
    {
        SCOPED_TRACE(what);
        CQVChart fresh(m_model.Get());
        fresh.PageViewOptions() = m_chart->GetPageViewOptions();
        fresh.SetExpandAll(m_chart->IsExpandAll());
        fresh.Rebuild();
        const QImage drawn = RenderChartPicture(*m_chart, true, kPictureSide);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_TRUE(drawn == RenderChartPicture(fresh, true, kPictureSide));
    }

    XPtr<XChart> m_model;
    std::unique_ptr<CQVChart> m_chart;
    SLaidOutScene m_before;
};

TEST_F(LayoutReuseTest, AnUnchangedChartKeepsItsLayout)
{
    const SLaidOutScene first = LaidOutSceneOf(*m_chart);
    const uint64_t stamp = GetModelChangeStamp();
    // The build laid the chart out (and set its zoom for the screen): the next layout keeps it.
    m_chart->Layout(CLayoutInfo());
    EXPECT_TRUE(m_chart->KeptLastLayout());
    EXPECT_EQ(GetModelChangeStamp(), stamp);
    ExpectSameScene(first, LaidOutSceneOf(*m_chart), "kept");

    // A request unlike the last one, or one that brings page settings, runs every pass.
    CLayoutInfo withMinimum;
    withMinimum.SetMinimumSize(CDSize(1, 1));
    m_chart->Layout(withMinimum);
    EXPECT_FALSE(m_chart->KeptLastLayout());
    PageSettings settings;
    m_chart->GetPageSettings(settings);
    CLayoutInfo withSettings;
    withSettings.SetReason(CLayoutInfo::kReasonPageSettings);
    withSettings.SetPageSettings(&settings);
    m_chart->Layout(withSettings);
    EXPECT_FALSE(m_chart->KeptLastLayout());
    ExpectSameScene(first, LaidOutSceneOf(*m_chart), "laid out again");
}

// The blocks of the layout makers' runs are given back when a pass has done with them, before
// it builds the scene's index and line searches.
TEST_F(LayoutReuseTest, ALayoutPassLeavesNoMakerBlocksBehind)
{
    m_chart->LayoutFull(CLayoutInfo());
    EXPECT_EQ(nsLayout::CMakerPool::SpareBytes(), 0u);
}

// Of a box's arrangement at its own width only the size is kept once the box is arranged at its
// level's width. Layouts that take such a one up again, by the same inputs or by its width, must
// leave every box's active arrangement whole and draw the chart as a scene built afresh does.
TEST_F(LayoutReuseTest, BoxesKeepOneWholeArrangementAndLayoutsLeaveTheActiveOneWhole)
{
    auto expectWholeActive = [this](const std::string& what) { ExpectWholeActive(what); };
    const QImage built = RenderChartPicture(*m_chart, true, kPictureSide);
    ASSERT_FALSE(built.isNull());
    const SLaidOutScene first = LaidOutSceneOf(*m_chart);
    expectWholeActive("built");

    // A full layout with the model unchanged finds both arrangements by their inputs.
    CLayoutInfo withMinimum;
    withMinimum.SetMinimumSize(CDSize(1, 1));
    m_chart->Layout(withMinimum);
    ASSERT_FALSE(m_chart->KeptLastLayout());
    expectWholeActive("a full layout");
    // A partial layout finds them by their widths.
    CLayoutInfo partial;
    partial.SetReason(CLayoutInfo::kReasonViewPageSize);
    partial.SetRebuildContent(false);
    m_chart->Layout(partial);
    expectWholeActive("a partial layout");
    ExpectSameScene(first, LaidOutSceneOf(*m_chart), "laid out again");
    EXPECT_TRUE(RenderChartPicture(*m_chart, true, kPictureSide) == built);

    // A longer name makes a level wider: boxes of it left at their own width before are now
    // widened, and the other way round.
    Remember();
    {
        CDoingScope doing(m_project.Get());
        SetName(NthBoxPosition(5), QStringLiteral("A name much longer than any other one"));
    }
    ExpectAsFullLayout("a value");
    expectWholeActive("after an edit");
    ExpectDrawnAsANewScene("after an edit");
}

// The widest box of a level is widened while a collapsed branch with a wider box shows, and is
// the widest again once the branch no longer shows, with the model unchanged: the layout takes
// up the size it kept of the box's own arrangement and then builds that arrangement again.
TEST_F(LayoutReuseTest, ABoxNoLongerWidenedHasItsOwnArrangementBuiltAgain)
{
    CPosition* wide = nullptr;
    CPosition* manager = nullptr;
    for (size_t n = 1; manager == nullptr; ++n) {
        wide = NthBoxPosition(n);
        ASSERT_NE(wide, nullptr);
        CQVGroupBox* box = m_chart->FindBoxByPosition(wide, kWalkHidden);
        ASSERT_NE(box, nullptr);
        CQVBox* superior = box->FindSuperiorBox(false);
        if (superior != nullptr && superior->FindSuperiorBox(false) != nullptr) {
            manager = dynamic_cast<CPosition*>(superior->GetPosition());
        }
    }
    {
        CDoingScope doing(m_project.Get());
        SetName(wide, QStringLiteral("A name much longer than any other one in the whole chart"));
        manager->SetStoredStateBits(kStateCollapsed, true);
    }
    CQVChangeNotice notice;
    notice.code = CQVChangeNotice::kChartChanged;
    m_chart->OnModelChange(notice);
    m_chart->Layout(CLayoutInfo());
    const SLaidOutScene collapsed = LaidOutSceneOf(*m_chart);
    const QImage drawn = RenderChartPicture(*m_chart, true, kPictureSide);

    m_chart->SetExpandAll(true);
    m_chart->Layout(CLayoutInfo());
    EXPECT_FALSE(SameScene(collapsed, LaidOutSceneOf(*m_chart)));
    ExpectWholeActive("expanded");
    ExpectDrawnAsANewScene("expanded");

    m_chart->SetExpandAll(false);
    m_chart->Layout(CLayoutInfo());
    ASSERT_FALSE(m_chart->KeptLastLayout());
    ExpectWholeActive("collapsed again");
    // (The boxes of the collapsed branch keep where the expanded layout put them.)
    EXPECT_TRUE(RenderChartPicture(*m_chart, true, kPictureSide) == drawn);
    ExpectDrawnAsANewScene("collapsed again");
}

TEST_F(LayoutReuseTest, TheSceneMovedFromOutsideIsLaidOutAgain)
{
    const SLaidOutScene first = LaidOutSceneOf(*m_chart);
    CQVGroupBox* box = m_chart->FindBoxByPosition(NthBoxPosition(3), kWalkHidden);
    ASSERT_NE(box, nullptr);
    box->OffsetBy(5.0, 5.0);
    m_chart->Layout(CLayoutInfo());
    EXPECT_FALSE(m_chart->KeptLastLayout());
    ExpectSameScene(first, LaidOutSceneOf(*m_chart), "moved back");

    // View options the passes read count as inputs.
    m_chart->PageViewOptions().useMinimumMargins = true;
    Remember();
    ExpectAsFullLayout("minimum margins");
    m_chart->PageViewOptions().useMinimumMargins = false;
    Remember();
    ExpectAsFullLayout("page margins again");
}

TEST_F(LayoutReuseTest, EachKindOfEditComesOutAsAFullLayout)
{
    // An edit that changes which elements the scene holds (an arrangement's groups, a branch
    // under another manager) has the scene built anew, as the views have it; the others are
    // laid out in the scene they were made in.
    struct SEdit {
        const char* what;
        std::function<void(LayoutReuseTest&)> apply;
        bool rebuilds = false;
    };
    const std::vector<SEdit> edits = {
        {"a value",
         [](LayoutReuseTest& t) {
             SetName(t.NthBoxPosition(5), QStringLiteral("A name much longer than any other one"));
         }},
        {"a box style",
         [](LayoutReuseTest& t) {
             XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> style(CBoxStyle::kMaskShape |
                                                               CBoxStyle::kMaskFrameStyle);
             style.shape = CBoxStyle::kShapeCircle;
             style.frameStyle = CBoxStyle::kFrameQuadSingle;
             t.NthBoxPosition(7)->SetStyle(style);
         }},
        {"a layout option",
         [](LayoutReuseTest& t) {
             CPosition* manager = nullptr;
             for (size_t n = 0; manager == nullptr; ++n) {
                 CPosition* position = t.NthBoxPosition(n);
                 ASSERT_NE(position, nullptr);
                 if (position->Children().size() >= 2) {
                     manager = position;
                 }
             }
             CBranchLayout branch(CBranchLayout::kMaskStyle);
             branch.style = CBranchLayout::kBranchOneColumnLeft;
             ApplyBranchLayoutToPosition(manager, branch);
         },
         true},
        {"an auxiliary line's end box",
         [](LayoutReuseTest& t) {
             const CQVAuxLine* line = *t.m_chart->GetAuxLines().begin();
             ASSERT_NE(line->GetToBox(), nullptr);
             auto* position = dynamic_cast<CPosition*>(line->GetToBox()->GetPosition());
             ASSERT_NE(position, nullptr);
             XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> style(CBoxStyle::kMaskShape);
             style.shape = CBoxStyle::kShapeCircle;
             position->SetStyle(style);
         }},
        {"a moved branch",
         [](LayoutReuseTest& t) {
             CPosition* branch = t.NthBoxPosition(20);
             CPosition* to = t.NthBoxPosition(2);
             ASSERT_TRUE(branch && to);
             t.Model()->ReparentPosition(branch, to, true);
         },
         true},
        // Last: with every box the size of the largest, most edits of one box move nothing.
        {"a chart setting",
         [](LayoutReuseTest& t) {
             // Every box takes the size of the largest.
             XPropAuto<CPropT<CChartStyle, kPropChartStyle>> style(CChartStyle::kMaskFlagsAndRatio);
             ASSERT_TRUE(t.Model()->GetStyle(style, 0));
             style.mask = CChartStyle::kMaskFlagsAndRatio;
             style.flagA = style.flagA != 0 ? 0 : 1;
             t.Model()->SetStyle(style);
         }},
    };
    for (const SEdit& edit : edits) {
        Remember();
        {
            CDoingScope doing(m_project.Get());
            edit.apply(*this);
        }
        if (HasFatalFailure()) {
            return;
        }
        if (edit.rebuilds) {
            CQVChangeNotice notice;
            notice.code = CQVChangeNotice::kChartChanged;
            m_chart->OnModelChange(notice);
        }
        ExpectAsFullLayout(edit.what);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(LayoutReuseTest, AddedAndRemovedBoxesComeOutAsAFullLayout)
{
    constexpr int32_t kNewId = 900001;
    CPosition* owner = NthBoxPosition(4);
    ASSERT_NE(owner, nullptr);
    Remember();
    CPosition* made = nullptr;
    {
        CDoingScope doing(m_project.Get());
        made = Model()->CreateChildPosition(owner, kNewId);
    }
    ASSERT_NE(made, nullptr);
    CQVChangeNotice added;
    added.code = CQVChangeNotice::kPositionsChanged;
    added.added = {made};
    m_chart->OnModelChange(added);
    ASSERT_EQ(added.code, CQVChangeNotice::kHandled);
    ASSERT_NE(m_chart->FindBoxByPosition(made, kWalkHidden), nullptr);
    ExpectAsFullLayout("an added box");

    Remember();
    XPtr<CPosition> hold(made);
    {
        CDoingScope doing(m_project.Get());
        Model()->RemovePositionFromChart(made);
    }
    CQVChangeNotice removed;
    removed.code = CQVChangeNotice::kPositionsChanged;
    removed.removed = {made};
    m_chart->OnModelChange(removed);
    ASSERT_EQ(removed.code, CQVChangeNotice::kHandled);
    ExpectAsFullLayout("a removed box");
}

TEST_F(LayoutReuseTest, AMovedFreeObjectComesOutAsAFullLayout)
{
    CQVFreeObj* object = m_chart->GetChartFreeObjects().IsEmpty()
                             ? *m_chart->GetPageFreeObjects().begin()
                             : *m_chart->GetChartFreeObjects().begin();
    auto* drawing = dynamic_cast<CDrawing*>(object->GetData());
    ASSERT_NE(drawing, nullptr);
    CDRect bounds;
    object->GetRect(bounds);
    Remember();
    {
        CDoingScope doing(m_project.Get());
        drawing->SetBounds(
            CDRect(bounds.left + 3, bounds.top + 2, bounds.right + 4, bounds.bottom + 2.5));
    }
    CQVChangeNotice notice;
    notice.code = CQVChangeNotice::kDrawingsChanged;
    m_chart->OnModelChange(notice);
    ExpectAsFullLayout("a free object");
}

}  // namespace layoutreuse
