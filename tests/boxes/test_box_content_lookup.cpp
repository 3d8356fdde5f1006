/*
 * Tests how a box finds its content elements by point, by id and in tab order. A fake arrangement
 * puts elements at fixed offsets, so that the expected rectangles can be worked out by hand; the
 * box asks it for the elements and their origins, and adds its own place and content inset. The
 * last test nests two record boxes in one owner and follows the searches from one record to the
 * next. Boxes hold plain pointers to their arrangements, so an arrangement has to outlive its use
 * by the box.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "BoxTreeFakes.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/IContentArranger.h"

using namespace ywx;
using qvtest::CTreePosition;

namespace {

// An arrangement whose elements sit where the test puts them, relative to the content origin.
// It owns its elements.
class CPlacedArrangement final : public IContentArranger {
public:
    ~CPlacedArrangement() override
    {
        for (CQVBoxElement* e : elements) {
            delete e;
        }
    }
    // ILayoutManager
    int GetElementCount() const override { return static_cast<int>(elements.size()); }
    CQVBoxElement* GetElement(int index) const override
    {
        // An index out of range, negative ones included, gives null.
        return index >= 0 && index < GetElementCount() ? elements[index] : nullptr;
    }
    void GetElementOrigin(CDPoint& out, const CQVBoxElement* element, const CDPoint&,
                          const CDPoint& contentOffset, const CDSize&) const override
    {
        // The origin is the content offset plus the element's own offset; an element that was
        // never added counts as (0, 0). With a content offset of (1/72, 1/72), an element at (0,
        // 0.5) starts at (1/72, 0.5 + 1/72).
        const auto it = offsets.find(element);
        const CDPoint at = it == offsets.end() ? CDPoint() : it->second;
        out = contentOffset.Add(at.x, at.y);
    }
    double GetStripTotal(bool) const override { return 0; }
    XObj* GetLayoutObject() const override { return nullptr; }
    // IContentArranger, unused by the lookups
    int GetRowCount() const override { return 1; }
    int GetColumnCount() const override { return 1; }
    double GetRowGap(int) const override { return 0; }
    double GetColumnGap(int) const override { return 0; }
    bool IsSubBoxArranger() const override { return false; }
    bool AlignsCellEnds() const override { return false; }
    int GetRecordColumns() const override { return 1; }
    bool SharesColumns() const override { return false; }
    CDPoint GetElementOffset(const CQVBoxElement&) const override { return {}; }
    std::vector<double> GetColumnWidths() const override { return {}; }
    void SetColumnWidths(const std::vector<double>&) override {}
    CDPoint GetMeasuredSize() const override { return {}; }
    void Arrange(IElementLayoutContext*, IContentBox*, ywxl6::ILSBoxLayout*,
                 const CDPoint&) override
    {
    }
    void DrawElements(qvplatform::CGraphics&, ChartDrawContext*) override {}
    std::vector<double>& SharedColumnWidths() override { return m_shared; }
    void SetSyncPass(bool) override {}

    // A label (or field) of the given size at the offset; its own origin inside the cell is 0.
    template <class T>
    T* Add(CQVBox& box, double x, double y, double w, double h, int16_t sequence = 0)
    {
        auto* e = new T(&box, nullptr, this);
        e->Place(CDRect(0, 0, w, h));
        // Decided at compile time, so that T may also be an element type without a sequence
        // member. The sequence is the id that FindLabelById compares.
        if constexpr (std::is_base_of_v<CQVLabel, T>) {
            e->sequence = sequence;
        }
        elements.push_back(e);
        offsets[e] = CDPoint(x, y);
        return e;
    }

    // Kept in the order of adding, which is also the index order that GetElement gives to the box.
    std::vector<CQVBoxElement*> elements;
    std::map<const CQVBoxElement*, CDPoint> offsets;

private:
    std::vector<double> m_shared;
};

// The inset of the content from the box edge, which is why it is added to the expected coordinates
// below.
constexpr double kPt = 1.0 / 72;

// A box at (0, 0, 4, 2) with margins 0: its content begins at (1/72, 1/72).
struct SContentBox {
    SContentBox() : position(new CTreePosition)
    {
        box = std::make_unique<CQVBox>(nullptr, nullptr, position.Get(), 1);
        box->SetRect(0, 0, 4, 2);
        box->SetLayoutManager(&arrangement);
    }
    // The box goes first, while the position and the arrangement it points to still exist.
    // Declaring box as the last member gives the same order.
    ~SContentBox() { box.reset(); }
    XPtr<CTreePosition> position;
    CPlacedArrangement arrangement;
    std::unique_ptr<CQVBox> box;
};

}  // namespace

TEST(BoxContentLookup, HitTestsAreHalfOpenAndFindTheRightKind)
{
    SContentBox s;
    CQVLabel* label = s.arrangement.Add<CQVLabel>(*s.box, 0, 0, 1, 0.5, 5);
    CQVField* field = s.arrangement.Add<CQVField>(*s.box, 0, 0.5, 2, 0.5);

    CDRect r;
    EXPECT_EQ(s.box->HitTestContent({kPt, kPt}, &r, false, nullptr), label);  // left/top edge
    EXPECT_EQ(r, CDRect(kPt, kPt, 1 + kPt, 0.5 + kPt));
    // x = 1 + 1/72 is exactly the label's right edge, which no longer belongs to it.
    EXPECT_EQ(s.box->HitTestContent({1 + kPt, 0.25}, nullptr, false, nullptr), nullptr);
    // This y is both the label's bottom edge and the field's top edge; the field gets it, so
    // touching elements never both claim a point.
    EXPECT_EQ(s.box->HitTestContent({0.5, 0.5 + kPt}, nullptr, false, nullptr), field);
    // Fields only: the label is passed over.
    EXPECT_EQ(s.box->HitTestField({0.5, 0.25}, nullptr), nullptr);
    EXPECT_EQ(s.box->HitTestField({1.5, 0.75}, &r), field);
    EXPECT_EQ(s.box->GetElementRect(*field), CDRect(kPt, 0.5 + kPt, 2 + kPt, 1 + kPt));

    // Labels by id: compared as 16-bit values; fields are no plain labels.
    EXPECT_EQ(s.box->FindLabelById(0x10005, nullptr), label);
    // The field has sequence 0, yet id 0 finds nothing.
    EXPECT_EQ(s.box->FindLabelById(0, nullptr), nullptr);
    EXPECT_EQ(s.box->FindFirstField(nullptr), field);
    EXPECT_EQ(s.box->FindFieldElement(nullptr, nullptr), field);

    // The field line points: the topmost and the bottom-most field's left middle.
    s.arrangement.Add<CQVField>(*s.box, 2, 0, 1, 0.25);
    CDPoint p;
    s.box->GetTopFieldPoint(p);
    // The field just added spans 0 to 0.25 in height, so its middle is at 0.125, above the 0.75 of
    // the first field. The x is the left edge, 2.
    EXPECT_EQ(p, CDPoint(2 + kPt, 0.125 + kPt));
    s.box->GetBottomFieldPoint(p);
    EXPECT_EQ(p, CDPoint(kPt, 0.75 + kPt));
}

TEST(BoxContentLookup, EqualFieldMiddlesKeepTheEarlierField)
{
    SContentBox s;
    s.arrangement.Add<CQVField>(*s.box, 0, 0, 1, 0.5);
    s.arrangement.Add<CQVField>(*s.box, 2, 0, 1, 0.5);
    CDPoint top;
    CDPoint bottom;
    s.box->GetTopFieldPoint(top);
    s.box->GetBottomFieldPoint(bottom);
    // Both middles lie at 0.25. Had a tie replaced the earlier field, x would be 2 + 1/72.
    EXPECT_DOUBLE_EQ(top.x, kPt);
    EXPECT_DOUBLE_EQ(top.y, 0.25 + kPt);
    EXPECT_EQ(bottom, top);
}

TEST(BoxContentLookup, TabMovesAcrossTheRecordsOfAMultiRecordBox)
{
    SContentBox s;
    CQVSubBox* sub = s.arrangement.Add<CQVSubBox>(*s.box, 0.5, 0.25, 3, 1);
    XPtr<CTreePosition> first(new CTreePosition);
    XPtr<CTreePosition> second(new CTreePosition);
    CQVMRBInnerBox* record1 = s.box->AddInnerBox(nullptr, s.box.get(), first.Get(), 2);
    CQVMRBInnerBox* record2 = s.box->AddInnerBox(nullptr, s.box.get(), second.Get(), 2);
    // Declared after the owner, so these two are destroyed before it and its inner boxes.
    CPlacedArrangement a1;
    CPlacedArrangement a2;
    record1->SetLayoutManager(&a1);
    record2->SetLayoutManager(&a2);
    CQVField* f11 = a1.Add<CQVField>(*record1, 0, 0, 1, 0.25);
    CQVField* f12 = a1.Add<CQVField>(*record1, 1, 0, 1, 0.25);
    CQVField* f21 = a2.Add<CQVField>(*record2, 0, 0, 1, 0.25);
    CQVField* f22 = a2.Add<CQVField>(*record2, 1, 0, 1, 0.25);

    // Inner boxes lie on the owner's sub-box element, at their own origin inside it.
    record2->SetRect(0, 0.5, 2, 1);
    record2->SetContentSize(CDSize(2, 0.5));
    CDRect r;
    // Inset 1/72, plus the sub-box element at (0.5, 0.25), plus the record's own (0, 0.5), gives a
    // corner at (0.5, 0.75) + 1/72. The size is 2 by 0.5.
    EXPECT_EQ(record2->GetRect(r), CDRect(0.5 + kPt, 0.75 + kPt, 2.5 + kPt, 1.25 + kPt));
    EXPECT_EQ(record2->GetOrigin(), CDPoint(0.5 + kPt, 0.75 + kPt));
    s.box->OffsetBy(1, 1);  // the owner moves: its inner boxes follow at once
    EXPECT_EQ(record2->GetOrigin(), CDPoint(1.5 + kPt, 1.75 + kPt));
    EXPECT_EQ(s.box->GetSubBoxRect(r), sub->GetRect(r));

    // Goes in false and comes back true once the search has met its starting field, so it is reset
    // before each call.
    bool passed = false;
    // f12 is the last field of its record, so the search goes on with the first field of the next
    // one.
    EXPECT_EQ(record1->FindNextLabel(f12, true, nullptr, &passed, 1, true), f21);
    passed = false;
    EXPECT_EQ(record1->FindNextLabel(f11, true, nullptr, &passed, 1, true), f12);
    passed = false;
    EXPECT_EQ(record2->FindNextLabel(f22, true, nullptr, &passed, 1, true), nullptr);
    // Nothing follows f22, but the flag shows that the search did meet it.
    EXPECT_TRUE(passed);
    passed = false;
    // Going backwards, the search enters the earlier record at its last field.
    EXPECT_EQ(record2->FindPreviousLabel(f21, true, nullptr, &passed, 1, true), f12);
    passed = false;
    EXPECT_EQ(record1->FindPreviousLabel(f11, true, nullptr, &passed, 1, true), nullptr);
    // A ghost record is skipped.
    first->state = kStateGhost;
    passed = false;
    EXPECT_EQ(record2->FindPreviousLabel(f21, true, nullptr, &passed, 1, true), nullptr);

    // Fields of the records are found and hit through the owner.
    EXPECT_EQ(s.box->FindFieldElement(nullptr, nullptr), f11);
    // The rectangle includes the owner's move by (1, 1), so its centre can go straight into the
    // owner's hit test.
    record2->GetElementRect(r, *f22);
    EXPECT_EQ(s.box->HitTestField(r.Center(), nullptr), f22);
    // Detaches both arrangements, which are destroyed before the inner boxes that would otherwise
    // still point to them.
    record1->SetLayoutManager(nullptr);
    record2->SetLayoutManager(nullptr);
}
