/*
 * These tests cover a legend held inside a drawing: its numbered entries, the edit copy, the
 * sample boxes and the rules that give entries their name and look. The fixture registers a fake
 * rule set before any chart is made, so the chart under test creates that fake and a test can fill
 * it with rules. MakeLegend must come first in each test, because the other helpers work on the
 * chart, the shape or the legend it makes. Entry ids are compared again after each kind of change,
 * since they have to match the places.
 */
#include <gtest/gtest.h>

#include "core/ResultCodes.h"
#include "core/StructureValues.h"
#include "definitions/XChClamping.h"
#include "entities/CDrawingLegend.h"
#include "entities/DrawingFixture.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingLegendItemStyle.h"

using namespace ywx;
using namespace qvtest;

namespace {

// A rule of the chart's restriction set, with a name and a box design of the test's choosing.
class CLegendRule final : public CFakeEntity<XChClampingItem> {
public:
    using CFakeEntity::CFakeEntity;
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }
    // Without a design from the test this returns false and an empty pointer, so a rule that has
    // only a name affects no box.
    bool GetBoxDesign(XPtr<XChBoxDesign>& out) override
    {
        out = m_design;
        return static_cast<bool>(out);
    }
    QString m_name;
    XPtr<XChBoxDesign> m_design;
};

// A box design whose box list holds the design items a test gives it.
class CLegendRuleDesign final : public CObj, public XChBoxDesign {
public:
    // Only id -1 has a list. For other ids the result is emptied, not left as it was, and false is
    // returned.
    bool FindDesignList(int32_t id, XPtr<XChDesignList>& out) override
    {
        out = id == -1 ? XPtr<XChDesignList>(m_list.Get()) : XPtr<XChDesignList>();
        return static_cast<bool>(out);
    }
    XPtr<CDefaultsList> m_list{new CDefaultsList};
};

// The chart's restriction set: its rules are the ones the test adds.
class CLegendRules final : public CFakeEntity<XChClamping> {
public:
    using CFakeEntity::CFakeEntity;
    // A new list is filled on each call, so an iterator shows the rules present at that moment,
    // and rules added later need another call.
    void GetItems(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CLegendRule>& rule : m_rules) {
            list->Add(static_cast<XChClampingItem*>(rule.Get()));
        }
        out = XPtr<XIterator>(list.Get());
    }
    CLegendRule* AddRule(int32_t id, const QString& name)
    {
        // The vector owns the rules through pointers, so the raw pointer returned below stays good
        // when more rules are added and the vector grows.
        m_rules.emplace_back(new CLegendRule(this, id, kTypeClampingItem));
        m_rules.back()->m_name = name;
        return m_rules.back().Get();
    }
    std::vector<XPtr<CLegendRule>> m_rules;
};

class DrawingLegendTest : public DrawingTest {
protected:
    DrawingLegendTest()
    {
        // The former create function is kept so that the destructor can put it back. Otherwise
        // tests that run later would also get the fake rule set.
        m_oldRules = BindCreateFunction(kTypeClamping, &MakeFake<CLegendRules, kTypeClamping>);
    }
    ~DrawingLegendTest() override { BindCreateFunction(kTypeClamping, m_oldRules); }

    // Each call makes a new chart and shape and overwrites both members, so Rules() refers to the
    // latest one. The result is null if the shape's content is not a legend.
    CDrawingLegend* MakeLegend()
    {
        m_chart = MakeChart();
        m_shape = AddDrawing(m_chart, kDrawingShape);
        CSetUpScope setUp(*m_project);
        // The hosted kind is passed by address as a 16-bit value, unlike the int32_t values used
        // for the legend's other properties here.
        const int16_t hosted = kHostedLegend;
        m_shape->SetPropertyById(kDrawingPropHosted, &hosted, 0);
        return dynamic_cast<CDrawingLegend*>(m_shape->ContentObject());
    }
    // This needs the chart from MakeLegend. The cast gives null when the chart's rule set is not
    // the fake one.
    CLegendRules* Rules()
    {
        XPtr<XChClamping> rules;
        m_chart->GetClamping(rules);
        return dynamic_cast<CLegendRules*>(rules.Get());
    }
    static std::vector<int32_t> EntryIds(CDrawingLegend* legend)
    {
        std::vector<int32_t> ids;
        for (CDrawingLegendItem* entry : legend->Entries()) {
            ids.push_back(entry->GetId());
        }
        return ids;
    }
    static std::vector<QString> Names(CDrawingLegend* legend)
    {
        std::vector<QString> names;
        for (CDrawingLegendItem* entry : legend->Entries()) {
            names.push_back(entry->Name());
        }
        return names;
    }
    void AddEntries(CDrawingLegend* legend, const std::vector<QString>& names)
    {
        for (const QString& name : names) {
            XPtr<XChDrawingLegendItem> entry;
            // A failed ASSERT leaves only this helper and the calling test runs on, so a test may
            // then find fewer entries than it named.
            ASSERT_TRUE(legend->AddItem(entry));
            CSetUpScope setUp(*m_project);
            entry->AsDataObject()->SetNameFromValue(XVariant::InitString(name));
        }
    }
    int32_t UndoSteps()
    {
        XPtr<XIterator> steps;
        m_project->GetUndoSteps(&steps);
        // No iterator counts as no steps, so the callers can compare plain numbers.
        return steps ? steps->GetCount() : 0;
    }

    CChart* m_chart = nullptr;
    CDrawing* m_shape = nullptr;

private:
    CreateFunction m_oldRules = nullptr;
};

TEST_F(DrawingLegendTest, EntriesAreNumberedByTheirPlaces)
{
    CDrawingLegend* legend = MakeLegend();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(m_shape->GetLegend(), static_cast<XChDrawingLegend*>(legend));
    AddEntries(legend, {"A", "B", "C"});
    EXPECT_EQ(EntryIds(legend), (std::vector<int32_t>{0, 1, 2}));

    XPtr<XChDrawingLegendItem> middle;
    ASSERT_TRUE(legend->FindItem(1, middle));
    // Removing B from A, B, C closes the gap: C moves from id 2 to id 1. An id is a place, not a
    // lasting name for an entry.
    EXPECT_TRUE(legend->RemoveItem(middle.Get()));
    EXPECT_EQ(Names(legend), (std::vector<QString>{"A", "C"}));
    EXPECT_EQ(EntryIds(legend), (std::vector<int32_t>{0, 1}));

    CSetUpScope setUp(*m_project);
    const int32_t two = 2;
    // The count is the number of entries to add, not the new total: two entries plus 2 gives four,
    // with ids 0 to 3.
    legend->SetPropertyById(kLegendPropEntryCount, &two, 0);
    EXPECT_EQ(EntryIds(legend), (std::vector<int32_t>{0, 1, 2, 3}));
    // A count below one, or beyond what a legend holds, makes nothing.
    const int32_t counts[] = {-3, CDrawingLegend::kMaxEntries};
    for (const int32_t count : counts) {
        legend->SetPropertyById(kLegendPropEntryCount, &count, 0);
    }
    // The oversized count is refused as a whole. The legend is not filled up to its limit but
    // keeps its four entries.
    EXPECT_EQ(legend->EntryCount(), 4u);
    EXPECT_EQ(m_project->GetLastError(), kErrValueRejected);
}

TEST_F(DrawingLegendTest, MovingAnEntryRenumbersAndAMoveInPlaceRecordsNothing)
{
    CDrawingLegend* legend = MakeLegend();
    AddEntries(legend, {"A", "B", "C", "D"});
    Watch();
    {
        CDoingScope doing(m_project.Get());
        // The pair holds the entry to move first and its target second. Here C at place 2 goes
        // before A at place 0, which gives C, A, B, D.
        SObjectPair move{legend->Entries()[2], legend->Entries()[0]};
        legend->SetPropertyById(kStructureBefore, &move, kTypeDrawingLegendItem);
    }
    EXPECT_EQ(Names(legend), (std::vector<QString>{"C", "A", "B", "D"}));
    EXPECT_EQ(EntryIds(legend), (std::vector<int32_t>{0, 1, 2, 3}));
    // Although three entries get new numbers, the whole move leaves a single log entry.
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"RefNewFirst -20"});

    m_changes.m_log.clear();
    {
        CDoingScope doing(m_project.Get());
        // In C, A, B, D the entry A already stands right before B, so this request changes nothing
        // and must log nothing.
        SObjectPair inPlace{legend->Entries()[1], legend->Entries()[2]};
        legend->SetPropertyById(kStructureBefore, &inPlace, kTypeDrawingLegendItem);
        SObjectPair wrongType{legend->Entries()[0], nullptr};
        // The type passed along is that of another kind of item, so the legend ignores the pair,
        // whose target is null.
        legend->SetPropertyById(kStructureBefore, &wrongType, kTypeDrawingTableItem);
    }
    EXPECT_TRUE(m_changes.m_log.empty());

    {
        CDoingScope doing(m_project.Get());
        // C at place 0 goes after B at place 2, which restores A, B, C, D.
        SObjectPair move{legend->Entries()[0], legend->Entries()[2]};
        legend->SetPropertyById(kStructureAfter, &move, kTypeDrawingLegendItem);
    }
    EXPECT_EQ(Names(legend), (std::vector<QString>{"A", "B", "C", "D"}));
    EXPECT_EQ(EntryIds(legend), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(DrawingLegendTest, AnEditCopyRecordsNothingUntilItIsApplied)
{
    CDrawingLegend* legend = MakeLegend();
    AddEntries(legend, {"A", "B"});
    XPtr<XChDrawingLegend> copy;
    ASSERT_TRUE(legend->BeginEdit(copy));
    auto* edited = dynamic_cast<CDrawingLegend*>(copy.Get());
    ASSERT_NE(edited, nullptr);
    EXPECT_TRUE(edited->IsEditCopy());
    EXPECT_EQ(Names(edited), (std::vector<QString>{"A", "B"}));
    XPtr<XChDrawingLegend> nested;
    // An edit copy cannot be edited through a further copy: the call fails and leaves the result
    // empty.
    EXPECT_FALSE(edited->BeginEdit(nested));
    EXPECT_FALSE(nested);

    // The count is taken once the copy exists, so it isolates the changes made to the copy from
    // the start of the edit.
    const int32_t before = UndoSteps();
    XPtr<XChDrawingLegendItem> added;
    ASSERT_TRUE(edited->AddItem(added));
    added->AsDataObject()->SetNameFromValue(XVariant::InitString(QStringLiteral("C")));
    // With C added and A removed, the copy holds B and C, while the legend itself still shows A
    // and B.
    EXPECT_TRUE(edited->RemoveItem(edited->Entries().front()));
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_EQ(Names(legend), (std::vector<QString>{"A", "B"}));

    // Only the legend's own edit copy is accepted. Passing the legend to itself is refused, and
    // the same holds for CancelEdit below.
    EXPECT_FALSE(legend->ApplyEdit(legend));
    EXPECT_TRUE(legend->ApplyEdit(copy.Get()));
    // Adding and removing in the copy reach the legend as one undo step.
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(Names(legend), (std::vector<QString>{"B", "C"}));
    EXPECT_EQ(EntryIds(legend), (std::vector<int32_t>{0, 1}));
    // Applying does not end the edit. The copy stays attached until CancelEdit lets go of it.
    EXPECT_EQ(legend->EditCopy(), edited);

    EXPECT_FALSE(legend->CancelEdit(legend));
    EXPECT_TRUE(legend->CancelEdit(copy.Get()));
    EXPECT_EQ(legend->EditCopy(), nullptr);
}

TEST_F(DrawingLegendTest, ANewEntrysSampleBoxStandsOutAgainstASolidDrawing)
{
    struct SCase {
        uint32_t kind;
        COLORREF colour;
        COLORREF expected;
    };
    // For a solid background the expected colour is the inverse: 0xFFFFFF minus 0xFF8000 is
    // 0x007FFF. With kind kNone the same colour value is set but must be ignored, which gives 0.
    for (const SCase& test : {SCase{CBackgroundValue::kSimpleColor, 0x00FF8000, 0x00007FFF},
                              SCase{CBackgroundValue::kNone, 0x00FF8000, 0}}) {
        CDrawingLegend* legend = MakeLegend();
        {
            CSetUpScope setUp(*m_project);
            XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> look(CBoxStyle::kMaskBackground);
            look.background.kind = test.kind;
            look.background.color = test.colour;
            m_shape->SetStyle(look);
        }
        // The drawing has its background before the entry is added, so the entry can derive its
        // sample box from it.
        AddEntries(legend, {"A"});
        CBoxStyle box(CBoxStyle::kAllFieldsMask);
        ASSERT_TRUE(legend->Entries().front()->GetBoxStyle(box));
        EXPECT_EQ(box.mask, CBoxStyle::kAllFieldsMask);
        EXPECT_EQ(box.background.color, test.expected) << test.kind;
        EXPECT_EQ(box.lineColor, test.expected) << test.kind;
        EXPECT_EQ(box.shape, 1);
    }
}

TEST_F(DrawingLegendTest, RulesNameEntriesAndTheirCriteriaTakeThemAlong)
{
    CDrawingLegend* legend = MakeLegend();
    ASSERT_NE(Rules(), nullptr);
    Rules()->AddRule(7, QStringLiteral("Managers"));
    Rules()->AddRule(8, QStringLiteral("Staff"));
    AddEntries(legend, {"first", "second", "third"});
    {
        CSetUpScope setUp(*m_project);
        const int32_t rules[] = {7, 8, 7};
        for (size_t i = 0; i < 3; ++i) {
            legend->Entries()[i]->SetPropertyById(kLegendItemPropRuleItem, &rules[i], 0);
        }
        const int32_t unknown = 99;
        // Entry 1 was given rule 8 just before. An id that no rule has does not keep the old link
        // but clears it, so RuleItem() is null below.
        legend->Entries()[1]->SetPropertyById(kLegendItemPropRuleItem, &unknown, 0);
        const int32_t caption = kLegendRuleCaption;
        // Only entry 0 gets the caption flag. Entries 0 and 2 both follow rule 7, yet the first
        // shows "Managers" and the other keeps its own name "third".
        legend->Entries()[0]->SetPropertyById(kLegendItemPropRuleFlags, &caption, 0);
    }
    QString shown;
    legend->Entries()[0]->GetCaption(shown);
    EXPECT_EQ(shown, QStringLiteral("Managers"));
    legend->Entries()[2]->GetCaption(shown);
    EXPECT_EQ(shown, QStringLiteral("third"));
    EXPECT_EQ(legend->Entries()[1]->RuleItem(), nullptr);
    CDrawingLegendItemStyle style(0);
    ASSERT_TRUE(legend->Entries()[0]->GetItemStyle(style));
    EXPECT_EQ(style.itemValue, kLegendRuleCaption);

    // The criteria of rule 7 goes: its entries go, in the legend and in its edit copy.
    XPtr<XChDrawingLegend> copy;
    ASSERT_TRUE(legend->BeginEdit(copy));
    // The criteria object is matched to the rule by its id 7 alone. The rule itself stays in the
    // fake set.
    XPtr<CFakeEntity<XNoInterface>> criteria(
        new CFakeEntity<XNoInterface>(nullptr, 7, kTypeCriteria));
    CDoingScope doing(m_project.Get());
    // The shape is told of the deletion and must pass it on to the legend and to the open copy.
    // Entries 0 and 2 go, while the second stays because its rule link was cleared.
    m_shape->OnObjectDeleted(criteria.Get());
    EXPECT_EQ(Names(legend), std::vector<QString>{"second"});
    EXPECT_EQ(Names(dynamic_cast<CDrawingLegend*>(copy.Get())), std::vector<QString>{"second"});
}

TEST_F(DrawingLegendTest, ARulesBoxDesignGivesTheFieldsItsFlagsName)
{
    CDrawingLegend* legend = MakeLegend();
    CLegendRule* rule = Rules()->AddRule(3, QStringLiteral("Rule"));
    XPtr<CLegendRuleDesign> design(new CLegendRuleDesign);
    rule->m_design = XPtr<XChBoxDesign>(design.Get());
    XPtr<CDesignItem> item = CDesignItem::Make(nullptr, kPropBoxStyle);
    XPtr<XProperty> held;
    CreateProperty(&held, kPropBoxStyle);
    RecordOf<CBoxStyle>(held.Get())->background.kind = CBackgroundValue::kSimpleColor;
    RecordOf<CBoxStyle>(held.Get())->background.color = 0x123456;
    // The mask marks the background as the one field this design gives, so the rule has nothing to
    // say about the other box fields.
    held->SetMask(CBoxStyle::kMaskBackground);
    item->SetHeld(held);
    // The design list is keyed by property id. The look is reached from the rule through its
    // design, the list -1 and this item to the held box style.
    design->m_list->m_items[kPropBoxStyle] = item;

    AddEntries(legend, {"A"});
    CDrawingLegendItem* entry = legend->Entries().front();
    {
        CSetUpScope setUp(*m_project);
        const int32_t id = 3;
        entry->SetPropertyById(kLegendItemPropRuleItem, &id, 0);
        // Here the rule flags are box style mask bits, naming the fields the entry takes from its
        // rule. The background alone comes from rule 3.
        const int32_t flags = CBoxStyle::kMaskBackground;
        entry->SetPropertyById(kLegendItemPropRuleFlags, &flags, 0);
    }
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(0);
    ASSERT_TRUE(entry->GetStyle(box, 0));
    EXPECT_EQ(box.background.color, 0x123456u);
    // The fields the entry gives itself are marked; the rule's are not.
    EXPECT_EQ(box.GetMarkedMask(), CBoxStyle::kAllFieldsMask & ~CBoxStyle::kMaskBackground);
    // The mask is cleared before the record is used again. With 1 as the second argument the
    // entry's own look is read, without the rule's colour.
    box.SetMask(0);
    ASSERT_TRUE(entry->GetStyle(box, 1));
    EXPECT_NE(box.background.color, 0x123456u);
}

TEST_F(DrawingLegendTest, LegendsAndEntriesWriteTheirPropertiesInOrder)
{
    CDrawingLegend* legend = MakeLegend();
    AddEntries(legend, {"A", "B"});
    CPropertyWriter legendProps;
    legend->WriteProperties(legendProps);
    // The legend writes a single property, its entry count, with the value 2 for the two entries
    // added.
    EXPECT_EQ(legendProps.m_ids, std::vector<int32_t>{26});
    EXPECT_EQ(legendProps.m_values, std::vector<int32_t>{2});
    CPropertyWriter entryProps;
    legend->Entries().front()->WriteProperties(entryProps);
    // The full sequence is compared, so a new, missing or moved property fails the test. Id 26
    // appears here as well as in the legend, so ids have meaning only within one kind of object.
    EXPECT_EQ(entryProps.m_ids, (std::vector<int32_t>{84, 26, 42, 58, 74, 122, 138, 3}));
}

}  // namespace
