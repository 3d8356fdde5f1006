/*
 * Tests the position objects of a chart, the boxes that form its tree, through a shared fixture.
 * The tests build small trees under the fixture's root with Person and Box, change them by
 * property id, by style or by state bits, and compare what the getters, child listings and
 * property writers report afterwards. Small fakes between the tests stand in for restrictions,
 * designs, writers and the subtree move. They are hung on the fixture's chart, passed to a call or
 * installed as a handler, and the chart's restriction and design pointers are cleared again before
 * the test ends. A change log is kept once a test hands the project its recorder, so the point
 * where that happens decides which changes the log can show.
 */
#include <gtest/gtest.h>

#include <map>

#include "PositionFixture.h"
#include "core/DataCreators.h"
#include "core/XCommand.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChClamping.h"
#include "entities/CFieldFmt.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CGroupLayout.h"
#include "styles/CLineStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// The position is built directly and never given to AddObject, so it has no link, no state bits
// and no children. For the group index and the combine number -1 means none, because 0 is a real
// group index.
TEST_F(PositionTest, FreshPositionIsUnbound)
{
    XPtr<CPosition> fresh(new CPosition(m_root, 77));
    EXPECT_EQ(fresh->GetLinkKind(), kLinkUnbound);
    EXPECT_EQ(fresh->GetState(false), 0U);
    EXPECT_EQ(fresh->GetGroupIndex(), -1);
    EXPECT_EQ(fresh->GetCombineNumber(), -1);
    int32_t assistants = 0;
    EXPECT_EQ(fresh->GetChildCount(assistants), 0);
}

// GetParent answers with the link kind of the parent it found, or -1 when there is none. The root
// must also be the very object that the chart hands out, compared by address.
TEST_F(PositionTest, UnnumberedRootHasNoParent)
{
    ASSERT_NE(m_root, nullptr);
    EXPECT_EQ(m_root->GetLinkKind(), kLinkUnnumbered);
    XPtr<XChPosition> parent;
    EXPECT_EQ(m_root->GetParent(&parent), -1);
    EXPECT_TRUE(parent.IsNull());
    EXPECT_EQ(m_chart->GetRootPosition(), static_cast<XChPosition*>(m_root));
}

TEST_F(PositionTest, ConnectorsOfOtherIdsAreKeptInIdOrderAroundTheSeven)
{
    // Only a damaged file or a stored step asks for such connectors; they are found, listed in
    // id order and taken out like the seven, and a walk goes on past connectors taken out.
    CPosition* box = Person(m_root, 10);
    ASSERT_NE(box, nullptr);
    // Ids on both sides of 0 to 6 are added out of order, so the sorted listing below shows that
    // the order comes from the id and not from the time of creation.
    for (int32_t id : {9, -2, 12}) {
        CSetUpScope setUp(*m_project);
        ASSERT_NE(m_project->CreateObject(box, kTypeConnector, id, nullptr), nullptr) << id;
    }
    XPtr<XIterator> connectors;
    box->GetConnectors(connectors);
    EXPECT_EQ(Ids(connectors), (std::vector<int32_t>{-2, 0, 1, 2, 3, 4, 5, 6, 9, 12}));
    XPtr<XChConnector> found;
    for (int32_t id : {-2, 0, 6, 9, 12}) {
        ASSERT_TRUE(box->FindConnector(id, &found)) << id;
        EXPECT_EQ(found->GetId(), id);
    }
    // These ids are absent but lie beside ids that exist, so a search that settled for a neighbour
    // would show up. On the first round found still holds connector 12 from the loop above, so the
    // null check proves that a miss clears the pointer.
    for (int32_t id : {-1, 7, 10}) {
        EXPECT_FALSE(box->FindConnector(id, &found)) << id;
        EXPECT_TRUE(found.IsNull());
    }

    box->GetObjects(kTypeConnector, &connectors);
    // Only the map iterator reports the key along with the item, hence the cast. The test needs
    // the keys because it removes entries while the walk is under way.
    auto* walk = dynamic_cast<XMapIterator*>(connectors.Get());
    ASSERT_NE(walk, nullptr);
    std::vector<int32_t> walked;
    int key = 0;
    XPtr<XObj> item;
    while (walk->NextWithKey(key, item)) {
        walked.push_back(key);
        // At key 2 the walk loses its very next entry, 3, and a later one, 9. It has to go from 2
        // to 4 and from 6 to 12 without stopping early or repeating an entry.
        if (key == 2) {
            CSetUpScope setUp(*m_project);
            for (int32_t id : {3, 9}) {
                // The pointer holds the connector while it is being removed from the box.
                XPtr<CDataUnknown> gone;
                ASSERT_TRUE(box->FindObject(kTypeConnector, id, &gone));
                m_project->RemoveObject(gone.Get());
            }
        }
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{-2, 0, 1, 2, 4, 5, 6, 12}));
    EXPECT_FALSE(box->FindConnector(3, &found));
    EXPECT_FALSE(box->FindConnector(9, &found));
    // The count follows the map as it is now: ten connectors less the two removed make eight,
    // although the iterator was made when there were ten.
    EXPECT_EQ(walk->GetMapCount(), 8);
}

// Both field definitions exist before either box is made, so the group's empty value and format
// lists come from its kind and not from a lack of fields.
TEST_F(PositionTest, GroupGetsConnectorsButNoFieldData)
{
    AddFieldDef(900, 0x0101, kFieldDefKindFormula);
    AddFieldDef(901, 0x0101, kFieldDefKindPerson);
    CPosition* group = Box(m_root, 40);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLinkKind(), kLinkGroup);
    XPtr<XIterator> connectors;
    group->GetConnectors(connectors);
    EXPECT_EQ(Ids(connectors), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    XPtr<XIterator> values;
    group->GetObjects(kTypeFieldVal, &values);
    EXPECT_EQ(values->GetCount(), 0);
    XPtr<XIterator> formats;
    group->GetFieldFormats(formats);
    EXPECT_EQ(formats->GetCount(), 0);

    // A box of a record gets a value for the formula field and a format for each field.
    CPosition* box = Person(m_root, 10);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLinkKind(), kLinkSubordinate);
    box->GetObjects(kTypeFieldVal, &values);
    // Only the formula definition, 900, gives the box a value object. The person definition, 901,
    // gives it a format alone.
    EXPECT_EQ(Ids(values), (std::vector<int32_t>{900}));
    box->GetFieldFormats(formats);
    EXPECT_EQ(Ids(formats), (std::vector<int32_t>{900, 901}));
    XPtr<XChConnector> connector;
    // Id 6 is the last of the seven connectors and 7 the first id beyond them. The failed lookup
    // has to clear the pointer that the successful one has just filled.
    EXPECT_TRUE(box->FindConnector(6, &connector));
    EXPECT_FALSE(box->FindConnector(7, &connector));
    EXPECT_TRUE(connector.IsNull());
}

TEST_F(PositionTest, ABoxMakesItsFormatsAndConnectorsAsTheRegistryBindsThem)
{
    AddFieldDef(900, 0x0101, kFieldDefKindFormula);
    AddFieldDef(901, 0x0101, kFieldDefKindPerson);
    // The classes' own functions: the box makes them itself, each format with its definition.
    {
        // The binding lasts as long as this object. When the block ends the earlier creator is
        // back, which the first check after the block confirms.
        const CCreatorBindings own{{kTypeFieldFmt, &CFieldFmt::Creator}};
        EXPECT_TRUE(CreatesWith(kTypeFieldFmt, &CFieldFmt::Creator));
        EXPECT_TRUE(CreatesWith(kTypeConnector, &COnnector::Creator));
        CPosition* box = Person(m_root, 10);
        ASSERT_NE(box, nullptr);
        XPtr<XIterator> formats;
        box->GetFieldFormats(formats);
        EXPECT_EQ(Ids(formats), (std::vector<int32_t>{900, 901}));
        for (int32_t id : {900, 901}) {
            XPtr<XChField> format;
            ASSERT_TRUE(box->FindFieldFormat(id, &format)) << id;
            auto* made = dynamic_cast<CFieldFmt*>(format.Get());
            ASSERT_NE(made, nullptr) << id;
            EXPECT_FALSE(made->IsDetached()) << id;
            XPtr<XChFieldDef> fromFormat;
            XPtr<XChFieldDef> fromProject;
            ASSERT_TRUE(made->GetFieldDef(fromFormat)) << id;
            ASSERT_TRUE(m_project->FindFieldDef(id, &fromProject)) << id;
            // Addresses are compared, not contents: the format has to lead to the project's own
            // definition object and not to a copy of it.
            EXPECT_EQ(fromFormat.Get(), fromProject.Get()) << id;
        }
        XPtr<XIterator> connectors;
        box->GetConnectors(connectors);
        EXPECT_EQ(Ids(connectors), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    }
    // Other functions, or none, are the registry's to call.
    EXPECT_FALSE(CreatesWith(kTypeFieldFmt, &CFieldFmt::Creator));
    // With a null creator bound for connectors, the box made below still comes into being but has
    // no connectors.
    const CCreatorBindings none{{kTypeConnector, nullptr}};
    EXPECT_FALSE(CreatesWith(kTypeConnector, &COnnector::Creator));
    // Asking with a null function answers false, so a missing creator is not mistaken for a match.
    EXPECT_FALSE(CreatesWith(kTypeRefGroup, nullptr));
    CPosition* other = Person(m_root, 11);
    ASSERT_NE(other, nullptr);
    XPtr<XIterator> formats;
    other->GetFieldFormats(formats);
    EXPECT_EQ(Ids(formats), (std::vector<int32_t>{900, 901}));
    XPtr<XChField> format;
    ASSERT_TRUE(other->FindFieldFormat(900, &format));
    // The registry's creator for formats is the fixture's fake again, so the type of the object
    // tells which way it was made.
    EXPECT_NE(dynamic_cast<CPosFakeFieldFmt*>(format.Get()), nullptr);
    XPtr<XIterator> connectors;
    other->GetConnectors(connectors);
    // The listing may come back as a null pointer or as an empty iterator, and both count as zero
    // here.
    EXPECT_EQ(connectors ? connectors->GetCount() : 0, 0);
}

// Adding a co-box changes its siblings too: they keep their order but move behind it and are
// linked as co-managed. Removing it has to bring back both the old order and the old link kinds.
TEST_F(PositionTest, CoBoxReordersAndRelinksTheChildren)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    CPosition* first = Person(manager, 11);
    CPosition* second = Person(manager, 12);
    EXPECT_EQ(Kinds(*manager), (std::vector<int32_t>{kLinkSubordinate, kLinkSubordinate}));

    // The flagged record has to exist before Box is called for id 13. With it the new child is
    // linked as a co-box, whereas box 40 in the other tests, for which they add no such record, is
    // linked as a group.
    AddRecord(13, kRecordFlagGroup);
    CPosition* coBox = Box(manager, 13);
    ASSERT_NE(coBox, nullptr);
    EXPECT_EQ(coBox->GetLinkKind(), kLinkCoBox);
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{13, 11, 12}));
    EXPECT_EQ(first->GetLinkKind(), kLinkCoManaged);
    EXPECT_EQ(second->GetLinkKind(), kLinkCoManaged);
    XPtr<XChPosition> found;
    EXPECT_TRUE(first->GetOwnerCoBox(&found));
    EXPECT_EQ(found.Get(), static_cast<XChPosition*>(coBox));

    // The co-box reports its branch hidden exactly when every co-managed box is hidden.
    Set(first, kPosPropStateWord, kStateHidden);
    EXPECT_EQ(coBox->GetState(false) & kStateHidden, 0U);
    Set(second, kPosPropStateWord, kStateHidden);
    EXPECT_EQ(coBox->GetState(false) & kStateHidden, kStateHidden);

    m_project->RemoveObject(coBox);
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(Kinds(*manager), (std::vector<int32_t>{kLinkSubordinate, kLinkSubordinate}));
}

// The same children are listed differently depending on the chart's split state and on each
// child's exclusion bit, and the indexes taken by GetChild follow the filtered list.
TEST_F(PositionTest, ListingFollowsTheChartsSplitState)
{
    CPosition* manager = Person(m_root, 10);
    Person(manager, 11);
    CPosition* excluded = Person(manager, 12);
    Person(manager, 13);
    excluded->SetStoredStateBits(kStateRefGroupExcluded, true);

    int32_t assistants = 0;
    EXPECT_EQ(manager->GetChildCount(assistants), 3);
    // In this split state the excluded child 12 drops out. The count falls from 3 to 2, index 1
    // now means box 13, and index 2 lies past the end and gives -1.
    m_chart->m_split = 2;
    EXPECT_EQ(manager->GetChildCount(assistants), 2);
    XPtr<XChPosition> child;
    EXPECT_EQ(manager->GetChild(1, &child), kLinkSubordinate);
    EXPECT_EQ(child->GetId(), 13);
    EXPECT_EQ(manager->GetChild(2, &child), -1);
    // The unsplit count takes in the excluded child as well, and the chart's split state has to
    // read 2 again once the call is over.
    EXPECT_EQ(manager->GetChildCountUnsplit(assistants), 3);
    EXPECT_EQ(m_chart->m_split, 2);

    // The split listing follows later changes of the children and of their exclusion.
    excluded->SetStoredStateBits(kStateRefGroupExcluded, false);
    EXPECT_EQ(manager->GetChildCount(assistants), 3);
    EXPECT_EQ(manager->GetChild(1, &child), kLinkSubordinate);
    EXPECT_EQ(child->GetId(), 12);
    // The children are now 11, 12, 13, 14 and 15 with only 14 excluded, so four are listed and
    // index 3 reaches 15.
    Person(manager, 14)->SetStoredStateBits(kStateRefGroupExcluded, true);
    Person(manager, 15);
    EXPECT_EQ(manager->GetChildCount(assistants), 4);
    EXPECT_EQ(manager->GetChild(3, &child), kLinkSubordinate);
    EXPECT_EQ(child->GetId(), 15);
    excluded->SetStoredStateBits(kStateRefGroupExcluded, true);

    // A branch continued on a sub-chart lists nothing while the chart spans sub-charts.
    m_chart->m_split = 0;
    manager->SetStoredStateBits(kStateBranchOnSubChart, true);
    m_chart->m_flags = 0x2;
    EXPECT_EQ(manager->GetChildCount(assistants), 0);
}

// GetParent stops at the group that directly holds the member, while GetManager climbs past it to
// the box above. Both return the link kind of the position they found.
TEST_F(PositionTest, ManagerPassesThroughGroups)
{
    CPosition* manager = Person(m_root, 10);
    CPosition* group = Box(manager, 40);
    CPosition* member = Person(group, 11);
    XPtr<XChPosition> found;
    EXPECT_EQ(member->GetParent(&found), kLinkGroup);
    EXPECT_EQ(member->GetManager(&found), kLinkSubordinate);
    EXPECT_EQ(found.Get(), static_cast<XChPosition*>(manager));
    // Above this box stands only the unnumbered root, which does not count as a manager, so the
    // answer is -1.
    EXPECT_EQ(manager->GetManager(&found), -1);
    EXPECT_TRUE(manager->GetState(false) & kStateHasGroups);
}

// One property write and the arrangement the box should hold after it. The group flag sends the
// write to the group instead of the person's box, because the same value can be stored differently
// there.
struct SValueCase {
    int32_t id;
    int32_t value;
    bool group;
    int32_t expected;
};

TEST_F(PositionTest, ArrangementsAndStateWordAreNormalised)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    CPosition* group = Box(m_root, 40);
    // Arrangement 22 becomes 53 as the assistant arrangement of an ordinary box but
    // kArrangementAssistants on a group, while 85 is kept. As a branch arrangement 21 falls back
    // to 0 and 6 is kept.
    const SValueCase cases[] = {
        {kPosPropAssistantArrangement, 22, false, 53},
        {kPosPropAssistantArrangement, 85, false, 85},
        {kPosPropAssistantArrangement, 22, true, kArrangementAssistants},
        {kPosPropBranchArrangement, 21, false, 0},
        {kPosPropBranchArrangement, 6, false, 6},
    };
    for (const SValueCase& c : cases) {
        CPosition* target = c.group ? group : box;
        Set(target, c.id, c.value);
        const int32_t stored = c.id == kPosPropAssistantArrangement ? target->AssistantArrangement()
                                                                    : target->BranchArrangement();
        EXPECT_EQ(stored, c.expected) << c.id << " " << c.value;
    }
    // The two state properties differ in width. Through kPosPropState the top byte is dropped, so
    // 0x0F000200 is stored as 0x200, while kPosPropStateWord stores 0x03000200 whole.
    Set(box, kPosPropState, 0x0F000200);
    EXPECT_EQ(box->StoredState(), 0x200U);
    Set(box, kPosPropStateWord, 0x03000200);
    EXPECT_EQ(box->StoredState(), 0x03000200U);
}

TEST_F(PositionTest, UnchangedFormatsRecordNothing)
{
    CPosition* box = Person(m_root, 10);
    // The recorder is attached after the box is made, so that making the box leaves nothing in the
    // log that has to be empty below.
    m_project->SetChangeRecorder(&m_changes);
    Set(box, kPosPropBoxShadow, -1);
    Set(box, kPosPropBranchArrangement, box->BranchArrangement());
    EXPECT_TRUE(m_changes.m_log.empty());
    Set(box, kPosPropGroupIndex, 3);
    // A real change leaves exactly one entry, which names the property by its number.
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Change 260"}));
}

// The children fall into two parts: the assistant group and the co-box stay in front in that
// order, and only the ordinary children behind them can be placed.
TEST_F(PositionTest, PlacingChildrenKeepsTheSpecialChildrenInFront)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    Person(manager, 11);
    Person(manager, 12);
    CPosition* last = Person(manager, 14);
    AddRecord(13, kRecordFlagGroup);
    Box(manager, 13);
    CPosition* assistants = Box(manager, 40);
    // This arrangement is what turns group 40 into the manager's assistant group, and as such it
    // stands ahead of co-box 13.
    Set(assistants, kPosPropBranchArrangement, kArrangementAssistants);
    ASSERT_EQ(manager->AssistantGroupChild(), assistants);
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{40, 13, 11, 12, 14}));

    // Without a reference box, placing after means the front of the ordinary children and placing
    // before means their end. Box 14 therefore moves to just behind 13, and then back behind 12.
    Place(manager, kPosPropPlaceAfter, last, nullptr);
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{40, 13, 14, 11, 12}));
    Place(manager, kPosPropPlaceBefore, last, nullptr);
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{40, 13, 11, 12, 14}));
    // The special children never move.
    Place(manager, kPosPropPlaceBefore, assistants, nullptr);
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{40, 13, 11, 12, 14}));
}

// A format version with the property ids that a write in that version must contain and those it
// must leave out.
struct SWriteCase {
    int32_t version;
    std::vector<int32_t> present;
    std::vector<int32_t> absent;
};

TEST_F(PositionTest, WritingFollowsTheFormatVersion)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    Set(box, kPosPropBranchArrangement, kArrangementOneColumnRightest);
    Set(box, kPosPropStateWord, 0x03200200);
    // The oldest version gets the legacy layout in place of the box layout, the extra offset and
    // the full state word. The middle one gets those three but no combine number yet, which first
    // appears with the last version.
    const SWriteCase cases[] = {
        {0x000600F1,
         {kPosPropLegacyLayout, kPosPropState},
         {kPosPropBoxLayout, kPosPropBoxOffsetExtra, kPosPropCombineNumber, kPosPropStateWord}},
        {0x000710F2,
         {kPosPropBoxLayout, kPosPropBoxOffsetExtra, kPosPropStateWord},
         {kPosPropCombineNumber, kPosPropLegacyLayout}},
        {0x000820F2, {kPosPropBoxOffsetExtra, kPosPropCombineNumber}, {kPosPropLegacyLayout}},
    };
    for (const SWriteCase& c : cases) {
        CPropertyWriter writer;
        writer.m_version = c.version;
        box->WriteProperties(writer);
        auto has = [&writer](int32_t id) {
            return std::find(writer.m_ids.begin(), writer.m_ids.end(), id) != writer.m_ids.end();
        };
        for (int32_t id : c.present) {
            EXPECT_TRUE(has(id)) << std::hex << c.version << " " << std::dec << id;
        }
        for (int32_t id : c.absent) {
            EXPECT_FALSE(has(id)) << std::hex << c.version << " " << std::dec << id;
        }
        // The writer's ids and values are read as parallel lists, so the place of an id is also
        // the place of its value. If the id was not written, the search ends at the size of the
        // list, and the assertion stops the test before it reads there.
        const size_t at =
            static_cast<size_t>(std::find(writer.m_ids.begin(), writer.m_ids.end(), kPosPropState) -
                                writer.m_ids.begin());
        ASSERT_LT(at, writer.m_values.size());
        // The version limits how much of the state reaches the file. Of 0x03200200 the oldest
        // version keeps the low 16 bits, 0x0200, and the later ones keep the low 24 bits,
        // 0x200200.
        const uint32_t mask = c.version < 0x000600F2 ? 0xFFFFU : 0xFFFFFFU;
        EXPECT_EQ(static_cast<uint32_t>(writer.m_values[at]), 0x03200200U & mask);
    }
}

// The mapping happens during writing and the stored arrangement stays as it is: the same box,
// written again with a newer version, gives its original code.
TEST_F(PositionTest, LegacyWritingMapsTheExtraOneColumnArrangements)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    // The writer keeps values of id 20 only; read the arrangement through a writer of our own.
    struct CArrangementWriter final : XAction {
        void OnProperty(int32_t id, const void* value, int32_t) override
        {
            if (id == kPosPropBranchArrangement) {
                // The value arrives as an untyped pointer, so its bytes are copied into the
                // integer.
                std::memcpy(&m_arrangement, value, sizeof(m_arrangement));
            }
        }
        // The box asks for the version through this pointer on each write, so the test can change
        // the member between two writes and use the same writer again.
        const int32_t* GetFormatVersion() override { return &m_version; }
        int32_t m_version = 0x000600F1;
        int32_t m_arrangement = -1;
    };
    // For the old version 23 turns into 10 and 24 into 11, while 6 has the same code in both
    // versions. From 0x000600F2 on, all three are written as they are.
    for (auto [code, legacy] : {std::pair{23, 10}, std::pair{24, 11}, std::pair{6, 6}}) {
        Set(box, kPosPropBranchArrangement, code);
        CArrangementWriter writer;
        box->WriteProperties(writer);
        EXPECT_EQ(writer.m_arrangement, legacy);
        writer.m_version = 0x000600F2;
        box->WriteProperties(writer);
        EXPECT_EQ(writer.m_arrangement, code);
    }
}

// The kinds of style a position supports depend on how it is linked, and GetStyle has to agree
// with the list that GetPropIds gives.
TEST_F(PositionTest, StyleKindsByLinkKind)
{
    CPosition* box = Person(m_root, 10);
    CPosition* group = Box(m_root, 40);
    const int32_t* kinds = nullptr;
    // GetPropIds returns the number of kinds and points the argument at them. The number is
    // asserted first, because the vectors below read exactly that many entries from the pointer.
    ASSERT_EQ(group->GetPropIds(&kinds), 4);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 4), (std::vector<int32_t>{16, 17, 2, 3}));
    ASSERT_EQ(box->GetPropIds(&kinds), 9);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 9),
              (std::vector<int32_t>{16, 17, 2, 3, 18, 51, 0, 1, 60}));

    for (int kind : {kPropGroupLayout, kPropTextStyle, kPropChartStyle}) {
        XPtr<XProperty> property;
        ASSERT_TRUE(CreateProperty(&property, kind));
        // The mask starts with a bit set so that its clearing can be seen. For a kind the box does
        // not support, GetStyle returns false and also reports that no field was filled.
        property->SetMask(1);
        EXPECT_FALSE(box->GetStyle(*property, 0)) << kind;
        EXPECT_EQ(property->GetMask(), 0U) << kind;
    }
    // Frame and shadow belong to drawn boxes: the ordinary box answers for both kinds and the
    // group for neither.
    for (int kind : {kPropBoxStyle, kPropBoxShadow}) {
        XPtr<XProperty> property;
        ASSERT_TRUE(CreateProperty(&property, kind));
        EXPECT_FALSE(group->GetStyle(*property, 0)) << kind;
        EXPECT_TRUE(box->GetStyle(*property, 0)) << kind;
    }
}

TEST_F(PositionTest, BranchAndLayoutStylesReadAndApply)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    Set(box, kPosPropBranchArrangement, 6);
    // The mask asks for nothing, yet both arrangements come back filled: the branch arrangement
    // just set and the box's assistant arrangement.
    CBranchLayout branch(0);
    ASSERT_TRUE(box->GetBranchStyle(branch, false));
    EXPECT_EQ(branch.style, 6);
    EXPECT_EQ(branch.assistantStyle, kArrangementAssistants);

    // The hidden bit travels in the layout's flags. Set through a style it ends up in the stored
    // state word, and the read below takes it from there again.
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> hide(CPosLayout::kMaskFlag200);
    hide.layoutFlags = kStateHidden;
    box->SetStyle(hide);
    EXPECT_EQ(box->StoredState() & kStateHidden, kStateHidden);
    CPosLayout layout(CPosLayout::kMaskFlag200 | CPosLayout::kMaskOrdinal);
    ASSERT_TRUE(box->GetPositionLayout(layout, false));
    EXPECT_EQ(layout.layoutFlags & kStateHidden, kStateHidden);
    // The layout's ordinal carries the link kind of the box.
    EXPECT_EQ(layout.ordinal, kLinkSubordinate);

    // A group's side comes from its group layout.
    CPosition* group = Box(m_root, 40);
    XPropAuto<CPropT<CGroupLayout, kPropGroupLayout>> side(CGroupLayout::kMaskArrangement);
    side.arrangement = CGroupLayout::kArrangement3;
    group->SetStyle(side);
    // The arrangement is not kept as a number of its own here: it is turned into the side bits of
    // the group's state word.
    EXPECT_EQ(group->StoredState() & kStateSideBits,
              CGroupLayout::ArrangementFlags(CGroupLayout::kArrangement3));
}

// Writes down the offsets a box hands to a write.
// A pair as the test compares it.
std::pair<double, double> P(const CPairD& pair)
{
    return {pair.first, pair.second};
}

// Keeps the three offset pairs under their property ids and the single extra offset beside them.
// Other properties of the write are ignored.
class COffsetWriter final : public XAction {
public:
    void OnProperty(int32_t id, const void* value, int32_t /*length*/) override
    {
        if (id == kPosPropBoxOffset || id == kPosPropBranchOffset ||
            id == kPosPropAssistantOffset) {
            // The pair comes as two doubles in a row behind an untyped pointer.
            const auto* pair = static_cast<const double*>(value);
            m_pairs[id] = CPairD{pair[0], pair[1]};
        } else if (id == kPosPropBoxOffsetExtra) {
            m_extra = *static_cast<const double*>(value);
        }
    }
    std::map<int32_t, CPairD> m_pairs;
    // No case expects -1, so a box that wrote no extra offset at all could not pass for one that
    // wrote 0.0.
    double m_extra = -1.0;
};

// Restrictions that give every box they see a size.
class CSizingClamping final : public CObj, public XChClamping {
public:
    bool IsEmptyClamping() override { return false; }
    // Reacts to position layouts only and leaves other properties as they are. The mask bit marks
    // the box size as supplied.
    void UpdateDependentItems(XProperty& property, XChPosition*, int32_t /*index*/) override
    {
        if (auto* layout = dynamic_cast<XPropT<CPosLayout>*>(&property)) {
            layout->boxSize = kSize;
            layout->boxExtra = kExtra;
            layout->mask |= CPosLayout::kMaskBoxSize;
        }
    }
    static constexpr CPairD kSize{2.5, 1.5};
    static constexpr double kExtra = 0.25;
};

// Follows four offsets through all the ways they are read back: the layout with and without
// restrictions, the branch style, the direct getter and a write. The second box is never touched,
// so its zeros show that the values belong to one box and are not shared.
TEST_F(PositionTest, OffsetsReadZeroUntilSetAndEachBoxKeepsItsOwn)
{
    CSetUpScope setUp(*m_project);
    CPosition* moved = Person(m_root, 10);
    CPosition* still = Person(m_root, 11);
    const CPairD box{1.25, -0.5};
    const CPairD branch{0.75, 2.0};
    const CPairD assistant{0.0, 3.5};
    const double extra = 0.125;
    moved->SetProperty(kPosPropBoxOffset, &box, 0);
    moved->SetProperty(kPosPropBranchOffset, &branch, 0);
    moved->SetProperty(kPosPropAssistantOffset, &assistant, 0);
    moved->SetProperty(kPosPropBoxOffsetExtra, &extra, 0);

    struct SExpected {
        CPosition* position;
        CPairD box, branch, assistant;
        double extra;
    };
    // The values of the moved box differ from one another, so an offset that came back in the
    // wrong field would not match. The other box expects zero in each.
    const SExpected cases[] = {{moved, box, branch, assistant, extra}, {still, {}, {}, {}, 0.0}};
    for (const SExpected& c : cases) {
        const int32_t id = c.position->GetId();
        for (bool clamped : {false, true}) {
            // Dropping the cache makes each round work out the layout anew, so the clamped read
            // cannot be answered from the round before it.
            c.position->InvalidateLayoutCache();
            CPosLayout layout(CPosLayout::kMaskBoxSize | CPosLayout::kMaskOffset |
                              CPosLayout::kMaskFlag200);
            ASSERT_TRUE(c.position->GetPositionLayout(layout, clamped)) << id;
            // The names differ between the two sides: the box offset is read as the layout's box
            // size, the branch offset as the layout's offset, and the assistant offset further
            // down as the branch style's displacement.
            EXPECT_EQ(P(layout.boxSize), P(c.box)) << id << " " << clamped;
            EXPECT_EQ(layout.boxExtra, c.extra) << id << " " << clamped;
            EXPECT_EQ(P(layout.offset), P(c.branch)) << id << " " << clamped;
        }
        CBranchLayout branchLayout(CBranchLayout::kMaskDisplacement);
        ASSERT_TRUE(c.position->GetBranchStyle(branchLayout, false)) << id;
        EXPECT_EQ(P(branchLayout.displacement), P(c.assistant)) << id;
        EXPECT_EQ(P(c.position->AssistantOffset()), P(c.assistant)) << id;

        COffsetWriter writer;
        c.position->WriteProperties(writer);
        EXPECT_EQ(P(writer.m_pairs[kPosPropBoxOffset]), P(c.box)) << id;
        EXPECT_EQ(P(writer.m_pairs[kPosPropBranchOffset]), P(c.branch)) << id;
        EXPECT_EQ(P(writer.m_pairs[kPosPropAssistantOffset]), P(c.assistant)) << id;
        EXPECT_EQ(writer.m_extra, c.extra) << id;
    }

    // Back to zero, the box reads zero again.
    const CPairD zero{};
    moved->SetProperty(kPosPropBoxOffset, &zero, 0);
    moved->InvalidateLayoutCache();
    CPosLayout layout(CPosLayout::kMaskBoxSize);
    ASSERT_TRUE(moved->GetPositionLayout(layout, true));
    EXPECT_EQ(P(layout.boxSize), P(zero));

    // Restrictions that size a box without offsets of its own give it the size when clamped
    // only.
    XPtr<CSizingClamping> clamping(new CSizingClamping);
    m_chart->m_clamping = XPtr<XObj>(static_cast<XChClamping*>(clamping.Get()));
    still->InvalidateLayoutCache();
    ASSERT_TRUE(still->GetPositionLayout(layout, true));
    EXPECT_EQ(P(layout.boxSize), P(CSizingClamping::kSize));
    EXPECT_EQ(layout.boxExtra, CSizingClamping::kExtra);
    // The size given by the restrictions must not be stored in the box: the unclamped read right
    // after the clamped one is back at zero, and so is the extra offset.
    ASSERT_TRUE(still->GetPositionLayout(layout, false));
    EXPECT_EQ(P(layout.boxSize), P(zero));
    EXPECT_EQ(layout.boxExtra, 0.0);
    m_chart->m_clamping = nullptr;
}

// A twin is a second position with the id of an existing one under another owner. When it is
// added, the two are linked to each other, and the twin takes over the state word and the line
// value of the primary's connector.
TEST_F(PositionTest, TwinCopiesTheStateWordWithoutBit20)
{
    CSetUpScope setUp(*m_project);
    CPosition* primary = Person(m_root, 10);
    Set(primary, kPosPropStateWord, kStateBit20 | kStateBit13);
    CPosition* other = Person(m_root, 11);

    XPtr<XChConnector> line;
    ASSERT_TRUE(primary->FindConnector(kLineConnectorId, &line));
    {
        // The primary's connector carries a line value the twin's connector takes over.
        CSetUpScope setUp(*m_project);
        // The line value has to be set before the twin is added, since the twin's connector takes
        // it over at that moment.
        Set(dynamic_cast<CDataUnknown*>(line.Get()), kConnectorPropLineValue, 6);
    }

    XPtr<CPosition> twin(new CPosition(other, 10));
    // The twin bit is set before AddObject, so that the project meets the position as the twin of
    // box 10 when it is added.
    twin->SetStoredStateBits(kStateTwin, true);
    m_project->AddObject(twin.Get());
    ASSERT_FALSE(twin->IsDetached());
    EXPECT_EQ(twin->Twin(), primary);
    EXPECT_EQ(primary->Twin(), twin.Get());
    // The primary has both bits set, but only bit 13 arrives in the twin.
    EXPECT_EQ(twin->StoredState() & (kStateBit20 | kStateBit13), kStateBit13);
    XPtr<XChConnector> twinLine;
    ASSERT_TRUE(twin->FindConnector(kLineConnectorId, &twinLine));
    EXPECT_EQ(dynamic_cast<COnnector*>(twinLine.Get())->LineValue(), 6);
    XPtr<XChPosition> found;
    EXPECT_TRUE(twin->GetTwin(&found));
    // Structural edits belong to the primary: the twin names it as its effective position and
    // refuses such edits itself.
    EXPECT_EQ(twin->GetEffectivePosition(), primary);
    EXPECT_FALSE(twin->CanEditStructure());
    EXPECT_TRUE(primary->CanEditStructure());

    m_project->RemoveObject(twin.Get());
    // Removing the twin also clears the link on the primary's side, which would otherwise point at
    // a position that has left the tree.
    EXPECT_EQ(primary->Twin(), nullptr);
}

TEST_F(PositionTest, StateBit20ResetsTheLineConnector)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    XPtr<XChConnector> line;
    ASSERT_TRUE(box->FindConnector(kLineConnectorId, &line));
    auto* connector = dynamic_cast<COnnector*>(line.Get());
    ASSERT_NE(connector, nullptr);
    const uint32_t routing = 0x280;
    // Only a box with bit 20 takes routing bits; switching the bit on or off clears them.
    Set(box, kPosPropStateWord, kStateBit20);
    // The same write is made twice. With bit 20 on, 0x280 is kept and can be read back. Switching
    // the bit off resets it to 0, and the second write then leaves it at 0.
    connector->SetProperty(kConnectorPropRoutingBits, &routing, 0);
    EXPECT_EQ(connector->GetRoutingBits(), routing);
    Set(box, kPosPropStateWord, 0);
    EXPECT_EQ(connector->GetRoutingBits(), 0U);
    connector->SetProperty(kConnectorPropRoutingBits, &routing, 0);
    EXPECT_EQ(connector->GetRoutingBits(), 0U);
}

// A compound arrangement gives each child a group index by its place in the list, and children
// added later go on with the numbering instead of starting again.
TEST_F(PositionTest, GroupedArrangementNumbersChildrenAndJoinsNewOnes)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    for (int32_t id = 11; id <= 15; ++id) {
        Person(manager, id);
    }
    // With two children to a group, the five children get 0, 0, 1, 1 and 2. The sixth fills up
    // group 2 and the seventh opens group 3.
    const int32_t grouped = MakeArrangementCode(kCompoundGrouped1, 2);
    Set(manager, kPosPropBranchArrangement, grouped);
    std::vector<int32_t> groups;
    for (CPosition* child : manager->Children()) {
        groups.push_back(child->GetGroupIndex());
    }
    EXPECT_EQ(groups, (std::vector<int32_t>{0, 0, 1, 1, 2}));
    EXPECT_EQ(Person(manager, 16)->GetGroupIndex(), 2);
    EXPECT_EQ(Person(manager, 17)->GetGroupIndex(), 3);

    // A plain arrangement has no groups, so each child goes back to -1.
    Set(manager, kPosPropBranchArrangement, 0);
    for (CPosition* child : manager->Children()) {
        EXPECT_EQ(child->GetGroupIndex(), -1);
    }
}

// Boxes with the same combine number are laid out as one. The first of them in the list is the
// master, and it stands for the others both under the manager and towards the children of all of
// them.
TEST_F(PositionTest, CombinedBoxesShowThroughTheirHead)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    CPosition* a = Person(manager, 11);
    CPosition* b = Person(manager, 12);
    Person(a, 21);
    Person(b, 22);
    for (CPosition* member : {a, b}) {
        Set(member, kPosPropCombineNumber, 7);
        Set(member, kPosPropStateWord, kStateCombined);
    }
    EXPECT_EQ(a->GetCombineNumber(), 7);
    EXPECT_TRUE(a->IsCombineMaster());
    EXPECT_FALSE(b->IsCombineMaster());
    EXPECT_EQ(b->CombineMaster(), a);
    XPtr<XIterator> partners;
    // The partners leave out the box that is asked, so with two combined boxes there is one.
    EXPECT_EQ(a->GetCombinedPartners(&partners), 1);
    EXPECT_EQ(Ids(partners), (std::vector<int32_t>{12}));

    XPtr<XIterator> layout;
    manager->GetLayoutChildren(layout);
    // Only the master, 11, appears under the manager. In return it lists its own child 21 together
    // with child 22 of box 12, which is not laid out itself.
    EXPECT_EQ(Ids(layout), (std::vector<int32_t>{11}));
    a->GetLayoutChildren(layout);
    EXPECT_EQ(Ids(layout), (std::vector<int32_t>{21, 22}));
}

// A box finds its children by id and refuses a second child of an id it lists, with few
// children and with enough to keep an index, as its list shrinks and grows again.
TEST_F(PositionTest, ChildrenAreFoundByIdInShortAndLongLists)
{
    CSetUpScope setUp(*m_project);
    // The three lengths are a short list, one just past the size at which the list is indexed, and
    // a longer one.
    const int32_t counts[] = {3, static_cast<int32_t>(PositionList::kIndexedSize) + 1, 40};
    for (int32_t count : counts) {
        SCOPED_TRACE(count);
        // The managers of all rounds stay under the same root, so each round takes its own range
        // of ids: three children give 3000 to 3003 and forty give 40000 to 40040.
        const int32_t base = 1000 * count;
        CPosition* manager = Person(m_root, base);
        ASSERT_NE(manager, nullptr);
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= count; ++i) {
            ASSERT_NE(Person(manager, base + i), nullptr);
            ids.push_back(base + i);
        }
        // Gives the child of that id, or null when the manager has none. The pointer holds no
        // reference once the lambda returns, so it relies on the child still being in the tree.
        auto found = [manager](int32_t id) -> CDataUnknown* {
            XPtr<CDataUnknown> out;
            return manager->FindObject(kTypePosition, id, &out) ? out.Get() : nullptr;
        };
        for (int32_t id : ids) {
            CDataUnknown* child = found(id);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->GetId(), id);
        }
        EXPECT_EQ(found(base + count + 1), nullptr);
        // A second child with a listed id is refused with null, and the check after it shows that
        // the refusal left the list as it was.
        EXPECT_EQ(Box(manager, ids.front()), nullptr);
        EXPECT_EQ(ChildIds(*manager), ids);

        // Every other child leaves; one of their ids is taken again.
        std::vector<int32_t> kept;
        for (size_t i = 0; i < ids.size(); ++i) {
            // The children at even places leave, the first one among them. Of 3001, 3002 and 3003
            // only 3002 is kept, and the long list shrinks from forty to twenty.
            if (i % 2 == 0) {
                m_project->RemoveObject(found(ids[i]));
            } else {
                kept.push_back(ids[i]);
            }
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(found(ids[i]) != nullptr, i % 2 == 1) << ids[i];
        }
        EXPECT_EQ(ChildIds(*manager), kept);
        // The id of a removed child is free again, while one that is still listed goes on being
        // refused. A lookup that kept stale entries would fail one of the two checks.
        CPosition* again = Box(manager, ids.front());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(found(ids.front()), again);
        EXPECT_EQ(Box(manager, kept.back()), nullptr);
    }
}

TEST_F(PositionTest, DetachingRemovesDependantsAndChildren)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    Person(manager, 11);
    Person(manager, 12);
    // Keeps the manager alive past its removal, because the checks below still read from it.
    XPtr<CPosition> hold(manager);
    m_project->RemoveObject(manager);
    EXPECT_TRUE(manager->Children().empty());
    XPtr<XIterator> connectors;
    manager->GetConnectors(connectors);
    // The listing still gives an iterator after the removal, only an empty one.
    EXPECT_EQ(connectors->GetCount(), 0);
    EXPECT_EQ(ChildIds(*m_root), std::vector<int32_t>{});
    XPtr<XChRecord> record;
    EXPECT_FALSE(manager->GetRecord(&record));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// The move takes the box out of one child list and puts it into another without detaching it, so
// its own child stays below it throughout.
TEST_F(PositionTest, ReparentingMovesTheBoxWithItsBranch)
{
    CPosition* first = Person(m_root, 10);
    CPosition* second = Person(m_root, 20);
    CPosition* moved = Person(first, 11);
    CPosition* below = Person(moved, 12);
    m_project->SetChangeRecorder(&m_changes);
    // The new owner is passed as an untyped pointer. The cast makes sure it is the address of the
    // CDataUnknown part, which need not be the address of the whole position.
    moved->SetProperty(kPosPropReparent, static_cast<CDataUnknown*>(second), 0);
    EXPECT_EQ(moved->GetOwner(), second);
    EXPECT_TRUE(first->Children().empty());
    EXPECT_EQ(ChildIds(*second), (std::vector<int32_t>{11}));
    EXPECT_EQ(ChildIds(*moved), (std::vector<int32_t>{12}));
    EXPECT_FALSE(moved->IsDetached());
    EXPECT_EQ(below->GetOwner(), moved);
    EXPECT_NE(std::find(m_changes.m_log.begin(), m_changes.m_log.end(), "Ref -4"),
              m_changes.m_log.end());

    // A box never moves into its own branch, nor onto its owner.
    m_changes.m_log.clear();
    // Box 12 lies below the moved box, so accepting it as owner would close a loop in the tree.
    // The second call names the present owner. Neither may change the tree or leave an entry in
    // the log.
    moved->SetProperty(kPosPropReparent, static_cast<CDataUnknown*>(below), 0);
    moved->SetProperty(kPosPropReparent, static_cast<CDataUnknown*>(second), 0);
    EXPECT_EQ(moved->GetOwner(), second);
    EXPECT_TRUE(m_changes.m_log.empty());
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// The manager has no spacing of its own here, so what it reports is the spacing set on the group
// below it.
TEST_F(PositionTest, GroupSpacingFillsTheOwnersOpenGap)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    CPosition* group = Box(manager, 40);
    XPropAuto<CPropT<CSpacingStyle, kPropBranchSpacing>> wanted(CSpacingStyle::kAllFieldsMask);
    wanted.topSpacing = 0.25;
    wanted.bottomSpacing = 0.5;
    wanted.horizSpacing = 0.125;
    wanted.vertSpacing = 0.75;
    // Spacings are kept as shared records of the project. The style is interned first, and the
    // group then refers to the record by its id.
    CDataCached* record = m_project->InternValue(&wanted, kTypeSpacingFmt);
    ASSERT_NE(record, nullptr);
    const int32_t id = record->GetId();
    Set(group, kPosPropSpacing, id);
    CSpacingStyle spacing(CSpacingStyle::kMaskBottomSpacing | CSpacingStyle::kMaskHorizSpacing);
    ASSERT_TRUE(manager->GetBranchSpacing(spacing, false));
    EXPECT_EQ(spacing.bottomSpacing, 0.5);
    EXPECT_EQ(spacing.horizSpacing, 0.125);
    // A group reads the spacing of its owner.
    CSpacingStyle fromGroup(CSpacingStyle::kMaskBottomSpacing);
    ASSERT_TRUE(group->GetBranchSpacing(fromGroup, false));
    EXPECT_EQ(fromGroup.bottomSpacing, 0.5);
    // Boxes holding groups keep no gap below them when the restrictions apply.
    ASSERT_TRUE(manager->GetBranchSpacing(spacing, true));
    // The bottom spacing was 0.5 in the unclamped read, so the zero comes from applying the
    // restrictions and not from the record.
    EXPECT_EQ(spacing.bottomSpacing, 0.0);
}

// A line style given to a box is passed on to each of its connectors: the style becomes the line
// value and the line mode goes into the mode bits of the connector's flags.
TEST_F(PositionTest, ConnectorsTakeTheLineRouting)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(CLineStyle::kMaskStyle |
                                                       CLineStyle::kMaskLineMode);
    line.style = 0x12001;
    line.lineMode = 3;
    {
        CSetUpScope setUp(*m_project);
        box->SetStyle(line);
    }
    XPtr<XIterator> connectors;
    box->GetConnectors(connectors);
    XPtr<XObj> next;
    int reached = 0;
    while (connectors->Next(next)) {
        auto* connector = dynamic_cast<COnnector*>(next.Get());
        ASSERT_NE(connector, nullptr);
        EXPECT_EQ(connector->LineValue(), 0x12001);
        EXPECT_EQ(connector->Flags() & kConnectorModeMask, 3U);
        ++reached;
        next.ResetObjectPtr();
    }
    // Without this count the test would also pass if the iterator gave no connector at all.
    EXPECT_EQ(reached, kConnectorCount);
    // SetStyle works on the caller's property, so the test makes sure that its mask comes back
    // unchanged.
    EXPECT_EQ(line.GetMask(), CLineStyle::kMaskStyle | CLineStyle::kMaskLineMode);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Restrictions that colour every frame and hide every box they see.
class CColouringClamping final : public CObj, public XChClamping {
public:
    bool IsEmptyClamping() override { return m_empty; }
    // Sets one field in a frame and one bit in a layout and marks each in the mask. The hidden bit
    // is added to the flags already there.
    void UpdateDependentItems(XProperty& property, XChPosition*, int32_t index) override
    {
        EXPECT_EQ(index, -1);
        ++m_updates;
        if (auto* box = dynamic_cast<XPropT<CBoxStyle>*>(&property)) {
            box->lineColor = kColour;
            box->mask |= CBoxStyle::kMaskLineColor;
        } else if (auto* layout = dynamic_cast<XPropT<CPosLayout>*>(&property)) {
            layout->layoutFlags |= kStateHidden;
            layout->mask |= CPosLayout::kMaskFlag200;
        }
    }
    static constexpr COLORREF kColour = 0x00123456;
    bool m_empty = false;
    int m_updates = 0;
};

TEST_F(PositionTest, RestrictionsApplyToClampedStylesOnly)
{
    CPosition* box = Person(m_root, 10);
    XPtr<CColouringClamping> clamping(new CColouringClamping);
    m_chart->m_clamping = XPtr<XObj>(static_cast<XChClamping*>(clamping.Get()));

    CBoxStyle style(CBoxStyle::kMaskLineColor);
    ASSERT_TRUE(box->GetBoxStyle(style, true));
    EXPECT_EQ(style.lineColor, CColouringClamping::kColour);
    // The second read of the same style has to be answered from the cache, so the count stays at 1
    // although the colour is delivered twice.
    ASSERT_TRUE(box->GetBoxStyle(style, true));
    EXPECT_EQ(clamping->m_updates, 1);  // kept until the layout cache goes
    ASSERT_TRUE(box->GetBoxStyle(style, false));
    EXPECT_NE(style.lineColor, CColouringClamping::kColour);

    CPosLayout layout(CPosLayout::kMaskFlag200);
    ASSERT_TRUE(box->GetPositionLayout(layout, true));
    EXPECT_EQ(layout.layoutFlags & kStateHidden, kStateHidden);
    // The state word follows the same rule as the styles: the hidden bit shows when restrictions
    // are asked for and is absent from the box's own state.
    EXPECT_EQ(box->GetState(true) & kStateHidden, kStateHidden);
    EXPECT_EQ(box->GetState(false) & kStateHidden, 0U);

    // The second mark of the reference-group pass keeps the box's own styles.
    box->SetStoredStateBits(kStateRefGroupMark2, true);
    // A restricted style is already cached from the reads above. Dropping it makes the next read
    // decide again whether the restrictions apply.
    box->InvalidateLayoutCache();
    ASSERT_TRUE(box->GetBoxStyle(style, true));
    EXPECT_NE(style.lineColor, CColouringClamping::kColour);
    box->SetStoredStateBits(kStateRefGroupMark2, false);

    // Empty restrictions change nothing.
    clamping->m_empty = true;
    box->InvalidateLayoutCache();
    ASSERT_TRUE(box->GetBoxStyle(style, true));
    EXPECT_NE(style.lineColor, CColouringClamping::kColour);
    m_chart->m_clamping = nullptr;
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST_F(PositionTest, RingSuccessorsComeFromTheChart)
{
    CPosition* first = Person(m_root, 10);
    CPosition* second = Person(m_root, 11);
    auto* a = static_cast<XChPosition*>(static_cast<detail::CPositionChAdaptor*>(first));
    auto* b = static_cast<XChPosition*>(static_cast<detail::CPositionChAdaptor*>(second));
    // The chart keeps the ring as a map from each position to its successor, keyed by the address
    // of the interface part. Here the two boxes follow each other in a circle.
    m_chart->m_ring = {{a, b}, {b, a}};
    XPtr<XChPosition> next;
    XPtr<XChPosition> twin;
    // The chart already knows a successor, but the box answers only once its own ring bit is set.
    EXPECT_FALSE(first->GetRingNext(&next, &twin));
    first->SetStoredStateBits(kStateInRing, true);
    EXPECT_TRUE(first->GetRingNext(&next, &twin));
    EXPECT_EQ(next.Get(), b);
    // The successor has no twin, so the second pointer stays empty although the call succeeds.
    EXPECT_TRUE(twin.IsNull());
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST_F(PositionTest, CoBoxDrawsAsAPlainFrame)
{
    CPosition* manager = Person(m_root, 10);
    AddRecord(13, kRecordFlagGroup);
    CPosition* coBox = Box(manager, 13);
    ASSERT_EQ(coBox->GetLinkKind(), kLinkCoBox);
    CBoxStyle box(CBoxStyle::kMaskShape | CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineStyle |
                  CBoxStyle::kMaskBackground);
    ASSERT_TRUE(coBox->GetBoxStyle(box, false));
    EXPECT_EQ(box.shape, CBoxStyle::kShapeRect);
    EXPECT_EQ(box.frameStyle, CBoxStyle::kFrameNone);
    EXPECT_EQ(box.lineStyle, 0x12000U);
    EXPECT_EQ(box.background.kind, CBackgroundValue::kNone);
    // The mask names exactly the four fields that were asked for, which shows that the co-box
    // supplied each of them.
    EXPECT_EQ(box.mask, CBoxStyle::kMaskShape | CBoxStyle::kMaskFrameStyle |
                            CBoxStyle::kMaskLineStyle | CBoxStyle::kMaskBackground);
    // No picture of its own: the project's default picture, as for every box.
    CDataCached* picture = m_project->FindCachedRecord(kTypePictureUrl, 0);
    ASSERT_NE(picture, nullptr);
    // The background kind is none and the picture is still filled in, so a set picture does not
    // mean that one is drawn.
    EXPECT_EQ(box.background.picture.Get(), static_cast<XObj*>(picture));
    CBoxStyle managerBox(CBoxStyle::kMaskShape);
    // Only the shape is asked for here, yet the default picture is filled in as well.
    ASSERT_TRUE(manager->GetBoxStyle(managerBox, false));
    EXPECT_EQ(managerBox.background.picture.Get(), static_cast<XObj*>(picture));
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    ASSERT_TRUE(coBox->GetBoxShadow(shadow, false));
    EXPECT_EQ(shadow.style, 0);
    EXPECT_EQ(shadow.hiliteColor, 0x00FFFFFFU);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST_F(PositionTest, FormulaValuesAreFoundById)
{
    AddFieldDef(900, 0x0101, kFieldDefKindFormula);
    CPosition* box = Person(m_root, 10);
    XPtr<XObj> value;
    ASSERT_TRUE(box->FindValue(900, value));
    EXPECT_EQ(value->AsDataObject()->GetTypeCode(), kTypeFieldVal);
    // The value found for 900 is still in the pointer, so the null check shows that a miss clears
    // it.
    EXPECT_FALSE(box->FindValue(901, value));
    EXPECT_TRUE(value.IsNull());
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// The default design of a chart with one item: a red dashed line.
class CLineSource final : public CFakeEntity<XChDesignItem> {
public:
    using CFakeEntity::CFakeEntity;
    // Writes all of its fields but then narrows the mask to those it knows, so bits asked for
    // beyond these four are cleared and the caller can see they were not supplied.
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* line = dynamic_cast<XPropT<CLineStyle>*>(&property);
        if (!line) {
            return false;
        }
        line->style = kDashed;
        line->color = kRed;
        line->width = 0.5;
        line->direction = 0;
        line->mask &= CLineStyle::kMaskStyle | CLineStyle::kMaskDirection | CLineStyle::kMaskColor |
                      CLineStyle::kMaskWidth;
        return true;
    }
    static constexpr uint32_t kDashed = 0x12001;
    // A COLORREF holds red in its lowest byte, then green, then blue, so 0x000000FF is pure red.
    static constexpr COLORREF kRed = 0x000000FF;
};

// Plays both the design and its only list. Id -1 leads back to the object itself and other ids
// find nothing, and the list answers for line styles alone with whatever item m_source holds at
// that moment.
class CDefaultDesign final : public CObj, public XChBoxDesign, public XChDesignList {
public:
    bool FindDesignList(int32_t id, XPtr<XChDesignList>& out) override
    {
        out = id == -1 ? XPtr<XChDesignList>(this) : XPtr<XChDesignList>();
        return !out.IsNull();
    }
    bool FindItem(int32_t kind, XPtr<XChDesignItem>& out) override
    {
        out = kind == kPropLineStyle ? XPtr<XChDesignItem>::Cast(m_source.Get())
                                     : XPtr<XChDesignItem>();
        return !out.IsNull();
    }
    XPtr<XObj> m_source;
};

TEST_F(PositionTest, NewBoxesTakeTheChartsDefaultLine)
{
    XPtr<CDefaultDesign> design(new CDefaultDesign);
    XPtr<CLineSource> source(new CLineSource(m_project.Get(), 1, kTypeConstant));
    design->m_source = XPtr<XObj>(static_cast<CDataUnknown*>(source.Get()));
    m_chart->m_design = XPtr<XChBoxDesign>(design.Get());
    // The recorder is attached before the box is made, because the log has to show whether taking
    // the default line counts as a change.
    m_project->SetChangeRecorder(&m_changes);
    CPosition* box = Person(m_root, 10);
    // The design is taken away before the style is read. The values below must therefore have been
    // taken by the box when it was made and cannot come from a lookup in the chart.
    m_chart->m_design = nullptr;
    design->m_source = nullptr;
    CLineStyle line(CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskWidth);
    ASSERT_TRUE(box->GetRecordStyle(line, kPropLineStyle, 0));
    EXPECT_EQ(line.style, CLineSource::kDashed);
    EXPECT_EQ(line.color, CLineSource::kRed);
    EXPECT_EQ(line.width, 0.5);
    // The defaults are the box's starting point, not a recorded change.
    EXPECT_EQ(std::count(m_changes.m_log.begin(), m_changes.m_log.end(), "Ref 218"), 0);
}

// A line style of the default design, as a design item holds it.
XPtr<XProperty> DefaultItemLine(COLORREF color, double width)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kPropLineStyle)) {
        return property;
    }
    if (auto* line = dynamic_cast<XPropT<CLineStyle>*>(property.Get())) {
        line->style = CLineSource::kDashed;
        line->color = color;
        line->width = width;
        line->direction = 0;
        line->mask = CLineStyle::kMaskStyle | CLineStyle::kMaskDirection | CLineStyle::kMaskColor |
                     CLineStyle::kMaskWidth;
    }
    return property;
}

// Each new box takes the design item as it is at that moment: a new style given to the item, a
// change made through its held style, and another item all reach the boxes made after them.
TEST_F(PositionTest, NewBoxesTakeTheDefaultItemAsItIsWhenTheyAreMade)
{
    constexpr COLORREF kBlue = 0x00FF0000;
    constexpr COLORREF kGreen = 0x0000FF00;
    XPtr<CDefaultDesign> design(new CDefaultDesign);
    XPtr<CDesignItem> item = CDesignItem::Make(m_project.Get(), 1);
    // Boxes 10 and 11 are both made from this state, so the second one shows that using the
    // default once does not change it.
    item->SetHeld(DefaultItemLine(CLineSource::kRed, 0.5));
    design->m_source = XPtr<XObj>(static_cast<CDataUnknown*>(item.Get()));
    m_chart->m_design = XPtr<XChBoxDesign>(design.Get());
    std::vector<CPosition*> boxes;
    boxes.push_back(Person(m_root, 10));
    boxes.push_back(Person(m_root, 11));
    item->SetHeld(DefaultItemLine(kBlue, 0.5));
    boxes.push_back(Person(m_root, 12));
    // The width is changed directly in the held property, without a call that would tell the item
    // about it. Box 13 has to get 1.5 all the same, so the item's content must be read anew for
    // each box.
    if (auto* held = dynamic_cast<XPropT<CLineStyle>*>(item->Held())) {
        held->width = 1.5;
    }
    boxes.push_back(Person(m_root, 13));
    XPtr<CDesignItem> other = CDesignItem::Make(m_project.Get(), 2);
    other->SetHeld(DefaultItemLine(kGreen, 0.25));
    design->m_source = XPtr<XObj>(static_cast<CDataUnknown*>(other.Get()));
    boxes.push_back(Person(m_root, 14));
    m_chart->m_design = nullptr;
    design->m_source = nullptr;

    // One row for each box in the order they were made. The early boxes keep red and 0.5 to the
    // end, so later changes to the item do not reach back to them.
    const std::pair<COLORREF, double> expected[] = {{CLineSource::kRed, 0.5},
                                                    {CLineSource::kRed, 0.5},
                                                    {kBlue, 0.5},
                                                    {kBlue, 1.5},
                                                    {kGreen, 0.25}};
    // The loop indexes both lists with the same number, so their lengths have to match first.
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (size_t i = 0; i < boxes.size(); ++i) {
        ASSERT_NE(boxes[i], nullptr);
        CLineStyle line(CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskWidth);
        ASSERT_TRUE(boxes[i]->GetRecordStyle(line, kPropLineStyle, 0)) << "box " << i;
        EXPECT_EQ(line.style, CLineSource::kDashed) << "box " << i;
        EXPECT_EQ(line.color, expected[i].first) << "box " << i;
        EXPECT_EQ(line.width, expected[i].second) << "box " << i;
    }
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// A sub-chart design whose spacing item keeps the distance between groups.
class CSpacingDesign final : public CSubChartDesignFake, public XChDesignItem {
public:
    using CSubChartDesignFake::CSubChartDesignFake;
    bool FindItem(int32_t kind, XPtr<XChDesignItem>& out) override
    {
        out = kind == kPropBranchSpacing ? XPtr<XChDesignItem>(this) : XPtr<XChDesignItem>();
        return !out.IsNull();
    }
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* spacing = dynamic_cast<XPropT<CSpacingStyle>*>(&property);
        if (!spacing) {
            return false;
        }
        spacing->grpDistance = m_distance;
        // Other spacing fields lose their mask bits here, so they are not taken as supplied by the
        // design.
        spacing->mask &= CSpacingStyle::kMaskGrpDistance;
        return true;
    }
    void SetStyle(XProperty& property) override
    {
        auto* spacing = dynamic_cast<XPropT<CSpacingStyle>*>(&property);
        // The distance is taken over only if the mask names it. A spacing style without that bit
        // leaves the stored value alone.
        if (spacing && (spacing->mask & CSpacingStyle::kMaskGrpDistance)) {
            m_distance = spacing->grpDistance;
        }
    }
    double m_distance = 0.25;
};

TEST_F(PositionTest, GroupDistanceBelongsToTheSubChartDesign)
{
    CPosition* box = Person(m_root, 10);
    XPtr<CSpacingDesign> design(new CSpacingDesign(m_project.Get()));
    m_chart->m_subChartDesign = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(design.Get()));
    CSpacingStyle spacing(CSpacingStyle::kMaskGrpDistance);
    ASSERT_TRUE(box->GetBranchSpacing(spacing, false));
    EXPECT_EQ(spacing.mask & CSpacingStyle::kMaskGrpDistance, CSpacingStyle::kMaskGrpDistance);
    EXPECT_EQ(spacing.grpDistance, 0.25);
    XPropAuto<CPropT<CSpacingStyle, kPropBranchSpacing>> wider(CSpacingStyle::kMaskGrpDistance);
    wider.grpDistance = 0.75;
    box->SetStyle(wider);
    // The value written to the box lands in the design, which held 0.25 before, and the caller's
    // mask comes back unchanged.
    EXPECT_EQ(design->m_distance, 0.75);
    EXPECT_EQ(wider.GetMask(), CSpacingStyle::kMaskGrpDistance);
    m_chart->m_subChartDesign = nullptr;
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// The sub-chart and its root box share the id 30, and that match is what binds them when the box
// is made.
TEST_F(PositionTest, TheBoxNamedBySubChartIsItsRoot)
{
    CSetUpScope setUp(*m_project);
    const CreateFunction old =
        BindCreateFunction(kTypeSubChart, &MakeFake<CHeldSubChart, kTypeSubChart>);
    auto* subChart =
        dynamic_cast<CHeldSubChart*>(m_project->CreateObject(m_chart, kTypeSubChart, 30, nullptr));
    // The earlier creator is put back before the assertion, since a failed assertion leaves the
    // test at once and would leave the fake bound.
    BindCreateFunction(kTypeSubChart, old);
    ASSERT_NE(subChart, nullptr);
    CPosition* root = Person(subChart, 30);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->FindOwningSubChart(), subChart);
    EXPECT_EQ(subChart->m_bound,
              static_cast<XChPosition*>(static_cast<detail::CPositionChAdaptor*>(root)));
    CPosition* below = Person(root, 31);
    // The box below has an id of its own, 31, and still finds the sub-chart through the root above
    // it.
    EXPECT_EQ(below->FindOwningSubChart(), subChart);
    XPtr<XObj> found;
    EXPECT_TRUE(below->GetSubChart(&found));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Moves a box as the chart model's subtree move would: mode 2 under the reference, mode 0
// right after it, mode 1 right before it.
void MoveSubtree(CProject&, const XCommand& command)
{
    auto* child = dynamic_cast<CPosition*>(command.Target());
    auto* reference = dynamic_cast<CPosition*>(command.Value().GetObject());
    // Commands of another kind, or without positions at both ends, are passed over without a
    // change.
    if (!child || !reference || command.Kind() != kCmdSubtreeMove) {
        return;
    }
    constexpr int32_t kUnder = 2;
    // In mode 2 the reference itself becomes the new owner. In the other modes the child becomes
    // its sibling, so the owner is that of the reference.
    CPosition* owner =
        command.Value().GetObjectWord() == kUnder ? reference : reference->GetOwnerPosition();
    child->SetProperty(kPosPropReparent, static_cast<CDataUnknown*>(owner), 0);
    if (command.Value().GetObjectWord() != kUnder && owner) {
        constexpr int32_t kAfter = 0;
        // The new owner does the placing, so the move has to come first. The pair names the box to
        // place and then the box it is placed beside.
        CDataUnknown* pair[2] = {child, reference};
        owner->SetProperty(
            command.Value().GetObjectWord() == kAfter ? kPosPropPlaceAfter : kPosPropPlaceBefore,
            pair, kTypePosition);
    }
}

// DeletePosition depends on the installed command handler to move the children. Called with 1 it
// hands them up and leaves the box in place, and called with 0 it then removes the box.
TEST_F(PositionTest, DeletingHandsTheChildrenUp)
{
    CPosition* manager = Person(m_root, 10);
    CPosition* box = Person(manager, 11);
    Person(box, 12);
    Person(box, 13);
    const ChartCommandHandler old = SetChartCommandHandler(&MoveSubtree);
    XPtr<CPosition> hold(box);
    box->DeletePosition(1);
    EXPECT_TRUE(box->Children().empty());
    EXPECT_FALSE(box->IsDetached());
    // The children come to stand right behind their former owner and keep their order, so that
    // once 11 is gone they take its place as 12, 13.
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{11, 12, 13}));
    box->DeletePosition(0);
    SetChartCommandHandler(old);
    EXPECT_TRUE(box->IsDetached());
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{12, 13}));
}

// A subtree move that moves nothing and reports nothing.
void MoveNothing(CProject&, const XCommand&) {}

// A handler may be absent or may do nothing without saying so. In both cases the children are
// still below the box, so the deletion has to leave the box where it is and not take the branch
// with it.
TEST_F(PositionTest, DeletingNeverDropsABranchThatCannotBeHandedUp)
{
    CPosition* manager = Person(m_root, 10);
    CPosition* box = Person(manager, 11);
    Person(box, 12);
    Person(box, 13);
    XPtr<CPosition> hold(box);
    // The null is cast so that both entries of the list have the same type, which the loop needs
    // in order to deduce it.
    for (ChartCommandHandler handler : {static_cast<ChartCommandHandler>(nullptr), &MoveNothing}) {
        const ChartCommandHandler old = SetChartCommandHandler(handler);
        box->DeletePosition(0);
        SetChartCommandHandler(old);
        EXPECT_FALSE(box->IsDetached());
        EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{11}));
        EXPECT_EQ(ChildIds(*box), (std::vector<int32_t>{12, 13}));
    }
    // A box without children needs no hand-over.
    CPosition* leaf = Person(manager, 14);
    XPtr<CPosition> holdLeaf(leaf);
    const ChartCommandHandler old = SetChartCommandHandler(nullptr);
    leaf->DeletePosition(0);
    // The handler is put back before the check, so the tests that follow do not run with the null
    // one.
    SetChartCommandHandler(old);
    EXPECT_TRUE(leaf->IsDetached());
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Applies the fields of the record's mask as a style of the kind.
template <class T>
void ApplyPartOfRecord(CPosition& box, const T& record, int kind)
{
    XPtr<XProperty> property;
    // The result is null both when the property cannot be created and when its record is not of
    // type T, so one assertion covers a kind that does not fit the record.
    T* typed = CreateProperty(&property, kind) ? RecordOf<T>(property.Get()) : nullptr;
    ASSERT_NE(typed, nullptr);
    typed->CopyFrom(record);
    // The mask is set after the copy and decides which fields count, so fields of the record
    // outside its mask are not meant to be applied.
    property->SetMask(record.mask);
    box.SetStyle(*property);
}

// The position's shared records take whole values: a style that gives some of a record's fields
// keeps the record's other fields, and the change is not refused.
TEST_F(PositionTest, AStyleWithSomeFieldsOfARecordKeepsTheOthers)
{
    CPosition* box = Person(m_root, 10);
    for (const int kind : {kPropBoxShadow, kPropLineShadow}) {
        SCOPED_TRACE(kind);
        CShadowStyle whole(CShadowStyle::kAllFieldsMask);
        whole.style = CShadowStyle::kShadowDrop;
        whole.offsetX = 0.1;
        whole.offsetY = 0.1;
        whole.direction = CShadowStyle::kDirectionYNegated;
        whole.shadowColor = 0x00102030;
        CShadowStyle offsets(CShadowStyle::kMaskOffsetX | CShadowStyle::kMaskOffsetY);
        offsets.offsetX = 0.3;
        offsets.offsetY = 0.2;
        {
            CSetUpScope setUp(*m_project);
            ApplyPartOfRecord(*box, whole, kind);
        }
        {
            // The second style comes in a scope of its own, after the first has ended, so it meets
            // a record that is already stored and has to be merged with it.
            CSetUpScope setUp(*m_project);
            ApplyPartOfRecord(*box, offsets, kind);
        }
        XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> boxRead(CShadowStyle::kAllFieldsMask);
        XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> lineRead(CShadowStyle::kAllFieldsMask);
        // The kind of the property decides which shadow is read, so there is a reader for each.
        // The cast gives both branches of the choice the common base type.
        XProperty& read = kind == kPropBoxShadow ? static_cast<XProperty&>(boxRead) : lineRead;
        ASSERT_TRUE(box->GetStyle(read, 0));
        const CShadowStyle& shadow = *RecordOf<CShadowStyle>(&read);
        EXPECT_EQ(shadow.style, CShadowStyle::kShadowDrop);
        // Only the offsets change, from 0.1 and 0.1 to 0.3 and 0.2. Style, direction and colour
        // still come from the first style.
        EXPECT_EQ(shadow.offsetX, 0.3);
        EXPECT_EQ(shadow.offsetY, 0.2);
        EXPECT_EQ(shadow.direction, CShadowStyle::kDirectionYNegated);
        EXPECT_EQ(shadow.shadowColor, 0x00102030U);
    }

    CSpacingStyle spacing(CSpacingStyle::kMaskTopSpacing | CSpacingStyle::kMaskBottomSpacing |
                          CSpacingStyle::kMaskHorizSpacing | CSpacingStyle::kMaskVertSpacing);
    spacing.topSpacing = 0.1;
    spacing.bottomSpacing = 0.2;
    spacing.horizSpacing = 0.3;
    spacing.vertSpacing = 0.4;
    CSpacingStyle across(CSpacingStyle::kMaskHorizSpacing);
    across.horizSpacing = 0.9;
    CBoxStyle frame(CBoxStyle::kMaskShape | CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor |
                    CBoxStyle::kMaskLineStyle | CBoxStyle::kMaskPixelFrame);
    frame.shape = CBoxStyle::kShapeOctagon;
    frame.frameStyle = CBoxStyle::kFrameDouble;
    frame.lineColor = 0x00010203;
    frame.lineStyle = 0x12000;
    frame.pixelFrame = 1;
    CBoxStyle colour(CBoxStyle::kMaskLineColor);
    colour.lineColor = 0x00405060;
    {
        CSetUpScope setUp(*m_project);
        ApplyPartOfRecord(*box, spacing, kPropBranchSpacing);
        ApplyPartOfRecord(*box, frame, kPropBoxStyle);
    }
    {
        CSetUpScope setUp(*m_project);
        // Each of these styles names a single field: the horizontal spacing goes from 0.3 to 0.9
        // and the frame colour from 0x00010203 to 0x00405060.
        ApplyPartOfRecord(*box, across, kPropBranchSpacing);
        ApplyPartOfRecord(*box, colour, kPropBoxStyle);
    }
    CSpacingStyle spacingRead(CSpacingStyle::kAllFieldsMask);
    ASSERT_TRUE(box->GetBranchSpacing(spacingRead, false));
    EXPECT_EQ(spacingRead.topSpacing, 0.1);
    EXPECT_EQ(spacingRead.bottomSpacing, 0.2);
    EXPECT_EQ(spacingRead.horizSpacing, 0.9);
    EXPECT_EQ(spacingRead.vertSpacing, 0.4);
    // The read asks for the same five fields that the first frame style gave, so each of them can
    // be compared with what was set.
    CBoxStyle frameRead(frame.mask);
    ASSERT_TRUE(box->GetBoxStyle(frameRead, false));
    EXPECT_EQ(frameRead.shape, CBoxStyle::kShapeOctagon);
    EXPECT_EQ(frameRead.frameStyle, CBoxStyle::kFrameDouble);
    EXPECT_EQ(frameRead.lineColor, 0x00405060U);
    EXPECT_EQ(frameRead.lineStyle, 0x12000U);
    EXPECT_EQ(frameRead.pixelFrame, 1);
}

}  // namespace
}  // namespace qvtest
