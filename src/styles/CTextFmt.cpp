/*
 * Keeps the part of a text style other than face name and character set as a compact cached
 * record. SetName packs a CTextStyle into the record and GetName unpacks the requested fields
 * again. IsEqualTo and the two hash functions let a property be matched with a record, so they
 * must treat height sign and word wrap alike. WriteProperties and ReadProperty carry the same
 * fields to and from storage.
 */
#include "styles/CTextFmt.h"

#include "core/ResultCodes.h"
#include "styles/CTextStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using T = CTextStyle;

// Minus the magnitude; the most negative height stays as it is rather than overflow.
int32_t NegativeHeight(int32_t height)
{
    return height > 0 ? -height : height;
}

// Packs the alignment code into the low byte and the flags above it. Alignment 0x06 with italic
// and word wrap gives 0x006 | 0x100 | 0x800 = 0x906. Any non-zero flag byte counts as set, so its
// exact value is lost here.
uint16_t EffectsOf(const T& text)
{
    uint16_t word = text.align;
    if (text.logFont.lfItalic != 0) {
        word |= CTextFmt::kEffectItalic;
    }
    if (text.logFont.lfUnderline != 0) {
        word |= CTextFmt::kEffectUnderline;
    }
    if (text.logFont.lfStrikeOut != 0) {
        word |= CTextFmt::kEffectStrikeOut;
    }
    if (text.wordWrap != 0) {
        word |= CTextFmt::kEffectWordWrap;
    }
    return word;
}

uint8_t FlagByte(uint16_t effects, uint16_t bit)
{
    return (effects & bit) != 0 ? 1 : 0;
}

// Both hash functions go through here, so a property and a record with the same content hash
// alike. The height is normalised first: 12 and -12 give one hash, as IsEqualTo demands.
uint64_t HashText(int32_t height, int32_t weight, COLORREF color, uint16_t effects, uint8_t wrap)
{
    CValueHash hash;
    hash.AddInt(NegativeHeight(height)).AddInt(weight).AddInt(color).AddInt(effects);
    // The wrap byte counts only while wrapping is on, because IsEqualTo ignores it when the text
    // does not wrap.
    if (effects & CTextFmt::kEffectWordWrap) {
        hash.AddInt(wrap);
    }
    return hash.Value();
}

}  // namespace

CTextFmt::CTextFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CTextFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CTextFmt(owner, id);
}

// A record has no mask of its own, so the style must have every bit of kRecordBits set. Otherwise
// the call sets kErrRefused and leaves the record as it was.
void CTextFmt::SetName(const XVariant& value)
{
    XPropT<T>* property = StylePropertyOf<T>(value);
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    const T& text = property->GetRecord();
    height = NegativeHeight(text.logFont.lfHeight);
    weight = text.logFont.lfWeight;
    color = text.color;
    effects = EffectsOf(text);
    // Keeps the raw byte beside the effects bit: a wordWrap of 2 sets kEffectWordWrap and stays 2
    // here.
    wrap = text.wordWrap;
}

// The mask of the style in out is the request: fields whose bits are clear keep their values.
// Returns false when out holds no text style property.
bool CTextFmt::GetName(XVariant& out)
{
    XPropT<T>* property = StylePropertyOf<T>(out);
    if (!property) {
        return false;
    }
    T& text = property->GetRecord();
    // Read before the next line clears these bits from the mask; they are put back once the fields
    // are filled.
    const uint32_t requested = text.mask & kRecordBits;
    text.mask &= kKeptBits;
    if (requested & T::kMaskHeight) {
        text.logFont.lfHeight = height;
    }
    if (requested & T::kMaskWeight) {
        text.logFont.lfWeight = weight;
    }
    if (requested & T::kMaskItalic) {
        text.logFont.lfItalic = FlagByte(effects, kEffectItalic);
    }
    if (requested & T::kMaskUnderline) {
        text.logFont.lfUnderline = FlagByte(effects, kEffectUnderline);
    }
    if (requested & T::kMaskStrikeOut) {
        text.logFont.lfStrikeOut = FlagByte(effects, kEffectStrikeOut);
    }
    if (requested & T::kMaskColor) {
        text.color = color;
    }
    if (requested & T::kMaskAlign) {
        text.align = static_cast<uint8_t>(effects & kEffectAlignMask);
    }
    if (requested & T::kMaskWordWrap) {
        text.wordWrap = (effects & kEffectWordWrap) ? wrap : 0;
    }
    text.mask |= requested;
    // The marked mask gets all the record bits, requested or not, and keeps its earlier marks for
    // face name and character set.
    SetMarkedMask(*property, (property->GetMarkedMask() & kKeptBits) | kRecordBits);
    return true;
}

bool CTextFmt::IsEqualTo(XProperty* property)
{
    auto* typed = PropertyOver<T>(property);
    if (!typed) {
        return false;
    }
    const T& text = typed->GetRecord();
    if (NegativeHeight(text.logFont.lfHeight) != NegativeHeight(height) ||
        text.logFont.lfWeight != weight || text.color != color || EffectsOf(text) != effects) {
        return false;
    }
    // The effects already match, so a zero wordWrap means that wrapping is off on both sides and
    // the stored wrap byte does not matter.
    return text.wordWrap == 0 || text.wordWrap == wrap;
}

uint64_t CTextFmt::HashProperty(XProperty& property)
{
    auto* typed = PropertyOver<T>(&property);
    if (!typed) {
        return 0;
    }
    const T& text = typed->GetRecord();
    return HashText(text.logFont.lfHeight, text.logFont.lfWeight, text.color, EffectsOf(text),
                    text.wordWrap);
}

uint64_t CTextFmt::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CTextFmt&>(record);
    return HashText(r.height, r.weight, r.color, r.effects, r.wrap);
}

void CTextFmt::WriteProperties(XAction& action)
{
    action.OnProperty(kIdHeight, &height, 0);
    action.OnProperty(kIdWeight, &weight, 0);
    action.OnProperty(kIdColor, &color, 0);
    action.OnProperty(kIdEffects, &effects, 0);
    // Older formats go without the wrap byte; ReadProperty then derives it from the effects word.
    if (WrittenFormatVersion(action) >= kFormatVersion7) {
        action.OnProperty(kIdWrap, &wrap, 0);
    }
}

// A null value or an unknown id leaves the record unchanged.
void CTextFmt::ReadProperty(int32_t propertyId, const void* value, int32_t /*extra*/)
{
    if (!value) {
        return;
    }
    switch (propertyId) {
        case kIdHeight:
            height = NegativeHeight(LoadValue<int32_t>(value));
            break;
        case kIdWeight:
            weight = LoadValue<int32_t>(value);
            break;
        case kIdColor:
            color = LoadValue<uint32_t>(value);
            break;
        case kIdEffects:
            effects = LoadValue<uint16_t>(value);
            // Default for data without a wrap byte: 1 when the bit is set, else 0. This overwrites
            // wrap, so kIdEffects must come before kIdWrap, as WriteProperties orders them.
            wrap = FlagByte(effects, kEffectWordWrap);
            break;
        case kIdWrap:
            wrap = LoadValue<uint8_t>(value);
            break;
        default:
            break;
    }
}

}  // namespace ywx
