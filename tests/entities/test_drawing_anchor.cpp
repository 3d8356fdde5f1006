/*
 * These tests check what a drawing is anchored to and how that binding is made, changed, written
 * and undone. The fixture builds one chart with three sub-charts, two of them showing the same
 * record, so a position id means something only together with a sub-chart. The tests set anchor
 * properties or styles on a drawing, then compare its anchor object with the two lists the chart
 * keeps, one for bound drawings and one for free ones. They also cover the links back from the
 * anchor: who is told of a change and what is deleted along with it.
 */
#include <gtest/gtest.h>

#include "core/CProject.h"
#include "entities/DrawingFixture.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CShadowStyle.h"
#include "undo/CreateLabel.h"

namespace qvtest {
namespace {

// Both the main and the second sub-chart get a box with this id, so a lookup by id alone could not
// tell m_box from m_otherBox.
constexpr int32_t kBoxId = 25;
constexpr int32_t kOtherSubChartId = 77;
constexpr int32_t kEmptySubChartId = 78;

// Collects the anchor properties a drawing writes.
class CAnchorWriter final : public XAction {
public:
    explicit CAnchorWriter(int32_t version) : m_version(version) {}
    void OnProperty(int32_t id, const void* value, int32_t) override
    {
        // The id is checked before the value is read, because the cast to int32_t below fits these
        // four properties but not others, such as the bounds, which are doubles.
        if (id == kDrawingPropSubChart || id == kDrawingPropPosition || id == kDrawingPropAuxLine ||
            id == kDrawingPropLine) {
            // Entries keep the order of writing, so a comparison checks order as well as content.
            // A position property with id 154 and value 25 is kept as "154=25".
            m_anchor.push_back(std::to_string(id) + "=" +
                               std::to_string(*static_cast<const int32_t*>(value)));
        }
    }
    // Version 0 is handed out as a null pointer, meaning no format version at all. Otherwise the
    // pointer refers to the member and is good only while the writer lives.
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }
    int32_t m_version;
    std::vector<std::string> m_anchor;
};

std::vector<std::string> AnchorWritten(CDrawing* drawing, int32_t version)
{
    CAnchorWriter writer(version);
    drawing->WriteProperties(writer);
    return writer.m_anchor;
}

class DrawingAnchorTest : public DrawingTest {
protected:
    DrawingAnchorTest()
    {
        CSetUpScope setUp(*m_project);
        m_chart = MakeChart();
        // The main sub-chart is found under the chart's own id, but drawings in these tests are
        // bound to it with kTypeNone.
        m_main = SubChart(m_chart, m_chart->GetId());
        m_box = AddBox(m_root, kBoxId);
        // A second sub-chart that shows the same record, and one that does not.
        m_other = m_project->CreateObject(m_chart, kTypeSubChart, kOtherSubChartId, nullptr);
        // The root position takes the next free id, so it cannot clash with the roots made before
        // it. The box with the shared record then hangs below it.
        CDataUnknown* otherRoot = m_project->CreateObject(
            m_other, kTypePosition, m_project->PeekNextId(kTypePosition), nullptr);
        m_otherBox = AddBox(otherRoot, kBoxId);
        m_empty = m_project->CreateObject(m_chart, kTypeSubChart, kEmptySubChartId, nullptr);
        // This sub-chart does have a root position. It is empty only in the sense that no box with
        // kBoxId is in it.
        m_project->CreateObject(m_empty, kTypePosition, m_project->PeekNextId(kTypePosition),
                                nullptr);
    }
    // The tests check this list together with the free list, since moving a drawing means leaving
    // one as well as entering the other.
    bool InBoundList(CDrawing* drawing) { return m_chart->AnchoredDrawings().Contains(drawing); }
    bool InFreeList(CDrawing* drawing) { return m_chart->FreeDrawings().Contains(drawing); }

    CChart* m_chart = nullptr;
    CDataUnknown* m_main = nullptr;
    CDataUnknown* m_other = nullptr;
    CDataUnknown* m_empty = nullptr;
    CPosition* m_box = nullptr;
    CPosition* m_otherBox = nullptr;
};

TEST_F(DrawingAnchorTest, APositionIsFoundInTheSubChartTheDrawingIsBoundTo)
{
    ASSERT_NE(m_box, nullptr);
    ASSERT_NE(m_otherBox, nullptr);
    ASSERT_EQ(m_otherBox->GetSubChartObject(), m_other);
    struct SCase {
        int32_t subChart;
        CPosition* expected;
    };
    // The same position id 25 is set in both cases, and only the sub-chart differs: kTypeNone must
    // lead to m_box, 77 to m_otherBox.
    for (const SCase& c : {SCase{kTypeNone, m_box}, SCase{kOtherSubChartId, m_otherBox}}) {
        CDrawing* drawing = AddDrawing(m_chart, kDrawingTextBox);
        // The sub-chart goes first because the position id is looked up in the sub-chart the
        // drawing is bound to. This step alone already puts the drawing in the bound list.
        Set(drawing, kDrawingPropSubChart, c.subChart);
        EXPECT_TRUE(InBoundList(drawing));
        Set(drawing, kDrawingPropPosition, kBoxId);
        EXPECT_EQ(drawing->AnchorObject(), c.expected) << c.subChart;
        EXPECT_TRUE(c.expected->HasDrawing(drawing));
        EXPECT_TRUE(InBoundList(drawing));
        EXPECT_FALSE(InFreeList(drawing));
    }
}

// Sub-chart 78 has no box 25, and the drawing's kind decides what follows. The comment falls back
// to the box in the main sub-chart and stays bound, while the text box ends up in the free list.
TEST_F(DrawingAnchorTest, WithoutTheBoxInItsSubChartACommentTakesTheFirstBoxAndATextBoxIsFree)
{
    CDrawing* comment = AddDrawing(m_chart, kDrawingComment);
    Set(comment, kDrawingPropSubChart, kEmptySubChartId);
    Set(comment, kDrawingPropPosition, kBoxId);
    EXPECT_EQ(comment->AnchorObject(), m_box);
    EXPECT_TRUE(InBoundList(comment));

    CDrawing* text = AddDrawing(m_chart, kDrawingTextBox);
    Set(text, kDrawingPropSubChart, kEmptySubChartId);
    Set(text, kDrawingPropPosition, kBoxId);
    ASSERT_NE(text->AnchorObject(), nullptr);
    // A drawing freed this way still has an anchor object, the design map, so a non-null anchor
    // does not by itself mean that the drawing is bound.
    EXPECT_EQ(text->AnchorObject()->GetTypeCode(), kTypeDesignMap);
    EXPECT_TRUE(InFreeList(text));
    EXPECT_FALSE(InBoundList(text));
    // A free drawing writes the position as -1 and no sub-chart, so the id 78 it was given before
    // leaves no trace.
    EXPECT_EQ(AnchorWritten(text, 0), std::vector<std::string>{"154=-1"});
}

TEST_F(DrawingAnchorTest, TheChartsOwnSubChartAndFreedomMoveTheDrawingBetweenTheLists)
{
    CDrawing* drawing = AddDrawing(m_chart, kDrawingShape);
    // kTypeNone has opposite effects in the two properties: as a sub-chart it binds to the main
    // one, as a position further down it frees the drawing.
    Set(drawing, kDrawingPropSubChart, kTypeNone);
    EXPECT_EQ(drawing->AnchorObject(), m_main);
    EXPECT_TRUE(InBoundList(drawing));
    EXPECT_EQ(AnchorWritten(drawing, 0), std::vector<std::string>{"138=-1"});
    Set(drawing, kDrawingPropPosition, kTypeNone);
    EXPECT_TRUE(InFreeList(drawing));
    EXPECT_FALSE(InBoundList(drawing));
    // The binding is kept on both sides, so the former anchor must forget the drawing too, not
    // just the chart's list.
    EXPECT_FALSE(dynamic_cast<CDrawingBind*>(m_main)->HasDrawing(drawing));
}

TEST_F(DrawingAnchorTest, RefusedAnchorsLeaveTheDrawingUnboundAndSayWhy)
{
    CDrawing* line = AddDrawing(m_chart, kDrawingLine);
    CDrawing* text = AddDrawing(m_chart, kDrawingTextBox);
    Set(text, kDrawingPropSubChart, kOtherSubChartId);
    struct SCase {
        int32_t property;
        int32_t id;
    };
    // A text box is refused a line that does exist, then an auxiliary line and a line under ids
    // for which this test makes nothing.
    for (const SCase& c : {SCase{kDrawingPropLine, line->GetId()}, SCase{kDrawingPropAuxLine, 99},
                           SCase{kDrawingPropLine, 12345}}) {
        // Each refusal leaves the drawing unbound, so it is bound again before the next case.
        // Without this, the null check would pass in later cases even if the setting had done
        // nothing.
        Set(text, kDrawingPropSubChart, kOtherSubChartId);
        Watch();
        Set(text, c.property, c.id);
        EXPECT_EQ(text->AnchorObject(), nullptr) << c.property;
        // Only the last log entry is compared, so the test does not fix what is logged earlier in
        // the attempt.
        EXPECT_EQ(m_changes.m_log.back(), "After 284") << c.property;
        EXPECT_TRUE(InFreeList(text));
    }
}

TEST_F(DrawingAnchorTest, RebindingToTheSameAnchorStillRecordsBeforeAndAfter)
{
    CDrawing* drawing = AddDrawing(m_chart, kDrawingTextBox);
    Set(drawing, kDrawingPropSubChart, kOtherSubChartId);
    Watch();
    // The value is the one already set. The whole log is compared, so exactly one before and after
    // pair must appear, with no shortcut for an equal value.
    Set(drawing, kDrawingPropSubChart, kOtherSubChartId);
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"RefBefore 138", "RefAfter 138"}));
}

TEST_F(DrawingAnchorTest, UndoPutsABoundDrawingBackInTheFreeList)
{
    CDrawing* drawing = AddDrawing(m_chart, kDrawingComment);
    {
        // Both settings share one scope and therefore form one undo step. A single step back must
        // take away the sub-chart and the position together.
        CDoingScope doing(m_project.Get());
        Set(drawing, kDrawingPropSubChart, kTypeNone);
        Set(drawing, kDrawingPropPosition, kBoxId);
    }
    EXPECT_TRUE(m_box->HasDrawing(drawing));
    m_project->UndoRedoCommand(-1);
    // After the undo the anchor is null, unlike that of a text box freed by a missing box, yet the
    // drawing is in the free list in both cases.
    EXPECT_EQ(drawing->AnchorObject(), nullptr);
    EXPECT_FALSE(m_box->HasDrawing(drawing));
    EXPECT_TRUE(InFreeList(drawing));
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(drawing->AnchorObject(), m_box);
    EXPECT_TRUE(InBoundList(drawing));
}

TEST_F(DrawingAnchorTest, ChangesAreReportedToWhatTheDrawingIsBoundTo)
{
    CDrawing* line = AddDrawing(m_chart, kDrawingLine);
    Set(line, kDrawingPropSubChart, kOtherSubChartId);
    CDrawing* label = AddDrawing(m_chart, kDrawingLineLabel);
    // The label hangs on a line that is itself bound to the second sub-chart. The first case below
    // expects a change to the label to reach that sub-chart through the line.
    Set(label, kDrawingPropLine, line->GetId());
    ASSERT_EQ(label->AnchorObject(), line);
    CDrawing* free = AddDrawing(m_chart, kDrawingShape);
    Set(free, kDrawingPropPosition, kTypeNone);
    CDrawing* comment = AddDrawing(m_chart, kDrawingComment);
    Set(comment, kDrawingPropSubChart, kTypeNone);
    Set(comment, kDrawingPropPosition, kBoxId);

    struct SCase {
        CDrawing* drawing;
        CDataUnknown* told;
        uint32_t flag;
    };
    for (const SCase& c : {SCase{label, m_other, 0x200}, SCase{free, m_chart, 0x400000},
                           SCase{comment, m_box, 0x10000}}) {
        // The bindings made above may have left flags of their own, so they are cleared first. The
        // check then runs while the edit scope is still open, so the report may not wait for its
        // end.
        ClearReported(c.told);
        CDoingScope edit(m_project.Get());
        const double bounds[] = {0, 0, 3, 3};
        c.drawing->SetPropertyById(kDrawingPropBounds, bounds, 4);
        // Each receiver is tested for one bit of its own, and further bits may be set beside it.
        EXPECT_TRUE(Reported(c.told) & c.flag) << c.drawing->GetDrawingType();
    }
}

TEST_F(DrawingAnchorTest, DeletingALineDeletesItsLabelsAndDeletingABoxItsComments)
{
    CDrawing* line = AddDrawing(m_chart, kDrawingLine);
    CDrawing* label = AddDrawing(m_chart, kDrawingLineLabel);
    Set(label, kDrawingPropLine, line->GetId());
    CDrawing* comment = AddDrawing(m_chart, kDrawingComment);
    Set(comment, kDrawingPropSubChart, kTypeNone);
    Set(comment, kDrawingPropPosition, kBoxId);
    // The ids are taken before the deletion because the pointers must not be used after it.
    const int32_t labelId = label->GetId();
    const int32_t commentId = comment->GetId();
    {
        CDoingScope doing(m_project.Get());
        m_project->RemoveObject(line);
        m_project->RemoveObject(m_box);
    }
    // Both lists are searched, so a label or comment that merely moved to the free list would fail
    // the test.
    EXPECT_FALSE(m_chart->FreeDrawings().ContainsId(labelId));
    EXPECT_FALSE(m_chart->AnchoredDrawings().ContainsId(labelId));
    EXPECT_FALSE(m_chart->AnchoredDrawings().ContainsId(commentId));
    EXPECT_FALSE(m_chart->FreeDrawings().ContainsId(commentId));
}

TEST_F(DrawingAnchorTest, AnAuxiliaryLineAnchorIsWrittenOnlyForLaterVersions)
{
    CSetUpScope setUp(*m_project);
    CDataUnknown* aux = m_project->CreateObject(m_chart, kTypeAuxLine, 3, nullptr);
    ASSERT_NE(aux, nullptr);
    CDrawing* drawing = AddDrawing(m_chart, kDrawingTextBox);
    Set(drawing, kDrawingPropAuxLine, 3);
    EXPECT_EQ(drawing->AnchorObject(), aux);
    EXPECT_TRUE(InBoundList(drawing));
    // The two versions lie on either side of the limit: 0x820F1 writes no anchor property at all,
    // 0x820F2 writes the auxiliary line's id 3.
    EXPECT_TRUE(AnchorWritten(drawing, 0x820F1).empty());
    EXPECT_EQ(AnchorWritten(drawing, 0x820F2), std::vector<std::string>{"394=3"});

    Set(drawing, kDrawingPropSubChart, kTypeNone);
    Set(drawing, kDrawingPropPosition, kBoxId);
    // Once the drawing is bound to a box, the sub-chart is written ahead of the position, the same
    // order in which the two are set.
    EXPECT_EQ(AnchorWritten(drawing, 0), (std::vector<std::string>{"138=-1", "154=25"}));
}

TEST_F(DrawingAnchorTest, TheAnchorStyleBindsAndNeverUnbinds)
{
    CSetUpScope setUp(*m_project);
    CDrawing* drawing = AddDrawing(m_chart, kDrawingComment);
    XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> style(CDrawingStyle::kMaskAnchor);
    style.anchorKind = CDrawingStyle::kAnchorPosition;
    style.anchor = XPtr<XObj>(static_cast<XChPosition*>(m_otherBox));
    drawing->SetStyle(style);
    EXPECT_EQ(drawing->AnchorObject(), m_otherBox);
    // The style still holds the box when the kind becomes none. Applying it must neither free the
    // drawing nor change its anchor.
    style.anchorKind = CDrawingStyle::kAnchorNone;
    drawing->SetStyle(style);
    EXPECT_EQ(drawing->AnchorObject(), m_otherBox);
    style.anchor.ResetObjectPtr();

    CDrawingStyle read(CDrawingStyle::kMaskAnchor);
    ASSERT_TRUE(drawing->GetDrawingStyle(read));
    EXPECT_EQ(read.anchorKind, CDrawingStyle::kAnchorPosition);
    EXPECT_EQ(read.anchor.Get(), static_cast<XObj*>(m_otherBox));
}

TEST_F(DrawingAnchorTest, AChartMakesADrawingOfTheKindAskedBoundToTheObjectAsked)
{
    SDrawingRequest request;
    request.drawingKind = kDrawingComment;
    request.anchor = static_cast<XChPosition*>(m_otherBox);
    // CreateDrawing returns an id rather than an object, so the drawing is looked up in the chart,
    // which also shows that it was registered there.
    const int32_t id = m_chart->CreateDrawing(request);
    XPtr<CDataUnknown> made;
    ASSERT_TRUE(m_chart->FindObject(kTypeDrawing, id, &made));
    auto* comment = dynamic_cast<CDrawing*>(made.Get());
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->GetDrawingType(), kDrawingComment);
    EXPECT_EQ(comment->AnchorObject(), m_otherBox);
    EXPECT_TRUE(InBoundList(comment));
}

TEST_F(DrawingAnchorTest, ALabelWithoutADrawingStyleDefaultKeepsItsKindAndStaysUnbound)
{
    // The default for line labels holds only a shadow and no drawing style. CreateLabel still
    // returns a drawing, but one of kind kDrawingShape with no anchor.
    CDesignItem* shadow = AddDefaultItem(kDrawingLineLabel, kPropBoxShadow);
    shadow->Held()->SetMask(CShadowStyle::kMaskStyle);
    CDrawing* line = AddDrawing(m_chart, kDrawingLine);
    auto* label = dynamic_cast<CDrawing*>(
        ywxutils::CreateLabel(static_cast<XChDrawing*>(line), ywxutils::kBindingLine, m_chart));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetDrawingType(), kDrawingShape);
    EXPECT_EQ(label->AnchorObject(), nullptr);
    EXPECT_NE(label->Slot(CDrawing::kSlotA), nullptr);
}

TEST_F(DrawingAnchorTest, ALabelIsMadeBoundToItsLineInOneUndoStep)
{
    AddDefaultItem(kDrawingLineLabel, kPropDrawingStyle);
    CDrawing* line = AddDrawing(m_chart, kDrawingLine);
    // The count is taken after the line exists and before the label does, so it is the size to
    // which the undo must return.
    const size_t before = m_chart->FreeDrawings().size();
    auto* label = dynamic_cast<CDrawing*>(
        ywxutils::CreateLabel(static_cast<XChDrawing*>(line), ywxutils::kBindingLine, m_chart));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetDrawingType(), kDrawingLineLabel);
    EXPECT_EQ(label->AnchorObject(), line);
    EXPECT_EQ(label->Flags(), 0x21);
    EXPECT_TRUE(line->HasDrawing(label));
    const int32_t id = label->GetId();
    // One step back must undo the making and the binding together: the label is in neither list
    // and the line counts no drawings.
    m_project->UndoRedoCommand(-1);
    EXPECT_FALSE(m_chart->AnchoredDrawings().ContainsId(id));
    EXPECT_FALSE(m_chart->FreeDrawings().ContainsId(id));
    EXPECT_EQ(m_chart->FreeDrawings().size(), before);
    EXPECT_EQ(line->DrawingCount(), 0u);
}

TEST_F(DrawingAnchorTest, TheLineLabelStyleMakesReadsAndRemovesTheLabel)
{
    CDoingScope edit(m_project.Get());
    AddDefaultItem(kDrawingLineLabel, kPropDrawingStyle);
    CDrawing* line = AddDrawing(m_chart, kDrawingLine);
    XPropAuto<CPropT<CLineLabelStyle, kPropLineLabelStyle>> style(CLineLabelStyle::kMaskHasLabel |
                                                                  CLineLabelStyle::kMaskLabelText);
    style.hasLabel = 1;
    style.labelText = "Reports to";
    line->SetStyle(style);
    ASSERT_EQ(line->DrawingCount(), 1u);

    CLineLabelStyle read(CLineLabelStyle::kAllFieldsMask);
    XPropAuto<CPropT<CLineLabelStyle, kPropLineLabelStyle>> asked(CLineLabelStyle::kAllFieldsMask);
    ASSERT_TRUE(line->GetStyle(asked, 0));
    EXPECT_EQ(asked.hasLabel, 1);
    // The text is searched rather than compared, so it may come back with more around it.
    EXPECT_TRUE(asked.labelText.contains("Reports to"));

    // The style still carries the label text and its mask bit, but hasLabel at 0 prevails and the
    // label is removed.
    style.hasLabel = 0;
    EXPECT_EQ(m_project->GetLastError(), 0);
    line->SetStyle(style);
    EXPECT_EQ(line->DrawingCount(), 0u);
}

}  // namespace
}  // namespace qvtest
