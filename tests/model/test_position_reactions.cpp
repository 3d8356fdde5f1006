/*
 * Drives the reactions of positions directly, without a user interface. One half sends notices
 * about field definitions to a box by hand and then reads back the ids of the field values and
 * field formats that it holds. The other half stores group indexes, arrangement codes or state
 * bits on children and their manager, calls the tidying or sorting method, and reads the result
 * back from the children. The notices come in pairs, one before and one after a change, and a box
 * may rely on that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PositionFixture.h"
#include "model/PositionGroups.h"

namespace qvtest {
namespace {

// A per-field format that notes the field notices it hears.
class CListeningFieldFmt final : public CFakeEntity<XChField> {
public:
    using CFakeEntity::CFakeEntity;
    // A trailing minus marks the notice before a change and a plus the one after it, so one list
    // shows both which notices came and in which order.
    void OnFieldWordChanging(XChFieldDef*, uint32_t) override { m_heard.push_back("word-"); }
    void OnFieldWordChanged(XChFieldDef*, uint32_t) override { m_heard.push_back("word+"); }
    void OnFieldFlagChanging(XChFieldDef*) override { m_heard.push_back("flag-"); }
    void OnFieldFlagChanged(XChFieldDef*) override { m_heard.push_back("flag+"); }
    std::vector<std::string> m_heard;
};

class PositionReactionTest : public PositionTest {
protected:
    static std::vector<int32_t> ValueIds(CPosition* box)
    {
        XPtr<XIterator> values;
        box->GetObjects(kTypeFieldVal, &values);
        return Ids(values);
    }
    static std::vector<int32_t> FormatIds(CPosition* box)
    {
        XPtr<XIterator> formats;
        box->GetFieldFormats(formats);
        return Ids(formats);
    }
    // Reads the stored indexes in the order of Children(), the same order in which the tests
    // assign them, so both lists can be compared place by place.
    static std::vector<int32_t> GroupIndexes(CPosition* owner)
    {
        std::vector<int32_t> indexes;
        for (CPosition* child : owner->Children()) {
            indexes.push_back(child->StoredGroupIndex());
        }
        return indexes;
    }

private:
    // A member of the derived fixture, so it takes effect only after the base fixture is built.
    // Field formats made from then on are listening ones, which the casts in the notice test rely
    // on.
    CCreatorBindings m_formats{{kTypeFieldFmt, &MakeFake<CListeningFieldFmt, kTypeFieldFmt>}};
};

TEST_F(PositionReactionTest, NewAndDeletedFieldsComeAndGoOnHierarchyBoxesOnly)
{
    CPosition* box = Person(m_root, 10);
    CPosition* group = Box(m_root, 40);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(ValueIds(box).empty());
    CTypedFieldDef* formula = AddFieldDef(900, 0x0101, kFieldDefKindFormula);
    CTypedFieldDef* plain = AddFieldDef(901, 0x0101, kFieldDefKindPerson);

    CDoingScope edit(m_project.Get());
    // Both boxes hear the same notices, so a difference in the results can only come from the
    // boxes themselves.
    for (CPosition* position : {box, group}) {
        position->OnObjectCreated(formula);
        position->OnObjectCreated(plain);
        // A second notice makes nothing twice.
        position->OnObjectCreated(formula);
    }
    // Only the formula field 900 gives the box a value, while both fields give it a format. Each
    // id stands once although 900 was announced twice.
    EXPECT_EQ(ValueIds(box), std::vector<int32_t>{900});
    EXPECT_EQ(FormatIds(box), (std::vector<int32_t>{900, 901}));
    EXPECT_TRUE(ValueIds(group).empty());
    EXPECT_TRUE(FormatIds(group).empty());

    // Deleting the formula takes its value and its format together; the format of 901 must survive
    // that.
    box->OnObjectDeleted(formula);
    EXPECT_TRUE(ValueIds(box).empty());
    EXPECT_EQ(FormatIds(box), std::vector<int32_t>{901});
    box->OnObjectDeleted(plain);
    EXPECT_TRUE(FormatIds(box).empty());
}

TEST_F(PositionReactionTest, FieldNoticesReachTheFormatOfTheirField)
{
    CTypedFieldDef* field = AddFieldDef(900, 0x0101, kFieldDefKindFormula);
    CTypedFieldDef* other = AddFieldDef(901, 0x0101);
    CPosition* box = Person(m_root, 10);
    ASSERT_NE(box, nullptr);
    XPtr<XChField> found;
    ASSERT_TRUE(box->FindFieldFormat(900, &found));
    auto* format = dynamic_cast<CListeningFieldFmt*>(found.Get());
    // The pointer found is used again here, so format stays valid only because the box keeps its
    // own formats.
    ASSERT_TRUE(box->FindFieldFormat(901, &found));
    auto* otherFormat = dynamic_cast<CListeningFieldFmt*>(found.Get());
    ASSERT_NE(format, nullptr);
    ASSERT_NE(otherFormat, nullptr);

    CDoingScope edit(m_project.Get());
    // The definition itself is not changed; the calls only test that a notice finds the format by
    // its field.
    box->OnFieldWordChanging(field, 0x0102);
    box->OnFieldWordChanged(field, 0x0101);
    box->OnFieldFlagChanging(field);
    box->OnFieldFlagChanged(field);
    EXPECT_EQ(format->m_heard, (std::vector<std::string>{"word-", "word+", "flag-", "flag+"}));
    EXPECT_TRUE(otherFormat->m_heard.empty());
    box->OnFieldFlagChanging(other);
    EXPECT_EQ(otherFormat->m_heard, std::vector<std::string>{"flag-"});
}

TEST_F(PositionReactionTest, AFieldTurnedIntoAFormulaKeepsTheValueItsBoxesWereGiven)
{
    CTypedFieldDef* field = AddFieldDef(900, 0x0101, kFieldDefKindPerson);
    CPosition* box = Person(m_root, 10);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(ValueIds(box).empty());

    CDoingScope edit(m_project.Get());
    // To a formula: the box gets its value and keeps it after the change.
    box->OnFieldTypeChanging(field, kFieldDefKindFormula);
    EXPECT_EQ(ValueIds(box), std::vector<int32_t>{900});
    // The test plays the definition's part. The first notice carries the new kind while the field
    // still has the old one; the second carries the old kind after the field has changed. Setting
    // m_kind outside this pair would show the box a state it never meets.
    field->m_kind = kFieldDefKindFormula;
    box->OnFieldTypeChanged(field, kFieldDefKindPerson);
    EXPECT_EQ(ValueIds(box), std::vector<int32_t>{900});

    // Back to the persons: the value goes after the change, not before.
    box->OnFieldTypeChanging(field, kFieldDefKindPerson);
    EXPECT_EQ(ValueIds(box), std::vector<int32_t>{900});
    field->m_kind = kFieldDefKindPerson;
    box->OnFieldTypeChanged(field, kFieldDefKindFormula);
    EXPECT_TRUE(ValueIds(box).empty());

    // A source that only old files give counts as the persons'.
    field->m_kind = kFieldDefKindPersonOther;
    box->OnFieldTypeChanging(field, kFieldDefKindFormula);
    EXPECT_EQ(ValueIds(box), std::vector<int32_t>{900});
}

TEST_F(PositionReactionTest, GroupedChildrenAreRenumberedAndTheGroupSizeGrowsToTheLongestRun)
{
    // An index of -1 stands for a child without a group yet. The sizes are group sizes before and
    // after the tidying.
    struct SCase {
        std::vector<int32_t> indexes;
        int32_t size;
        std::vector<int32_t> expected;
        int32_t expectedSize;
    };
    // In the second row group 0 holds two children and group 1 holds one. The first -1 fills group
    // 1, the next finds it full at size 2 and opens group 2, which gives 0, 0, 1, 1, 2.
    const SCase cases[] = {
        // A run of 3 needs groups of 4.
        {{0, 0, 0, 1, 1}, 2, {0, 0, 0, 1, 1}, 4},
        // New children (-1) continue the last group.
        {{0, 0, 1, -1, -1}, 2, {0, 0, 1, 1, 2}, 2},
        {{-1, -1, -1}, 2, {0, 0, 1}, 2},
        // Gaps in the numbers are closed.
        {{3, 3, 7}, 2, {0, 0, 1}, 2},
        // Groups never grow past 16.
        {std::vector<int32_t>(20, 0), 2, std::vector<int32_t>(20, 0), 16},
    };
    // Counts on through all rows so that no id is used twice: the first row takes 10 to 15, the
    // second starts at 16.
    int32_t id = 10;
    for (const SCase& c : cases) {
        CSetUpScope setUp(*m_project);
        CPosition* manager = Person(m_root, id++);
        ASSERT_NE(manager, nullptr);
        const int32_t code = MakeArrangementCode(kCompoundGrouped1, c.size);
        for (size_t i = 0; i < c.indexes.size(); ++i) {
            Person(manager, id++);
        }
        CDoingScope edit(m_project.Get());
        Set(manager, kPosPropBranchArrangement, code);
        size_t i = 0;
        for (CPosition* child : manager->Children()) {
            Set(child, kPosPropGroupIndex, c.indexes[i++]);
        }
        manager->NormalizeGroupedArrangement();
        // Half the group size lies from bit 16 upwards: size 4 gives 4 << 15 = 0x20000. Clearing
        // the lowest bit keeps an odd size from spilling into bit 15. The other two terms keep
        // bits of the old code that the tidying must not touch.
        const int32_t expectedCode =
            ((c.expectedSize & ~1) << 15) | (code & 0xFF16) | (code & 0x60);
        EXPECT_EQ(manager->BranchArrangement(), expectedCode) << c.indexes.size();
        // For the row of 20 children, capped at 16, only the code is compared.
        if (c.expectedSize <= 4) {
            EXPECT_EQ(GroupIndexes(manager), c.expected) << c.indexes.size();
        }
    }
}

TEST_F(PositionReactionTest, OnlyAGroupedArrangementIsTidiedUp)
{
    CPosition* manager = Person(m_root, 10);
    Person(manager, 11);
    Person(manager, 12);
    CDoingScope edit(m_project.Get());
    for (CPosition* child : manager->Children()) {
        // In a grouped arrangement the gap below 5 would be closed to 0; here the index must stay.
        Set(child, kPosPropGroupIndex, 5);
    }
    manager->NormalizeGroupedArrangement();
    EXPECT_EQ(GroupIndexes(manager), (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(manager->BranchArrangement(), 0);
}

TEST_F(PositionReactionTest, GroupsArePlacedLeftSlottedFirstAndRightSlottedLast)
{
    CPosition* manager = Person(m_root, 10);
    CPosition* right = Box(manager, 41);
    CPosition* plain = Person(manager, 11);
    CPosition* left = Box(manager, 42);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(right->GetLinkKind(), kLinkGroup);
    // Both values share 0x4000 and differ in 0x10000 for right and 0x20000 for left.
    right->SetStoredStateBits(0x14000, true);
    left->SetStoredStateBits(0x24000, true);

    CDoingScope edit(m_project.Get());
    // Without state bit 3 the owner leaves its children alone.
    manager->SetStoredStateBits(kStateHasGroups, false);
    manager->SortGroupChildren();
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{41, 11, 42}));

    manager->SetStoredStateBits(kStateHasGroups, true);
    // Attached only now, so the log holds nothing but what the sorting itself records.
    m_project->SetChangeRecorder(&m_changes);
    manager->SortGroupChildren();
    EXPECT_EQ(ChildIds(*manager), (std::vector<int32_t>{42, 11, 41}));
    EXPECT_FALSE(m_changes.m_log.empty()) << "the new order is recorded";

    // In order already: nothing moves, nothing is recorded.
    m_changes.m_log.clear();
    manager->SortGroupChildren();
    EXPECT_TRUE(m_changes.m_log.empty());
    m_project->SetChangeRecorder(nullptr);
}

}  // namespace
}  // namespace qvtest
