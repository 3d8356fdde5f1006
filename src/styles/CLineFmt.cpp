/*
 * Turns line styles into shared pen records and back, and lets a style be matched with a record by
 * hash and equality. SetName brings a style into a normal form, without end caps and with fixed
 * colour and width for no pen; ReadProperty does the same for stored properties. IsEqualTo and
 * HashProperty apply these rules to a raw style, so that it can match the record made from it.
 */
#include "styles/CLineFmt.h"

#include "core/ResultCodes.h"
#include "styles/CLineStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {
using L = CLineStyle;
}  // namespace

CLineFmt::CLineFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CLineFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CLineFmt(owner, id);
}

void CLineFmt::ApplyNoPen()
{
    if (style == kPenNone) {
        color = 0;
        width = kNoPenWidth;
    }
}

void CLineFmt::SetName(const XVariant& value)
{
    XPropT<L>* property = StylePropertyOf<L>(value);
    // All four record bits must be set; a partial style is refused before a field changes.
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    const L& line = property->GetRecord();
    style = line.style & ~kEndCapBits;
    color = line.color;
    width = line.width;
    direction = static_cast<int8_t>(LowByteSigned(line.direction));
    ApplyNoPen();
}

bool CLineFmt::GetName(XVariant& out)
{
    XPropT<L>* property = StylePropertyOf<L>(out);
    if (!property) {
        return false;
    }
    L& line = property->GetRecord();
    const uint32_t requested = line.mask & kRecordBits;
    // Requested bits stay clear until their values are written, and bits outside 0x7F are lost: a
    // mask of 0x83 is 0x00 here and ends as 0x03.
    line.mask &= kKeptBits;
    if (requested & L::kMaskStyle) {
        line.style = style;
    }
    if (requested & L::kMaskDirection) {
        line.direction = direction;
    }
    if (requested & L::kMaskColor) {
        line.color = color;
    }
    if (requested & L::kMaskWidth) {
        line.width = width;
    }
    line.mask |= requested;
    // All four record bits are marked, even those that were not requested.
    SetMarkedMask(*property, (property->GetMarkedMask() & kKeptMarked) | kRecordBits);
    return true;
}

bool CLineFmt::IsEqualTo(XProperty* property)
{
    auto* typed = PropertyOver<L>(property);
    if (!typed) {
        return false;
    }
    const L& line = typed->GetRecord();
    if ((line.style & ~kEndCapBits) != style || line.direction != direction) {
        return false;
    }
    // Colour and width don't count here, because the record holds fixed ones in place of the
    // style's own.
    if (style == kPenNone) {
        return true;
    }
    return line.color == color && SameStoredValue(line.width, width);
}

uint64_t CLineFmt::HashProperty(XProperty& property)
{
    auto* typed = PropertyOver<L>(&property);
    if (!typed) {
        return 0;
    }
    const L& line = typed->GetRecord();
    // Without this step a style with end caps would hash apart from its record: 0x201 must hash as
    // 0x001, the value SetName stores.
    const uint32_t pen = line.style & ~kEndCapBits;
    CValueHash hash;
    hash.AddInt(pen).AddInt(line.direction);
    if (pen != kPenNone) {
        hash.AddInt(line.color).AddLength(line.width);
    }
    return hash.Value();
}

uint64_t CLineFmt::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CLineFmt&>(record);
    CValueHash hash;
    hash.AddInt(r.style).AddInt(r.direction);
    if (r.style != kPenNone) {
        hash.AddInt(r.color).AddLength(r.width);
    }
    return hash.Value();
}

void CLineFmt::WriteProperties(XAction& action)
{
    // The style goes out first because ReadProperty ignores colour and width while the held style
    // is no pen.
    action.OnProperty(kIdStyle, &style, 0);
    if (style != kPenNone) {
        action.OnProperty(kIdColor, &color, 0);
        action.OnProperty(kIdWidth, &width, 0);
    }
    // A direction of -1 is written as the byte 255, and the cast in ReadProperty turns it back
    // into -1.
    const uint8_t directionByte = static_cast<uint8_t>(direction);
    action.OnProperty(kIdDirection, &directionByte, 0);
}

void CLineFmt::ReadProperty(int32_t propertyId, const void* value, int32_t /*extra*/)
{
    if (!value) {
        return;
    }
    switch (propertyId) {
        case kIdStyle:
            style = LoadValue<uint32_t>(value) & ~kEndCapBits;
            ApplyNoPen();
            break;
        case kIdColor:
            if (style != kPenNone) {
                color = LoadValue<uint32_t>(value);
            }
            break;
        case kIdWidth:
            if (style != kPenNone) {
                width = LoadValue<double>(value);
            }
            break;
        case kIdDirection:
            direction = static_cast<int8_t>(LoadValue<uint8_t>(value));
            break;
        default:
            break;
    }
}

}  // namespace ywx
