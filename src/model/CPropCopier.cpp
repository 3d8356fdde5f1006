/*
 * Enumerates the properties of a source object and applies each to a target object as a project
 * command. Both Copy overloads set the target and start the enumeration, which gets this object as
 * its selector and hands every filled property to Accept. AcceptProperty lets the caller's
 * selector refuse it, has Adjust strip or translate fields that belong to another box or project,
 * and executes the command if mask bits are left. Target and source project are member state, so
 * they must be set before an enumeration starts.
 */
#include "model/CPropCopier.h"

#include "styles/XPropT.h"
#include "styles/IL6BoxLayout.h"
#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XDataUnknown.h"
#include "core/XIterator.h"
#include "definitions/FormulaTags.h"
#include "expressions/CExpression.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CBranchLayout.h"
#include "styles/CDrawingLegendItemStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFormulaStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CReportStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/EXProperty.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

// Branch style: the assistant offset belongs to the box it was set on.
constexpr uint32_t kBranchFieldsKept = ~static_cast<uint32_t>(CBranchLayout::kMaskDisplacement);
// Position layout: the branch offset, the group index, collapsing and the combined-box
// membership belong to the box they were set on.
constexpr uint32_t kPosLayoutFieldsKept =
    ~static_cast<uint32_t>(CPosLayout::kMaskOffset | CPosLayout::kMaskNumber |
                           CPosLayout::kMaskFlag100000 | CPosLayout::kMaskOrder);
// A drawing anchor whose kind word is 0 names no object.
constexpr int32_t kAnchorWithoutObject = 0;

// Formula tags whose operand names no object of the project.
constexpr int32_t kSelfContainedFormulas[] = {
    MakeFormulaTag('r', 'c', 'o'), MakeFormulaTag('v', 'l', 's'), MakeFormulaTag('l', 'v', 'l'),
    MakeFormulaTag('c', 'l', 'a'), MakeFormulaTag('t', 'n', 'c'),
};

// An object of another project. A value that belongs to no project travels freely.
bool IsForeign(XObj* object, CDataFactory* target)
{
    // Null, and an object that is not a data object, count as not foreign; callers that need an
    // object test for null themselves.
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data && data->GetDataFactory() != target;
}

// True when the formula may travel without a look at its operand. Any tag outside the table makes
// Adjust check the operand's project.
bool IsSelfContainedFormula(int32_t tag)
{
    if (tag == kFormulaNone) {
        return true;
    }
    for (int32_t known : kSelfContainedFormulas) {
        if (known == tag) {
            return true;
        }
    }
    return false;
}

}  // namespace

CPropCopier::CPropCopier(IXPropSelector* selector, XCopyMapper* mapper)
    : m_selector(selector), m_mapper(mapper)
{
}

CPropCopier::~CPropCopier() = default;

// The factory of the first source is kept for the life of the copier, and Adjust compares the
// target's factory with it. One copier therefore suits sources of a single project.
void CPropCopier::Copy(CDataUnknown* target, CDataUnknown* source, XPropFilter* filter)
{
    if (!source) {
        return;
    }
    if (!m_sourceFactory) {
        m_sourceFactory = source->GetDataFactory();
    }
    m_target = target;
    CopyOne(source, filter);
}

// Applies the sources in turn to one target. The iterator is rewound first, so its position on
// entry does not matter.
void CPropCopier::Copy(CDataUnknown* target, XIterator* sources, XPropFilter* filter)
{
    if (!sources) {
        return;
    }
    m_target = target;
    sources->Reset();
    XPtr<XObj> next;
    while (sources->Next(next)) {
        CDataUnknown* source = next ? next->AsDataObject() : nullptr;
        if (source) {
            if (!m_sourceFactory) {
                m_sourceFactory = source->GetDataFactory();
            }
            CopyOne(source, filter);
        }
        next.ResetObjectPtr();
    }
}

void CPropCopier::CopyOne(CDataUnknown* source, XPropFilter* filter)
{
    // Properties are filled with the source's own values; the enumeration hands each to
    // Accept, which applies it.
    constexpr uint8_t kOwnValues = 0;
    source->EnumProperties(kOwnValues, nullptr, this, filter);
}

// The name goes in a command of its own after the properties, and needs a CProject as the target's
// factory. A null target gets this far without harm because AcceptProperty refuses each property
// for it.
void CPropCopier::CopyWithName(CDataUnknown* target, CDataUnknown* source)
{
    Copy(target, source, nullptr);
    if (!source || !target) {
        return;
    }
    XVariant name;
    auto* project = dynamic_cast<CProject*>(target->GetDataFactory());
    if (!project || !source->GetValue(name)) {
        return;
    }
    project->ExecuteCommand(XCommand::InitKind5WithValue(name, target));
}

// Without a selector the target's own ids are answered, so the enumeration is told just the kinds
// the target lists. With no target either, the caller gets null and 0.
int CPropCopier::GetPropIds(const int32_t** out) const
{
    if (m_selector) {
        return m_selector->GetPropIds(out);
    }
    if (out) {
        *out = nullptr;
    }
    return m_target ? m_target->GetPropIds(out) : 0;
}

bool CPropCopier::HasPropId(int kind) const
{
    return m_selector ? m_selector->HasPropId(kind) : true;
}

bool CPropCopier::AcceptProperty(XProperty* property)
{
    if (!property) {
        return false;
    }
    if (m_selector && !m_selector->Accept(property)) {
        return false;
    }
    CDataFactory* target = m_target ? m_target->GetDataFactory() : nullptr;
    if (!target) {
        return false;
    }
    // A mask of 0 leaves nothing to apply. That still counts as accepted, but no command is
    // executed, so no empty undo step arises.
    if (Adjust(*property, target) == 0) {
        return true;
    }
    if (auto* project = dynamic_cast<CProject*>(target)) {
        project->ExecuteCommand(XCommand::InitKind6WithObject(property, m_target));
    }
    return true;
}

// Changes the property in place. Clearing a mask bit drops that field from the copy: mask 0x7 with
// bit 0x2 dropped leaves 0x5. A bit left set beside a cleared pointer carries "no object" across
// instead.
uint32_t CPropCopier::Adjust(XProperty& property, CDataFactory* target)
{
    const bool crossProject = m_sourceFactory != target;
    uint32_t mask = property.GetMask();
    auto cloneExpression = [this, target](XObj* expression) {
        return m_mapper->CloneExpression(expression, target);
    };
    switch (property.GetPropId()) {
        case kPropBranchStyle:
            mask &= kBranchFieldsKept;
            break;
        case kPropPositionLayout:
            mask &= kPosLayoutFieldsKept;
            break;
        case kPropL6PositionStyle: {
            auto* style = RecordOf<CL6PosStyle>(property);
            if (!style) {
                break;
            }
            // Without a mapper, a foreign layout loses its bit and its pointer, and a layout of
            // the target's project stays. With one, the layout is replaced by the root
            // CopyBoxLayout answers, even within one project; a null layout or result clears the
            // bit.
            auto carry = [&](XPtr<ywxl6::ILSBoxLayout>& layout, uint32_t bit) {
                if (!(mask & bit)) {
                    return;
                }
                if (!m_mapper) {
                    if (IsForeign(layout.Root(), target)) {
                        mask &= ~bit;
                        layout.ResetObjectPtr();
                    }
                    return;
                }
                XPtr<ywxl6::ILSBoxLayout> own =
                    layout ? m_mapper->CopyBoxLayout(layout.Get(), target) : layout;
                layout = own;
                if (!own) {
                    mask &= ~bit;
                }
            };
            carry(style->boxLayout, CL6PosStyle::kMaskBoxLayout);
            // A box's own layout travels only to a member of a combined box.
            auto* position = dynamic_cast<XChPosition*>(m_target);
            // A target that is no position at all fails the cast and is treated like a box that is
            // not combined.
            const bool combined = position && (position->GetState(false) & kStateCombined);
            if (!combined) {
                mask &= ~static_cast<uint32_t>(CL6PosStyle::kMaskOwnBoxLayout);
                style->ownBoxLayout.ResetObjectPtr();
            } else {
                carry(style->ownBoxLayout, CL6PosStyle::kMaskOwnBoxLayout);
            }
            break;
        }
        case kPropFormulaStyle: {
            auto* style = RecordOf<CFormulaStyle>(property);
            // A 'rco' formula passes whatever its operand is. A tag outside the table keeps its
            // operation only with an operand that is set and not foreign, even in a copy within
            // one project.
            if (style && (mask & CFormulaStyle::kMaskOperation) &&
                !IsSelfContainedFormula(style->operation) &&
                (!style->operand || IsForeign(style->operand.Get(), target))) {
                mask &= ~static_cast<uint32_t>(CFormulaStyle::kMaskOperation);
            }
            break;
        }
        case kPropDrawingStyle: {
            auto* style = RecordOf<CDrawingStyle>(property);
            if (!style || !(mask & CDrawingStyle::kMaskAnchor)) {
                break;
            }
            // Kind 0 is itself a setting to carry, so its bit stays and just the pointer is
            // cleared. Other kinds mean nothing without their object, so the whole field is
            // dropped.
            if (style->anchorKind == kAnchorWithoutObject) {
                style->anchor.ResetObjectPtr();
            } else if (!style->anchor || IsForeign(style->anchor.Get(), target)) {
                mask &= ~static_cast<uint32_t>(CDrawingStyle::kMaskAnchor);
            }
            break;
        }
        case kPropDrawingLegendItemStyle: {
            auto* style = RecordOf<CDrawingLegendItemStyle>(property);
            // No mask bit is touched here; the item and the value that goes with it are reset
            // together.
            if (style && style->clampingItem && IsForeign(style->clampingItem.Get(), target)) {
                style->clampingItem.ResetObjectPtr();
                style->itemValue = 0;
            }
            break;
        }
        case kPropExpGroupStyle: {
            auto* style = RecordOf<CExpGroupStyle>(property);
            // Inside one project the criteria stay as they are; between projects the expression
            // must be cloned, which needs the mapper.
            if (!style || !(mask & CExpGroupStyle::kMaskCriteria) || !crossProject) {
                break;
            }
            if (!m_mapper) {
                mask &= ~static_cast<uint32_t>(CExpGroupStyle::kMaskCriteria);
            } else {
                style->criteria = XPtr<CExpression>::Cast(cloneExpression(style->criteria.Root()));
            }
            break;
        }
        case kPropReportStyle: {
            auto* style = RecordOf<CReportStyle>(property);
            if (!style || !(mask & CReportStyle::kMaskCriteria) || !crossProject) {
                break;
            }
            if (!m_mapper) {
                mask &= ~static_cast<uint32_t>(CReportStyle::kMaskCriteria);
            } else {
                style->criteria = XPtr<CExpression>::Cast(cloneExpression(style->criteria.Root()));
            }
            break;
        }
        case kPropSplitStyle: {
            auto* style = RecordOf<CSplitStyle>(property);
            if (!style || !crossProject) {
                break;
            }
            // A split value or field definition of the source project: dropped without a
            // mapper, else its counterpart in the target project.
            auto mapObject = [&](XObj* object) -> XPtr<XObj> {
                // Uses m_mapper unchecked, so both callers below test it first. A negative mapped
                // id skips the lookup and gives null.
                CDataUnknown* data = object ? object->AsDataObject() : nullptr;
                if (!data) {
                    return XPtr<XObj>();
                }
                const int32_t mapped = m_mapper->MapId(data->GetTypeCode(), data->GetId());
                XPtr<CDataUnknown> found;
                if (mapped >= 0) {
                    target->FindObject(kTypeFieldDef, mapped, &found);
                }
                return XPtr<XObj>(found.Root());
            };
            if (mask & CSplitStyle::kMaskSplitValue) {
                // The variant may hold an expression, a data object or a plain value. A plain
                // value passes neither test and travels unchanged, with or without a mapper. An
                // object with no counterpart becomes an empty value while its bit stays set.
                XObj* value = style->splitValue.GetObject();
                const bool expression = value && dynamic_cast<CExpression*>(value);
                const bool object = value && value->AsDataObject();
                if ((expression || object) && !m_mapper) {
                    mask &= ~static_cast<uint32_t>(CSplitStyle::kMaskSplitValue);
                } else if (expression) {
                    style->splitValue = XVariant::InitObject(cloneExpression(value).Get());
                } else if (object) {
                    XPtr<XObj> counterpart = mapObject(value);
                    style->splitValue =
                        counterpart ? XVariant::InitObject(counterpart.Get()) : XVariant();
                }
            }
            if ((mask & CSplitStyle::kMaskSplitFieldDef) && style->splitFieldDef) {
                if (!m_mapper) {
                    mask &= ~static_cast<uint32_t>(CSplitStyle::kMaskSplitFieldDef);
                } else {
                    style->splitFieldDef = mapObject(style->splitFieldDef.Get());
                }
            }
            break;
        }
        default:
            break;
    }
    // The one place where the mask is stored: a case must leave by break, since a return would
    // hand on the property with its old mask.
    property.SetMask(mask);
    return mask;
}

}  // namespace ywx
