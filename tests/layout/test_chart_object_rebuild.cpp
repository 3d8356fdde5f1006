/*
 * Checks how a chart turns the drawings and aux lines of its model into elements, and how it
 * replaces them on a rebuild. The model fakes hold background drawings, foreground drawings and
 * aux lines in vectors, and Rebuild reads them. A fake factory, declared before the chart is
 * rebuilt, records what is made from the drawings; without one they give no elements. The tests
 * then compare the chart's lists with the model objects behind them, in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreeObjectFakes.h"
#include "ListIterators.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/XIterator.h"
#include "entities/XChAuxLine.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CBranchLayout.h"

using namespace ywx;
using qvtest::CFakeDrawing;
using qvtest::CFakeFreeObjectFactory;

namespace {

// A position with children, further records and a branch arrangement of its own.
class CLabelPosition final : public CObj, public XChPosition {
public:
    explicit CLabelPosition(CLabelPosition* parent = nullptr) : m_parent(parent) {}
    int32_t GetKind() override { return 2; }
    int32_t GetKindCode() override { return 2; }
    int32_t GetLinkKind() override { return 2; }
    XChPosition* GetParentPosition() override { return m_parent; }
    void GetChildren(XPtr<XIterator>& out) override { out = List(m_children); }
    void GetRecords(XPtr<XIterator>& out) override { out = List(m_records); }
    bool GetBranchStyle(CBranchLayout& style, bool /*clamped*/) override
    {
        // Answers with the test's arrangement and clears every mask bit except the style's; a
        // style bit the caller did not set stays clear.
        style.style = m_arrangement;
        style.mask &= CBranchLayout::kMaskStyle;
        return true;
    }
    // The new child is owned by this position, and the returned pointer is borrowed. It stays
    // valid when the vector grows, because that moves the XPtr and not the position.
    CLabelPosition* Add()
    {
        m_children.emplace_back(new CLabelPosition(this));
        return m_children.back().Get();
    }
    CLabelPosition* AddRecord()
    {
        // A record gets no parent, unlike a child from Add, and is reached through GetRecords of
        // its position.
        m_records.emplace_back(new CLabelPosition(nullptr));
        return m_records.back().Get();
    }

    // Not counted: the parent owns its children, so a counted pointer back would keep both alive
    // for good.
    CLabelPosition* m_parent;
    int32_t m_arrangement = 0;
    std::vector<XPtr<CLabelPosition>> m_children;
    std::vector<XPtr<CLabelPosition>> m_records;

private:
    static XPtr<XIterator> List(const std::vector<XPtr<CLabelPosition>>& items)
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& item : items) {
            list->Add(static_cast<XChPosition*>(item.Get()));
        }
        list->Reset();
        return XPtr<XIterator>::Cast(list.Root());
    }
};

// Overrides nothing, so it answers with the defaults of XChAuxLine; the tests need just the number
// and identity of the lines.
class CNoAuxLine final : public CObj, public XChAuxLine {};

class CDrawingModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    // Serves the drawings made with Background(), whose elements end up in the chart's page free
    // objects.
    bool GetFreeDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::DrawingList(m_background);
        return true;
    }
    // Serves the drawings made with Foreground(), whose elements become chart free objects or line
    // labels.
    bool GetAnchoredDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::DrawingList(m_foreground);
        return true;
    }
    bool GetAuxLines(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChAuxLine>(m_lines);
        return true;
    }
    CFakeDrawing* Background(int32_t type)
    {
        m_background.emplace_back(new CFakeDrawing(type));
        return m_background.back().Get();
    }
    // Without an anchor the drawing belongs to the page and not to a box.
    CFakeDrawing* Foreground(int32_t type, XObj* anchor = nullptr)
    {
        m_foreground.emplace_back(new CFakeDrawing(type, anchor));
        return m_foreground.back().Get();
    }

    XPtr<CLabelPosition> m_root{new CLabelPosition};
    std::vector<XPtr<CFakeDrawing>> m_background;
    std::vector<XPtr<CFakeDrawing>> m_foreground;
    std::vector<XPtr<CNoAuxLine>> m_lines;
};

// Keeps the order of the list, so comparing the result checks the sequence as well as the
// contents.
std::vector<XObj*> DataOf(const CQVFreeObjList& list)
{
    std::vector<XObj*> out;
    for (const CQVFreeObj* object : list) {
        out.push_back(object->GetData());
    }
    return out;
}

std::vector<XObj*> DataOf(const CQVLineLabelList& list)
{
    std::vector<XObj*> out;
    for (const CQVLineLabel* label : list) {
        out.push_back(label->GetData());
    }
    return out;
}

// Gives a fake drawing the pointer type that DataOf collects, so the two sides can be compared.
XObj* Obj(XChDrawing* drawing)
{
    return drawing;
}

}  // namespace

TEST(ChartObjectRebuild, DrawingKindsMakeTheirElementsInTheirLists)
{
    CFakeFreeObjectFactory factory;
    XPtr<CDrawingModel> model(new CDrawingModel);
    CLabelPosition* child = model->m_root->Add();
    CFakeDrawing* backBox = model->Background(kDrawingShape);
    CFakeDrawing* backLabel = model->Background(kDrawingLineLabel);  // nothing in the background
    CFakeDrawing* backLine = model->Background(kDrawingLine);
    CFakeDrawing* legend = model->Background(kDrawingComment);
    legend->m_legend = true;  // a legend whatever its kind
    // A kind of 0 gives no element and no entry in m_made, here and in the foreground below.
    model->Background(0);
    CFakeDrawing* comment = model->Foreground(kDrawingComment, child);
    CFakeDrawing* label = model->Foreground(kDrawingLineLabel, child);
    CFakeDrawing* text = model->Foreground(kDrawingTextBox);
    model->Foreground(0);
    (void)backLabel;

    qvtest::CUnlaidChart chart(model.Get());
    chart.Rebuild();
    // Nine drawings give six elements: the background label and the two of kind 0 are left out.
    // The background is made first, and a text box gives the same element as a shape.
    EXPECT_EQ(factory.m_made,
              (std::vector<std::string>{"box B", "line B", "legend B", "comment", "label", "box"}));
    EXPECT_EQ(DataOf(chart.GetPageFreeObjects()),
              (std::vector<XObj*>{Obj(backBox), Obj(backLine), Obj(legend)}));
    EXPECT_EQ(DataOf(chart.GetChartFreeObjects()), (std::vector<XObj*>{Obj(comment), Obj(text)}));
    EXPECT_EQ(DataOf(chart.GetLineLabels()), std::vector<XObj*>{Obj(label)});
    EXPECT_TRUE(chart.HasLineLabels());
    // The label is found for its box through the chart's index.
    EXPECT_EQ(chart.FindLineLabelForBox(chart.FindBoxByPosition(child, 7)),
              chart.GetLineLabels().GetHead());
    EXPECT_EQ(chart.FindLineLabelForBox(chart.GetRootGroupBox()), nullptr);

    // Every list is emptied first: a second rebuild gives the same lists, and the index of
    // painting and hit tests forgets the elements it deleted.
    const size_t boxesOnly = chart.GetIndex().GetCount();
    for (CQVFreeObjList* list : {&chart.GetPageFreeObjects(), &chart.GetChartFreeObjects()}) {
        for (CQVFreeObj* object : *list) {
            // The cast holds because the fake factory made every element in these lists.
            static_cast<qvtest::CFakeFreeObj*>(object)->m_rect = {1, 1, 2, 2};
        }
    }
    static_cast<qvtest::CFakeLineLabelObj*>(chart.GetLineLabels().GetHead())->m_rect = {1, 1, 2, 2};
    chart.RebuildIndex();
    ASSERT_EQ(chart.GetIndex().GetCount(), boxesOnly + 6);
    chart.RebuildFreeObjects();
    // The old elements are deleted by now, so an entry left in the index would point to freed
    // memory. The new ones have not been indexed yet.
    EXPECT_EQ(chart.GetIndex().GetCount(), boxesOnly);
    EXPECT_EQ(chart.GetPageFreeObjects().GetCount(), 3u);
    EXPECT_EQ(chart.GetChartFreeObjects().GetCount(), 2u);
    EXPECT_EQ(chart.GetLineLabels().GetCount(), 1u);
    EXPECT_EQ(chart.FindLineLabelForBox(chart.FindBoxByPosition(child, 7)),
              chart.GetLineLabels().GetHead());
}

TEST(ChartObjectRebuild, WithoutAFactoryNothingIsMade)
{
    XPtr<CDrawingModel> model(new CDrawingModel);
    // A background shape gives an element when a factory is there, so the empty list below is due
    // to the missing factory.
    model->Background(kDrawingShape);
    qvtest::CUnlaidChart chart(model.Get());
    chart.Rebuild();
    EXPECT_TRUE(chart.GetPageFreeObjects().IsEmpty());
}

TEST(ChartObjectRebuild, SingleBranchKeepsOnlyShownBoxBoundForegroundObjects)
{
    CFakeFreeObjectFactory factory;
    XPtr<CDrawingModel> model(new CDrawingModel);
    CLabelPosition* child = model->m_root->Add();
    model->Foreground(kDrawingTextBox);  // on the page: made and dropped at once
    CFakeDrawing* bound = model->Foreground(kDrawingTextBox, child);
    CFakeDrawing* hidden = model->Foreground(kDrawingShape, child);
    hidden->m_shown = false;
    CFakeDrawing* back = model->Background(kDrawingTextBox);
    qvtest::CUnlaidChart chart(model.Get());
    // Set before Rebuild, because the filter works while the elements are made.
    chart.PageViewOptions().showsSingleBranch = true;
    chart.Rebuild();
    // All four are made, and the filter then drops the unanchored and the hidden foreground
    // object. The background object has no anchor either but stays, as the filter does not cover
    // the background.
    EXPECT_EQ(factory.m_made.size(), 4u);
    EXPECT_EQ(DataOf(chart.GetChartFreeObjects()), std::vector<XObj*>{Obj(bound)});
    EXPECT_EQ(DataOf(chart.GetPageFreeObjects()), std::vector<XObj*>{Obj(back)});
}

TEST(ChartObjectRebuild, LineLabelsFollowTheParentsArrangement)
{
    struct SCase {
        int32_t arrangement;
        bool first;   // label on the first child
        bool second;  // label on the second child
    };
    // Depending on the arrangement, both children keep their label, just the first does, or
    // neither. 0x75 is 117, the code for which the box list tests find a single line leading to
    // the whole group, and here too one label remains.
    const SCase cases[] = {
        {CBranchLayout::kBranchTree, true, true},
        {CBranchLayout::kBranchBoxCenter, true, false},
        {CBranchLayout::kBranchBoxLeft, true, false},
        {CBranchLayout::kBranchSuperiorBox, false, false},
        {CBranchLayout::kBranchOneColumnAssistants, true, true},
        {CBranchLayout::kBranchBoxAssistants, false, false},         // 0xF5
        {CBranchLayout::kBranchSuperiorBoxAssistants, true, false},  // 0x75
        {CBranchLayout::kBranchTwoColumnAssistants, true, true},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.arrangement);
        CFakeFreeObjectFactory factory;
        XPtr<CDrawingModel> model(new CDrawingModel);
        // Set on the root, the parent of both children: its arrangement decides, not that of the
        // labelled child.
        model->m_root->m_arrangement = k.arrangement;
        CLabelPosition* first = model->m_root->Add();
        CLabelPosition* second = model->m_root->Add();
        model->Foreground(kDrawingLineLabel, first);
        model->Foreground(kDrawingLineLabel, second);
        qvtest::CUnlaidChart chart(model.Get());
        chart.Rebuild();
        // This vector collects the anchors the chart really kept; wanted, below, holds those the
        // table calls for.
        std::vector<XObj*> expected;
        for (const CQVLineLabel* label : chart.GetLineLabels()) {
            expected.push_back(label->GetAnchorObject());
        }
        std::vector<XObj*> wanted;
        if (k.first) {
            wanted.push_back(first);
        }
        if (k.second) {
            wanted.push_back(second);
        }
        EXPECT_EQ(expected, wanted);
        // The flag has to follow the labels that were kept, so it is false when both were dropped
        // although the model has two.
        EXPECT_EQ(chart.HasLineLabels(), k.first || k.second);
    }
}

TEST(ChartObjectRebuild, LineLabelsNeedAShownBoxWithAParent)
{
    CFakeFreeObjectFactory factory;
    XPtr<CDrawingModel> model(new CDrawingModel);
    CLabelPosition* child = model->m_root->Add();
    CLabelPosition* record = child->AddRecord();
    // Never added to the model, so the chart has no box for it.
    XPtr<CLabelPosition> stranger(new CLabelPosition);
    model->Foreground(kDrawingLineLabel, model->m_root.Get());  // the root has no parent
    model->Foreground(kDrawingLineLabel, record);               // an inner box
    model->Foreground(kDrawingLineLabel, stranger.Get());       // no box at all
    model->Foreground(kDrawingLineLabel);                       // no anchor
    qvtest::CUnlaidChart chart(model.Get());
    chart.Rebuild();
    // Shows that the record does have a box, so its label is refused because that box is an inner
    // one and not because it is missing.
    ASSERT_NE(chart.FindBoxByPosition(record, 7), nullptr);
    EXPECT_TRUE(chart.GetLineLabels().IsEmpty());
    // Unsuitable labels are turned away before the factory is asked, unlike the single-branch
    // filter, which drops elements already made.
    EXPECT_TRUE(factory.m_made.empty());
    EXPECT_FALSE(chart.HasLineLabels());
}

TEST(ChartObjectRebuild, OutsidePicturesMarkTheChart)
{
    struct SCase {
        int32_t type;
        int32_t pictureKind;  // 0: no picture
        bool marked;
    };
    const SCase cases[] = {
        {kDrawingPicture, ywxpu::IPUPicture::kKindPath, true},
        {kDrawingPicture, ywxpu::IPUPicture::kKindUrl, true},
        {kDrawingPicture, ywxpu::IPUPicture::kKindEmbedded, false},
        {kDrawingPicture, 0, false},
        {kDrawingShape, ywxpu::IPUPicture::kKindPath, false},
    };
    for (const SCase& k : cases) {
        // The drawing type alone would not tell the cases apart, as four of them share it.
        SCOPED_TRACE(k.type * 10 + k.pictureKind);
        CFakeFreeObjectFactory factory;
        XPtr<CDrawingModel> model(new CDrawingModel);
        CFakeDrawing* drawing = model->Background(k.type);
        // With a kind of 0 the drawing keeps no picture at all, which must not mark the chart
        // either.
        if (k.pictureKind != 0) {
            drawing->m_picture =
                XPtr<XObj>(static_cast<XObj*>(new qvtest::CFakePicture(nullptr, k.pictureKind)));
        }
        qvtest::CUnlaidChart chart(model.Get());
        chart.Rebuild();
        // Both conditions count: a picture drawing with an embedded picture does not mark the
        // chart, and neither does a shape whose picture comes from a path.
        EXPECT_EQ(chart.HasFreeBoxPictures(), k.marked);
    }
}

TEST(ChartObjectRebuild, AuxLinesAreMadeAnewWithEmptyLabelMaps)
{
    XPtr<CDrawingModel> model(new CDrawingModel);
    model->m_lines.emplace_back(new CNoAuxLine);
    model->m_lines.emplace_back(new CNoAuxLine);
    // No factory is declared here: aux lines are made without one.
    qvtest::CUnlaidChart chart(model.Get());
    chart.Rebuild();
    ASSERT_EQ(chart.GetAuxLines().GetCount(), 2u);
    // One size for each value of the flag, so that both label maps hold an entry before the
    // rebuild.
    chart.NoteAuxLabelSize(false, 7, {1, 1});
    chart.NoteAuxLabelSize(true, 8, {1, 1});
    model->m_lines.pop_back();
    // Run on its own after the model lost a line: the list must shrink to the remaining line, and
    // both sizes noted above must be gone.
    chart.RebuildAuxLines();
    EXPECT_EQ(chart.GetAuxLines().GetCount(), 1u);
    EXPECT_EQ(chart.GetAuxLines().GetHead()->GetModel(), model->m_lines[0].Get());
    EXPECT_FALSE(chart.LookupAuxLabelSize(false, 7, nullptr));
    EXPECT_FALSE(chart.LookupAuxLabelSize(true, 8, nullptr));
    EXPECT_FALSE(chart.HasAuxLineLabels());
}
