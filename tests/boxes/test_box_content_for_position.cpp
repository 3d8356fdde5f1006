/*
 * Tests how a box layout is fitted to one position. PrepareLayoutForPosition hands back the design
 * layout itself when nothing has to go, or else a copy without the items that a hidden zero, a
 * matching condition or a state bit removes. Positions that lose the same items share one copy.
 * FindLayoutItemAt goes the other way, from a place in the fitted layout to the item of the
 * design. Prepared copies outlive the call that made them, so the fixture clears them after each
 * test.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "boxes/L6RootFixture.h"
#include "boxes/content/BoxContentForPosition.h"
#include "core/CProject.h"
#include "definitions/CL6Item.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CL6ItemStyle.h"

namespace qvtest {
namespace {

constexpr uint32_t kHideZero = CFieldDefStyle::kFlag0080;

// A field definition as the zero rule reads it.
class CRuleDef final : public CFakeEntity<XChFieldDef> {
public:
    CRuleDef(int32_t id, int32_t kind, uint32_t word, uint32_t flags)
        : CFakeEntity(nullptr, id, kTypeFieldDef), m_kind(kind), m_word(word), m_flags(flags)
    {
    }
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return m_word; }
    // The base type is the low byte of the type word: 0xA03 gives 3, 0x904 gives 4 and 0x101 gives
    // 1.
    int32_t GetBaseType() override { return int32_t(m_word & 0xFF); }
    int32_t GetKind() override { return m_kind; }
    bool GetFieldDefStyle(CFieldDefStyle& style) override
    {
        style.flags = m_flags;
        // Narrows the mask the caller came with to this one flag, so that no other style field is
        // reported as given.
        style.mask &= CFieldDefStyle::kMaskFlag0080;
        return true;
    }
    int32_t m_kind;
    uint32_t m_word;
    uint32_t m_flags;
};

class CRuleValue final : public CFakeEntity<XNoInterface> {
public:
    explicit CRuleValue(const XVariant& value)
        : CFakeEntity(nullptr, 1, kTypeFieldVal), m_value(value)
    {
    }
    // The value is handed out through GetName with its variant type intact. The zero rule depends
    // on that type as well as on the number: an integer variant of 0 is not hidden.
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    XVariant m_value;
};

class CRuleField final : public CFakeEntity<XChField> {
public:
    // The id comes from the definition, so def must not be null. The field holds the definition
    // and the value in its own pointers, which keeps them alive after the caller's go out of
    // scope.
    CRuleField(XChFieldDef* def, const XVariant& value)
        : CFakeEntity(nullptr, def->GetId(), kTypeFieldFmt),
          m_def(def),
          m_value(new CRuleValue(value))
    {
    }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = m_def;
        return true;
    }
    using CDataHolded::GetValue;
    // The using declaration above keeps the base's other GetValue overloads callable; this
    // override would hide them by name.
    bool GetValue(XPtr<XObj>& out) override
    {
        out = m_value;
        return true;
    }
    XPtr<XChFieldDef> m_def;
    XPtr<XObj> m_value;
};

// A box of the project with the fields a test gives it.
class CContentPosition final : public CFakeEntity<XChPosition> {
public:
    CContentPosition(CDataUnknown* project, int32_t id) : CFakeEntity(project, id, kTypePosition) {}
    int32_t GetKind() override { return m_kind; }
    uint32_t GetState(bool) override { return m_state; }
    // A null out only asks whether the field exists. Otherwise a missing id also clears out, so
    // that a field from an earlier call cannot stay in it.
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        auto it = m_fields.find(id);
        if (out) {
            *out = it != m_fields.end() ? it->second : XPtr<XChField>();
        }
        return it != m_fields.end();
    }
    // A money formula field that hides zero, with the value.
    void SetMoney(int32_t id, double value)
    {
        XPtr<XChFieldDef> def(new CRuleDef(id, kFieldDefKindFormula, 0xA03, kHideZero));
        // The map key and the definition's id are the same number. A second call for an id
        // replaces its field.
        m_fields[id] =
            XPtr<XChField>(new CRuleField(def.Get(), XVariant::InitTypedDouble(value, kVarNumber)));
    }
    // Kind 4 lets the zero rule apply. A test switches a position to kind 1 to get the design back
    // whatever the values.
    int32_t m_kind = 4;
    uint32_t m_state = 0;
    std::map<int32_t, XPtr<XChField>> m_fields;
};

class BoxContentTest : public L6RootTest {
protected:
    // The copies are kept outside the fixture, so without this GetPreparedLayoutCount would also
    // count those of earlier tests. A derived destructor runs before the base members are
    // destroyed, so the copies go while the project still exists.
    ~BoxContentTest() override { ClearPreparedLayouts(); }

    XPtr<CContentPosition> NewPosition(int32_t id)
    {
        return XPtr<CContentPosition>(new CContentPosition(m_project.Get(), id));
    }

    // The items of a layout in walk order: field ids, -1 for static items.
    static std::vector<int32_t> Walk(ywxl6::ILSBoxLayout* layout)
    {
        std::vector<int32_t> ids;
        LayoutItemWalker walker;
        if (!walker.Start(layout)) {
            return ids;
        }
        while (ywxl6::ILSItem* item = walker.Next(layout)) {
            // Kind 0 is a field item and is listed by its definition id; any other item is listed
            // by its kind.
            ids.push_back(item->GetItemKind() == 0 ? item->GetFieldDef(nullptr)
                                                   : item->GetItemKind());
        }
        return ids;
    }

    // Fields 1 to 3 in one body column.
    CL6Root* ThreeFieldLayout()
    {
        AddField(1);
        AddField(2);
        AddField(3);
        // Three rows by one column, so a field sits in the row of its id less 1: field 3 is in row
        // 2.
        CL6Root* layout = LayoutWith(0, 0, 3, 1);
        for (int32_t id = 1; id <= 3; ++id) {
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
            // function has to return the layout.
            EXPECT_TRUE(Place(layout, id, id - 1, 0));
        }
        return layout;
    }
};

TEST_F(BoxContentTest, TheWalkVisitsHeaderThenFooterThenTheBodyColumnByColumn)
{
    for (int32_t id = 1; id <= 5; ++id) AddField(id);
    CL6Root* layout = LayoutWith(1, 1, 2, 2);
    ASSERT_TRUE(Place(layout, 1, 0, 1));
    ASSERT_TRUE(Place(layout, 2, 1, 0));
    ASSERT_TRUE(Place(layout, 3, 0, 0));
    ASSERT_TRUE(Place(layout, 4, 0, -3));
    ASSERT_TRUE(Place(layout, 5, 0, -1));
    ASSERT_TRUE(Place(layout, -1, 0, -4));
    // Negative columns are the places outside the body, and they come first: -4, -3, then -1. In
    // the body, column 0 is read from top to bottom, giving 3 and 2, before column 1 gives 1.
    EXPECT_EQ(Walk(layout), (std::vector<int32_t>{-1, 4, 5, 3, 2, 1}));
    // Two items in one cell come in cell order; an empty layout has nothing to walk.
    ASSERT_TRUE(Place(layout, -1, 1, 0));
    // The static item went into cell (1, 0) after field 2 but is walked before it, so the order in
    // a cell is not the order of placing.
    EXPECT_EQ(Walk(layout), (std::vector<int32_t>{-1, 4, 5, 3, -1, 2, 1}));
    EXPECT_TRUE(Walk(LayoutWith(0, 0, 0, 0)).empty());
    EXPECT_TRUE(Walk(nullptr).empty());
}

TEST_F(BoxContentTest, ZeroValuesHideOnlyNumericFormulaFieldsThatAskForIt)
{
    struct SCase {
        int32_t kind;
        uint32_t word;
        uint32_t flags;
        XVariant value;
        bool hidden;
    };
    // Zero is judged by magnitude within a tolerance: 0.0000005 and -0.0000001 count as zero, 0.01
    // does not. A missing value counts as zero for base type 4 but not for base type 1. The last
    // three rows each break one condition: the flag is off, the definition is no formula, or the
    // value is an integer variant.
    const SCase cases[] = {
        {kFieldDefKindFormula, 0xA03, kHideZero, XVariant::InitTypedDouble(0.0000005, kVarNumber),
         true},
        {kFieldDefKindFormula, 0xA03, kHideZero, XVariant::InitTypedDouble(0.01, kVarNumber),
         false},
        {kFieldDefKindFormula, 0x904, kHideZero, XVariant(), true},
        {kFieldDefKindFormula, 0x20B03 | 0x10000, kHideZero,
         XVariant::InitTypedDouble(-0.0000001, kVarNumber), true},
        {kFieldDefKindFormula, 0x101, kHideZero, XVariant::InitString(QString()), false},
        {kFieldDefKindFormula, 0x101, kHideZero, XVariant(), false},
        {kFieldDefKindFormula, 0xA03, 0, XVariant::InitTypedDouble(0, kVarNumber), false},
        {kFieldDefKindPerson, 0xA03, kHideZero, XVariant::InitTypedDouble(0, kVarNumber), false},
        {kFieldDefKindFormula, 0xA03, kHideZero, XVariant::InitInt(0), false},
    };
    for (const SCase& c : cases) {
        XPtr<XChFieldDef> def(new CRuleDef(1, c.kind, c.word, c.flags));
        XPtr<CRuleField> field(new CRuleField(def.Get(), c.value));
        EXPECT_EQ(IsZeroValueHidden(field.Get()), c.hidden) << std::hex << c.word;
    }
    EXPECT_FALSE(IsZeroValueHidden(nullptr));
}

TEST_F(BoxContentTest, AlikePositionsShareOnePreparedCopyAndUnchangedOnesTheDesign)
{
    CL6Root* layout = ThreeFieldLayout();
    XPtr<CContentPosition> shown = NewPosition(1);
    shown->SetMoney(2, 0.01);
    XPtr<CContentPosition> zeroA = NewPosition(2);
    zeroA->SetMoney(2, 0.0);
    XPtr<CContentPosition> zeroB = NewPosition(3);
    zeroB->SetMoney(2, 0.0000005);

    XPtr<ywxl6::ILSBoxLayout> out;
    ASSERT_TRUE(PrepareLayoutForPosition(out, layout, shown.Get()));
    // 0.01 is no zero, so no item goes and the caller gets the design itself, not a copy.
    EXPECT_EQ(out.Get(), static_cast<ywxl6::ILSBoxLayout*>(layout));

    XPtr<ywxl6::ILSBoxLayout> a;
    XPtr<ywxl6::ILSBoxLayout> b;
    ASSERT_TRUE(PrepareLayoutForPosition(a, layout, zeroA.Get()));
    ASSERT_TRUE(PrepareLayoutForPosition(b, layout, zeroB.Get()));
    EXPECT_NE(a.Get(), static_cast<ywxl6::ILSBoxLayout*>(layout));
    // The values differ, 0.0 and 0.0000005, but both hide field 2. What is left out decides the
    // sharing, not the position or its value, so the count stays at 1.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(GetPreparedLayoutCount(), 1u);
    // Fields 1 and 3 stay although the position has no such fields: a missing field is not a
    // hidden zero.
    EXPECT_EQ(Walk(a.Get()), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Walk(layout), (std::vector<int32_t>{1, 2, 3}));  // the design is untouched
    EXPECT_FALSE(a->IsEditable());

    // Boxes of group records and the like show the design whatever their values.
    zeroA->m_kind = 1;
    // Field 2 of this position is still zero, so the change of kind alone brings the design back.
    ASSERT_TRUE(PrepareLayoutForPosition(out, layout, zeroA.Get()));
    EXPECT_EQ(out.Get(), static_cast<ywxl6::ILSBoxLayout*>(layout));
}

TEST_F(BoxContentTest, AnItemWhoseConditionMatchesIsLeftOutOfACopy)
{
    CL6Root* layout = ThreeFieldLayout();
    {
        CSetUpScope setUp(*m_project);
        Create(*m_project, kTypeCriteria, 5);
        XPtr<ywxl6::ILSCell> cell;
        XPtr<ywxl6::ILSItem> item;
        // The cell at row 2, column 0 holds field 3. The && matters: cell is used only once
        // GetCell has succeeded.
        ASSERT_TRUE(layout->GetCell(2, 0, &cell) && cell->GetItem(0, &item));
        // SetProperty takes the address of the value, so the criteria id needs a variable of its
        // own.
        const int32_t criteria = 5;
        auto* l6Item = dynamic_cast<CL6Item*>(item.Get());
        ASSERT_NE(l6Item, nullptr);
        l6Item->SetProperty(kL6ItemPropCriteria, &criteria, 0);
    }
    XPtr<CContentPosition> one = NewPosition(1);
    XPtr<CContentPosition> two = NewPosition(2);
    XPtr<ywxl6::ILSBoxLayout> a;
    XPtr<ywxl6::ILSBoxLayout> b;
    ASSERT_TRUE(PrepareLayoutForPosition(a, layout, one.Get()));
    ASSERT_TRUE(PrepareLayoutForPosition(b, layout, two.Get()));
    // The condition holds for both positions, so both lose field 3 and get the same copy.
    EXPECT_EQ(Walk(a.Get()), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(GetPreparedLayoutCount(), 1u);

    // The editor finds the items of the design through the arranged places.
    XPtr<ywxl6::ILSItem> found;
    // The second and third numbers are the row and the column as arranged. Rows 0 and 1 kept their
    // items, so row 1 is still field 2, while row 2 is gone.
    ASSERT_TRUE(FindLayoutItemAt(found, 0, 1, 0, layout, one.Get()));
    EXPECT_EQ(found->GetFieldDef(nullptr), 2);
    EXPECT_FALSE(FindLayoutItemAt(found, 0, 2, 0, layout, one.Get()));
}

TEST_F(BoxContentTest, TheEditorLookupSkipsRowsAndColumnsThatLostTheirItems)
{
    CL6Root* layout = ThreeFieldLayout();
    XPtr<CContentPosition> position = NewPosition(1);
    position->SetMoney(1, 0.0);  // row 0 loses its only item
    XPtr<ywxl6::ILSItem> found;
    // With row 0 gone the rest moves up: arranged row 0 is design row 1 with field 2, and arranged
    // row 1 is design row 2 with field 3. Row 2 no longer exists.
    ASSERT_TRUE(FindLayoutItemAt(found, 0, 0, 0, layout, position.Get()));
    EXPECT_EQ(found->GetFieldDef(nullptr), 2);
    ASSERT_TRUE(FindLayoutItemAt(found, 0, 1, 0, layout, position.Get()));
    EXPECT_EQ(found->GetFieldDef(nullptr), 3);
    EXPECT_FALSE(FindLayoutItemAt(found, 0, 2, 0, layout, position.Get()));
    // The layout has a single column and nothing was placed at a negative one, so both lookups
    // fail.
    EXPECT_FALSE(FindLayoutItemAt(found, 0, 0, 1, layout, position.Get()));
    EXPECT_FALSE(FindLayoutItemAt(found, 0, 0, -1, layout, position.Get()));
}

TEST_F(BoxContentTest, PositionsWithStateBit400ShowNoPictureFields)
{
    AddField(1);
    AddField(2, 12, 0, 5);  // a picture field
    CL6Root* layout = LayoutWith(0, 0, 2, 1);
    ASSERT_TRUE(Place(layout, 1, 0, 0));
    ASSERT_TRUE(Place(layout, 2, 1, 0));
    XPtr<CContentPosition> plain = NewPosition(1);
    XPtr<CContentPosition> flagged = NewPosition(2);
    flagged->m_state = 0x400;
    XPtr<ywxl6::ILSBoxLayout> out;
    ASSERT_TRUE(PrepareLayoutForPosition(out, layout, plain.Get()));
    EXPECT_EQ(out.Get(), static_cast<ywxl6::ILSBoxLayout*>(layout));
    ASSERT_TRUE(PrepareLayoutForPosition(out, layout, flagged.Get()));
    // Neither position has any field values, so the state bit is what removes the picture field.
    EXPECT_EQ(Walk(out.Get()), (std::vector<int32_t>{1}));
}

TEST_F(BoxContentTest, MissingOrForeignInputGivesNothing)
{
    CL6Root* layout = ThreeFieldLayout();
    XPtr<CContentPosition> position = NewPosition(1);
    XPtr<CProject> other = MakeProject();
    // Has the same id as the position above but belongs to another project, so only the owner can
    // tell the two apart.
    XPtr<CContentPosition> foreign(new CContentPosition(other.Get(), 1));
    // Starts out filled, so that the null check below proves that a failed call clears the result
    // and does not leave the old layout in it.
    XPtr<ywxl6::ILSBoxLayout> out(layout);
    EXPECT_FALSE(PrepareLayoutForPosition(out, nullptr, position.Get()));
    EXPECT_TRUE(out.IsNull());
    EXPECT_FALSE(PrepareLayoutForPosition(out, layout, nullptr));
    EXPECT_FALSE(PrepareLayoutForPosition(out, layout, foreign.Get()));
    EXPECT_TRUE(out.IsNull());
    XPtr<ywxl6::ILSItem> found;
    EXPECT_FALSE(FindLayoutItemAt(found, 0, 0, 0, nullptr, position.Get()));
    EXPECT_FALSE(FindLayoutItemAt(found, 0, 0, 0, layout, nullptr));
}

}  // namespace
}  // namespace qvtest
