/*
 * Stores a shadow as a shared record that can be looked up by value. SetName fills the record from
 * a style property and GetName hands the requested fields back, while HashProperty, HashRecord and
 * IsEqualTo let a property be matched against existing records. These agree on one normal form: an
 * unknown kind counts as none, a shadow of kind none ignores its other fields, and the highlight
 * colour counts only for two-coloured kinds. WriteProperties and ReadProperty save and restore the
 * record, with the kind coming first.
 */
#include "styles/CShadow.h"

#include <cmath>

#include "core/ResultCodes.h"
#include "styles/CShadowStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using S = CShadowStyle;
constexpr COLORREF kWhite = 0xFFFFFF;

// The two-coloured kinds keep their highlight colour.
bool HasHiliteColor(int32_t kind)
{
    // Relies on the two-coloured kinds being consecutive, 5 to 8.
    return kind >= S::kShadowRLine && kind <= S::kShadowSunken;
}

bool IsShadowKind(int32_t kind)
{
    return kind >= S::kShadowNone && kind <= S::kShadowLine;
}

// The kind a record takes for a style's value: one outside the known kinds is no shadow, so that
// such values intern into one record rather than one each.
int8_t NormalKind(int32_t style)
{
    // The range is tested after the reduction to a byte; a value of 12 lies above the last kind,
    // 9, and becomes none.
    const int32_t kind = LowByteSigned(style);
    return static_cast<int8_t>(IsShadowKind(kind) ? kind : S::kShadowNone);
}

}  // namespace

CShadow::CShadow(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CShadow::Create(CDataUnknown* owner, int32_t id)
{
    return new CShadow(owner, id);
}

// Leaves the kind alone; callers set it themselves before calling.
void CShadow::ResetToNone()
{
    direction = 0;
    shadowColor = 0;
    hiliteColor = kWhite;
    offsetX = kNoShadowOffset;
    offsetY = kNoShadowOffset;
}

void CShadow::SetName(const XVariant& value)
{
    XPropT<S>* property = StylePropertyOf<S>(value);
    // A record needs all six fields, so a partly filled style is refused and the record keeps its
    // former values.
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    const S& style = property->GetRecord();
    kind = NormalKind(style.style);
    // Dropping the style's other values here matches the comparison and the hash, which stop at
    // the kind for none.
    if (kind == S::kShadowNone) {
        ResetToNone();
        return;
    }
    direction = static_cast<int8_t>(LowByteSigned(style.direction));
    shadowColor = style.shadowColor;
    // One-coloured kinds store white whatever the style says, because their highlight takes no
    // part in matching.
    hiliteColor = HasHiliteColor(kind) ? style.hiliteColor : kWhite;
    offsetX = style.offsetX;
    offsetY = style.offsetY;
}

bool CShadow::GetName(XVariant& out)
{
    XPropT<S>* property = StylePropertyOf<S>(out);
    if (!property) {
        return false;
    }
    S& style = property->GetRecord();
    // Read before the mask is cleared, since it tells which fields the caller wants. The same bits
    // are set again once the values are in place.
    const uint32_t requested = style.mask & kRecordBits;
    style.mask = 0;
    if (requested & S::kMaskStyle) {
        style.style = kind;
    }
    if (requested & S::kMaskDirection) {
        style.direction = direction;
    }
    if (requested & S::kMaskShadowColor) {
        style.shadowColor = shadowColor;
    }
    if (requested & S::kMaskHiliteColor) {
        style.hiliteColor = hiliteColor;
    }
    if (requested & S::kMaskOffsetX) {
        style.offsetX = offsetX;
    }
    if (requested & S::kMaskOffsetY) {
        style.offsetY = offsetY;
    }
    style.mask = requested;
    // Marks all the record's bits, even when fewer were requested.
    SetMarkedMask(*property, kRecordBits);
    return true;
}

bool CShadow::IsEqualTo(XProperty* property)
{
    auto* typed = PropertyOver<S>(property);
    if (!typed) {
        return false;
    }
    const S& style = typed->GetRecord();
    // The style is normalised as in SetName, so an unknown kind finds the record of kind none.
    if (NormalKind(style.style) != kind) {
        return false;
    }
    if (kind == S::kShadowNone) {
        return true;
    }
    if (style.direction != direction || style.shadowColor != shadowColor ||
        !SameStoredValue(style.offsetX, offsetX) || !SameStoredValue(style.offsetY, offsetY)) {
        return false;
    }
    // Highlight colours are compared for kinds 5 to 8; elsewhere a differing one does not prevent
    // a match.
    return !HasHiliteColor(kind) || style.hiliteColor == hiliteColor;
}

// Must add the same values in the same order as HashRecord, or a property would miss the record
// that equals it. A property of another type hashes to 0.
uint64_t CShadow::HashProperty(XProperty& property)
{
    auto* typed = PropertyOver<S>(&property);
    if (!typed) {
        return 0;
    }
    const S& style = typed->GetRecord();
    const int8_t kind = NormalKind(style.style);
    CValueHash hash;
    hash.AddInt(kind);
    if (kind != S::kShadowNone) {
        hash.AddInt(style.direction).AddInt(style.shadowColor);
        hash.AddLength(style.offsetX).AddLength(style.offsetY);
        if (HasHiliteColor(kind)) {
            hash.AddInt(style.hiliteColor);
        }
    }
    return hash.Value();
}

uint64_t CShadow::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CShadow&>(record);
    CValueHash hash;
    hash.AddInt(r.kind);
    if (r.kind != S::kShadowNone) {
        hash.AddInt(r.direction).AddInt(r.shadowColor);
        hash.AddLength(r.offsetX).AddLength(r.offsetY);
        // The same condition as in HashProperty; hashing the stored white for a one-coloured kind
        // would make the two results disagree.
        if (HasHiliteColor(r.kind)) {
            hash.AddInt(r.hiliteColor);
        }
    }
    return hash.Value();
}

void CShadow::WriteProperties(XAction& action)
{
    const uint8_t kindByte = static_cast<uint8_t>(kind);
    const uint8_t directionByte = static_cast<uint8_t>(direction);
    // The kind must be written first, because reading it back resets the other fields. The two
    // signed values go out as single unsigned bytes, the form ReadProperty loads.
    action.OnProperty(kIdKind, &kindByte, 0);
    action.OnProperty(kIdHiliteColor, &hiliteColor, 0);
    action.OnProperty(kIdShadowColor, &shadowColor, 0);
    action.OnProperty(kIdOffsetX, &offsetX, 0);
    action.OnProperty(kIdOffsetY, &offsetY, 0);
    action.OnProperty(kIdDirection, &directionByte, 0);
}

void CShadow::ReadProperty(int32_t propertyId, const void* value, int32_t /*extra*/)
{
    if (!value) {
        return;
    }
    switch (propertyId) {
        case kIdKind:
            kind = static_cast<int8_t>(LoadValue<uint8_t>(value));
            // Gives defaults to fields that do not follow. A field read before the kind would be
            // lost here.
            ResetToNone();
            break;
        case kIdDirection:
            direction = static_cast<int8_t>(LoadValue<uint8_t>(value));
            break;
        case kIdShadowColor:
            shadowColor = LoadValue<uint32_t>(value);
            break;
        case kIdHiliteColor:
            hiliteColor = LoadValue<uint32_t>(value);
            break;
        case kIdOffsetX:
            // Offsets are kept as magnitudes, so a stored -0.05 is read as 0.05; the sides come
            // from the direction.
            offsetX = std::fabs(LoadValue<double>(value));
            break;
        case kIdOffsetY:
            offsetY = std::fabs(LoadValue<double>(value));
            break;
        default:
            break;
    }
}

}  // namespace ywx
