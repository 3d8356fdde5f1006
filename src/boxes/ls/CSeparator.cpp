/*
 * Keeps the line format of a separator row as one reference to a shared cached record. Style reads
 * copy fields out of that record; style writes intern a changed record, whose id comes back
 * through SetPropertyById, where the reference is swapped. Copying from another separator shares
 * its record, and both ways of replacing the record report a layout content change.
 */
#include "boxes/ls/CSeparator.h"

#include <iterator>

#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/LSStyleAccess.h"
#include "styles/CLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/Win32Values.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

constexpr int32_t kSeparatorKinds[] = {kPropLineStyle};

}  // namespace

CSeparator::CSeparator(CDataUnknown* owner, int32_t id) : CDataUnknown(owner, id) {}

XPtr<CSeparator> CSeparator::Make(CDataUnknown* owner, int32_t id)
{
    XPtr<CSeparator> separator(new CSeparator(owner, id));
    // The lines under items give a separator its code and width; it draws a solid line in the
    // box's own colour.
    separator->m_line =
        InternDefaultLine(*separator, kPropItemLineStyle1, {kPenSolid, kNoColor, std::nullopt});
    return separator;
}

bool CSeparator::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(Make(owner, id).Get());
    return static_cast<bool>(out);
}

bool CSeparator::IsEqual(ywxls::ILSInfo* other)
{
    auto* separator = dynamic_cast<CSeparator*>(other);
    // Compares record pointers, not fields, so it relies on interning to give equal formats one
    // record. Two separators that both hold no record are equal.
    return separator && separator->m_line == m_line;
}

bool CSeparator::AssignFrom(ywxls::ILSInfo* other)
{
    auto* separator = dynamic_cast<CSeparator*>(other);
    if (!separator) {
        return false;
    }
    m_line = separator->m_line;
    NoteLayoutContentChanged(this);
    return true;
}

bool CSeparator::GetLineStyle(CLineStyle& style)
{
    return GetStyleRecord(*this, kPropLineStyle, style);
}

bool CSeparator::GetStyle(XProperty& property, uint8_t flag)
{
    if (property.GetPropId() != kPropLineStyle) {
        return CDataUnknown::GetStyle(property, flag);
    }
    return GetHeldLineStyle(property, m_line.Get());
}

void CSeparator::SetStyle(XProperty& property)
{
    CDataUnknown* owner = GetOwner();
    // A write is dropped silently unless the owner is a rows cell and the layout is not frozen, so
    // a separator without an owner ignores it.
    if (property.GetPropId() != kPropLineStyle || !owner || owner->GetTypeCode() != kTypeRowsCell ||
        IsInFrozenLayout(this)) {
        return;
    }
    SetHeldLineStyle(*this, property, m_line.Get(), kLSLinePropFormat);
}

int32_t CSeparator::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // A null value goes to the base class, which keeps the load below from reading through it.
    if (propertyId != kLSLinePropFormat || !value) {
        return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    // The value is a record id, not a pointer. An id the cache does not hold leaves the separator
    // without a line format.
    m_line = XPtr<CDataCached>(
        FindCachedRecordOf(*this, kTypeLineFmt, LoadPropertyValue<int32_t>(value)));
    NoteLayoutContentChanged(this);
    return 0;
}

void CSeparator::AcceptAction(XAction& action)
{
    // The record is reported before the property that names its id; -1 stands for no record.
    if (m_line) {
        action.OnReference(m_line.Get());
    }
    const int32_t id = m_line ? m_line->GetId() : -1;
    action.OnProperty(kLSLinePropFormat, &id, 0);
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
}

void CSeparator::OnFinalRelease()
{
    m_line.ResetObjectPtr();
    CDataUnknown::OnFinalRelease();
}

int32_t CSeparator::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kSeparatorKinds;
    }
    return static_cast<int32_t>(std::size(kSeparatorKinds));
}

}  // namespace ywx
