/*
 * Keeps the outline of a box or the frame of a picture as a shared record and carries it to and
 * from CBoxStyle and CQvImageStyle properties. SetName fills the record from a property, GetName
 * writes it back into one, and IsEqualTo with the two hash functions matches a property against a
 * record. The shape and pen of a box pass through StoredShape and StoredPen in SetName, IsEqualTo
 * and HashProperty alike, so stored and incoming values meet in one form. WriteProperties and
 * ReadProperty pass the fields one by one under their property ids.
 */
#include "styles/CBoxFmt.h"

#include "core/CDataFactory.h"
#include "styles/CBoxStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using B = CBoxStyle;
using I = CQvImageStyle;

// A box without a shape is a rectangle, and a frame of no pen is drawn solid: the record keeps
// both in that form, and styles are compared in it.
int8_t StoredShape(int32_t shape)
{
    // Shape 0 becomes 1, the rectangle, while the largest named shape, 101, still fits the signed
    // byte and stays 101.
    const int32_t low = LowByteSigned(shape);
    return static_cast<int8_t>(low == 0 ? B::kShapeRect : low);
}

uint32_t StoredPen(uint32_t pen)
{
    return pen == kPenNone ? kPenSolid : pen;
}

// The pixel flag is left out, so outlines that differ only in it share a hash and IsEqualTo has to
// tell them apart.
uint64_t HashOutline(int32_t shape, int32_t frameStyle, COLORREF color, uint32_t pen)
{
    return CValueHash().AddInt(shape).AddInt(frameStyle).AddInt(color).AddInt(pen).Value();
}

}  // namespace

CBoxFmt::CBoxFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CBoxFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CBoxFmt(owner, id);
}

void CBoxFmt::SetName(const XVariant& value)
{
    if (XPropT<I>* image = KindPropertyOf<I, kPropImageStyle>(value)) {
        // All three frame fields must be present; with one missing the record stays as it was,
        // since a partial style cannot describe a whole outline.
        if ((image->GetMask() & kImageBits) == kImageBits) {
            const I& style = image->GetRecord();
            // A picture has no shape or pixel flag of its own, so both get fixed values and
            // nothing is left over from an earlier box.
            shape = B::kShapeRect;
            boxFlags = 0;
            frameStyle = style.frameStyle;
            lineColor = style.lineColor;
            lineStyle = style.lineStyle;
        }
        return;
    }
    XPropT<B>* box = KindPropertyOf<B, kPropBoxStyle>(value);
    if (!box || (box->GetMask() & kBoxBits) != kBoxBits) {
        return;
    }
    const B& style = box->GetRecord();
    // Only the pixel bit is replaced; the other bits of boxFlags survive, and a non-zero
    // pixelFrame of whatever size becomes the single bit.
    boxFlags = static_cast<uint8_t>((boxFlags & ~kBoxFlagPixelFrame) |
                                    (style.pixelFrame != 0 ? kBoxFlagPixelFrame : 0));
    shape = StoredShape(style.shape);
    frameStyle = style.frameStyle;
    lineColor = style.lineColor;
    lineStyle = StoredPen(style.lineStyle);
}

// Fills only the fields whose bits the caller set in the style's mask. Bits outside the outline
// stay untouched: a box mask of 0x0B gives requested 0x09, kept 0x02 and again 0x0B at the end.
// Returns false when the property is of neither kind.
bool CBoxFmt::GetName(XVariant& out)
{
    if (XPropT<I>* image = KindPropertyOf<I, kPropImageStyle>(out)) {
        I& style = image->GetRecord();
        const uint32_t requested = style.mask & kImageBits;
        style.mask &= kImageKeptBits;
        if (requested & I::kMaskFrameStyle) {
            style.frameStyle = frameStyle;
        }
        if (requested & I::kMaskLineColor) {
            style.lineColor = lineColor;
        }
        if (requested & I::kMaskLineStyle) {
            style.lineStyle = lineStyle;
        }
        style.mask |= requested;
        // The marked mask gets all three frame bits, however few were requested.
        SetMarkedMask(*image, kImageBits);
        return true;
    }
    XPropT<B>* box = KindPropertyOf<B, kPropBoxStyle>(out);
    if (!box) {
        return false;
    }
    B& style = box->GetRecord();
    const uint32_t requested = style.mask & kBoxBits;
    style.mask &= kBoxKeptBits;
    if (requested & B::kMaskShape) {
        style.shape = shape;
    }
    if (requested & B::kMaskFrameStyle) {
        style.frameStyle = frameStyle;
    }
    if (requested & B::kMaskLineColor) {
        style.lineColor = lineColor;
    }
    if (requested & B::kMaskLineStyle) {
        style.lineStyle = lineStyle;
    }
    if (requested & B::kMaskPixelFrame) {
        style.pixelFrame = boxFlags & kBoxFlagPixelFrame;
    }
    style.mask |= requested;
    // The background's marked bit is carried over because the fill does not belong to this record.
    SetMarkedMask(*box, (box->GetMarkedMask() & kBoxKeptBits) | kBoxBits);
    return true;
}

bool CBoxFmt::IsEqualTo(XProperty* property)
{
    if (XPropT<I>* image = KindPropertyOf<I, kPropImageStyle>(property)) {
        const I& style = image->GetRecord();
        return shape == B::kShapeRect && style.frameStyle == frameStyle &&
               style.lineColor == lineColor && style.lineStyle == lineStyle;
    }
    XPropT<B>* box = KindPropertyOf<B, kPropBoxStyle>(property);
    if (!box) {
        return false;
    }
    const B& style = box->GetRecord();
    const bool pixelFrame = (boxFlags & kBoxFlagPixelFrame) != 0;
    // The property's values are converted before comparing, so a box with shape 0 and no pen
    // equals a record holding a solid rectangle.
    return StoredShape(style.shape) == shape && (style.pixelFrame != 0) == pixelFrame &&
           style.frameStyle == frameStyle && style.lineColor == lineColor &&
           StoredPen(style.lineStyle) == lineStyle;
}

// Must convert values just as SetName does, or a property would hash differently from the record
// made from it. A property of another kind gives 0.
uint64_t CBoxFmt::HashProperty(XProperty& property)
{
    if (XPropT<I>* image = KindPropertyOf<I, kPropImageStyle>(&property)) {
        const I& style = image->GetRecord();
        return HashOutline(B::kShapeRect, style.frameStyle, style.lineColor, style.lineStyle);
    }
    if (XPropT<B>* box = KindPropertyOf<B, kPropBoxStyle>(&property)) {
        const B& style = box->GetRecord();
        return HashOutline(StoredShape(style.shape), style.frameStyle, style.lineColor,
                           StoredPen(style.lineStyle));
    }
    return 0;
}

uint64_t CBoxFmt::HashRecord(CDataCached& record)
{
    // The cast is unchecked, so the caller must pass a CBoxFmt. Its fields are hashed as they
    // stand, without conversion.
    auto& r = static_cast<CBoxFmt&>(record);
    return HashOutline(r.shape, r.frameStyle, r.lineColor, r.lineStyle);
}

void CBoxFmt::WriteProperties(XAction& action)
{
    const uint8_t shapeByte = static_cast<uint8_t>(shape);
    action.OnProperty(kIdShape, &shapeByte, 0);
    action.OnProperty(kIdFrameStyle, &frameStyle, 0);
    action.OnProperty(kIdLineColor, &lineColor, 0);
    action.OnProperty(kIdLineStyle, &lineStyle, 0);
    // Older formats get no flags property; a new record that reads none keeps its initial 0.
    if (WrittenFormatVersion(action) >= kFormatVersion82) {
        action.OnProperty(kIdBoxFlags, &boxFlags, 0);
    }
}

void CBoxFmt::ReadProperty(int32_t propertyId, const void* value, int32_t /*extra*/)
{
    if (!value) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    // Values are converted to the stored form only while the factory's recording is suspended;
    // otherwise, or without a factory, they are taken exactly as given.
    const bool loading = factory && factory->IsRecordingSuspended();
    switch (propertyId) {
        case kIdShape:
            // The shape travels as an unsigned byte, as WriteProperties sends it, and regains its
            // sign here.
            shape = static_cast<int8_t>(LoadValue<uint8_t>(value));
            if (loading) {
                shape = StoredShape(shape);
            }
            break;
        case kIdFrameStyle:
            frameStyle = LoadValue<int32_t>(value);
            break;
        case kIdLineColor:
            lineColor = LoadValue<uint32_t>(value);
            break;
        case kIdLineStyle:
            lineStyle = LoadValue<uint32_t>(value);
            if (loading) {
                lineStyle = StoredPen(lineStyle);
            }
            break;
        case kIdBoxFlags:
            boxFlags = LoadValue<uint8_t>(value);
            break;
        default:
            break;
    }
}

}  // namespace ywx
