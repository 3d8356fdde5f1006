/*
 * Fills a template project with one box design taken from a single source box. Build settles on
 * the box, opens an edit on the target, copies field definitions when asked, then the design
 * lists, and hands the project to the caller. Both copy steps run a CPropCopier with the builder
 * as selector: they set m_currentFieldDef or m_currentList, the copier offers properties to
 * Accept, and Accept writes to whichever of the two is set. These members must therefore be set
 * before a copy and cleared after it.
 */
#include "storage/templates/CBoxDsnTemplateBuilder.h"

#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/CPropCopier.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "storage/FormatIds.h"
#include "storage/templates/TemplateKinds.h"
#include "storage/templates/TemplateWalks.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// The design list that stands for the box itself, and the id of the template's box design.
constexpr int32_t kBoxDesignList = -1;
constexpr int32_t kTemplateDesignId = 0;
// A box whose state has this bit is never the representative.
constexpr uint32_t kStateNoTemplateStyle = 0x20;
// The type bit that a template's field definitions lose, and the class they take: stored.
constexpr int32_t kFieldTypeDroppedBit = 0x10000;

CProject* ProjectOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? dynamic_cast<CProject*>(data->GetDataFactory()) : nullptr;
}

}  // namespace

CBoxDsnTemplateBuilder::CBoxDsnTemplateBuilder(XIFHolder* application)
{
    CreateDefaultProject(&m_target, application, false, nullptr);
    if (m_target) {
        m_target->SetCodePair(kNewestTemplateFormat, kTemplateKindBoxDesign);
    }
}

CBoxDsnTemplateBuilder::CBoxDsnTemplateBuilder(const XPtr<CProject>& project) : m_target(project) {}

bool CBoxDsnTemplateBuilder::HasPropId(int kind) const
{
    return kind != kPropFormulaStyle && kind != kPropFormula6;
}

bool CBoxDsnTemplateBuilder::Accept(XProperty* property)
{
    if (!property) {
        return false;
    }
    if (m_currentFieldDef) {
        WriteFieldDefStyle(*property);
    }
    if (m_currentList) {
        WriteDesignListStyle(*property);
    }
    // The answer is false even for a style just written: if it were let through, the copier would
    // go on to write the unchanged source style to the same target.
    return false;
}

void CBoxDsnTemplateBuilder::WriteFieldDefStyle(XProperty& property)
{
    XObj* target = m_currentFieldDef.Root();
    if (property.GetPropId() != kPropFieldDefStyle) {
        m_target->ExecuteCommand(XCommand::InitKind6WithObject(&property, target));
        return;
    }
    // The template's fields are plain stored fields, whatever the source computed.
    XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> style(0);
    style.Assign(&property);
    style.type &= ~kFieldTypeDroppedBit;
    style.fieldClass = CFieldDefStyle::kFieldClassStored;
    // The class is marked as given even when the source style leaves it out, so that the stored
    // class set above counts.
    style.mask |= CFieldDefStyle::kMaskFieldClass;
    m_target->ExecuteCommand(XCommand::InitKind6WithObject(&style, target));
}

void CBoxDsnTemplateBuilder::WriteDesignListStyle(XProperty& property)
{
    const int32_t kind = property.GetPropId();
    XPtr<XChDesignItem> item;
    if (kind != kPropL6PositionStyle) {
        if (m_currentList->GetOrCreateItem(&item, kind, property.GetMask()) && item) {
            m_target->ExecuteCommand(XCommand::InitKind6WithObject(&property, item.Root()));
        }
        return;
    }
    auto* source = PropertyOver<CL6PosStyle>(&property);
    if (!source || !(source->mask & CL6PosStyle::kMaskBoxLayout)) {
        return;
    }
    // The template's design shows a layout of the template's own, never the source project's.
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> style(CL6PosStyle::kMaskBoxLayout);
    XPtr<CDataUnknown> made;
    if (m_target->CreateObjectOfType(kTypeL6Root, kNextFreeId, &made) && made) {
        style.boxLayout = XPtr<ywxl6::ILSBoxLayout>::Cast(made.Root());
    }
    if (style.boxLayout && source->boxLayout) {
        // The builder goes along as id translator and answers ids unchanged, which fits because
        // CopyFieldDefs creates its definitions under the source's ids.
        source->boxLayout->CopyInto(style.boxLayout.Get(), this);
    }
    if (m_currentList->GetOrCreateItem(&item, kind, style.mask) && item) {
        m_target->ExecuteCommand(XCommand::InitKind6WithObject(&style, item.Root()));
    }
}

// Keeps the best box seen so far: the smaller level number wins, and at the same level an
// assistant gives way to a box that is none. Otherwise the earlier one stays. An assistant at
// level 2, then two other boxes at level 2, means the first is taken, swapped for the second, and
// the third is ignored.
void CBoxDsnTemplateBuilder::ConsiderBox(XChPosition* box, int32_t level)
{
    if (!box || (box->GetStateWord(0) & kStateNoTemplateStyle)) {
        return;
    }
    const bool better = !m_box || level < m_level ||
                        (level == m_level && m_box->GetKindCode() == kLinkAssistant &&
                         box->GetKindCode() != kLinkAssistant);
    if (better) {
        m_box = XPtr<XChPosition>(box);
        m_level = level;
    }
}

bool CBoxDsnTemplateBuilder::ChooseRepresentative(XChPosition* box)
{
    CDataUnknown* holder = box ? box->GetSubChartObject() : nullptr;
    auto* subChart = holder ? dynamic_cast<XChSubChart*>(holder) : nullptr;
    m_box.ResetObjectPtr();
    m_level = -1;
    if (!subChart) {
        return false;
    }
    struct SWalk {
        CBoxDsnTemplateBuilder* builder;
        CBoxLevels levels;
    } walk{this, {}};
    subChart->ForEachPosition(
        [](XChPosition* position, void* data) {
            auto& state = *static_cast<SWalk*>(data);
            state.builder->ConsiderBox(position, state.levels.Level(position));
        },
        &walk, true, false);
    return m_box && m_level != -1;
}

void CBoxDsnTemplateBuilder::CopyFieldDefs(CDataUnknown* boxData)
{
    CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
    if (!m_box->GetL6PositionStyle(style, false) || !style.boxLayout) {
        return;
    }
    XPtr<XIterator> fields;
    style.boxLayout->GetFieldDefinitions(&fields);
    XPtr<CPropCopier> copier(new CPropCopier(this, nullptr));
    for (const XPtr<XObj>& field : ItemsOf(fields.Get())) {
        CDataUnknown* source = field->AsDataObject();
        // Definitions that come from another project than the box's are passed over.
        if (!source ||
            source->GetDataFactory() != (boxData ? boxData->GetDataFactory() : nullptr)) {
            continue;
        }
        XPtr<XChFieldDef> made;
        // The new definition asks for the source's id, so that references in the copied layout
        // still find it. An answer of kNextFreeId counts as failure and skips the field.
        if (m_target->CreateFieldDef(&made, source->GetId()) == kNextFreeId || !made ||
            !made->AsDataObject()) {
            continue;
        }
        // Accept writes to this definition for the length of the copy; left set, it would also
        // receive the styles copied for the design lists.
        m_currentFieldDef = made;
        copier->CopyWithName(made->AsDataObject(), source);
        m_currentFieldDef.ResetObjectPtr();
    }
}

void CBoxDsnTemplateBuilder::CopyDesignLists(CDataUnknown* boxData)
{
    XPtr<XChBoxDesign> design;
    m_target->CreateBoxDesign(&design, kTemplateDesignId);
    if (!design) {
        return;
    }
    XPtr<XIterator> lists;
    design->GetDesignLists(lists);
    XPtr<CPropCopier> copier(new CPropCopier(this, nullptr));
    for (const XPtr<XObj>& item : ItemsOf(lists.Get())) {
        auto list = XPtr<XChDesignList>::Cast(item.Get());
        CDataUnknown* target = item->AsDataObject();
        if (!list || !target) {
            continue;
        }
        CDataUnknown* source = nullptr;
        // Declared outside the branches below, because source is a plain pointer obtained from it
        // and is used until the copy is done.
        XPtr<XChField> format;
        // List -1 takes the styles of the box itself. Another id is looked up among the box's
        // field formats, so list 5 takes the format for id 5; without such a format source stays
        // null.
        if (list->GetId() == kBoxDesignList) {
            source = boxData;
        } else if (m_box->FindFieldFormat(list->GetId(), &format) && format) {
            source = format->AsDataObject();
        }
        m_currentList = list;
        copier->Copy(target, source, nullptr);
        m_currentList.ResetObjectPtr();
    }
}

int32_t CBoxDsnTemplateBuilder::Build(XPtr<CProject>* out, XChPosition* box, int32_t flags)
{
    if (out) {
        out->ResetObjectPtr();
    }
    if (!m_target || !out) {
        return kTemplateNoTarget;
    }
    m_box = XPtr<XChPosition>(box);
    m_level = -1;
    if (!IsKindCode2To4(box) && !ChooseRepresentative(box)) {
        m_box.ResetObjectPtr();
        return kTemplateNoRepresentative;
    }
    CDataUnknown* boxData = m_box->AsDataObject();
    // Checked before the edit begins, so a failure leaves the target as it was. The data comes
    // from m_box, which may no longer be the box passed in.
    if (!boxData || !ProjectOf(m_box.Root())) {
        m_box.ResetObjectPtr();
        return kTemplateNoRepresentative;
    }
    m_target->BeginEdit();
    if (flags & kWithFieldDefs) {
        CopyFieldDefs(boxData);
    }
    // Comes after the field definitions, because the layout copied here refers to them by id.
    CopyDesignLists(boxData);
    m_target->EndEdit();
    // Lets go of the source box. The target is given away next, so a builder serves for one
    // successful Build.
    m_box.ResetObjectPtr();
    *out = std::move(m_target);
    return 0;
}

}  // namespace ywx
