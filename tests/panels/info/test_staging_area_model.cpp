// The staging area's wrapper tree: parked items and orphans as one tree, keys, normalizing,
// moves and the blank adders.

#include <gtest/gtest.h>

#include "StagingFixture.h"
#include "core/XCommand.h"
#include "styles/CStagingAreaItemStyle.h"

namespace qvstaging {
namespace {

using SAWrap::HierarchyHolder;
using SAWrap::ItemBase;

// Adds nothing to StagingTest and only gives these tests a suite name of their own.
class StagingModelTest : public StagingTest {};

// The expected tree has a with a1 and a2 below it, then b, then the orphan p with q below it.
// Parked items take the first places and orphans follow.
TEST_F(StagingModelTest, ParkedItemsComeFirstThenOrphansNestedAlongTheirLinks)
{
    CStagingAreaItem* a = Item();
    CStagingAreaItem* a1 = Item(a);
    CStagingAreaItem* a2 = Item(a);
    CStagingAreaItem* b = Item();
    CPerson* held = Person();
    // Being held by a parked item keeps this person out of the orphans, so it shows up only
    // through the node of a1.
    Hold(a1, held);
    CPerson* p = Person();
    CPerson* q = Person();
    // The link puts q below p. That is why q is missing from the top level and appears as the
    // child of p.
    LinkUnder(q, p);
    // A person with a box in the first chart is no orphan, whatever further charts show.
    CPerson* boxed = Person();
    Box(m_root, boxed);
    MakeChart();

    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    const ItemBase* root = holder.GetRoot();
    // Three keys for five persons: held sits in a1, q hangs below p, and boxed has its place in
    // the chart.
    EXPECT_EQ(Keys(root), (std::vector<int32_t>{KeyOf(a), KeyOf(b), KeyOf(p)}));
    ASSERT_EQ(root->GetChildren().size(), 3u);
    EXPECT_EQ(Keys(root->GetChildren()[0]), (std::vector<int32_t>{KeyOf(a1), KeyOf(a2)}));
    EXPECT_EQ(PersonOf(root->GetChildren()[0]->GetChildren()[0]), Root(held));
    EXPECT_EQ(Keys(root->GetChildren()[2]), std::vector<int32_t>{KeyOf(q)});
    EXPECT_TRUE(root->GetChildren()[0]->IsStagingNode());
    EXPECT_FALSE(root->GetChildren()[2]->IsStagingNode());
    EXPECT_TRUE(root->IsStagingNode());

    // Rebuilding starts from a new tree.
    holder.Rebuild();
    // Adding to the old tree would give six children. The root is fetched again because the
    // earlier pointer belongs to the tree that was replaced.
    EXPECT_EQ(holder.GetRoot()->GetChildren().size(), 3u);
    EXPECT_EQ(holder.FindNodeByPerson(q), holder.GetRoot()->GetChildren()[2]->GetChildren()[0]);
    EXPECT_EQ(holder.FindNodeByPerson(nullptr), nullptr);
}

TEST_F(StagingModelTest, AHierarchyWithoutChartHasNoOrphansAndNoHierarchyNoTree)
{
    HierarchyHolder none(nullptr);
    // Rebuild still makes a root when there is no hierarchy, so callers may ask for its children
    // and get an empty list. Its key is 0.
    none.Rebuild();
    EXPECT_TRUE(none.GetRoot()->GetChildren().empty());
    EXPECT_EQ(none.GetRoot()->GetKey(), 0);
}

// A key has the type code in its upper 16 bits and the low 16 bits of the id below. Id 65541 is
// 65536 + 5 and so gets the same key as id 5: ids that lie 65536 apart can't be told apart by key.
TEST_F(StagingModelTest, KeysCarryTheTypeCodeAndTheLowBitsOfTheId)
{
    EXPECT_EQ(SAWrap::StagingItemKey(5), 0x0FA80005);
    EXPECT_EQ(SAWrap::StagingItemKey(65541), 0x0FA80005);
    EXPECT_EQ(SAWrap::OrphanKey(5), static_cast<int32_t>(0xFFF80005u));
    EXPECT_LT(SAWrap::OrphanKey(5), 0);

    // The item and the person share id 5 on purpose, so that only the type code separates their
    // keys.
    CStagingAreaItem* five = Item(nullptr, 5);
    CPerson* person = Person(5);
    ASSERT_TRUE(five && person);
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    // -524283 is 0xFFF80005 read as a signed number. The top bit of the orphan code makes such
    // keys negative.
    EXPECT_EQ(Keys(holder.GetRoot()), (std::vector<int32_t>{0x0FA80005, -524283}));
    // A node that wraps no object.
    auto* empty =
        new ItemBase(static_cast<XChStagingAreaItem*>(nullptr), holder.GetRoot(), &holder);
    // The key -1 tells a node without an object from the root, whose key is 0.
    EXPECT_EQ(empty->GetKey(), -1);
}

TEST_F(StagingModelTest, NormalizingKeepsOnlyTheTopmostNodes)
{
    CStagingAreaItem* a = Item();
    Item(a);
    Item();
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    ItemBase* nodeA = holder.GetRoot()->GetChildren()[0];
    ItemBase* nodeA1 = nodeA->GetChildren()[0];
    ItemBase* nodeB = holder.GetRoot()->GetChildren()[1];

    // nodeA1 is dropped because its parent is in the set too, while nodeB has no ancestor there
    // except the root, which is not listed. The normalizer edits the vector it was given.
    std::vector<ItemBase*> set{nodeA, nodeA1, nodeB};
    SAWrap::StagingAreaBranchNormalizer(&set).NormalizeEach();
    EXPECT_EQ(set, (std::vector<ItemBase*>{nodeA, nodeB}));
    // The child now stands before its parent. The result must not depend on the order of the set.
    set = {nodeA1, nodeA};
    SAWrap::StagingAreaBranchNormalizer(&set).NormalizeEach();
    EXPECT_EQ(set, std::vector<ItemBase*>{nodeA});
}

TEST_F(StagingModelTest, MovesFollowTheModelAndARefusedMoveLeavesTheNodeWhereItWas)
{
    CStagingAreaItem* a = Item();
    CStagingAreaItem* a1 = Item(a);
    CStagingAreaItem* b = Item();
    CPerson* orphan = Person();
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    ItemBase* root = holder.GetRoot();
    ItemBase* nodeA = root->GetChildren()[0];
    ItemBase* nodeA1 = nodeA->GetChildren()[0];
    ItemBase* nodeB = root->GetChildren()[1];
    ItemBase* nodeP = root->GetChildren()[2];

    // Each move below changes the model as well as the tree, so one scope stays open for the rest
    // of the test.
    CDoingScope doing(m_project.Get());
    nodeA->MoveTo(nodeA);
    EXPECT_EQ(nodeA->GetParent(), root);
    // Null is the root.
    nodeA1->MoveTo(nullptr);
    EXPECT_EQ(nodeA1->GetParent(), root);
    // A top-level item is owned by the hierarchy itself, not by another item.
    EXPECT_EQ(a1->GetOwner(), static_cast<CDataUnknown*>(m_hierarchy));
    nodeA1->MoveTo(nodeB);
    EXPECT_EQ(Keys(nodeB), std::vector<int32_t>{KeyOf(a1)});
    EXPECT_EQ(a1->GetOwner(), static_cast<CDataUnknown*>(b));
    // Never below itself: the model refuses, and so does the tree.
    nodeB->MoveTo(nodeA1);
    // nodeA1 sits below nodeB at this point, so the move would have closed a loop. The root keeps
    // its three children: nodeA, nodeB and nodeP.
    EXPECT_EQ(nodeB->GetParent(), root);
    EXPECT_EQ(Keys(root).size(), 3u);

    // An orphan takes no children: the refused node goes back to its place.
    EXPECT_FALSE(holder.MoveNodesUnder(nodeP, {nodeA}));
    nodeA->MoveTo(nodeP);
    EXPECT_EQ(nodeA->GetParent(), root);
    // The index matters as well as the parent: the refused node must return to the first place and
    // not to the end of the list.
    EXPECT_EQ(root->GetChildren()[0], nodeA);
    EXPECT_TRUE(nodeP->GetChildren().empty());
    // An orphan is parked on its way.
    EXPECT_TRUE(holder.MoveNodesUnder(nodeA, {nodeP}));
    EXPECT_EQ(nodeP->GetParent(), nodeA);
    // The same node object changes from orphan to staging node without a Rebuild, and the person
    // gets an item in the model owned by a.
    EXPECT_TRUE(nodeP->IsStagingNode());
    XPtr<XChStagingAreaItem> staged;
    EXPECT_TRUE(orphan->FindStagingAreaItem(m_chart, staged));
    EXPECT_EQ(staged->AsDataObject()->GetOwner(), static_cast<CDataUnknown*>(a));
}

TEST_F(StagingModelTest, AnOrphanMovedToTheTopBecomesATopLevelItem)
{
    CPerson* orphan = Person();
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    ItemBase* nodeP = holder.GetRoot()->GetChildren()[0];
    ASSERT_FALSE(nodeP->IsStagingNode());
    {
        CDoingScope doing(m_project.Get());
        // Null stands for the root here too. For an orphan this is a real change although its
        // parent stays the same: the person gets a staging item owned by the hierarchy.
        nodeP->MoveTo(nullptr);
    }
    EXPECT_EQ(nodeP->GetParent(), holder.GetRoot());
    EXPECT_TRUE(nodeP->IsStagingNode());
    XPtr<XChStagingAreaItem> staged;
    ASSERT_TRUE(orphan->FindStagingAreaItem(m_chart, staged));
    EXPECT_EQ(staged->AsDataObject()->GetOwner(), static_cast<CDataUnknown*>(m_hierarchy));
}

TEST_F(StagingModelTest, MovingBeforeANodeReversesTheListOrder)
{
    // Children keep their order in the model; the hierarchy lists its top-level items by id.
    CStagingAreaItem* parent = Item();
    CStagingAreaItem* x = Item(parent);
    CStagingAreaItem* y = Item(parent);
    CStagingAreaItem* z = Item(parent);
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    ItemBase* top = holder.GetRoot()->GetChildren()[0];
    ItemBase* nodeX = top->GetChildren()[0];
    ItemBase* nodeY = top->GetChildren()[1];
    ItemBase* nodeZ = top->GetChildren()[2];
    {
        CDoingScope doing(m_project.Get());
        // The list X, Y comes out as Y, X in front of Z, as if Y had been placed before Z first
        // and X after it. Callers that care about order must allow for this.
        EXPECT_TRUE(holder.MoveNodesBefore(nodeZ, {nodeX, nodeY}));
    }
    EXPECT_EQ(Keys(top), (std::vector<int32_t>{KeyOf(y), KeyOf(x), KeyOf(z)}));
    // The first check saw only the tree. Reading it again from the model shows that the new order
    // was stored there, and the node pointers from before are no longer used.
    holder.Rebuild();
    EXPECT_EQ(Keys(holder.GetRoot()->GetChildren()[0]),
              (std::vector<int32_t>{KeyOf(y), KeyOf(x), KeyOf(z)}));
}

TEST_F(StagingModelTest, DeletingAnItemKeepsItsChildrenUnderItsFormerParent)
{
    CStagingAreaItem* top = Item();
    CStagingAreaItem* item = Item(top);
    CStagingAreaItem* c1 = Item(item);
    CStagingAreaItem* c2 = Item(item);
    CPerson* person = Person();
    Hold(item, person);
    // These references keep the objects alive past their deletion, so that IsDetached can still be
    // asked.
    const XPtr<CDataUnknown> heldItem(item);
    const XPtr<CDataUnknown> heldPerson(person);
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    ItemBase* nodeTop = holder.GetRoot()->GetChildren()[0];
    {
        CDoingScope doing(m_project.Get());
        holder.DeleteNodes({nodeTop->GetChildren()[0]});
    }
    // The children move up to top in reverse order, c2 before c1.
    EXPECT_EQ(Keys(nodeTop), (std::vector<int32_t>{KeyOf(c2), KeyOf(c1)}));
    EXPECT_TRUE(item->IsDetached());
    EXPECT_FALSE(c1->IsDetached());
    EXPECT_EQ(c1->GetOwner(), static_cast<CDataUnknown*>(top));
    // The person was parked nowhere else: it goes with its item.
    EXPECT_TRUE(person->IsDetached());

    // An orphan's node goes with its person, and with the persons linked below it.
    CPerson* p = Person();
    CPerson* q = Person();
    LinkUnder(q, p);
    const XPtr<CDataUnknown> heldP(p);
    // p and q were created after the last Rebuild and have no nodes until this one.
    holder.Rebuild();
    ItemBase* nodeP = holder.FindNodeByPerson(p);
    ASSERT_NE(nodeP, nullptr);
    {
        CDoingScope doing(m_project.Get());
        // The root is passed along with nodeP and must survive: it is still there below, with the
        // item top as its one child.
        holder.DeleteNodes({nodeP, holder.GetRoot()});
    }
    EXPECT_TRUE(p->IsDetached());
    EXPECT_EQ(holder.FindNodeByPerson(q), nullptr);
    EXPECT_EQ(holder.GetRoot()->GetChildren().size(), 1u);
}

// With a single scenario the adder makes an item together with its person. With a second one it
// can't tell where a blank person belongs, so it must refuse and leave neither person nor item
// behind.
TEST_F(StagingModelTest, BlankAddersNeedOneScenarioForABlankPerson)
{
    CStagingAreaItem* parent = Item();
    {
        XPtr<XChStagingAreaItem> made;
        CDoingScope doing(m_project.Get());
        SAWrap::Utils::StagingAreaItemBlankAdder adder(parent, &made, nullptr);
        EXPECT_TRUE(adder.Run());
        ASSERT_TRUE(made);
        XPtr<XChPerson> person;
        EXPECT_TRUE(made->GetPerson(person));
        EXPECT_EQ(parent->ChildCount(), 1u);
    }
    {
        qvtest::CSetUpScope setUp(*m_project);
        AddScenario(2);
    }
    XPtr<XIterator> persons;
    m_scenario->GetPersons(persons);
    // Counted after the second scenario exists and before the adder runs, so that a person left
    // over from the refused attempt would show.
    const int before = persons->GetCount();
    XPtr<XChStagingAreaItem> made;
    CDoingScope doing(m_project.Get());
    SAWrap::Utils::StagingAreaRootBlankAdder adder(m_hierarchy, &made, nullptr);
    EXPECT_FALSE(adder.Run());
    EXPECT_FALSE(made);
    m_scenario->GetPersons(persons);
    EXPECT_EQ(persons->GetCount(), before);
    XPtr<XIterator> items;
    m_hierarchy->GetStagingAreaItems(items);
    // The one item listed is parent. The item made in the first block lies below it and doesn't
    // count at the top level.
    EXPECT_EQ(items->GetCount(), 1);
}

TEST_F(StagingModelTest, NewItemsGetANewPersonAndTheItemStyleTravelsAsACommand)
{
    HierarchyHolder holder(m_hierarchy);
    holder.Rebuild();
    ItemBase* node = nullptr;
    {
        CDoingScope doing(m_project.Get());
        // A null parent adds the item at the top level.
        node = holder.AddNewItem(nullptr);
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParent(), holder.GetRoot());
    EXPECT_NE(PersonOf(node), nullptr);
    XObj* first = PersonOf(node);
    {
        CDoingScope doing(m_project.Get());
        EXPECT_TRUE(holder.AssignNewPerson(node));
    }
    EXPECT_NE(PersonOf(node), first);

    using CStyleProp = CPropT<CStagingAreaItemStyle, kPropStagingAreaItemStyle>;
    XPropAuto<CStyleProp> style(CStagingAreaItemStyle::kMaskStagingValue1);
    style.stagingValue1 = 53;
    {
        CDoingScope doing(m_project.Get());
        node->SetItemStyle(style);
    }
    // Reading starts with an empty mask and a fresh record, so the 53 must come from the node.
    XPropAuto<CStyleProp> read(0);
    ASSERT_TRUE(node->GetItemStyle(read));
    EXPECT_EQ(read.stagingValue1, 53);
    // Another property kind is not the item style.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> other(0);
    EXPECT_FALSE(node->GetItemStyle(other));
    // The root wraps no staging item and so has no style to give.
    EXPECT_FALSE(holder.GetRoot()->GetItemStyle(read));
}

// The staging-item style record: the second field carries only its mask bit along.
TEST(StagingItemStyleTest, TheCodeDecidesOnlyUnderItsMaskBit)
{
    using S = CStagingAreaItemStyle;
    // Mask 2 lacks bit 1, which covers stagingValue1, so the values 1 and 2 are not compared and
    // the records count as equal.
    S a(2);
    S b(2);
    a.stagingValue1 = 1;
    b.stagingValue1 = 2;
    EXPECT_TRUE(a.IsEqual(b));
    a.mask = b.mask = 1;
    EXPECT_FALSE(a.IsEqual(b));
    // With both bits set the differing values decide again, until b gets the value 1 as well.
    a.mask = b.mask = 3;
    EXPECT_FALSE(a.IsEqual(b));
    b.stagingValue1 = 1;
    EXPECT_TRUE(a.IsEqual(b));

    S fill(1);
    fill.stagingValue1 = 7;
    S full(3);
    full.stagingValue1 = 9;
    // FillFrom takes over only what the target lacks. Bit 1 is already set, so 7 stays and 9 is
    // ignored; bit 2 is added, which makes the mask 3.
    fill.FillFrom(full);
    EXPECT_EQ(fill.stagingValue1, 7);
    EXPECT_EQ(fill.mask, 3u);

    S left(3);
    S right(3);
    left.stagingValue1 = 4;
    right.stagingValue1 = 5;
    // Intersecting drops the bit of a field whose values differ. 4 against 5 clears bit 1, and 3
    // becomes 2.
    left.IntersectWith(right);
    EXPECT_EQ(left.mask, 2u);
}

}  // namespace
}  // namespace qvstaging
