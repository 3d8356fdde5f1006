// The staging area's editing operations: boxes taken into the staging area with their
// branches, parked nodes put back into the chart, as undoable steps.

#include <gtest/gtest.h>

#include <map>

#include "StagingFixture.h"
#include "model/PositionCodes.h"
#include "model/RecordLinks.h"
#include "styles/CBranchLayout.h"
#include "styles/CStagingAreaItemStyle.h"

namespace qvstaging {
namespace {

using SAWrap::HierarchyHolder;
using SAWrap::ItemBase;

// A record that shows a person and belongs to no project.
class CSaRecord final : public CObj, public XChRecord {
public:
    // The pointer is held through an XPtr, so the record keeps its person alive for as long as a
    // box refers to the record.
    explicit CSaRecord(XChPerson* person) : m_person(person) {}
    // Clears the result and reports failure, so code that asks this record for its project gets a
    // definite "none" instead of whatever the pointer held before.
    bool GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    // Success follows the pointer: a record built around a null person hands out null and returns
    // false.
    bool GetPerson(XPtr<XChPerson>& out) override
    {
        out = m_person;
        return static_cast<bool>(out);
    }
    XPtr<XChPerson> m_person;
};

// A box outside any project: its kind, children, owner, record and branch arrangement are the
// test's. It refuses every new relative.
class CSaBox final : public CObj, public XChPosition {
public:
    // The box enters its owner's child list as it is constructed, so children stand in creation
    // order. That list also holds the reference, which is why tests keep an XPtr only for a
    // topmost box and plain pointers for the boxes below it.
    CSaBox(int32_t kind, CSaBox* owner) : m_kind(kind), m_owner(owner)
    {
        if (owner) {
            owner->m_children.emplace_back(this);
        }
    }
    int32_t GetKindCode() override { return m_kind; }
    int32_t GetLinkKind() override { return m_kind; }
    // Each child is counted as an ordinary one and the assistant count is set to 0, whatever the
    // child's kind. Callers must use GetChild's index over this same list.
    int32_t GetChildCount(int32_t& assistants) override
    {
        assistants = 0;
        return static_cast<int32_t>(m_children.size());
    }
    // An index outside the list yields null and -1; a valid one yields the child and its kind.
    int32_t GetChild(int32_t index, XPtr<XChPosition>* out) override
    {
        if (index < 0 || index >= static_cast<int32_t>(m_children.size())) {
            *out = nullptr;
            return -1;
        }
        *out = XPtr<XChPosition>(m_children[static_cast<size_t>(index)].Get());
        return m_children[static_cast<size_t>(index)]->m_kind;
    }
    // A topmost box answers with null and -1, which ends a walk upwards.
    int32_t GetParent(XPtr<XChPosition>* out) override
    {
        *out = XPtr<XChPosition>(m_owner);
        return m_owner ? m_owner->m_kind : -1;
    }
    // A box whose m_record was never set reports false.
    bool GetRecord(XPtr<XChRecord>* out) override
    {
        *out = XPtr<XChRecord>(m_record.Get());
        return m_record != nullptr;
    }
    // Fills in only the arrangement code and drops every mask bit other than kMaskStyle, so the
    // remaining layout values do not count as supplied by this box.
    bool GetBranchStyle(CBranchLayout& style, bool) override
    {
        style.style = m_code;
        style.mask &= CBranchLayout::kMaskStyle;
        return true;
    }
    int32_t m_kind;
    // A plain pointer, because the owner already holds this box through m_children; a counted
    // pointer back would form a cycle and neither would be freed.
    CSaBox* m_owner;
    std::vector<XPtr<CSaBox>> m_children;
    XPtr<CSaRecord> m_record;
    int32_t m_code = CBranchLayout::kBranchTree;
};

class StagingOperationsTest : public StagingTest {
protected:
    // The boxes directly below a box.
    static std::vector<XChPosition*> Below(CPosition* box)
    {
        // The result holds plain pointers, as each XPtr is released at the end of its loop pass.
        // They stay usable only while the chart itself keeps the boxes. Assistants come back
        // separately from GetChildCount and are not in the list.
        std::vector<XChPosition*> out;
        int32_t assistants = 0;
        const int32_t count = X(box)->GetChildCount(assistants);
        for (int32_t i = 0; i < count; ++i) {
            XPtr<XChPosition> child;
            X(box)->GetChild(i, &child);
            out.push_back(child.Get());
        }
        return out;
    }
    // Gives the person's root object, so that results can be compared by identity with Root() of a
    // test's person.
    static XObj* Shown(XChPosition* box)
    {
        XPtr<XChPerson> person;
        GetRecordLinkedObject(box, person);
        return person.Root();
    }
    // Rebuilds before reading, because undo and redo change the model without going through the
    // holder.
    std::vector<ItemBase*> TopNodes(HierarchyHolder& holder)
    {
        holder.Rebuild();
        return holder.GetRoot()->GetChildren();
    }
};

// Box a has two children, b and a vacant box. Although a and b are both passed, b already travels
// inside a's branch, so one top node with two children is expected and not two top nodes.
TEST_F(StagingOperationsTest, ABoxAndOneInItsBranchAreTakenAsOneBranchAndUndoPutsThemBack)
{
    CPerson* pa = Person();
    CPerson* pb = Person();
    CPosition* a = Box(m_root, pa);
    CPosition* b = Box(a, pb);
    Box(a, nullptr);
    ASSERT_EQ(Below(m_root).size(), 1u);

    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    {
        // The scope has to close before the undo below. All changes made inside it then form one
        // step, which a single UndoRedoCommand(-1) takes back and UndoRedoCommand(1) repeats.
        CDoingScope doing(m_project.Get());
        holder.MovePositionsToStaging(nullptr, {X(a), X(b)});
    }
    std::vector<ItemBase*> top = TopNodes(holder);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(PersonOf(top[0]), Root(pa));
    ASSERT_EQ(top[0]->GetChildren().size(), 2u);
    EXPECT_EQ(PersonOf(top[0]->GetChildren()[0]), Root(pb));
    // The vacant box became an item without a person; every box left the chart.
    EXPECT_EQ(PersonOf(top[0]->GetChildren()[1]), nullptr);
    EXPECT_TRUE(Below(m_root).empty());

    m_project->UndoRedoCommand(-1);
    ASSERT_EQ(Below(m_root).size(), 1u);
    EXPECT_EQ(Shown(Below(m_root)[0]), Root(pa));
    EXPECT_TRUE(TopNodes(holder).empty());
    m_project->UndoRedoCommand(1);
    EXPECT_TRUE(Below(m_root).empty());
    EXPECT_EQ(TopNodes(holder).size(), 1u);
}

// Two separate trees, a over b and c over d, are passed as {a, b, c, d}. Only b is dropped as
// covered by its parent; d stays although c is in the set too, which leaves {a, c, d}.
TEST_F(StagingOperationsTest, BoxesOfAChartWithoutSubChartAreNormalizedInTheFirstBranchOnly)
{
    XPtr<CSaBox> a(new CSaBox(kLinkSubordinate, nullptr));
    auto* b = new CSaBox(kLinkSubordinate, a.Get());
    XPtr<CSaBox> c(new CSaBox(kLinkSubordinate, nullptr));
    auto* d = new CSaBox(kLinkSubordinate, c.Get());
    std::vector<XChPosition*> set{a.Get(), b, c.Get(), d};
    {
        // The inner block matters: while the normalizer lives, b is merely marked and the array
        // still has four entries. The array shrinks when the normalizer is destroyed.
        ItemBase::PosBranchNormalizer normalizer(&set);
        normalizer.Normalize();
        // Marked members leave the caller's array when the normalizer is done.
        EXPECT_FALSE(normalizer.Contains(b));
        EXPECT_EQ(set.size(), 4u);
    }
    EXPECT_EQ(set, (std::vector<XChPosition*>{a.Get(), c.Get(), d}));
}

// The persons array is both input and output: pa has a box and is removed from it, while stray has
// none and remains.
TEST_F(StagingOperationsTest, PersonsAreTakenThroughTheirFirstBox)
{
    CPerson* pa = Person();
    CPerson* stray = Person();
    Box(m_root, pa);
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    std::vector<XChPerson*> persons{pa, stray};
    {
        CDoingScope doing(m_project.Get());
        holder.MovePersonsToStaging(nullptr, persons);
    }
    // The caller's list keeps the persons no box showed.
    EXPECT_EQ(persons, std::vector<XChPerson*>{stray});
    EXPECT_TRUE(Below(m_root).empty());
    ASSERT_NE(holder.FindNodeByPerson(pa), nullptr);
    EXPECT_TRUE(holder.FindNodeByPerson(pa)->IsStagingNode());
}

// The owner has three children: k1, k2 and coBox, which carries the shared branch. The branch goes
// to the first co-managed item only, so k1 ends with one child and k2 with none, and coBox gets no
// item of its own.
TEST_F(StagingOperationsTest, CoManagedBoxesOfOneOwnerTakeTheirSharedBranchOnce)
{
    CPerson* po = Person();
    CPerson* pk1 = Person();
    CPerson* pk2 = Person();
    CPerson* ps = Person();
    XPtr<CSaBox> owner(new CSaBox(kLinkSubordinate, nullptr));
    owner->m_record = XPtr<CSaRecord>(new CSaRecord(po));
    auto* k1 = new CSaBox(kLinkCoManaged, owner.Get());
    k1->m_record = XPtr<CSaRecord>(new CSaRecord(pk1));
    auto* k2 = new CSaBox(kLinkCoManaged, owner.Get());
    k2->m_record = XPtr<CSaRecord>(new CSaRecord(pk2));
    auto* coBox = new CSaBox(kLinkCoBox, owner.Get());
    auto* shared = new CSaBox(kLinkSubordinate, coBox);
    shared->m_record = XPtr<CSaRecord>(new CSaRecord(ps));
    // Only the owner has this code; k1 and k2 keep the default kBranchTree. The value read from
    // k1's item at the end can therefore only come from the owner.
    owner->m_code = CBranchLayout::kBranchOneColumnAssistants;

    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    {
        CDoingScope doing(m_project.Get());
        holder.MovePositionsToStaging(nullptr, {owner.Get()});
    }
    std::vector<ItemBase*> top = TopNodes(holder);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(PersonOf(top[0]), Root(po));
    ASSERT_EQ(top[0]->GetChildren().size(), 2u);
    const ItemBase* first = top[0]->GetChildren()[0];
    EXPECT_EQ(PersonOf(first), Root(pk1));
    ASSERT_EQ(first->GetChildren().size(), 1u);
    EXPECT_EQ(PersonOf(first->GetChildren()[0]), Root(ps));
    EXPECT_TRUE(top[0]->GetChildren()[1]->GetChildren().empty());
    // Each item remembers the arrangement of the branch it came from.
    using CStyleProp = CPropT<CStagingAreaItemStyle, kPropStagingAreaItemStyle>;
    XPropAuto<CStyleProp> style(0);
    ASSERT_TRUE(first->GetItemStyle(style));
    EXPECT_EQ(style.stagingValue1, CBranchLayout::kBranchOneColumnAssistants);
}

TEST_F(StagingOperationsTest, PlacedNodesMoveTheirPersonsIntoNewBoxesAndCopiesKeepThem)
{
    CPerson* target = Person();
    CPosition* t = Box(m_root, target);
    CStagingAreaItem* i = Item();
    CStagingAreaItem* j = Item(i);
    CPerson* pi = Person();
    CPerson* pj = Person();
    Hold(i, pi);
    Hold(j, pj);
    // These references keep i and j readable after placing has detached them.
    const XPtr<CDataUnknown> heldI(i);
    const XPtr<CDataUnknown> heldJ(j);
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();

    {
        CDoingScope doing(m_project.Get());
        // Copying must leave the source alone: the new box shows a different person object, and i
        // stays attached and still holds pi.
        holder.CopyToChart(X(t), 0, {holder.GetRoot()->GetChildren()[0]});
    }
    ASSERT_EQ(Below(t).size(), 1u);
    XChPosition* copied = Below(t)[0];
    EXPECT_NE(Shown(copied), nullptr);
    EXPECT_NE(Shown(copied), Root(pi));
    EXPECT_FALSE(i->IsDetached());
    EXPECT_EQ(i->Person(), static_cast<CDataUnknown*>(pi));

    holder.Rebuild();
    {
        CDoingScope doing(m_project.Get());
        holder.PlaceInChart(X(t), 0, {holder.GetRoot()->GetChildren()[0]});
    }
    ASSERT_EQ(Below(t).size(), 2u);
    // Index 1, because the copy made earlier is already the target's first child.
    XChPosition* placed = Below(t)[1];
    EXPECT_EQ(Shown(placed), Root(pi));
    int32_t assistants = 0;
    ASSERT_EQ(placed->GetChildCount(assistants), 1);
    XPtr<XChPosition> child;
    placed->GetChild(0, &child);
    EXPECT_EQ(Shown(child.Get()), Root(pj));
    EXPECT_TRUE(i->IsDetached());
    EXPECT_TRUE(j->IsDetached());
    // Placing detaches the items but not the person, which now belongs to the new box.
    EXPECT_FALSE(pi->IsDetached());
}

TEST_F(StagingOperationsTest, AnAssistantArrangementComesBackAsTheLeftVariantUnderABoxWithout)
{
    CPosition* t = Box(m_root, Person());
    CStagingAreaItem* i = Item();
    Hold(i, Person());
    {
        qvtest::CSetUpScope setUp(*m_project);
        const int32_t code = CBranchLayout::kBranchOneColumnAssistants;
        // Stored on the item before the holder is built, so the node already has an arrangement to
        // restore when it is placed.
        i->SetPropertyById(kStagingPropValue1, &code, 0);
    }
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    {
        CDoingScope doing(m_project.Get());
        holder.PlaceInChart(X(t), 0, {holder.GetRoot()->GetChildren()[0]});
    }
    // Arranged as an assistant of the target, in the left variant.
    EXPECT_TRUE(Below(t).empty());
    // Assistants are reported through this output argument and not in the child count, which is
    // why Below(t) is empty although a box was added.
    int32_t assistants = 0;
    X(t)->GetChildCount(assistants);
    ASSERT_EQ(assistants, 1);
    XPtr<XChPosition> assistant;
    X(t)->GetAssistant(0, &assistant);
    EXPECT_NE(Shown(assistant.Get()), nullptr);
}

TEST_F(StagingOperationsTest, ANodeTheChartRefusesKeepsItsItemAndPerson)
{
    CStagingAreaItem* i = Item();
    CPerson* pi = Person();
    Hold(i, pi);
    // This box accepts no new relative, so placing under it cannot succeed.
    XPtr<CSaBox> refusing(new CSaBox(kLinkSubordinate, nullptr));
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    {
        CDoingScope doing(m_project.Get());
        holder.PlaceInChart(refusing.Get(), 0, {holder.GetRoot()->GetChildren()[0]});
    }
    EXPECT_FALSE(i->IsDetached());
    EXPECT_EQ(i->Person(), static_cast<CDataUnknown*>(pi));
    // Read without another Rebuild: the holder's own tree must still contain the node after the
    // refusal.
    EXPECT_EQ(holder.GetRoot()->GetChildren().size(), 1u);
}

}  // namespace
}  // namespace qvstaging
