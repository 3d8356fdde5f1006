#include <vector>

#include "core/CDataUnknown.h"
#include "core/ExactCast.h"
#include "core/ObjectContainers.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/CClamping.h"
#include "definitions/CClampingItem.h"
#include "definitions/CriteriaMatching.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChExpGroup.h"
#include "expressions/CExpression.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/XProperty.h"
#include "undo/DependentItems.h"

namespace ywx::Utils {

namespace {

// A rule takes part while bit 0 of its integer value is set.
constexpr int32_t kRuleEnabledBit = 0x1;

bool IsRuleEnabled(XObj* item)
{
    CDataUnknown* data = item ? item->AsDataObject() : nullptr;
    XVariant value;
    return data && data->GetValue(value) && value.Kind() == kVarInt &&
           (value.GetInt() & kRuleEnabledBit) != 0;
}

// The box layout a rule's criteria are judged in: a combined box is judged in the own layout of
// the first combined child of its parent, any other box in its own box layout.
XPtr<XObj> CriteriaScope(XChPosition& target)
{
    if ((target.GetState(false) & kStateCombined) == 0) {
        CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
        if (!target.GetL6PositionStyle(style, false)) {
            return {};
        }
        return XPtr<XObj>(style.boxLayout);
    }
    XPtr<XChPosition> parent;
    target.GetParent(&parent);
    XPtr<XIterator> children;
    if (parent) {
        parent->GetChildren(children);
    }
    XPtr<XObj> next;
    while (children && children->Next(next)) {
        auto* child = dynamic_cast<XChPosition*>(next.Get());
        if (child && (child->GetState(false) & kStateCombined) != 0) {
            CL6PosStyle style(CL6PosStyle::kMaskOwnBoxLayout);
            if (!child->GetL6PositionStyle(style, false)) {
                return {};
            }
            return XPtr<XObj>(style.ownBoxLayout);
        }
        next.ResetObjectPtr();
    }
    return {};
}

// The box designs of the enabled rules whose criteria hold for the target, in rule order; a
// matching rule without a design is kept as null.
std::vector<XPtr<XChBoxDesign>> MatchingDesigns(XChPosition* target, CDataUnknown* ruleSet)
{
    std::vector<XPtr<XChBoxDesign>> designs;
    auto* rules = dynamic_cast<XChClamping*>(ruleSet);
    if (!rules) {
        return designs;
    }
    XPtr<XIterator> items;
    // Only rules that are on give a look: a set's rules that are not made yet are all off.
    if (auto* set = ExactCast<CClamping>(ruleSet)) {
        MakeListIterator(static_cast<XChClamping*>(set), set->MadeItems(), items);
    } else {
        rules->GetItems(items);
    }
    XPtr<XObj> scope;
    bool scopeRead = false;
    XPtr<XObj> next;
    while (items && items->Next(next)) {
        auto* item = dynamic_cast<XChClampingItem*>(next.Get());
        if (item && IsRuleEnabled(next.Get())) {
            XPtr<XChBoxDesign> design;
            item->GetBoxDesign(design);
            XPtr<XChExpGroup> group;
            XPtr<CExpression> expression;
            if (item->GetExpGroup(group) && group) {
                group->GetExpression(expression);
            }
            if (!scopeRead && target) {
                scope = CriteriaScope(*target);
                scopeRead = true;
            }
            if (MatchesCriteria(target, expression.Get(), scope.Get())) {
                designs.push_back(std::move(design));
            }
        }
        next.ResetObjectPtr();
    }
    return designs;
}

// Merges the fields that the design's item of the property's kind in list `context` governs;
// answers those fields.
uint32_t MergeDesignItem(XProperty& property, XChBoxDesign* design, int32_t context)
{
    XPtr<XChDesignList> list;
    XPtr<XChDesignItem> item;
    if (!design || !design->FindDesignList(context, list) || !list ||
        !list->FindItem(property.GetPropId(), item) || !item) {
        return 0;
    }
    CDesignItemStyle itemStyle(CDesignItemStyle::kAllFieldsMask);
    if (!item->GetDesignItemStyle(itemStyle) ||
        (itemStyle.mask & CDesignItemStyle::kMaskPropFields) == 0) {
        return 0;
    }
    const auto fields = static_cast<uint32_t>(itemStyle.propFields);
    CDataUnknown* data = item->AsDataObject();
    XPtr<XProperty> given;
    if (fields == 0 || !data || !CreateProperty(&given, property.GetPropId()) ||
        !data->GetStyle(*given, 0)) {
        return 0;
    }
    property.Merge(given.Get(), fields);
    return fields;
}

uint32_t BuiltInMerge(XProperty& property, XChPosition* target, CDataUnknown* ruleSet,
                      int32_t context)
{
    uint32_t merged = 0;
    for (const XPtr<XChBoxDesign>& design : MatchingDesigns(target, ruleSet)) {
        merged |= MergeDesignItem(property, design.Get(), context);
    }
    return merged;
}

}  // namespace

uint32_t UpdateDependentItems(XProperty& property, XChPosition* target, CDataUnknown* ruleSet,
                              int32_t context)
{
    if (XDependentItemsUpdater* updater = DependentItemsUpdater()) {
        return updater->UpdateDependentItems(property, target, ruleSet, context);
    }
    const uint32_t merged = BuiltInMerge(property, target, ruleSet, context);
    property.ClearFieldMask(merged);
    return merged;
}

uint32_t UpdateDependentItemsAccumulated(XProperty& property, XChPosition* target,
                                         CDataUnknown* ruleSet, int32_t context)
{
    property.SetMask(0);
    if (XDependentItemsUpdater* updater = DependentItemsUpdater()) {
        updater->UpdateDependentItems(property, target, ruleSet, context);
    } else {
        BuiltInMerge(property, target, ruleSet, context);
    }
    const uint32_t supplied = property.GetMask();
    property.ClearFieldMask(supplied);
    return supplied;
}

}  // namespace ywx::Utils
