// Rule-driven merging of design items into style properties.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/ProjectFixture.h"
#include "definitions/XChClamping.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "expressions/CExpression.h"
#include "expressions/CParser.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/XPropT.h"
#include "undo/DependentItems.h"

namespace qvtest {
namespace {

using FieldDefProp = XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>>;

// A design item that holds one field-definition style and governs some of its fields.
class CRuleItem final : public CFakeEntity<XChDesignItem> {
public:
    // The held style is built with the all-fields mask, so it has a value for fields the rule does
    // not govern as well. Which of them count is told separately by m_fields, through
    // GetDesignItemStyle.
    CRuleItem(CDataUnknown* owner, uint32_t fields, int32_t type, int32_t fieldClass)
        : CFakeEntity(owner, 1, kTypeDesignItem),
          m_fields(fields),
          m_held(CFieldDefStyle::kAllFieldsMask)
    {
        m_held.type = type;
        m_held.fieldClass = fieldClass;
    }
    // Names the property kind and, as a bit mask, the fields this item governs. The style's own
    // mask is set to all fields so that both answers count as given.
    bool GetDesignItemStyle(CDesignItemStyle& style) override
    {
        style.propKind = kPropFieldDefStyle;
        style.propFields = static_cast<int32_t>(m_fields);
        style.mask = CDesignItemStyle::kAllFieldsMask;
        return true;
    }
    // Hands over the whole held style, not just the governed part. A caller has to cut it down
    // with propFields, or a rule that governs only the class would also overwrite the type.
    bool GetStyle(XProperty& property, uint8_t) override { return property.Assign(&m_held); }

    uint32_t m_fields;
    FieldDefProp m_held;
};

class CRuleList final : public CObj, public XChDesignList {
public:
    // Knows a single item under a single kind. For another kind, out is cleared rather than left
    // as it was, and the result is false.
    bool FindItem(int32_t kind, XPtr<XChDesignItem>& out) override
    {
        out = kind == kPropFieldDefStyle ? m_item : XPtr<XChDesignItem>();
        return static_cast<bool>(out);
    }
    XPtr<XChDesignItem> m_item;
};

class CRuleDesign final : public CObj, public XChBoxDesign {
public:
    // An unknown id clears out and returns false. AddRule files its list under -1, so a lookup of
    // 7 ends here with nothing.
    bool FindDesignList(int32_t id, XPtr<XChDesignList>& out) override
    {
        auto it = m_lists.find(id);
        out = it == m_lists.end() ? XPtr<XChDesignList>() : it->second;
        return static_cast<bool>(out);
    }
    std::map<int32_t, XPtr<XChDesignList>> m_lists;
};

class CRuleGroup final : public CObj, public XChExpGroup {
public:
    void GetExpression(XPtr<CExpression>& out) override { out = m_expression; }
    XPtr<CExpression> m_expression;
};

class CRule final : public CFakeEntity<XChClampingItem> {
public:
    CRule(CDataUnknown* owner, const XVariant& value)
        : CFakeEntity(owner, 1, kTypeClampingItem), m_value(value)
    {
    }
    // Succeeds whatever the kind of the value, so a rule with a text value has to be turned down
    // for its kind, not for a failed call.
    bool GetValue(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    // False with a null group stands for a rule without criteria, which applies on its value
    // alone.
    bool GetExpGroup(XPtr<XChExpGroup>& out) override
    {
        out = m_group;
        return static_cast<bool>(out);
    }
    bool GetBoxDesign(XPtr<XChBoxDesign>& out) override
    {
        out = m_design;
        return static_cast<bool>(out);
    }
    XVariant m_value;
    XPtr<XChExpGroup> m_group;
    XPtr<XChBoxDesign> m_design;
};

class CRuleSet final : public CFakeEntity<XChClamping> {
public:
    explicit CRuleSet(CDataUnknown* owner) : CFakeEntity(owner, 0, kTypeClamping) {}
    // Builds a new list on each call, in the order of m_rules. That order decides which rule wins
    // when two of them give the same field.
    void GetItems(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CRule>& rule : m_rules) {
            list->Add(static_cast<XChClampingItem*>(rule.Get()));
        }
        out = XPtr<XIterator>(list.Get());
    }
    bool IsEmptyClamping() override { return m_rules.empty(); }
    std::vector<XPtr<CRule>> m_rules;
};

class CRuledBox final : public CObj, public XChPosition {
public:
    uint32_t GetState(bool) override { return 0; }
};

class PropertyCommandsTest : public CProjectTest {
protected:
    // m_project is declared before m_set and so is initialised first; the rule set needs it as its
    // owner.
    PropertyCommandsTest() : m_project(MakeProject()), m_set(new CRuleSet(m_project.Get())) {}

    // A rule of the value whose design gives, in list -1, the fields of a field-definition style.
    CRule& AddRule(const XVariant& value, uint32_t fields, int32_t type, int32_t fieldClass)
    {
        XPtr<CRule> rule(new CRule(m_project.Get(), value));
        // With no fields the rule gets no design at all, so GetBoxDesign returns false for it.
        if (fields != 0) {
            XPtr<CRuleList> list(new CRuleList);
            list->m_item = XPtr<XChDesignItem>(static_cast<XChDesignItem*>(
                new CRuleItem(m_project.Get(), fields, type, fieldClass)));
            XPtr<CRuleDesign> design(new CRuleDesign);
            design->m_lists[-1] = XPtr<XChDesignList>(list.Get());
            rule->m_design = XPtr<XChBoxDesign>(design.Get());
        }
        m_set->m_rules.push_back(rule);
        // The vector holds pointers, so the reference stays good when later rules make it grow.
        return *m_set->m_rules.back();
    }

    XPtr<CExpression> Parse(const char* text)
    {
        expression::CParser parser(false, nullptr, false, true);
        XPtr<CExpression> parsed = parser.Parse(QString::fromLatin1(text), m_project.Get());
        EXPECT_TRUE(parsed) << text;
        return parsed;
    }

    XPtr<CProject> m_project;
    XPtr<CRuleSet> m_set;
    CRuledBox m_box;
};

TEST_F(PropertyCommandsTest, EnabledMatchingRulesMergeTheirFieldsInRuleOrder)
{
    constexpr uint32_t kType = CFieldDefStyle::kMaskType;
    constexpr uint32_t kClass = CFieldDefStyle::kMaskFieldClass;
    // Skipped: bit 0 clear, no integer, criteria that do not hold.
    AddRule(XVariant::InitInt(2), kType, 0x201, 9);
    AddRule(XVariant::InitString(QStringLiteral("1")), kType, 0x401, 9);
    // The value 3 has bit 0 set, so nothing but the criteria "1 = 2" keeps this rule out.
    CRule& refused = AddRule(XVariant::InitInt(3), kType | kClass, 0x501, 9);
    auto group = XPtr<CRuleGroup>(new CRuleGroup);
    group->m_expression = Parse("1 = 2");
    refused.m_group = XPtr<XChExpGroup>(group.Get());
    // Applied: one without criteria, one with criteria that hold, one without design.
    AddRule(XVariant::InitInt(1), kType | kClass, 0x101, 3);
    // 5 is binary 101, so bit 0 is set. The rule holds type 0x999 but governs the class alone,
    // which leaves the type at 0x101.
    CRule& later = AddRule(XVariant::InitInt(5), kClass, 0x999, 5);
    auto holds = XPtr<CRuleGroup>(new CRuleGroup);
    holds->m_expression = Parse("1 = 1");
    later.m_group = XPtr<XChExpGroup>(holds.Get());
    AddRule(XVariant::InitInt(1), 0, 0, 0);

    FieldDefProp kept(CFieldDefStyle::kMaskFlagLinked);
    kept.flags = CFieldDefStyle::kFlagLinked;
    // The result is the union of the fields the rules gave: type and class from the first applied
    // rule, class again from the second. The class goes from 3 to 5, as the later rule wins.
    EXPECT_EQ(Utils::UpdateDependentItems(kept, &m_box, m_set.Get(), -1), kType | kClass);
    EXPECT_EQ(kept.type, 0x101);
    EXPECT_EQ(kept.fieldClass, 5);
    // The linked flag was in the mask before the call and stays there beside the merged fields.
    EXPECT_EQ(kept.GetMask(), kType | kClass | CFieldDefStyle::kMaskFlagLinked);
    // Merged fields are set but not marked, which keeps them apart from fields marked in the
    // property itself.
    EXPECT_EQ(kept.GetMarkedMask() & (kType | kClass), 0U);

    FieldDefProp fresh(CFieldDefStyle::kMaskFlagLinked);
    EXPECT_EQ(Utils::UpdateDependentItemsAccumulated(fresh, &m_box, m_set.Get(), -1),
              kType | kClass);
    // Unlike the call above, the accumulated form leaves just the merged fields in the mask: the
    // linked flag that was there at the start is gone.
    EXPECT_EQ(fresh.GetMask(), kType | kClass);

    // Another design list, or no rule set, gives nothing.
    FieldDefProp other(0);
    EXPECT_EQ(Utils::UpdateDependentItems(other, &m_box, m_set.Get(), 7), 0U);
    EXPECT_EQ(Utils::UpdateDependentItemsAccumulated(other, &m_box, nullptr, -1), 0U);
    EXPECT_EQ(other.GetMask(), 0U);
}

}  // namespace
}  // namespace qvtest
