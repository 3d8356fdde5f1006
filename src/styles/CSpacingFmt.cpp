/*
 * Stores four spacing lengths as a shared record that can be looked up by value. SetName takes
 * them from a branch spacing property and GetName returns the requested ones. HashProperty and
 * HashRecord both go through HashSpacing, so a property and a record with the same lengths get the
 * same hash, and IsEqualTo then settles the match. WriteProperties and ReadProperty save and
 * restore the lengths under their ids.
 */
#include "styles/CSpacingFmt.h"

#include "core/ResultCodes.h"
#include "styles/CSpacingStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using S = CSpacingStyle;

// Asks for the one property kind, not just for the record type, so a null result means that the
// property is not a branch spacing.
XPropT<S>* SpacingOf(XProperty* property)
{
    return KindPropertyOf<S, kPropBranchSpacing>(property);
}

// The one place that fixes the order of the lengths for both hashes; changing it here keeps them
// in step.
uint64_t HashSpacing(double top, double bottom, double horiz, double vert)
{
    return CValueHash().AddLength(top).AddLength(bottom).AddLength(horiz).AddLength(vert).Value();
}

}  // namespace

CSpacingFmt::CSpacingFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CSpacingFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CSpacingFmt(owner, id);
}

void CSpacingFmt::SetName(const XVariant& value)
{
    XPropT<S>* property = KindPropertyOf<S, kPropBranchSpacing>(value);
    // Requires every record bit at once. A property that lacks one is refused before a length is
    // changed, so the record is not left half updated.
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    const S& spacing = property->GetRecord();
    topSpacing = spacing.topSpacing;
    bottomSpacing = spacing.bottomSpacing;
    horizSpacing = spacing.horizSpacing;
    vertSpacing = spacing.vertSpacing;
}

bool CSpacingFmt::GetName(XVariant& out)
{
    XPropT<S>* property = KindPropertyOf<S, kPropBranchSpacing>(out);
    if (!property) {
        return false;
    }
    S& spacing = property->GetRecord();
    // Taken before the mask is cut down, because it decides which lengths are filled in below.
    const uint32_t requested = spacing.mask & kRecordBits;
    // Bits in kKeptBits stay set, as they are not this record's to answer; the requested bits
    // return after the values are written.
    spacing.mask &= kKeptBits;
    if (requested & S::kMaskTopSpacing) {
        spacing.topSpacing = topSpacing;
    }
    if (requested & S::kMaskBottomSpacing) {
        spacing.bottomSpacing = bottomSpacing;
    }
    if (requested & S::kMaskHorizSpacing) {
        spacing.horizSpacing = horizSpacing;
    }
    if (requested & S::kMaskVertSpacing) {
        spacing.vertSpacing = vertSpacing;
    }
    spacing.mask |= requested;
    // The marked mask keeps its own kept bits and gains all the record bits, requested or not.
    SetMarkedMask(*property, (property->GetMarkedMask() & kKeptBits) | kRecordBits);
    return true;
}

bool CSpacingFmt::IsEqualTo(XProperty* property)
{
    XPropT<S>* typed = SpacingOf(property);
    if (!typed) {
        return false;
    }
    const S& s = typed->GetRecord();
    // Lengths match when nearly equal, so small rounding differences do not tell two spacings
    // apart.
    return IsNearlyEqual(s.topSpacing, topSpacing) &&
           IsNearlyEqual(s.bottomSpacing, bottomSpacing) &&
           IsNearlyEqual(s.horizSpacing, horizSpacing) && IsNearlyEqual(s.vertSpacing, vertSpacing);
}

uint64_t CSpacingFmt::HashProperty(XProperty& property)
{
    XPropT<S>* typed = SpacingOf(&property);
    if (!typed) {
        // A property of another kind has no lengths to hash and gets 0; IsEqualTo rejects it as
        // well.
        return 0;
    }
    const S& s = typed->GetRecord();
    return HashSpacing(s.topSpacing, s.bottomSpacing, s.horizSpacing, s.vertSpacing);
}

uint64_t CSpacingFmt::HashRecord(CDataCached& record)
{
    // The cast is unchecked, so the caller must pass a CSpacingFmt.
    auto& r = static_cast<CSpacingFmt&>(record);
    return HashSpacing(r.topSpacing, r.bottomSpacing, r.horizSpacing, r.vertSpacing);
}

void CSpacingFmt::WriteProperties(XAction& action)
{
    action.OnProperty(kIdTop, &topSpacing, 0);
    action.OnProperty(kIdBottom, &bottomSpacing, 0);
    action.OnProperty(kIdHoriz, &horizSpacing, 0);
    action.OnProperty(kIdVert, &vertSpacing, 0);
}

void CSpacingFmt::ReadProperty(int32_t propertyId, const void* value, int32_t /*extra*/)
{
    // A missing value leaves the length as it was, and so does an unknown id. The ids may come in
    // any order, since reading one length does not touch the others.
    if (!value) {
        return;
    }
    switch (propertyId) {
        case kIdTop:
            topSpacing = LoadValue<double>(value);
            break;
        case kIdBottom:
            bottomSpacing = LoadValue<double>(value);
            break;
        case kIdHoriz:
            horizSpacing = LoadValue<double>(value);
            break;
        case kIdVert:
            vertSpacing = LoadValue<double>(value);
            break;
        default:
            break;
    }
}

}  // namespace ywx
