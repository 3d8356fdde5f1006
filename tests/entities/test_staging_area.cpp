/*
 * Exercises staging items: their link to a person, their order among siblings, moves between
 * parents, deletion of whole trees and the writing of their properties. Data is built under a
 * CSetUpScope, while changes that a test wants to observe run under a CDoingScope. Where the
 * change log matters, Watch() comes between the two, so m_changes.m_log holds only what the
 * observed step reported. The helpers return raw pointers, so a test that looks at an item after
 * its deletion must hold it in an XPtr first.
 */
#include <gtest/gtest.h>

#include "core/StructureValues.h"
#include "entities/CStagingAreaItem.h"
#include "entities/DrawingFixture.h"
#include "model/CPerson.h"
#include "styles/CStagingAreaItemStyle.h"

using namespace ywx;
using namespace qvtest;

namespace {

class StagingAreaTest : public DrawingTest {
protected:
    void SetUp() override
    {
        // The chart is the key StagedIn() searches by, and the scenario is where Person() adds
        // people, so both must be set before a helper runs.
        m_chart = MakeChart();
        m_scenario = dynamic_cast<CScenario*>(m_hierarchy->GetOwner());
    }
    // Makes an item directly under the hierarchy. The local XPtr lets go on return, so the result
    // stays usable only while the model keeps the item.
    CStagingAreaItem* TopItem()
    {
        CSetUpScope setUp(*m_project);
        XPtr<CDataUnknown> made;
        m_hierarchy->CreateStagingAreaItem(made);
        return dynamic_cast<CStagingAreaItem*>(made.Get());
    }
    // New children go to the end: three calls on one parent give the order a, b, c that the move
    // test starts from.
    CStagingAreaItem* ChildOf(CStagingAreaItem* parent)
    {
        CSetUpScope setUp(*m_project);
        XPtr<XChStagingAreaItem> made;
        parent->CreateChild(made);
        return dynamic_cast<CStagingAreaItem*>(made.Get());
    }
    CPerson* Person()
    {
        // These scopes may nest: the last test calls Person() while its own set-up scope is still
        // open.
        CSetUpScope setUp(*m_project);
        return AddPerson(*m_scenario);
    }
    static std::vector<CStagingAreaItem*> Kids(CStagingAreaItem* item) { return item->Children(); }

    // The staging item the person stands in within the test's hierarchy; null for none.
    XChStagingAreaItem* StagedIn(CPerson* person)
    {
        XPtr<XChStagingAreaItem> found;
        person->FindStagingAreaItem(m_chart, found);
        return found.Get();
    }

    CScenario* m_scenario = nullptr;
    CChart* m_chart = nullptr;
};

TEST_F(StagingAreaTest, APersonStandsInOneItemPerHierarchy)
{
    CStagingAreaItem* first = TopItem();
    CStagingAreaItem* second = TopItem();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetItemHierarchy(), static_cast<CDataUnknown*>(m_hierarchy));
    CPerson* person = Person();
    const int32_t id = person->GetId();
    {
        CSetUpScope setUp(*m_project);
        // The person is linked by id, and the id is passed by address, which is why it is kept in
        // a local variable.
        first->SetPropertyById(kStagingPropPerson, &id, 0);
    }
    EXPECT_EQ(first->Person(), person);
    EXPECT_EQ(StagedIn(person), static_cast<XChStagingAreaItem*>(first));

    Watch();
    {
        CDoingScope doing(m_project.Get());
        // The person already stands in the first item, so the second stays without one. The
        // attempt is still reported once, as Ref 26; 26 is also the property id under which the
        // last test finds the person's id written.
        second->SetPropertyById(kStagingPropPerson, &id, 0);
    }
    EXPECT_EQ(second->Person(), nullptr);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Ref 26"});

    // No person, none asked for: nothing happens.
    m_changes.m_log.clear();
    {
        CDoingScope doing(m_project.Get());
        // An id of -1 asks for no person.
        const int32_t none = -1;
        second->SetPropertyById(kStagingPropPerson, &none, 0);
    }
    EXPECT_TRUE(m_changes.m_log.empty());

    // The name of an item is its person; a value of another kind is refused.
    XVariant name;
    EXPECT_TRUE(first->GetName(name));
    // The cast goes through XChPerson because object pointers are compared by address, and this
    // picks the XObj base inside that interface.
    EXPECT_EQ(name.GetObject(), static_cast<XObj*>(static_cast<XChPerson*>(person)));
    CSetUpScope setUp(*m_project);
    // An integer cannot name a person, so the project's last error becomes -2. The empty value
    // below is accepted and clears the link as seen from both sides, the item and the person.
    first->SetName(XVariant::InitInt(3));
    EXPECT_EQ(m_project->GetLastError(), -2);
    first->SetName(XVariant());
    EXPECT_EQ(first->Person(), nullptr);
    EXPECT_EQ(StagedIn(person), nullptr);
}

TEST_F(StagingAreaTest, MovesInPlaceChangeNothingAndAnchoredMovesLandBesideTheAnchor)
{
    CStagingAreaItem* parent = TopItem();
    CStagingAreaItem* a = ChildOf(parent);
    CStagingAreaItem* b = ChildOf(parent);
    CStagingAreaItem* c = ChildOf(parent);
    Watch();
    {
        CDoingScope doing(m_project.Get());
        // A pair holds the item to move, then its anchor. Before a null anchor means last, where c
        // already stands; b already follows a; and b cannot be its own neighbour. None of the
        // three may leave a log entry.
        SObjectPair last{c, nullptr};
        parent->SetPropertyById(kStructureBefore, &last, kTypeStagingAreaItem);
        SObjectPair afterAnchor{b, a};
        parent->SetPropertyById(kStructureAfter, &afterAnchor, kTypeStagingAreaItem);
        SObjectPair ownAnchor{b, b};
        parent->SetPropertyById(kStructureAfter, &ownAnchor, kTypeStagingAreaItem);
    }
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(Kids(parent), (std::vector<CStagingAreaItem*>{a, b, c}));
    {
        CDoingScope doing(m_project.Get());
        // Starting from a, b, c, putting a after c gives b, c, a; moving c before b then gives c,
        // b, a. The log has two entries for the two moves.
        SObjectPair move{a, c};
        parent->SetPropertyById(kStructureAfter, &move, kTypeStagingAreaItem);
        EXPECT_TRUE(c->MoveBefore(b));
    }
    EXPECT_EQ(Kids(parent), (std::vector<CStagingAreaItem*>{c, b, a}));
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"RefNewFirst -36", "RefNewFirst -20"}));
}

TEST_F(StagingAreaTest, AnItemNeverGoesBelowItselfAndMovesWithItsChildren)
{
    CStagingAreaItem* top = TopItem();
    CStagingAreaItem* child = ChildOf(top);
    CStagingAreaItem* grandchild = ChildOf(child);
    CStagingAreaItem* other = TopItem();
    CDoingScope doing(m_project.Get());
    // Either move would close a loop in the tree, so SetParent returns false and the owner stays
    // the hierarchy.
    EXPECT_FALSE(top->SetParent(grandchild));
    EXPECT_FALSE(top->SetParent(top));
    EXPECT_EQ(top->GetOwner(), static_cast<CDataUnknown*>(m_hierarchy));

    // Only the moved item's own links change: it leaves top's list and joins other's, while
    // grandchild stays below it.
    EXPECT_TRUE(child->SetParent(other));
    EXPECT_EQ(child->GetOwner(), other);
    EXPECT_EQ(Kids(other), std::vector<CStagingAreaItem*>{child});
    EXPECT_TRUE(Kids(top).empty());
    EXPECT_EQ(Kids(child), std::vector<CStagingAreaItem*>{grandchild});
    XPtr<XChStagingAreaItem> parent;
    EXPECT_TRUE(grandchild->GetParent(parent));

    // A null parent means the top level. The owner becomes the hierarchy, and since that is no
    // staging item, GetParent now returns false.
    EXPECT_TRUE(child->SetParent(nullptr));
    EXPECT_EQ(child->GetOwner(), static_cast<CDataUnknown*>(m_hierarchy));
    EXPECT_EQ(child->GetItemHierarchy(), static_cast<CDataUnknown*>(m_hierarchy));
    EXPECT_FALSE(child->GetParent(parent));
}

TEST_F(StagingAreaTest, DeletingAnItemDeletesItsTreeAndUnlinksItsPersons)
{
    CStagingAreaItem* top = TopItem();
    CStagingAreaItem* child = ChildOf(top);
    CStagingAreaItem* grandchild = ChildOf(child);
    // A second branch, so that the deleted tree is more than a single chain.
    ChildOf(top);
    CPerson* person = Person();
    {
        CSetUpScope setUp(*m_project);
        const int32_t id = person->GetId();
        grandchild->SetPropertyById(kStagingPropPerson, &id, 0);
    }
    // Keeps the grandchild alive past the removal, so that it can still be asked whether it is
    // detached.
    XPtr<CDataUnknown> held(grandchild);
    // Read now, because top may no longer exist once it has been removed.
    const int32_t topId = top->GetId();
    {
        CDoingScope doing(m_project.Get());
        m_project->RemoveObject(top);
    }
    EXPECT_TRUE(held->IsDetached());
    // The person is not part of the deleted tree: it survives and only loses its link.
    EXPECT_EQ(StagedIn(person), nullptr);
    XPtr<CDataUnknown> found;
    EXPECT_FALSE(m_hierarchy->FindStagingAreaItem(topId, found));

    // A second child with a taken id is refused.
    CStagingAreaItem* parent = TopItem();
    CStagingAreaItem* first = ChildOf(parent);
    CSetUpScope setUp(*m_project);
    // The id belongs to first, so creation returns null, and the count of 1 shows that no
    // half-made child stays behind.
    EXPECT_EQ(m_project->CreateObject(parent, kTypeStagingAreaItem, first->GetId(), nullptr),
              nullptr);
    EXPECT_EQ(parent->ChildCount(), 1u);
}

TEST_F(StagingAreaTest, ADeepTreeIsDeletedWithoutDescendingALevelAtATime)
{
    // A file may nest staging items as deep as it likes: far deeper than a call per level
    // would survive.
    constexpr int kDepth = 20000;
    CStagingAreaItem* top = TopItem();
    CStagingAreaItem* deepest = top;
    // Stops at the first failed creation, so the assertion below reports it before ChildOf is
    // handed a null parent.
    for (int level = 0; level < kDepth && deepest; ++level) {
        deepest = ChildOf(deepest);
    }
    ASSERT_NE(deepest, nullptr);
    // Held like the deepest item because it is inspected after the removal; it shows that deletion
    // does not spread to a neighbouring top item.
    XPtr<CStagingAreaItem> other(TopItem());
    XPtr<CDataUnknown> held(deepest);
    CDoingScope doing(m_project.Get());
    // The loop check has to cope with the full depth too, since deepest lies 20000 levels below
    // top.
    EXPECT_FALSE(top->SetParent(deepest));
    m_project->RemoveObject(top);
    EXPECT_TRUE(held->IsDetached());
    EXPECT_FALSE(other->IsDetached());
}

TEST_F(StagingAreaTest, ItemsWriteTheirPersonValuesAndName)
{
    CStagingAreaItem* item = TopItem();
    CSetUpScope setUp(*m_project);
    XPropAuto<CPropT<CStagingAreaItemStyle, kPropStagingAreaItemStyle>> values(
        CStagingAreaItemStyle::kAllFieldsMask);
    values.stagingValue1 = 4;
    values.stagingValue2 = 9;
    item->SetStyle(values);
    EXPECT_EQ(item->Value1(), 4);
    EXPECT_EQ(item->Value2(), 9);
    // Ensures the item has no person, so property 36 comes first in the output instead of 26.
    item->SetNameFromValue(XVariant());
    CPropertyWriter without;
    item->WriteProperties(without);
    EXPECT_EQ(without.m_ids.front(), 36);
    const int32_t id = Person()->GetId();
    item->SetPropertyById(kStagingPropPerson, &id, 0);
    CPropertyWriter with;
    item->WriteProperties(with);
    // Only the first three ids are compared. With a person linked, 26 moves ahead of 36, and its
    // value is the person's id.
    EXPECT_EQ(std::vector<int32_t>(with.m_ids.begin(), with.m_ids.begin() + 3),
              (std::vector<int32_t>{26, 36, 52}));
    EXPECT_EQ(with.m_values.front(), id);
}

}  // namespace
