/*
 * Converts fills between the background of a box or image style and a shared record, and hashes
 * and compares both forms so that a style can be matched with an equal record. The two variants
 * change meaning with the fill kind: a gradient keeps its packed word and second colour in them, a
 * texture or picture keeps a picture record and a placement record. SetName takes a fill in and
 * GetName writes it back. On loading, the kind has to come first, because it resets the other
 * values and decides how the variants are read.
 */
#include "styles/CBckFmt.h"

#include <cstring>

#include "core/CDataFactory.h"
#include "core/XRefMapper.h"
#include "styles/CBackgroundValue.h"
#include "styles/CBoxStyle.h"
#include "styles/CPictureFmt.h"
#include "styles/CQvImageStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using BV = CBackgroundValue;
using I = CQvImageStyle;
using B = CBoxStyle;

// Parts of the gradient word and the placement bit that the background value names no constant
// for.
constexpr int32_t kGradientStyleBits = 0x7F00;
constexpr int32_t kGradientVarBits = 0xFF;
constexpr uint32_t kPlacementSwitch2Off = 0x800;

// The background a variant's property holds, with the bit that names it; the box style wins.
struct SFill {
    XProperty* property = nullptr;
    CBackgroundValue* background = nullptr;
    uint32_t bit = 0;
    // The mask bits GetName leaves standing while it rewrites the background; the requested bit is
    // added again afterwards.
    uint32_t keptBits = 0;
};

// A property of neither style gives an empty SFill, so callers test background before they use the
// other members.
SFill FillOf(XProperty* property)
{
    if (XPropT<B>* box = KindPropertyOf<B, kPropBoxStyle>(property)) {
        return {box, &box->GetRecord().background, CBckFmt::kBoxBit, CBckFmt::kBoxKeptBits};
    }
    if (XPropT<I>* image = KindPropertyOf<I, kPropImageStyle>(property)) {
        return {image, &image->GetRecord().background, CBckFmt::kImageBit, CBckFmt::kImageKeptBits};
    }
    return {};
}

XProperty* PropertyIn(const XVariant& value)
{
    XObj* object = value.Kind() == kVarObject ? value.GetObject() : nullptr;
    return object ? object->AsProperty() : nullptr;
}

bool HasPicture(uint32_t kind)
{
    return kind == BV::kTexture || kind == BV::kPicture;
}

// A colour fill of no colour is stored white, and styles are compared in that form.
COLORREF StoredColor(uint32_t kind, COLORREF color)
{
    return kind == BV::kSimpleColor && color == kNoColor ? 0xFFFFFF : color;
}

int32_t GradientWord(const BV& b)
{
    // Packs three members into one integer: style 512, type 0x8000 and variant 3 give 0x8203.
    // GetName takes them apart again with the masks 0x7F00, 0x8000 and 0xFF.
    return b.gradStyle | b.gradType | b.gradVar;
}

// What stands for a fill's picture in a hash: a fill without a picture means the default
// picture of its cache, which is the picture with id 0.
uint64_t PictureKey(XObj* picture)
{
    if (!picture) {
        return 0;
    }
    CDataUnknown* data = picture->AsDataObject();
    if (data && data->GetTypeCode() == kTypePictureUrl && data->GetId() == kDefaultRecordId) {
        return 0;
    }
    // The key is the object's address, so it means something only within the running process, and
    // it changes when a record is given another picture.
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(picture));
}

// A fill kind past the known ones is no fill, alike when a record takes it and when one is
// compared with it, so that such values share one record.
uint32_t NormalKind(uint32_t kind)
{
    return kind > BV::kPicture ? static_cast<uint32_t>(BV::kNone) : kind;
}

// Both hash functions end here, which keeps a style and its record on the same value. Callers pass
// all arguments, and the kind decides which are used. The placement is left out: pictures that
// differ only there get the same hash, and IsEqualTo tells them apart.
uint64_t HashFill(uint32_t kind, uint32_t flags, COLORREF color, int32_t first, int32_t second,
                  uint64_t pictureKey)
{
    kind = NormalKind(kind);
    CValueHash hash;
    hash.AddInt(kind);
    if (kind == BV::kNone) {
        return hash.Value();
    }
    hash.AddInt(StoredColor(kind, color));
    if (kind == BV::kGradient) {
        hash.AddInt(flags).AddInt(first).AddInt(second);
    } else if (HasPicture(kind)) {
        hash.AddInt(flags).Add(pictureKey);
    }
    return hash.Value();
}

}  // namespace

CBckFmt::CBckFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CBckFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CBckFmt(owner, id);
}

bool CBckFmt::HoldsPicture() const
{
    return HasPicture(Kind());
}

CDataCached* CBckFmt::DefaultPicture() const
{
    // Gives null when the record has no factory, so callers must cope with a missing default.
    CDataFactory* factory = GetDataFactory();
    return factory ? factory->FindCachedRecord(kTypePictureUrl, kDefaultRecordId) : nullptr;
}

// Spells out a placement word as an image style. For example 0x31E, which is tile, keep aspect and
// centre (30), gives kSizeMode1 with zero scales, imageSwitch1 0, imageSwitch2 1 and align 30.
// Width and height are used only when the tile bit is clear.
void CBckFmt::PlacementImage(uint32_t placement, double width, double height, I& image)
{
    image.mask = CPictureFmt::kRecordBits;
    if (placement & BV::kPlacementTile) {
        image.sizeMode = CPictureFmt::kSizeMode1;
        image.scaleX = 0;
        image.scaleY = 0;
    } else {
        image.sizeMode = CPictureFmt::kSizeMode0;
        image.frame = {0, 0, width, height};
    }
    image.imageSwitch1 = (placement & BV::kPlacementKeepAspect) ? 0 : 1;
    image.imageSwitch2 = (placement & kPlacementSwitch2Off) ? 0 : 1;
    image.align = static_cast<uint8_t>(placement & BV::kPlacementAlignMask);
}

// Turns a placement into a shared picture format record, so that the fill holds one object instead
// of the single values. The result is empty when no image style property can be made; GetName and
// IsEqualTo therefore check the stored object before using it.
XPtr<CDataCached> CBckFmt::InternPlacement(uint32_t placement, double width, double height)
{
    XPtr<XProperty> property;
    XPtr<CDataCached> record;
    if (!CreateProperty(&property, kPropImageStyle)) {
        return record;
    }
    auto* image = dynamic_cast<XPropT<I>*>(property.Get());
    if (!image) {
        return record;
    }
    PlacementImage(placement, width, height, image->GetRecord());
    InternValue(property.Get(), kTypePictureFmt, &record);
    return record;
}

void CBckFmt::SetName(const XVariant& value)
{
    XProperty* property = PropertyIn(value);
    SFill fill = FillOf(property);
    // A style that does not set its background leaves the record unchanged.
    if (!fill.background || (property->GetMask() & fill.bit) == 0) {
        return;
    }
    const BV& b = *fill.background;
    const uint8_t flags = static_cast<uint8_t>(b.flags & kFlagsMask);
    switch (NormalKind(b.kind)) {
        case BV::kNone:
            // The flags are dropped for this kind and for a simple colour; hashing and comparison
            // ignore them there too.
            kindFlags = BV::kNone;
            color = kNoColor;
            break;
        case BV::kSimpleColor:
            kindFlags = BV::kSimpleColor;
            color = StoredColor(b.kind, b.color);
            break;
        case BV::kGradient:
            kindFlags = static_cast<uint8_t>(b.kind | flags);
            color = b.color;
            firstValue = XVariant::InitInt(GradientWord(b));
            secondValue = XVariant::InitInt(static_cast<int32_t>(b.gradColor2));
            break;
        // Only textures and pictures get here, as NormalKind has already turned larger kinds into
        // none.
        default: {
            kindFlags = static_cast<uint8_t>(b.kind | flags);
            color = b.color;
            CDataFactory* factory = GetDataFactory();
            // The picture is looked up by id in this record's own factory instead of being taken
            // over from the style, so the record refers to a picture its factory holds. If the
            // lookup finds nothing, the default picture steps in.
            const int32_t id =
                factory ? IdInFactory(XPtr<CDataCached>::Cast(b.picture.Root()), factory) : 0;
            CDataCached* picture =
                factory ? factory->FindCachedRecord(kTypePictureUrl, id) : nullptr;
            firstValue.SetObject(picture ? picture : DefaultPicture());
            XPtr<CDataCached> placement = InternPlacement(b.placement, b.size.width, b.size.height);
            secondValue.SetObject(placement.Get());
            rectFlags = static_cast<uint16_t>(b.rectFlags);
            rect = b.rect;
            break;
        }
    }
}

bool CBckFmt::GetName(XVariant& out)
{
    SFill fill = FillOf(PropertyIn(out));
    if (!fill.background) {
        return false;
    }
    XProperty& property = *fill.property;
    // Taken before the mask is cut on the next line, which may clear this very bit.
    const uint32_t requested = property.GetMask() & fill.bit;
    property.SetMask(property.GetMask() & fill.keptBits);
    if (requested) {
        BV& b = *fill.background;
        // Dropped first so that a fill of another kind does not keep the picture the style had
        // before.
        b.picture.ResetObjectPtr();
        b.kind = Kind();
        b.flags = kindFlags & kFlagsMask;
        b.color = color;
        if (b.kind == BV::kGradient) {
            const int32_t word = firstValue.GetInt();
            b.gradStyle = word & kGradientStyleBits;
            b.gradType = word & BV::kGradientDouble;
            b.gradVar = static_cast<uint8_t>(word & kGradientVarBits);
            b.gradColor2 = static_cast<COLORREF>(secondValue.GetInt());
        } else if (HasPicture(b.kind)) {
            b.picture = XPtr<XObj>(firstValue.GetObject());
            XPtr<XProperty> placementProperty;
            auto* placement = dynamic_cast<CPictureFmt*>(secondValue.GetObject());
            if (placement && CreateProperty(&placementProperty, kPropImageStyle)) {
                placementProperty->SetMask(CPictureFmt::kRecordBits);
                XVariant target = XVariant::InitObject(placementProperty.Get());
                placement->GetName(target);
                const I& image = dynamic_cast<XPropT<I>&>(*placementProperty).GetRecord();
                const bool tiled = image.sizeMode == CPictureFmt::kSizeMode1;
                // Reverses PlacementImage step by step: the placement 0x31E is rebuilt as 0x1E,
                // then 0x11E with keep aspect, then 0x31E with the tile bit.
                b.placement = image.align;
                if (image.imageSwitch1 == 0) {
                    b.placement |= BV::kPlacementKeepAspect;
                }
                if (image.imageSwitch2 == 0) {
                    b.placement |= kPlacementSwitch2Off;
                }
                if (tiled) {
                    b.placement |= BV::kPlacementTile;
                    // PlacementImage does not store the size of a tiled fill, so there is none to
                    // give back.
                    b.size = {};
                } else {
                    b.size = {image.frame.right - image.frame.left,
                              image.frame.bottom - image.frame.top};
                }
            }
            // Widens the 16 stored bits with their sign: 0x0001 stays 1, while 0x8001 becomes
            // 0xFFFF8001.
            b.rectFlags =
                static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(rectFlags)));
            b.rect = rect;
        }
        // Applies to all kinds: even a plain colour leaves with the default picture, if there is
        // one.
        if (!b.picture) {
            b.picture = XPtr<XObj>(DefaultPicture());
        }
        property.SetMask(property.GetMask() | fill.bit);
    }
    SetMarkedMask(property, (property.GetMarkedMask() & property.GetAllFieldsMask()) | fill.bit);
    return true;
}

bool CBckFmt::IsEqualTo(XProperty* property)
{
    SFill fill = FillOf(property);
    if (!fill.background) {
        return false;
    }
    const BV& b = *fill.background;
    const uint32_t kind = NormalKind(b.kind);
    if (Kind() != kind) {
        return false;
    }
    const uint32_t flags = b.flags & kFlagsMask;
    switch (kind) {
        case BV::kNone:
            return true;
        case BV::kSimpleColor:
            return StoredColor(b.kind, b.color) == color;
        case BV::kGradient:
            return (kindFlags & kFlagsMask) == flags && color == b.color &&
                   secondValue.GetInt() == static_cast<int32_t>(b.gradColor2) &&
                   firstValue.GetInt() == GradientWord(b);
        default: {
            if ((kindFlags & kFlagsMask) != flags || color != b.color) {
                return false;
            }
            // A style without a picture stands for the default one, just as PictureKey gives both
            // the key 0. Beyond that, pictures match only as the same object.
            XObj* wanted = b.picture ? b.picture.Root() : static_cast<XObj*>(DefaultPicture());
            if (firstValue.GetObject() != wanted) {
                return false;
            }
            auto* placement = dynamic_cast<CPictureFmt*>(secondValue.GetObject());
            if (!placement) {
                return false;
            }
            // The placement is expanded into a local image and matched against the stored record,
            // so a comparison adds nothing to the cache.
            I image(0);
            PlacementImage(b.placement, b.size.width, b.size.height, image);
            return placement->MatchesImage(image);
        }
    }
}

uint64_t CBckFmt::HashProperty(XProperty& property)
{
    SFill fill = FillOf(&property);
    if (!fill.background) {
        return 0;
    }
    const BV& b = *fill.background;
    return HashFill(b.kind, b.flags & kFlagsMask, b.color, GradientWord(b),
                    static_cast<int32_t>(b.gradColor2), PictureKey(b.picture.Root()));
}

uint64_t CBckFmt::HashRecord(CDataCached& record)
{
    // The cast is unchecked: the record must be a CBckFmt. The arguments have to match those of
    // HashProperty in meaning and order.
    auto& r = static_cast<CBckFmt&>(record);
    return HashFill(r.Kind(), r.kindFlags & kFlagsMask, r.color, r.firstValue.GetInt(),
                    r.secondValue.GetInt(), PictureKey(r.firstValue.GetObject()));
}

// Gives the record the defaults of its new kind, so that values absent from the stored data are
// still defined. It also switches the variants between integers and objects, and so has to run
// before their values are loaded.
void CBckFmt::ResetForKind()
{
    switch (Kind()) {
        case BV::kNone:
            color = kNoColor;
            break;
        case BV::kSimpleColor:
            color = 0xFFFFFF;
            break;
        case BV::kGradient:
            color = 0xFFFFFF;
            firstValue = XVariant::InitInt(0);
            secondValue = XVariant::InitInt(0);
            break;
        case BV::kTexture:
        case BV::kPicture: {
            const bool texture = Kind() == BV::kTexture;
            color = 0xFFFFFF;
            firstValue.SetObject(DefaultPicture());
            XPtr<CDataCached> placement = InternPlacement(
                texture ? kTexturePlacement : kPicturePlacement, kDefaultWidth, kDefaultHeight);
            secondValue.SetObject(placement.Get());
            if (!texture) {
                rectFlags = 0;
                rect = RECT{};
            }
            break;
        }
        default:
            break;
    }
}

void CBckFmt::WriteProperties(XAction& action)
{
    // Written first because ReadProperty resets the record on it and needs the kind to interpret
    // the two values that follow.
    action.OnProperty(kIdKindFlags, &kindFlags, 0);
    const uint32_t kind = Kind();
    if (kind == BV::kNone || kind > BV::kPicture) {
        return;
    }
    action.OnProperty(kIdColor, &color, 0);
    if (kind == BV::kGradient) {
        const int32_t first = firstValue.GetInt();
        const int32_t second = secondValue.GetInt();
        action.OnProperty(kIdFirstValue, &first, 0);
        action.OnProperty(kIdSecondValue, &second, 0);
    } else if (HasPicture(kind)) {
        auto idOf = [](const XVariant& value) {
            CDataUnknown* object = value.GetObject() ? value.GetObject()->AsDataObject() : nullptr;
            // Objects are written by id, and an empty variant is written as the default record's
            // id.
            return object ? object->GetId() : kDefaultRecordId;
        };
        const int32_t picture = idOf(firstValue);
        const int32_t placement = idOf(secondValue);
        action.OnProperty(kIdFirstValue, &picture, 0);
        action.OnProperty(kIdSecondValue, &placement, 0);
        // Formats before kFormatVersion71 are written without the rectangle and its flags.
        if (WrittenFormatVersion(action) >= kFormatVersion71) {
            action.OnProperty(kIdRectFlags, &rectFlags, 0);
            const int32_t words[kRectWords] = {rect.left, rect.top, rect.right, rect.bottom};
            action.OnProperty(kIdRect, words, kRectWords);
        }
    }
}

void CBckFmt::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (!value) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    switch (propertyId) {
        case kIdKindFlags:
            kindFlags = LoadValue<uint8_t>(value);
            // Overwrites values loaded earlier, which is why this property has to precede the
            // others.
            ResetForKind();
            break;
        case kIdColor:
            color = LoadValue<uint32_t>(value);
            break;
        case kIdFirstValue:
        case kIdSecondValue: {
            const int32_t number = LoadValue<int32_t>(value);
            XVariant& slot = propertyId == kIdFirstValue ? firstValue : secondValue;
            // The same number is a gradient value or a record id, depending on the kind read
            // before.
            if (Kind() == BV::kGradient) {
                slot = XVariant::InitInt(number);
            } else if (HoldsPicture() && factory) {
                // Pictures and placements are written before the fills that use them.
                const int32_t type =
                    propertyId == kIdFirstValue ? kTypePictureUrl : kTypePictureFmt;
                // An id the factory does not know leaves the slot as it is, so the default set by
                // ResetForKind remains.
                if (CDataCached* record = factory->FindCachedRecord(type, number)) {
                    slot.SetObject(record);
                }
            }
            break;
        }
        case kIdRectFlags:
            rectFlags = LoadValue<uint16_t>(value);
            break;
        case kIdRect: {
            int32_t words[kRectWords];
            // Only an array of exactly kRectWords values is taken; with another count the old
            // rectangle stays.
            if (extra == kRectWords && LoadArray(words, value, extra)) {
                rect = RECT{words[0], words[1], words[2], words[3]};
            }
            break;
        }
        default:
            break;
    }
}

void CBckFmt::AcceptAction(XAction& action)
{
    // Reports the picture and placement records as references before the base class takes its
    // turn. For other kinds the variants hold no records to report.
    if (HoldsPicture()) {
        for (const XVariant* value : {&firstValue, &secondValue}) {
            if (CDataUnknown* object =
                    value->GetObject() ? value->GetObject()->AsDataObject() : nullptr) {
                action.OnReference(object);
            }
        }
    }
    CDataCached::AcceptAction(action);
}

void CBckFmt::RemapReferences(XRefMapper& mapper)
{
    // The other kinds refer to no records, so nothing has to be mapped or filed anew.
    if (!HoldsPicture()) {
        return;
    }
    auto counterpart = [&mapper](const XVariant& value) {
        XObj* object = value.GetObject();
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        return data ? mapper.MapObject(data) : XPtr<CDataUnknown>();
    };
    // A fill without a picture of its own shows its cache's default picture.
    XPtr<CDataUnknown> picture = counterpart(firstValue);
    if (picture) {
        firstValue.SetObject(picture.Get());
    } else {
        firstValue.SetObject(DefaultPicture());
    }
    // The placement is a shared record too: left behind, the fill would be written with an id
    // that the target project does not hold.
    XPtr<CDataUnknown> placement = counterpart(secondValue);
    // Without a counterpart the variant is set to a null object, so the old placement is not kept.
    secondValue.SetObject(placement.Get());
    // The fill hashes by its picture: the cache files it anew.
    if (CDataFactory* factory = GetDataFactory()) {
        // Has to come after the new picture is set, because the hash is built from the address of
        // the picture the record holds at that moment.
        factory->NoteRecordChanged(*this);
    }
}

}  // namespace ywx
