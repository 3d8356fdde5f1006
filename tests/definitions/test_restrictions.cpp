/*
 * Checks the rule sets that charts, profiles, hierarchies and restricted fields hold: one rule per
 * criteria, each with a design made of lists, and each list with items of certain kinds. The tests
 * build a small project through the fixture, change it inside a CDoingScope, and compare rule ids,
 * list ids and item kinds, often again after Undo. Rules and many of their lists come into being
 * when first asked for, so the order in which a test reads things matters. Other tests follow a
 * rule's colour into a box, the order in which a rule is written, and what remains of rules whose
 * profile is undone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/StructureValues.h"
#include "definitions/CBoxDesign.h"
#include "definitions/CClamping.h"
#include "definitions/CClampingItem.h"
#include "definitions/CDesignItem.h"
#include "definitions/CDesignList.h"
#include "definitions/XChCriteria.h"
#include "definitions/XChExpGroup.h"
#include "entities/XChScenario.h"
#include "model/CHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "reports/CProfile.h"
#include "reports/CProfileItem.h"
#include "reports/ReportModelFixture.h"
#include "styles/CBoxStyle.h"
#include "styles/CDesignItemStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

using namespace ywx;

class RestrictionTest : public ReportModelTest {
protected:
    // Takes the id from the caller because the tests compare rule ids with criteria ids. The scope
    // makes the creation one edit that Undo can take back.
    void MakeCriteria(int32_t id)
    {
        CDoingScope doing(m_project.Get());
        XPtr<XChCriteria> made;
        EXPECT_EQ(m_project->CreateCriteria(&made, id), id);
    }

    // A scenario with one chart and one box; the chart is handed out.
    XPtr<XChart> MakeChart()
    {
        XPtr<XChScenario> scenario;
        EXPECT_EQ(m_project->CreateScenarioWithChart(&scenario, nullptr, true), 1);
        XPtr<XChart> chart;
        // The callback overwrites its target for each chart, so with several charts the last would
        // win; here the scenario has just the one.
        m_project->ForEachChart(
            [](XChart* found, void* context) { *static_cast<XPtr<XChart>*>(context) = found; },
            &chart);
        return chart;
    }

    // The reference taken here ends on return, so the raw pointer is good only as long as the
    // chart keeps its set. Null means that the chart gave no set or one of another class.
    static CClamping* SetOf(XChart* chart)
    {
        XPtr<XChClamping> set;
        chart->GetClamping(set);
        return dynamic_cast<CClamping*>(set.Get());
    }

    // Reads through Items(), which makes the rules of a set that has none yet. Calling this is
    // therefore the first asking that some tests wait for; MadeItems() looks without making.
    static std::vector<int32_t> RuleIds(const CClamping* set)
    {
        std::vector<int32_t> ids;
        for (CClampingItem* item : set->Items().Items()) {
            ids.push_back(item->GetId());
        }
        return ids;
    }

    // Ids come in the map's own order, which the tests expect to be ascending. A design that is
    // not a map gives an empty result, the same as a map without lists.
    static std::vector<int32_t> ListIds(CDataUnknown* design)
    {
        std::vector<int32_t> ids;
        if (auto* map = dynamic_cast<CDesignMap*>(design)) {
            for (const auto& [id, list] : map->Lists()) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    // Sorted before returning, so callers compare which kinds are there and not their order; an
    // expected value must be ascending too. A missing list gives an empty result.
    static std::vector<int32_t> KindsIn(CDataUnknown* design, int32_t listId)
    {
        std::vector<int32_t> kinds;
        auto* map = dynamic_cast<CDesignMap*>(design);
        if (CDesignList* list = map ? map->List(listId) : nullptr) {
            for (const auto& [kind, item] : list->Items()) {
                kinds.push_back(kind);
            }
        }
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

    // Takes its argument by value, so an expected list can be written in any order and still match
    // the sorted results.
    static std::vector<int32_t> Sorted(std::vector<int32_t> values)
    {
        std::sort(values.begin(), values.end());
        return values;
    }
};

TEST_F(RestrictionTest, EverySetKeepsOneRuleForEachCriteria)
{
    CFieldDef* first = MakeField();
    CFieldDef* second = MakeField();
    MakeCriteria(3);
    MakeCriteria(7);
    XPtr<XChart> chart = MakeChart();
    ASSERT_TRUE(chart);
    CClamping* set = SetOf(chart.Get());
    ASSERT_NE(set, nullptr);
    // Both criteria existed before the chart, and its set has a rule for each, carrying the
    // criteria's id.
    ASSERT_EQ(RuleIds(set), (std::vector<int32_t>{3, 7}));
    for (CClampingItem* rule : set->Items().Items()) {
        XPtr<XChExpGroup> group;
        EXPECT_TRUE(rule->GetExpGroup(group));
        ASSERT_NE(rule->Design(), nullptr);
        EXPECT_EQ(rule->Design()->GetTypeCode(), kTypeBoxDesign);
        // A list for every field definition, made with the field's items when first asked for:
        // many charts, criteria and fields hold no lists that say nothing.
        EXPECT_EQ(ListIds(rule->Design()), std::vector<int32_t>{-1});
        XPtr<XChBoxDesign> design;
        ASSERT_TRUE(rule->GetBoxDesign(design) && design);
        for (CFieldDef* field : {first, second}) {
            XPtr<XChDesignList> list;
            EXPECT_TRUE(design->FindDesignList(field->GetId(), list) && list);
            // Finding the field's list is what made it, and it arrives already filled with its
            // items.
            EXPECT_EQ(KindsIn(rule->Design(), field->GetId()), Sorted({14, 4, 5}));
        }
        XPtr<XChDesignList> none;
        EXPECT_FALSE(design->FindDesignList(9999, none));
        // The failed search for 9999 left no list behind: the ids are -1 and the two real fields.
        EXPECT_EQ(ListIds(rule->Design()), Sorted({-1, first->GetId(), second->GetId()}));
    }

    MakeCriteria(9);
    // A criteria made after the chart still reaches the existing set and goes to the end.
    EXPECT_EQ(RuleIds(set), (std::vector<int32_t>{3, 7, 9}));
    XPtr<XChCriteria> three;
    ASSERT_TRUE(m_project->FindCriteria(3, &three));
    Delete(three->AsDataObject());
    EXPECT_EQ(RuleIds(set), (std::vector<int32_t>{7, 9}));
    Undo();
    // Undo puts rule 3 back in its old place at the front, not at the end where a new rule would
    // go.
    EXPECT_EQ(RuleIds(set), (std::vector<int32_t>{3, 7, 9}));

    // A new rule goes just before the one given.
    XPtr<XChClampingItem> added;
    // Index 1 is rule 7, so the new rule lands between 3 and 7. Its id is not known beforehand and
    // is read from the object itself.
    ASSERT_TRUE(set->AddItem(&added, set->Items().Items()[1]));
    EXPECT_EQ(RuleIds(set), (std::vector<int32_t>{3, added->AsDataObject()->GetId(), 7, 9}));
}

TEST_F(RestrictionTest, TheSwitchAndTheOrderTellTheChartOnlyWhenTheyChange)
{
    MakeCriteria(3);
    MakeCriteria(4);
    XPtr<XChart> chart = MakeChart();
    CClamping* set = SetOf(chart.Get());
    ASSERT_NE(set, nullptr);
    CClampingItem* rule = set->Items().Front();
    CDataUnknown* chartData = chart->AsDataObject();
    // Building the project has already logged changes; without this the emptiness check below
    // would see those.
    m_changes.m_lines.clear();
    {
        CDoingScope doing(m_project.Get());
        // Writing back the value the rule already has must be no change at all: nothing logged and
        // no flag raised on the chart.
        const uint8_t same = rule->Flag();
        rule->SetProperty(kClampingItemPropFlag, &same, 0);
        EXPECT_TRUE(m_changes.m_lines.empty());
        EXPECT_EQ(m_project->GetUpdateInfo().GetFlags(static_cast<XObj*>(chartData)) &
                      kChartRestrictionsChanged,
                  0u);
        // The second member names the rule to stand before. Null means none, so rule 3 goes from
        // the front to the end and {3, 4} becomes {4, 3}.
        SObjectPair pair{rule, nullptr};
        set->SetProperty(kStructureBefore, &pair, kTypeClampingItem);
        EXPECT_EQ(m_project->GetUpdateInfo().GetFlags(static_cast<XObj*>(chartData)) &
                      (kChartRestrictionsChanged | kChartLookChanged),
                  kChartRestrictionsChanged | kChartLookChanged);
    }
    EXPECT_EQ(RuleIds(set), (std::vector<int32_t>{4, 3}));
    Undo();
    EXPECT_EQ(RuleIds(set), (std::vector<int32_t>{3, 4}));
}

// Setting the restriction bit on a field's type word gives the field a set of its own, which
// belongs to the project and not to a chart.
TEST_F(RestrictionTest, AFieldWithRestrictionsGetsTheFixedListsOfTheProject)
{
    MakeCriteria(3);
    CFieldDef* field = MakeField();
    {
        CDoingScope doing(m_project.Get());
        // The bit is added to the present word, so the field keeps the rest of its type.
        const uint32_t word = field->GetTypeWord() | kTypeWordRestrictionBit;
        field->SetProperty(kFieldPropTypeWord, &word, 0);
    }
    XPtr<CDataUnknown> found;
    // The set is found under the field's own id, with the type code telling the two objects apart.
    ASSERT_TRUE(m_project->FindObject(kTypeClamping, field->GetId(), &found));
    auto* set = dynamic_cast<CClamping*>(found.Get());
    ASSERT_TRUE(set && set->AppliesToProject());
    ASSERT_EQ(RuleIds(set), std::vector<int32_t>{3});
    CDataUnknown* design = set->Items().Front()->Design();
    // All six lists are there at once, unlike a chart's rule, which starts with list -1 alone and
    // gains field lists as they are asked for.
    EXPECT_EQ(ListIds(design), (std::vector<int32_t>{-2, -1, 1, 2, 3, 4}));
    for (int32_t level : {1, 2, 3, 4}) {
        EXPECT_EQ(KindsIn(design, level), std::vector<int32_t>{kPropBoxStyle}) << level;
    }
    EXPECT_EQ(KindsIn(design, -2), (std::vector<int32_t>{kPropImageStyle, kPropPictureShadow}));
    EXPECT_EQ(KindsIn(design, -1), Sorted({kPropTextShadow, kPropTextStyle, kPropBoxStyle,
                                           kPropFieldValStyle, kPropL6ItemStyle}));
}

// The same list id allows different kinds depending on whether the rule belongs to a chart, a
// profile or a hierarchy. ListKinds is compared unsorted, so the order of the kinds counts here.
TEST_F(RestrictionTest, EachMatterAllowsTheKindsOfWhereItsRuleStands)
{
    CFieldDef* picture = MakeField(kTypeWordPicture);
    CFieldDef* text = MakeField();
    MakeCriteria(3);
    XPtr<XChart> chart = MakeChart();
    CClampingItem* chartRule = SetOf(chart.Get())->Items().Front();
    EXPECT_EQ(chartRule->ListKinds(-1), (std::vector<int32_t>{16, 17, 2, 3, 18, 51, 0, 1, 60}));
    EXPECT_EQ(chartRule->ListKinds(picture->GetId()), (std::vector<int32_t>{14, 6, 55}));
    EXPECT_EQ(chartRule->ListKinds(text->GetId()), (std::vector<int32_t>{14, 4, 5}));
    // An id that matches no field gets the same kinds as a text field.
    EXPECT_EQ(chartRule->ListKinds(9999), (std::vector<int32_t>{14, 4, 5}));

    // A profile's rules know its items.
    XPtr<XChProfile> made;
    m_project->CreateProfile(&made);
    auto* profile = dynamic_cast<CProfile*>(made.Get());
    ASSERT_TRUE(profile && profile->ValueRules());
    // The profile must hold an item for the picture field before its rules are asked about it.
    ASSERT_TRUE(profile->InsertItem(nullptr, picture->GetId(), nullptr));
    auto* rules = dynamic_cast<CClamping*>(profile->ValueRules());
    CClampingItem* profileRule = rules->Items().Front();
    EXPECT_EQ(profileRule->ListKinds(-1), (std::vector<int32_t>{30, 0, 4, 1}));
    // Compared with the chart's rule for the same field, 14 gives way to 29 and 28, while the
    // picture kinds 6 and 55 stay.
    EXPECT_EQ(profileRule->ListKinds(picture->GetId()), (std::vector<int32_t>{29, 28, 6, 55}));
    EXPECT_EQ(profileRule->ListKinds(text->GetId()), (std::vector<int32_t>{29, 28, 4, 5}));
    EXPECT_EQ(KindsIn(profileRule->Design(), picture->GetId()), Sorted({29, 28, 6, 55}));

    // The profile's special rule shows a picture field's value as text.
    XPtr<CDataUnknown> holder;
    XPtr<XChBoxDesign> ruleDesign;
    {
        CDoingScope doing(m_project.Get());
        ASSERT_TRUE(profile->CreateDesignRule(holder, ruleDesign, true));
    }
    auto* special = dynamic_cast<CClampingItem*>(holder.Get());
    ASSERT_NE(special, nullptr);
    // The special rule belongs to no criteria and carries -1, an id that none of the criteria made
    // here uses.
    EXPECT_EQ(special->GetId(), -1);
    XPtr<XChClampingItem> kept;
    ASSERT_TRUE(profile->GetSpecialItem(kept));
    // Both sides are compared as XChClampingItem pointers, since a pointer to the class and one to
    // its interface need not hold the same address.
    EXPECT_EQ(kept.Get(), static_cast<XChClampingItem*>(special));
    // Here the picture field gets 4 and 5, as a text field would, in place of 6 and 55.
    EXPECT_EQ(special->ListKinds(picture->GetId()), (std::vector<int32_t>{29, 28, 4, 5}));

    // A hierarchy's rules arrange branches.
    XPtr<XChHierarchy> hierarchy;
    chart->GetHierarchy(hierarchy);
    XPtr<XChClamping> hierarchySet;
    ASSERT_TRUE(hierarchy && hierarchy->GetRestrictionSet(hierarchySet));
    auto* hierarchyRule = dynamic_cast<CClamping*>(hierarchySet.Get())->Items().Front();
    EXPECT_EQ(hierarchyRule->ListKinds(-1), (std::vector<int32_t>{25, 17}));
    XPtr<XChDesignList> list;
    ASSERT_TRUE(hierarchyRule->GetDesignList(list));
    XPtr<XChDesignItem> arrangement;
    ASSERT_TRUE(list->FindItem(kPropGroupLayout, arrangement));
    CDesignItemStyle itemStyle(CDesignItemStyle::kAllFieldsMask);
    ASSERT_TRUE(arrangement->GetDesignItemStyle(itemStyle));
    // 7 is the three lowest bits: asked for all fields, the arrangement answers with those three
    // set.
    EXPECT_EQ(itemStyle.propFields, 7);
}

// Follows a background colour from a rule's box style into the box, first with the rule off and
// then on, and at last into a rule the chart makes for itself.
TEST_F(RestrictionTest, ABoxTakesTheLookOfAnEnabledMatchingRule)
{
    MakeCriteria(3);
    XPtr<XChart> chart = MakeChart();
    ASSERT_TRUE(chart);
    XPtr<XIterator> children;
    chart->GetRootPosition()->GetChildren(children);
    const std::vector<XPtr<XObj>> tops = ItemsOf(children.Get());
    ASSERT_FALSE(tops.empty());
    XPtr<XChPosition> box = XPtr<XChPosition>::Cast(tops.front().Get());
    ASSERT_TRUE(box);
    // The box's look before any rule has a say; the ruled colour is derived from it.
    CBoxStyle own(CBoxStyle::kMaskBackground);
    ASSERT_TRUE(box->GetBoxStyle(own, true));

    CClampingItem* rule = SetOf(chart.Get())->Items().Front();
    XPtr<XChBoxDesign> design;
    ASSERT_TRUE(rule->GetBoxDesign(design));
    XPtr<XChDesignList> boxList;
    ASSERT_TRUE(design->FindDesignList(-1, boxList));
    {
        CDoingScope doing(m_project.Get());
        XPtr<XChDesignItem> item;
        ASSERT_TRUE(boxList->GetOrCreateItem(&item, kPropBoxStyle, CBoxStyle::kMaskBackground));
        XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> look(CBoxStyle::kMaskBackground);
        look.background = own.background;
        // Flipping all 24 colour bits gives a colour that differs from the box's own whatever that
        // is: 0xFFFFFF would become 0x000000.
        look.background.color = own.background.color ^ 0xFFFFFF;
        item->AsDataObject()->SetStyle(&look);
    }
    const COLORREF ruled = own.background.color ^ 0xFFFFFF;
    CBoxStyle off(CBoxStyle::kMaskBackground);
    // The rule already holds the new colour, but its flag is still 0, so the box must answer with
    // its own.
    ASSERT_TRUE(box->GetBoxStyle(off, true));
    EXPECT_EQ(off.background.color, own.background.color) << "a rule that is off adds nothing";

    {
        CDoingScope doing(m_project.Get());
        const uint8_t on = 1;
        rule->SetProperty(kClampingItemPropFlag, &on, 0);
    }
    CBoxStyle ruledLook(CBoxStyle::kMaskBackground);
    // The box's kept look is the chart's to drop at the end of an edit; here it is read anew.
    box->ResetCachedLayout();
    ASSERT_TRUE(box->GetBoxStyle(ruledLook, true));
    EXPECT_EQ(ruledLook.background.color, ruled);

    // The chart's own rule starts as the rule it is made from.
    XPtr<XChBoxDesign> ownDesign;
    {
        CDoingScope doing(m_project.Get());
        // Handing over the existing rule makes it the pattern for the new one; the call gives back
        // the new rule's design, not the rule.
        chart->CreateClampingItem(static_cast<XChClampingItem*>(rule), ownDesign);
    }
    ASSERT_TRUE(ownDesign);
    // The design's owner is the new rule, which is the way to reach its flag.
    auto* ownRule = dynamic_cast<CClampingItem*>(ownDesign->AsDataObject()->GetOwner());
    ASSERT_NE(ownRule, nullptr);
    // The switch is copied along with the look, so the new rule starts on because its pattern was
    // on.
    EXPECT_EQ(ownRule->Flag(), 1);
    XPtr<XChDesignList> ownList;
    XPtr<XChDesignItem> ownItem;
    ASSERT_TRUE(ownDesign->FindDesignList(-1, ownList) &&
                ownList->FindItem(kPropBoxStyle, ownItem));
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> copied(CBoxStyle::kMaskBackground);
    ASSERT_TRUE(ownItem->AsDataObject()->GetStyle(copied, 0));
    EXPECT_EQ(copied.background.color, ruled);
}

// Notes what a rule writes and whether its design's line style is out of the design while the
// design is written.
class CRuleWriteLog final : public CModelWriteLog {
public:
    using CModelWriteLog::CModelWriteLog;
    void OnChild(CDataUnknown* object) override
    {
        auto* map = dynamic_cast<CDesignMap*>(object);
        // Only a design map that has list -1 updates the note; other children the rule writes
        // leave it as it was.
        if (map && map->List(-1)) {
            m_lineWhileWritten = map->List(-1)->Item(kPropLineStyle) != nullptr;
        }
        // The base class still gets the child, so the rest of the log is unaffected by the check.
        CModelWriteLog::OnChild(object);
    }
    // Starts as true so that a design that is never written fails the test instead of passing
    // unnoticed.
    bool m_lineWhileWritten = true;
};

TEST_F(RestrictionTest, ARuleWritesTheLineStyleItselfAndItsDesignWithoutIt)
{
    MakeCriteria(3);
    XPtr<XChart> chart = MakeChart();
    CClamping* set = SetOf(chart.Get());
    CClampingItem* rule = set->Items().Front();
    // The rule must have a line style to begin with, or its absence during the writing would prove
    // nothing.
    ASSERT_NE(rule->LineStyleItem(), nullptr);
    CRuleWriteLog log(0xB00F2);
    rule->AcceptAction(log);
    // The ids are compared as a sequence, so a changed order of writing fails as well as a missing
    // one.
    EXPECT_EQ(log.m_ids, (std::vector<int32_t>{16, 36, 58, 74, 90, 108}));
    EXPECT_FALSE(log.m_lineWhileWritten);
    EXPECT_NE(rule->LineStyleItem(), nullptr) << "back after the writing";

    // The item count is written for version 0x600F2 and left out from the next one tried, 0x700F2.
    for (const auto& [version, counted] : {std::pair{0x600F2, true}, std::pair{0x700F2, false}}) {
        CModelWriteLog setLog(version);
        set->WriteProperties(setLog);
        EXPECT_EQ(setLog.Wrote(kClampingPropItemCount), counted) << std::hex << version;
    }
}

// Many profiles and criteria: a set makes its rules only when it is first asked, and then
// answers what a set that made them on attaching would have answered: one rule per criteria,
// the criteria it met on attaching in id order and later ones as they came, each off and with
// its design.
TEST_F(RestrictionTest, ManySetsMakeTheirRulesWhenFirstAskedAndAnswerAsBefore)
{
    constexpr int kEarlyProfiles = 40;
    constexpr int kLateProfiles = 10;
    CFieldDef* field = MakeField();
    // 5 is made before 2 on purpose: rules that followed the order of creation would then show up
    // as {5, 2}.
    MakeCriteria(5);
    MakeCriteria(2);
    // Returns plain pointers and lets its own references go, so it relies on the project to keep
    // the profiles. The null check stands in for an ASSERT, which cannot be used in a function
    // that returns a value.
    const auto makeProfiles = [&](int count) {
        std::vector<CProfile*> made;
        for (int i = 0; i < count; ++i) {
            XPtr<XChProfile> profile;
            m_project->CreateProfile(&profile);
            auto* typed = dynamic_cast<CProfile*>(profile.Get());
            EXPECT_TRUE(typed && typed->LabelRules() && typed->ValueRules());
            if (typed) {
                made.push_back(typed);
            }
        }
        return made;
    };
    const std::vector<CProfile*> early = makeProfiles(kEarlyProfiles);
    MakeCriteria(9);
    MakeCriteria(7);
    const std::vector<CProfile*> late = makeProfiles(kLateProfiles);
    ASSERT_EQ(early.size() + late.size(), static_cast<size_t>(kEarlyProfiles + kLateProfiles));
    const auto setOf = [](CProfile* profile, bool values) {
        return dynamic_cast<CClamping*>(values ? profile->ValueRules() : profile->LabelRules());
    };
    for (CProfile* profile : early) {
        for (bool values : {false, true}) {
            CClamping* set = setOf(profile, values);
            ASSERT_NE(set, nullptr);
            // MadeItems() is used because Items() would make the rules and spoil what is being
            // checked.
            EXPECT_TRUE(set->MadeItems().Empty()) << "nothing asked for the rules yet";
            // A set with no rules made yet must not pass for an empty one, since its criteria are
            // known.
            EXPECT_FALSE(set->IsEmptyClamping());
        }
    }

    // Deleting a criteria and undoing it leaves every set as it was.
    XPtr<XChCriteria> five;
    ASSERT_TRUE(m_project->FindCriteria(5, &five));
    Delete(five->AsDataObject());
    // This is the first asking for this one set, and it comes while criteria 5 is gone. Undo must
    // then bring 5 into a set whose rules are made, while the other sets have yet to make theirs.
    EXPECT_EQ(RuleIds(setOf(early[0], false)), (std::vector<int32_t>{2, 9, 7}));
    Undo();

    // The early profiles met 5 and 2 on attaching, which gives 2, 5 by id; 9 and 7 followed in the
    // order they were made. The late profiles met all four and have them by id.
    const std::vector<int32_t> earlyOrder{2, 5, 9, 7};
    const std::vector<int32_t> lateOrder{2, 5, 7, 9};
    for (const auto& [profiles, order] : {std::pair{&early, earlyOrder}, {&late, lateOrder}}) {
        for (CProfile* profile : *profiles) {
            for (bool values : {false, true}) {
                CClamping* set = setOf(profile, values);
                ASSERT_EQ(RuleIds(set), order);
                for (CClampingItem* rule : set->Items().Items()) {
                    EXPECT_EQ(rule->Flag(), 0);
                    XPtr<XChExpGroup> group;
                    EXPECT_TRUE(rule->GetExpGroup(group) && group);
                    EXPECT_EQ(ListIds(rule->Design()), std::vector<int32_t>{-1});
                    EXPECT_EQ(KindsIn(rule->Design(), -1),
                              Sorted({kPropBoxStyle, kPropBoxShadow, kPropProfileStyle}));
                }
                XPtr<XChClampingItem> found;
                EXPECT_TRUE(set->FindItem(9, found) && found);
            }
        }
    }

    // A rule made on first asking behaves as any other: it follows the profile's items, switches
    // on in an edit and undo switches it off again.
    CProfile* profile = early.back();
    // The item is inserted after the rules were made in the loop above, so the rule has to follow
    // a change that came later than itself.
    ASSERT_TRUE(profile->InsertItem(nullptr, field->GetId(), nullptr));
    CClampingItem* rule = setOf(profile, true)->Items().Front();
    EXPECT_EQ(KindsIn(rule->Design(), field->GetId()), Sorted({29, 28, 4, 5}));
    {
        CDoingScope doing(m_project.Get());
        const uint8_t on = 1;
        rule->SetProperty(kClampingItemPropFlag, &on, 0);
    }
    EXPECT_EQ(rule->Flag(), 1);
    // Undo takes back the switching alone; the profile, its item and the rules remain, as the
    // order check below confirms.
    Undo();
    EXPECT_EQ(rule->Flag(), 0);
    EXPECT_EQ(RuleIds(setOf(profile, true)), earlyOrder);
}

// Rules made outside an edit, for a profile whose making is then undone and dropped, leave no
// storage key of theirs behind: the project finds nothing under them and closes clean.
TEST_F(RestrictionTest, RulesMadeOutsideAnEditLeaveNoKeysWhenTheirProfileIsUndone)
{
    MakeCriteria(3);
    MakeCriteria(4);
    XPtr<XChProfile> made;
    m_project->CreateProfile(&made);
    auto* profile = dynamic_cast<CProfile*>(made.Get());
    ASSERT_NE(profile, nullptr);
    auto* set = dynamic_cast<CClamping*>(profile->ValueRules());
    ASSERT_NE(set, nullptr);
    // Asked outside any edit: the rules are made unrecorded.
    ASSERT_EQ(RuleIds(set), (std::vector<int32_t>{3, 4}));
    std::vector<int64_t> keys;
    for (CClampingItem* rule : set->Items().Items()) {
        auto* design = dynamic_cast<CDesignMap*>(rule->Design());
        ASSERT_NE(design, nullptr);
        for (const auto& [id, list] : design->Lists()) {
            // Lists without a key are skipped, since there is nothing to look up for them later.
            if (list->GetStorageKey() != kNoStorageKey) {
                keys.push_back(list->GetStorageKey());
            }
        }
    }
    // With no keys collected the loop at the end would check nothing and pass.
    EXPECT_FALSE(keys.empty());
    // The test's own reference has to go first, or it would keep the profile and its rules alive
    // past the undo. From here on the plain pointers taken above must not be used.
    made.ResetObjectPtr();
    Undo();
    // A new edit drops the undone step, and the profile with its rules goes.
    MakeCriteria(8);
    for (int64_t key : keys) {
        // A key still registered would lead the project to a list that no longer exists.
        EXPECT_EQ(m_project->FindByStorageKey(key), nullptr);
    }
}

}  // namespace
}  // namespace qvtest
