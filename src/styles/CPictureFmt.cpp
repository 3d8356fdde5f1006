/*
 * Keeps a picture's placement as one flags word plus a scale pair and an area, and converts it to
 * and from the image style value. The low byte of the word holds the alignment, two bits hold the
 * sizing mode and two more mark switches that are off. SetName and GetName translate between style
 * and record, while WriteProperties and ReadProperty do so for stored properties. HashProperty and
 * HashRecord must give one value for an image style and a record that MatchesImage calls equal, so
 * all three look at the same parts for each mode.
 */
#include "styles/CPictureFmt.h"

#include <cmath>

#include "core/CDataFactory.h"
#include "styles/CQvImageStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using I = CQvImageStyle;

// The size bits of a sizing mode; 0 for a mode the record does not know.
uint16_t ModeBits(int32_t sizeMode)
{
    switch (sizeMode) {
        case CPictureFmt::kSizeMode0:
            return CPictureFmt::kFlagMode0;
        case CPictureFmt::kSizeMode1:
            return CPictureFmt::kFlagMode1;
        case CPictureFmt::kSizeMode2:
            return CPictureFmt::kFlagModeBits;
        default:
            return 0;
    }
}

// The flags a style's switches and alignment give (size bits apart).
uint16_t OptionFlags(const I& image)
{
    // The alignment fills the low byte and each switch adds a bit when it is 0: alignment 6 with
    // the first switch 0 and the second 1 gives 0x106.
    uint16_t flags = image.align;
    if (image.imageSwitch1 == 0) {
        flags |= CPictureFmt::kFlagSwitch1Off;
    }
    if (image.imageSwitch2 == 0) {
        flags |= CPictureFmt::kFlagSwitch2Off;
    }
    return flags;
}

constexpr uint16_t kOptionBits =
    CPictureFmt::kFlagAlignMask | CPictureFmt::kFlagSwitch1Off | CPictureFmt::kFlagSwitch2Off;

// Only the parts the mode uses are hashed: area for mode 0, scale for mode 1, both for mode 2.
// Hashing an unused part would give different hashes to values that MatchesImage treats as equal.
void HashPlacement(CValueHash& hash, uint16_t modeBits, const CPairD& scale, const CQuadD& frame)
{
    hash.AddInt(modeBits);
    if (modeBits & CPictureFmt::kFlagMode0) {
        hash.AddLength(frame.left).AddLength(frame.top).AddLength(frame.right);
        hash.AddLength(frame.bottom);
    }
    if (modeBits & CPictureFmt::kFlagMode1) {
        hash.AddLength(scale.first).AddLength(scale.second);
    }
}

}  // namespace

CPictureFmt::CPictureFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CPictureFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CPictureFmt(owner, id);
}

void CPictureFmt::SetName(const XVariant& value)
{
    XPropT<I>* property = KindPropertyOf<I, kPropImageStyle>(value);
    // All of kRecordBits must be present; a partial style leaves the record as it was.
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        return;
    }
    const I& image = property->GetRecord();
    // Both mode bits go first because the new mode is added with OR: mode 1 (0x200) over a
    // leftover 0x400 would read as 0x600, mode 2.
    pictureFlags &= static_cast<uint16_t>(~kFlagModeBits);
    switch (image.sizeMode) {
        case kSizeMode0:
            pictureFlags |= kFlagMode0;
            scale = {kFullScale, kFullScale};
            frame = image.frame;
            break;
        case kSizeMode1:
            pictureFlags |= kFlagMode1;
            scale = {image.scaleX, image.scaleY};
            frame = {0, 0, kStandardWidth, kStandardHeight};
            break;
        case kSizeMode2:
            pictureFlags |= kFlagModeBits;
            scale = {image.scaleX, image.scaleY};
            frame = image.frame;
            break;
        default:
            break;
    }
    // The option bits, 0x9FF together, are replaced as a group and the mode bits set above stay.
    pictureFlags = static_cast<uint16_t>((pictureFlags & ~kOptionBits) | OptionFlags(image));
}

bool CPictureFmt::GetName(XVariant& out)
{
    XPropT<I>* property = KindPropertyOf<I, kPropImageStyle>(out);
    if (!property) {
        return false;
    }
    I& image = property->GetRecord();
    const uint32_t requested = image.mask & kRecordBits;
    // The request is saved before the mask is cut to kKeptBits, and its bits return only after the
    // fields are filled.
    image.mask &= kKeptBits;
    if (requested & I::kMaskPlacement) {
        // With no mode bit set, the caller's sizeMode is left as it is.
        switch (pictureFlags & kFlagModeBits) {
            case kFlagMode1:
                image.sizeMode = kSizeMode1;
                break;
            case kFlagMode0:
                image.sizeMode = kSizeMode0;
                break;
            case kFlagModeBits:
                image.sizeMode = kSizeMode2;
                break;
            default:
                break;
        }
        image.scaleX = scale.first;
        image.scaleY = scale.second;
        image.frame = frame;
    }
    if (requested & I::kMaskImageSwitch1) {
        image.imageSwitch1 = (pictureFlags & kFlagSwitch1Off) ? 0 : 1;
    }
    if (requested & I::kMaskImageSwitch2) {
        image.imageSwitch2 = (pictureFlags & kFlagSwitch2Off) ? 0 : 1;
    }
    if (requested & I::kMaskAlign) {
        image.align = static_cast<uint8_t>(pictureFlags & kFlagAlignMask);
    }
    image.mask |= requested;
    SetMarkedMask(*property, (property->GetMarkedMask() & ~kRecordBits) | kRecordBits);
    return true;
}

bool CPictureFmt::MatchesImage(const I& image) const
{
    // A mode the record does not know is no mode, as SetName takes it: such values share one
    // record rather than making one each.
    const uint16_t bits = ModeBits(image.sizeMode);
    if ((pictureFlags & kFlagModeBits) != bits) {
        return false;
    }
    // Mode 2 has both bits, so it passes through this check and the next one.
    if ((bits & kFlagMode0) && !(SameStoredValue(frame.left, image.frame.left) &&
                                 SameStoredValue(frame.top, image.frame.top) &&
                                 SameStoredValue(frame.right, image.frame.right) &&
                                 SameStoredValue(frame.bottom, image.frame.bottom))) {
        return false;
    }
    if ((bits & kFlagMode1) && !(SameStoredValue(scale.first, image.scaleX) &&
                                 SameStoredValue(scale.second, image.scaleY))) {
        return false;
    }
    return (pictureFlags & kOptionBits) == OptionFlags(image);
}

bool CPictureFmt::IsEqualTo(XProperty* property)
{
    XPropT<I>* image = KindPropertyOf<I, kPropImageStyle>(property);
    return image && MatchesImage(image->GetRecord());
}

uint64_t CPictureFmt::HashProperty(XProperty& property)
{
    XPropT<I>* typed = KindPropertyOf<I, kPropImageStyle>(&property);
    if (!typed) {
        return 0;
    }
    const I& image = typed->GetRecord();
    CValueHash hash;
    hash.AddInt(OptionFlags(image));
    HashPlacement(hash, ModeBits(image.sizeMode), CPairD{image.scaleX, image.scaleY}, image.frame);
    return hash.Value();
}

uint64_t CPictureFmt::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CPictureFmt&>(record);
    CValueHash hash;
    hash.AddInt(r.pictureFlags & kOptionBits);
    HashPlacement(hash, r.pictureFlags & kFlagModeBits, r.scale, r.frame);
    return hash.Value();
}

void CPictureFmt::WriteProperties(XAction& action)
{
    if (WrittenFormatVersion(action) >= kFormatVersion7) {
        action.OnProperty(kIdFlags, &pictureFlags, 0);
        const double scalePair[] = {scale.first, scale.second};
        action.OnProperty(kIdScale, scalePair, 2);
        const double area[] = {frame.left, frame.top, frame.right, frame.bottom};
        action.OnProperty(kIdFrame, area, 4);
        return;
    }
    // Older formats know modes 0 and 1 only, and a size in place of scale and area.
    uint16_t flags = pictureFlags & kFlagsOlderFormats;
    const bool byScale = (flags & kFlagModeBits) == kFlagMode1;
    // Mode 2 goes out as mode 0, so its area's size is written and its scale is dropped.
    if ((flags & kFlagModeBits) == kFlagModeBits) {
        flags = static_cast<uint16_t>((flags & ~kFlagModeBits) | kFlagMode0);
    }
    action.OnProperty(kIdFlags, &flags, 0);
    // Mode 1 writes its scale here; otherwise the area from (1, 2) to (4, 6) becomes the size 3 by
    // 4, without its origin.
    const double size[] = {byScale ? scale.first : frame.right - frame.left,
                           byScale ? scale.second : frame.bottom - frame.top};
    action.OnProperty(kIdScale, size, 2);
}

void CPictureFmt::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (!value) {
        return;
    }
    switch (propertyId) {
        case kIdFlags: {
            pictureFlags = LoadValue<uint16_t>(value);
            CDataFactory* factory = GetDataFactory();
            // Flags without a mode, read while recording is suspended, become mode 0: 0x106 turns
            // into 0x506.
            if ((pictureFlags & kFlagModeBits) == 0 && factory && factory->IsRecordingSuspended()) {
                pictureFlags |= kFlagMode0;
            }
            break;
        }
        case kIdScale: {
            double pair[2];
            if (LoadArray(pair, value, extra)) {
                scale = {std::fabs(pair[0]), std::fabs(pair[1])};
                // The pair also sets an area at the origin, since older formats store no area: {3,
                // 4} gives {0, 0, 3, 4}. Where an area is stored it must be read after the scale,
                // as WriteProperties writes it, or this line would overwrite it.
                frame = {0, 0, scale.first, scale.second};
            }
            break;
        }
        case kIdFrame: {
            double area[4];
            if (LoadArray(area, value, extra)) {
                frame = {area[0], area[1], area[2], area[3]};
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace ywx
