/*
 * Keeps, once for all lines of the same id, which two records an auxiliary line joins and at which
 * edges. GetStyle packs the stored bytes and record pointers into a style record. SetStyle takes
 * such a record apart and hands each piece to SetPropertyById, where a real change is recorded for
 * undo, stored and then reported on the hierarchy. Lines enlist themselves through AddLine and
 * drop out through RemoveLine, while the records at the ends are told whenever an end moves. When
 * the format leaves outside an undo, it takes its lines along and lets go of both records first.
 */
#include "model/CAuxFmt.h"

#include <algorithm>
#include <cstring>

#include "model/CAuxLine.h"
#include "model/CRecord.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"
#include "styles/CAuxLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropertyFields.h"

namespace ywx {

namespace {

// Bits of the edge extension byte: the start edge's bits 4 to 6 sit low, the end edge's high.
constexpr uint8_t kExtensionStartBits = 0x07;
constexpr uint8_t kExtensionLowNibble = 0x0F;
constexpr uint8_t kExtensionHighNibble = 0xF0;
constexpr int kNibbleShift = 4;
// Edge 5 in formats that do not know it.
constexpr uint8_t kEdgeFive = 5;
constexpr uint8_t kOldStartForFive = 4;
constexpr uint8_t kOldEndForFive = 2;
// The marks a format's style carries besides those of the line.
constexpr uint32_t kFormatMarked = 0xF00;
// An end given as the hierarchy itself, or as nothing.
constexpr int32_t kNoRecord = -1;

// Copied bytewise because an untyped value pointer need not be aligned for an int32_t.
int32_t ReadInt(const void* value)
{
    int32_t out = 0;
    std::memcpy(&out, value, sizeof(out));
    return out;
}

// The record an end of a style names: a record as it stands, a position's record; anything
// else (the hierarchy, nothing) is no record.
int32_t EndRecordId(const XPtr<XObj>& end)
{
    CDataUnknown* object = end ? end->AsDataObject() : nullptr;
    // A position stands in for its record. One without a record ends up as kNoRecord, just like
    // the hierarchy.
    if (object && object->GetTypeCode() == kTypePosition) {
        auto* position = dynamic_cast<XChPosition*>(object);
        object = position ? position->GetRecordObject() : nullptr;
    }
    return object && object->GetTypeCode() == kTypeRecord ? object->GetId() : kNoRecord;
}

// The reverse of EndRecordId: an end without a record is shown as the owner. Passed back through
// SetStyle, the owner is no record and becomes kNoRecord again, so a style that is read and set
// unchanged leaves the end as it was.
XPtr<XObj> EndObject(CDataUnknown* record, CDataUnknown* owner)
{
    CDataUnknown* end = record ? record : owner;
    return end ? XPtr<XObj>(static_cast<XObj*>(end)) : XPtr<XObj>();
}

}  // namespace

bool CAuxFmt::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CAuxFmt(owner, id));
    return true;
}

void CAuxFmt::GetDisplayName(QString& out)
{
    out = QStringLiteral("-- AuxLineFmt --");
}

// The low nibble of the extension moves up to bits 4 to 7, and the cast drops the end edge's
// nibble. With edge 2 and extension 0x53, the shift gives 0x530, the cast 0x30, and the result is
// 0x32.
uint8_t CAuxFmt::FullStartEdge() const
{
    return static_cast<uint8_t>(m_startEdge |
                                static_cast<uint8_t>(m_edgeExtension << kNibbleShift));
}

// The end edge's bits already sit in the high nibble, so they need no shift: edge 1 with extension
// 0x53 gives 0x51.
uint8_t CAuxFmt::FullEndEdge() const
{
    return static_cast<uint8_t>(m_endEdge | (m_edgeExtension & kExtensionHighNibble));
}

// The list holds plain pointers and keeps no line alive, so a line has to call RemoveLine before
// it goes. Null and a line already listed are ignored.
void CAuxFmt::AddLine(CAuxLine* line)
{
    if (line && std::find(m_lines.begin(), m_lines.end(), line) == m_lines.end()) {
        m_lines.push_back(line);
    }
}

void CAuxFmt::RemoveLine(CAuxLine* line)
{
    m_lines.erase(std::remove(m_lines.begin(), m_lines.end(), line), m_lines.end());
}

bool CAuxFmt::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    auto* style =
        property.GetPropId() == kPropAuxLineStyle ? RecordOf<CAuxLineStyle>(property) : nullptr;
    if (!style) {
        return false;
    }
    // An empty mask asks for every field. On return the mask names the fields that were filled.
    uint32_t wanted = property.GetMask();
    if (wanted == 0) {
        wanted = ~0U;
    }
    property.SetMask(0);
    uint32_t filled = 0;
    if (wanted & CAuxLineStyle::kMaskEdgeOne) {
        style->edgeOne = FullStartEdge();
        filled |= CAuxLineStyle::kMaskEdgeOne;
    }
    if (wanted & CAuxLineStyle::kMaskPositionOne) {
        style->positionOne = EndObject(m_startRecord.Get(), GetOwner());
        filled |= CAuxLineStyle::kMaskPositionOne;
    }
    if (wanted & CAuxLineStyle::kMaskEdgeTwo) {
        style->edgeTwo = FullEndEdge();
        filled |= CAuxLineStyle::kMaskEdgeTwo;
    }
    if (wanted & CAuxLineStyle::kMaskPositionTwo) {
        style->positionTwo = EndObject(m_endRecord.Get(), GetOwner());
        filled |= CAuxLineStyle::kMaskPositionTwo;
    }
    if (wanted & CAuxLineStyle::kMaskAuxMode) {
        // The option byte may hold more than the mode; only the mode bits are shown.
        style->auxMode = m_option & CAuxLineStyle::kAuxModeMask;
        filled |= CAuxLineStyle::kMaskAuxMode;
    }
    property.SetMask(filled);
    SetDefinedFields(property,
                     (property.GetMarkedMask() & CAuxLineStyle::kAllFieldsMask) | kFormatMarked);
    return true;
}

void CAuxFmt::SetStyle(XProperty& property)
{
    const auto* style =
        property.GetPropId() == kPropAuxLineStyle ? RecordOf<CAuxLineStyle>(property) : nullptr;
    if (!style) {
        return;
    }
    // Unlike in GetStyle, an empty mask here means that nothing is set.
    const uint32_t mask = property.GetMask();
    // Each end goes through the property setter, so that every change is recorded.
    if (mask & CAuxLineStyle::kMaskEdgeOne) {
        const uint8_t edge = CAuxLineStyle::EdgeCode(style->edgeOne);
        // Only the start edge's half is replaced. With extension 0x50 and a given edge of 0x32,
        // the new bits are 3 and the byte becomes 0x53.
        const auto extension =
            static_cast<uint8_t>((m_edgeExtension & kExtensionHighNibble) |
                                 ((style->edgeOne >> kNibbleShift) & kExtensionStartBits));
        SetPropertyById(kAuxFmtPropStartEdge, &edge, 0);
        SetPropertyById(kAuxFmtPropEdgeExtension, &extension, 0);
    }
    if (mask & CAuxLineStyle::kMaskPositionOne) {
        const int32_t id = EndRecordId(style->positionOne);
        SetPropertyById(kAuxFmtPropStartRecord, &id, 0);
    }
    if (mask & CAuxLineStyle::kMaskEdgeTwo) {
        const uint8_t edge = CAuxLineStyle::EdgeCode(style->edgeTwo);
        // Reads m_edgeExtension again after the start edge's block has stored it. Computing both
        // bytes up front would lose the start bits when a style gives both edges.
        const auto extension =
            static_cast<uint8_t>((m_edgeExtension & kExtensionLowNibble) |
                                 (style->edgeTwo & CAuxLineStyle::kSecondCodeMask));
        SetPropertyById(kAuxFmtPropEndEdge, &edge, 0);
        SetPropertyById(kAuxFmtPropEdgeExtension, &extension, 0);
    }
    if (mask & CAuxLineStyle::kMaskPositionTwo) {
        const int32_t id = EndRecordId(style->positionTwo);
        SetPropertyById(kAuxFmtPropEndRecord, &id, 0);
    }
    if (mask & CAuxLineStyle::kMaskAuxMode) {
        // The option's other bits are carried over, since the property setter replaces the whole
        // byte.
        const auto option =
            static_cast<uint8_t>((m_option & ~static_cast<uint8_t>(CAuxLineStyle::kAuxModeMask)) |
                                 (style->auxMode & CAuxLineStyle::kAuxModeMask));
        SetPropertyById(kAuxFmtPropOption, &option, 0);
    }
}

// An equal byte leaves no undo record and no notice. The old value is recorded through the field
// itself, so that has to happen before the assignment. The answer is 0 even after a change,
// because the change has been reported here.
int32_t CAuxFmt::SetByte(int32_t propertyId, uint8_t& field, const void* value)
{
    const uint8_t byte = *static_cast<const uint8_t*>(value);
    if (byte == field) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, &field, &byte, 1, 1);
    }
    field = byte;
    NotifyChanged(GetOwner(), kChangedHierarchyAuxLines);
    return 0;
}

// Turns the id into a record of the hierarchy; kNoRecord and an id that is not found both clear
// the end. The old record is released before the new one is told, and secondEnd says which end is
// meant, as one record may serve as both.
int32_t CAuxFmt::SetRecord(int32_t propertyId, XPtr<CDataUnknown>& field, const void* value)
{
    const int32_t id = ReadInt(value);
    XPtr<CDataUnknown> found;
    if (id != kNoRecord && GetOwner()) {
        GetOwner()->FindObject(kTypeRecord, id, &found);
    }
    if (!dynamic_cast<CRecord*>(found.Get())) {
        found.ResetObjectPtr();
    }
    if (found.Get() == field.Get()) {
        return 0;
    }
    const bool secondEnd = propertyId == kAuxFmtPropEndRecord;
    // Keeps the old record alive after the field has let go of it.
    XPtr<CDataUnknown> old = field;
    if (auto* record = dynamic_cast<CRecord*>(old.Get())) {
        record->RemoveAuxFormatEnd(this, secondEnd);
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, propertyId, old.Get(), found.Get());
    }
    field = found;
    if (auto* record = dynamic_cast<CRecord*>(found.Get())) {
        record->AddAuxFormat(this, secondEnd);
    }
    NotifyChanged(GetOwner(), kChangedHierarchyAuxLines);
    return 0;
}

int32_t CAuxFmt::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kAuxFmtPropStartEdge:
            return value ? SetByte(propertyId, m_startEdge, value) : 0;
        case kAuxFmtPropEndEdge:
            return value ? SetByte(propertyId, m_endEdge, value) : 0;
        case kAuxFmtPropOption:
            return value ? SetByte(propertyId, m_option, value) : 0;
        case kAuxFmtPropEdgeExtension:
            return value ? SetByte(propertyId, m_edgeExtension, value) : 0;
        case kAuxFmtPropStartRecord:
            return value ? SetRecord(propertyId, m_startRecord, value) : 0;
        case kAuxFmtPropEndRecord:
            return value ? SetRecord(propertyId, m_endRecord, value) : 0;
        default: {
            const int32_t flags = CDataHolded::SetPropertyById(propertyId, value, extra);
            if (flags != 0) {
                NotifyChanged(this, static_cast<uint32_t>(flags));
            }
            return 0;
        }
    }
}

bool CAuxFmt::Attach()
{
    // An undo brings back the same object with the bytes it had when it left, so only a fresh
    // attach clears them.
    if (!IsReplayingUndo(this)) {
        m_startEdge = 0;
        m_endEdge = 0;
        m_option = 0;
        m_edgeExtension = 0;
    }
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

void CAuxFmt::unComplete()
{
    if (!IsReplayingUndo(this)) {
        // The lines go with their format, in every chart.
        if (CDataFactory* factory = GetDataFactory()) {
            // A copy, because each line that leaves calls RemoveLine and so changes m_lines during
            // the loop. The pointer held below keeps the line alive until its removal is done.
            const std::vector<CAuxLine*> lines = m_lines;
            for (CAuxLine* line : lines) {
                XPtr<CDataUnknown> hold(line);
                factory->RemoveObject(line);
            }
        }
        // The records forget the format.
        const int32_t none = kNoRecord;
        // Done through the setter while the format is still attached, so that the records are
        // detached and an undo can restore both ends.
        SetPropertyById(kAuxFmtPropStartRecord, &none, 0);
        SetPropertyById(kAuxFmtPropEndRecord, &none, 0);
    }
    // A line that stays (an undo replays) must not keep a format that left.
    for (CAuxLine* line : m_lines) {
        line->ForgetFormat();
    }
    m_lines.clear();
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

void CAuxFmt::WriteProperties(XAction& action)
{
    const int32_t* given = action.GetFormatVersion();
    const int32_t version = given ? *given : kCurrentFormatVersion;
    // Local copies, so that writing an older format does not alter the edges in memory. A start
    // edge of 5 is written as 4 and an end edge of 5 as 2.
    uint8_t start = m_startEdge;
    uint8_t end = m_endEdge;
    if (version < kVersionAuxEdgeFive) {
        start = start == kEdgeFive ? kOldStartForFive : start;
        end = end == kEdgeFive ? kOldEndForFive : end;
    }
    const int32_t startId = m_startRecord ? m_startRecord->GetId() : kNoRecord;
    const int32_t endId = m_endRecord ? m_endRecord->GetId() : kNoRecord;
    action.OnProperty(kAuxFmtPropStartEdge, &start, 0);
    action.OnProperty(kAuxFmtPropStartRecord, &startId, 0);
    action.OnProperty(kAuxFmtPropEndEdge, &end, 0);
    action.OnProperty(kAuxFmtPropEndRecord, &endId, 0);
    // Versions from kVersionAuxEdgeFive up to this one get edge 5 as it is, but lose the option
    // and the extension bits.
    if (version >= kVersionAuxOption) {
        action.OnProperty(kAuxFmtPropOption, &m_option, 0);
        action.OnProperty(kAuxFmtPropEdgeExtension, &m_edgeExtension, 0);
    }
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
