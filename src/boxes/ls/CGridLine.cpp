/*
 * Keeps the state of one grid line in two members, a cached line record and a byte of flags, and
 * maps styles, names, numbered properties and actions onto them. SetName goes through
 * SetPropertyById, which stores the value and then reports the layout content as changed. SetStyle
 * and SetName turn edits away in a frozen layout before they get that far; SetPropertyById itself
 * does not look. AcceptAction writes out the same two properties that SetPropertyById takes in.
 */
#include "boxes/ls/CGridLine.h"

#include <iterator>

#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/LSGridIds.h"
#include "boxes/ls/LSStyleAccess.h"
#include "styles/CLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/Win32Values.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

constexpr int32_t kGridLineKinds[] = {kPropLineStyle};

// The one-byte code of a line style: lines between rows and between columns carry the codes of
// the lines under and beside items.
constexpr int32_t kRowLineCode = 3;
constexpr int32_t kColumnLineCode = 5;

}  // namespace

CGridLine::CGridLine(CDataUnknown* owner, int32_t id) : CDataUnknown(owner, id) {}

XPtr<CGridLine> CGridLine::Make(CDataUnknown* owner, int32_t id)
{
    XPtr<CGridLine> line(new CGridLine(owner, id));
    // The id alone tells the direction: (2, 0) splits to column 0 and takes code 3, while (0, 2)
    // takes code 5.
    const bool betweenRows = ywxls::SplitGridId(id).column == 0;
    line->m_line = InternDefaultLine(
        *line, kPropLineStyle, {kPenNone, kNoColor, betweenRows ? kRowLineCode : kColumnLineCode});
    return line;
}

bool CGridLine::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(Make(owner, id).Get());
    return static_cast<bool>(out);
}

bool CGridLine::IsEqual(ywxls::ILSInfo* other)
{
    auto* line = dynamic_cast<CGridLine*>(other);
    return line && line->m_flags == m_flags && line->m_line == m_line;
}

bool CGridLine::AssignFrom(ywxls::ILSInfo* other)
{
    auto* line = dynamic_cast<CGridLine*>(other);
    if (!line) {
        return false;
    }
    m_line = line->m_line;
    m_flags = line->m_flags;
    NoteLayoutContentChanged(this);
    return true;
}

bool CGridLine::GetLineStyle(CLineStyle& style)
{
    return GetStyleRecord(*this, kPropLineStyle, style);
}

bool CGridLine::GetStyle(XProperty& property, uint8_t flag)
{
    if (property.GetPropId() != kPropLineStyle) {
        return CDataUnknown::GetStyle(property, flag);
    }
    return GetHeldLineStyle(property, m_line.Get());
}

void CGridLine::SetStyle(XProperty& property)
{
    // Unlike GetStyle, which passes other style kinds to the base class, this drops them.
    if (property.GetPropId() != kPropLineStyle || IsInFrozenLayout(this)) {
        return;
    }
    SetHeldLineStyle(*this, property, m_line.Get(), kLSLinePropFormat);
}

bool CGridLine::GetName(XVariant& out)
{
    out = XVariant::InitInt(m_flags);
    return true;
}

void CGridLine::SetName(const XVariant& value)
{
    if (IsInFrozenLayout(this)) {
        return;
    }
    // Just the visible bit can change here; the other bits are carried over. With flags 0x05, the
    // integer 2 gives 0x04 and the integer 3 gives 0x05 again. A value of any other kind stores
    // the flags unchanged.
    uint8_t flags = m_flags;
    if (value.Kind() == kVarBool) {
        flags = value.GetBool() ? (flags | kFlagVisible) : (flags & ~kFlagVisible);
    } else if (value.Kind() == kVarInt) {
        flags = (flags & ~kFlagVisible) | (value.GetInt() & kFlagVisible);
    }
    SetPropertyById(kLSLinePropFlags, &flags, 0);
}

int32_t CGridLine::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Both cases below read through the pointer, so null has to leave for the base class first.
    if (!value) {
        return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    switch (propertyId) {
        case kLSLinePropFlags:
            m_flags = LoadPropertyValue<uint8_t>(value);
            break;
        case kLSLinePropFormat:
            m_line = XPtr<CDataCached>(
                FindCachedRecordOf(*this, kTypeLineFmt, LoadPropertyValue<int32_t>(value)));
            break;
        default:
            return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    NoteLayoutContentChanged(this);
    return 0;
}

void CGridLine::AcceptAction(XAction& action)
{
    // The record itself is reported first, then its id. Without a record the format property is
    // still written, with -1 as the id.
    if (m_line) {
        action.OnReference(m_line.Get());
    }
    const int32_t id = m_line ? m_line->GetId() : -1;
    action.OnProperty(kLSLinePropFormat, &id, 0);
    action.OnProperty(kLSLinePropFlags, &m_flags, 0);
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
}

void CGridLine::OnFinalRelease()
{
    m_line.ResetObjectPtr();
    CDataUnknown::OnFinalRelease();
}

// The list is optional: a caller that passes null still gets the count.
int32_t CGridLine::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kGridLineKinds;
    }
    return static_cast<int32_t>(std::size(kGridLineKinds));
}

}  // namespace ywx
