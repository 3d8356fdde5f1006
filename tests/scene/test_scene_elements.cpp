/*
 * Checks the scene's elements and the containers that refer to them: kind codes, selection state,
 * owning and non-owning lists, counted references and hit-test results. Small helper classes count
 * deletions or references, so ownership shows up as plain numbers. An element's selected state is
 * kept twice, as a flag on the element and as membership in a selection, and the tests fix which
 * one decides. Several checks sit after an inner block because the container's destructor is part
 * of what they measure.
 */
#include <gtest/gtest.h>

#include "scene/CHitTestInfo.h"
#include "scene/CQVElement.h"
#include "scene/CQVSelection.h"
#include "scene/ElementLists.h"
#include "scene/ModelObjectLists.h"

using namespace ywx;

namespace {

// Counts its deletions so that ownership can be checked.
class CCountedElement : public CQVElement {
public:
    // The counter belongs to the test and must outlive the element, whose destructor writes to it.
    // A specific kind of 0 means none was given, and GetSpecificKind then falls back to the plain
    // kind.
    explicit CCountedElement(int* deletions, int kind = ekFreeObject, int specific = 0)
        : CQVElement(nullptr), m_deletions(deletions), m_kind(kind), m_specific(specific)
    {
    }
    ~CCountedElement() override { ++*m_deletions; }
    int GetKind() const override { return m_kind; }
    int GetSpecificKind() const override { return m_specific != 0 ? m_specific : GetKind(); }
    CDRect& GetRect(CDRect& rect) const override { return rect; }

private:
    int* m_deletions;
    int m_kind;
    int m_specific;
};

// A counted model object.
class CCounted {
public:
    // The count starts at 1 for the test's own reference. Release never deletes, so these objects
    // can live on the stack.
    int AddRef() { return ++refs; }
    int Release() { return --refs; }
    int refs = 1;
};

class CCountingResult : public CElHitTestInfo {
public:
    explicit CCountingResult(int* deletions) : CElHitTestInfo(kHitPartBody), m_d(deletions) {}
    ~CCountingResult() override { ++*m_d; }

private:
    int* m_d;
};

}  // namespace

TEST(SceneElements, KindCodesAreSingleBitsWithTheGapsKept)
{
    const int kinds[] = {ekBox,       ekGroupBox,   ekFreeObject, ekConnector, ekAuxLine,
                         ekLineLabel, ekTitle,      ekHeader,     ekMargins,   ekLabel,
                         ekLegend,    ekBoxPicture, ekSubBox,     ekComment,   ekField,
                         ekChart,     ekCover,      ekContents,   ekIndex};
    int all = 0;
    for (int k : kinds) {
        // k & (k - 1) clears the lowest set bit, so the result is 0 when at most one bit is set: 4
        // & 3 is 0, but 6 & 5 is 4. The next check catches two kinds using the same bit.
        EXPECT_EQ(k & (k - 1), 0);
        EXPECT_EQ(all & k, 0);
        all |= k;
    }
    EXPECT_EQ(all & (0x2000 | 0x4000 | 0x8000 | 0x20000), 0);

    int deletions = 0;
    // One element can answer with two kinds: the general 0x4 and the more specific 0x400.
    CCountedElement legend(&deletions, ekFreeObject, ekLegend);
    EXPECT_EQ(legend.GetKind(), 0x4);
    EXPECT_EQ(legend.GetSpecificKind(), 0x400);
    CCountedElement box(&deletions, ekBox);
    EXPECT_EQ(box.GetSpecificKind(), ekBox);
}

TEST(SceneElements, BaseDefaultsAndSelection)
{
    int deletions = 0;
    CCountedElement e(&deletions);
    EXPECT_EQ(e.GetData(), nullptr);
    EXPECT_FALSE(e.ContainsPoint({0, 0}, nullptr));
    EXPECT_EQ(e.HitHandle({0, 0}, nullptr), 0);
    EXPECT_EQ(e.HitTest({0, 0}, 0, nullptr), nullptr);
    EXPECT_EQ(e.GetPageCount(false), 1);
    EXPECT_TRUE(e.GetText().isEmpty());
    EXPECT_TRUE(e.IsSelectable());
    EXPECT_FALSE(e.IsFreeForm());
    EXPECT_EQ(e.CreateEditor(nullptr), nullptr);

    EXPECT_FALSE(e.IsSelected(nullptr));
    CQVSelection selection;
    EXPECT_TRUE(selection.Add(&e));
    EXPECT_FALSE(selection.Add(&e));
    // Without a selection to ask, the element's own flag answers. Add has set it.
    EXPECT_TRUE(e.IsSelected(nullptr));
    // The selection given decides, whatever the flag says.
    e.SetSelected(false);
    EXPECT_TRUE(e.IsSelected(&selection));
    CQVSelection other;
    e.SetSelected(true);
    EXPECT_FALSE(e.IsSelected(&other));
    // Removing the element also clears the flag, which was set by hand just above.
    EXPECT_TRUE(selection.Remove(&e));
    EXPECT_FALSE(e.IsSelected(nullptr));

    e.SetEditing(true);
    EXPECT_TRUE(e.IsEditing());
}

TEST(SceneElements, OwningListsDeleteEachElementOnce)
{
    int deletions = 0;
    {
        // The true makes the list own its elements, so they must come from new and be deleted by
        // nobody else.
        CQVPtrList<CQVElement> owning(true);
        owning.AddTail(new CCountedElement(&deletions));
        owning.AddHead(new CCountedElement(&deletions));
        CQVElement* third = new CCountedElement(&deletions);
        owning.AddTail(third);
        EXPECT_EQ(owning.GetTail(), third);
        owning.Clear();
        EXPECT_EQ(deletions, 3);
        EXPECT_TRUE(owning.IsEmpty());
        // Clear leaves the list usable. The destructor then deletes this one element, taking the
        // count from 3 to 4; a higher count would mean an earlier element was deleted twice.
        owning.AddTail(new CCountedElement(&deletions));
    }
    EXPECT_EQ(deletions, 4);

    // These live on the stack, so a list that deleted them would corrupt memory. Their own
    // destructors run after the last check of the count.
    CCountedElement a(&deletions);
    CCountedElement b(&deletions);
    {
        CQVElementList query;  // built for a query: forgets only
        query.AddTail(&a);
        query.AddTail(&b);
        EXPECT_TRUE(query.Remove(&a));
        EXPECT_FALSE(query.Remove(&a));
        EXPECT_TRUE(query.Contains(&b));
    }
    EXPECT_EQ(deletions, 4);
}

TEST(SceneElements, HeldListsReleaseEachObjectOnce)
{
    CCounted p1;
    CCounted p2;
    {
        CXHeldList<CCounted> list;
        list.AddHeld(&p1);
        // A null is skipped and adds no entry, while a repeated object gets an entry and a
        // reference each time. So the count is 3, and p1 holds 1 + 2 = 3 references.
        list.AddHeld(nullptr);
        list.AddHeld(&p2);
        list.AddHeld(&p1);
        EXPECT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(p1.refs, 3);
    }
    EXPECT_EQ(p1.refs, 1);
    EXPECT_EQ(p2.refs, 1);
}

TEST(HitTestInfo, InitialValuesResetAndPart11)
{
    CHitTestInfo info;
    EXPECT_EQ(info.request, 2);
    EXPECT_EQ(info.flags, 0x2FFFF);
    EXPECT_EQ(info.GetElement(), nullptr);
    EXPECT_EQ(info.GetElementResult(), nullptr);
    EXPECT_FALSE(info.specialHit);

    int deletions = 0;
    info.elementResult = std::make_unique<CCountingResult>(&deletions);
    // Reset destroys the stored result. The second call finds none, so the count stays at 1.
    info.Reset();
    EXPECT_EQ(deletions, 1);
    info.Reset();
    EXPECT_EQ(deletions, 1);
    {
        // A result still held when the info goes out of scope is destroyed with it.
        CHitTestInfo held;
        held.elementResult = std::make_unique<CCountingResult>(&deletions);
    }
    EXPECT_EQ(deletions, 2);

    CMRBChildHitTestInfo mrb(nullptr);
    // Neither the initial state nor part 19 counts as part 11 here; an inner part of 11 does, even
    // though the outer part is still 19.
    mrb.part = 19;
    EXPECT_FALSE(mrb.IsPart11());
    mrb.innerPart = 11;
    EXPECT_TRUE(mrb.IsPart11());
    EXPECT_EQ(mrb.GetIndex(), -1);
    EXPECT_EQ(mrb.GetSubValue(), 0);
    EXPECT_EQ(CElHitTestInfo(0).GetIndex(), -1);
    EXPECT_TRUE(CElHitTestInfo(11).IsPart11());
}
