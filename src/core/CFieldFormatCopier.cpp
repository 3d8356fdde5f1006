/*
 * Copies field values between positions of a chart, choosing the fields by the flag word in each
 * field definition's style. Run filters the definitions of the source's project and hands each
 * accepted id to CopyField, or to CopyFieldToBranch, which calls CopyField for the positions it
 * walks. The values are written by commands to the project that owns the target's field format, so
 * one field id has to name the same field on both sides.
 */
#include "core/CFieldFormatCopier.h"

#include <unordered_set>
#include <vector>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CPictureImage.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// The fields of the field-definition style that carry its flag word.
constexpr uint32_t kFlagFields = 0x3C00;

// A project is the factory of its own objects, so the factory slot leads to it. Null when the
// object is null, has no data object, or belongs to a factory that is no CProject.
CProject* ProjectOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? dynamic_cast<CProject*>(data->GetDataFactory()) : nullptr;
}

// The flag word of a field definition as its style gives it, with the flag fields asked for.
bool ReadFieldFlags(XObj* fieldDef, uint32_t& flags)
{
    CDataUnknown* data = fieldDef ? fieldDef->AsDataObject() : nullptr;
    XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> style(kFlagFields);
    if (!data || !data->GetStyle(style, 0)) {
        return false;
    }
    flags = static_cast<uint32_t>(style.flags);
    return true;
}

// The result of the lookup is not passed on: callers test the pointer, which is empty for a null
// position too.
XPtr<XChField> FieldFormatOf(XChPosition* position, int32_t fieldId)
{
    XPtr<XChField> format;
    if (position) {
        position->FindFieldFormat(fieldId, &format);
    }
    return format;
}

}  // namespace

// A cast that fails leaves its pointer empty, and Run then does nothing.
CFieldFormatCopier::CFieldFormatCopier(XObj* source, int32_t level, XObj* target, uint32_t selector)
    : m_target(XPtr<XChPosition>::Cast(target)),
      m_selector(selector),
      m_source(XPtr<XChPosition>::Cast(source)),
      m_level(level)
{
}

void CFieldFormatCopier::Run(bool branch)
{
    if (!m_source || !m_target) {
        return;
    }
    CProject* project = ProjectOf(m_source.Root());
    XPtr<XIterator> fields;
    if (project) {
        project->GetFieldDefs(&fields);
    }
    // All wanted bits must be present, not just one. With selector 0x2 the mask is 0x102: flags
    // 0x103 pass, while 0x100 and 0x002 do not. Selector 0 takes every definition that carries
    // 0x100.
    const uint32_t wanted = m_selector | kCopiedFieldFlag;
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        uint32_t flags = 0;
        CDataUnknown* data = next->AsDataObject();
        if (data && ReadFieldFlags(next.Get(), flags) && (flags & wanted) == wanted) {
            if (branch) {
                CopyFieldToBranch(m_target.Get(), m_source.Get(), data->GetId());
            } else {
                CopyField(m_target.Get(), m_source.Get(), data->GetId());
            }
        }
        next.ResetObjectPtr();
    }
}

// Both positions must yield a format for the field, and the target's must belong to a project;
// otherwise nothing is written.
void CFieldFormatCopier::CopyField(XChPosition* target, XChPosition* source, int32_t fieldId)
{
    XPtr<XChField> from = FieldFormatOf(source, fieldId);
    XPtr<XChField> to = FieldFormatOf(target, fieldId);
    CDataUnknown* fromData = from ? from->AsDataObject() : nullptr;
    CProject* project = to ? ProjectOf(to.Root()) : nullptr;
    if (!fromData || !project) {
        return;
    }
    XVariant value;
    fromData->GetName(value);
    // Issued whatever GetName answered, so a source format without a name still sends the value it
    // left in the variant.
    project->ExecuteCommand(XCommand::InitKind5WithValue(value, to.Root()));

    // A picture field also carries the address of its picture.
    XPropAuto<CPropT<CPictureImage, kPropPictureImage>> picture(CPictureImage::kMaskPicture);
    // The style must be readable, must really set the picture field, and must hold text there. If
    // one of these fails, the copy ends with the name alone.
    if (!fromData->GetStyle(picture, 0) || (picture.GetMask() & CPictureImage::kMaskPicture) == 0 ||
        picture.pictureUrl.Kind() != kVarText) {
        return;
    }
    XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> text(CFieldValStyle::kMaskValue);
    text.value = picture.pictureUrl;
    project->ExecuteCommand(
        XCommand::InitKind6WithObject(static_cast<XProperty*>(&text), to.Root()));
}

void CFieldFormatCopier::CopyFieldToBranch(XChPosition* target, XChPosition* source,
                                           int32_t fieldId)
{
    if (!target || !source) {
        return;
    }
    // Depth first from an explicit stack; a position reached twice (through the position a twin
    // stands for) is copied once.
    std::vector<XPtr<XChPosition>> stack{XPtr<XChPosition>(target)};
    std::unordered_set<XObj*> seen;
    while (!stack.empty()) {
        // Moved out before the pop, which destroys the stack's element.
        XPtr<XChPosition> position = std::move(stack.back());
        stack.pop_back();
        // Keyed by the root pointer, so one object reached through different interfaces counts
        // once. This also ends the walk when twins lead back to a position above them.
        if (!seen.insert(position.Root()).second) {
            continue;
        }
        CopyField(position.Get(), source, fieldId);
        XPtr<XChPosition> shown;
        if ((position->GetState(false) & kStateTwin) != 0 && position->GetTwin(&shown) && shown) {
            // The walk goes on below the shown position in place of the twin. If that position was
            // met before, its children have been taken up already.
            if (!seen.insert(shown.Root()).second) {
                continue;
            }
            position = std::move(shown);
        }
        XPtr<XIterator> children;
        position->GetChildren(children);
        std::vector<XPtr<XChPosition>> below;
        XPtr<XObj> next;
        while (children && children->Next(next)) {
            // Children that are no positions are left out, together with what lies below them.
            if (auto child = XPtr<XChPosition>::Cast(next.Get())) {
                below.push_back(std::move(child));
            }
            next.ResetObjectPtr();
        }
        // Pushed in reverse so that the first child's branch is copied first.
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
            // Children A, B, C are pushed as C, B, A; A comes off next, and its whole branch is
            // done before B.
            stack.push_back(std::move(*it));
        }
    }
}

}  // namespace ywx
