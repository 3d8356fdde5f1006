/*
 * Moves an arrow between line styles and a shared record, and hashes and compares both forms so
 * that a style can be matched with an equal record. A style has two ends but the record only one:
 * reading takes the start arrow if its bit is set, else the end arrow, while GetName fills each
 * end that was requested. Kinds taken from a style go through StoredKind first, so both sides are
 * in the same form when they meet.
 */
#include "styles/CArrowFmt.h"

#include "core/ResultCodes.h"
#include "styles/CLineStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using L = CLineStyle;
constexpr uint32_t kArrowBits = L::kMaskStartArrow | L::kMaskEndArrow;

// Only the two shapes are kept; any other kind is an arrow head.
uint8_t StoredKind(int32_t kind)
{
    if (kind == CArrowFormat::kArrowNone || kind == CArrowFormat::kArrowSquare) {
        return static_cast<uint8_t>(kind);
    }
    return static_cast<uint8_t>(CArrowFormat::kArrowHead);
}

// The arrow a style's value is taken from: the start arrow when the style has it.
const CArrowFormat& ChosenArrow(const L& line)
{
    return (line.mask & L::kMaskStartArrow) ? line.startArrow : line.endArrow;
}

}  // namespace

CArrowFmt::CArrowFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CArrowFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CArrowFmt(owner, id);
}

void CArrowFmt::SetName(const XVariant& value)
{
    XPropT<L>* property = StylePropertyOf<L>(value);
    // With neither bit set, ChosenArrow would fall through to an end arrow that the style does not
    // set. Such a value is refused and the record stays as it was.
    if (!property || (property->GetMask() & kArrowBits) == 0) {
        SetLastError(kErrRefused);
        return;
    }
    const CArrowFormat& arrow = ChosenArrow(property->GetRecord());
    kind = StoredKind(arrow.kind);
    // An end without an arrow gets zero measures whatever the style held, since hashing and
    // comparison skip the measures for that kind.
    const bool measured = kind != CArrowFormat::kArrowNone;
    height = measured ? arrow.height : 0.0;
    length = measured ? arrow.length : 0.0;
    offset = measured ? arrow.offset : 0.0;
}

bool CArrowFmt::GetName(XVariant& out)
{
    XPropT<L>* property = StylePropertyOf<L>(out);
    if (!property) {
        return false;
    }
    L& line = property->GetRecord();
    // Must be read before the next line cuts the mask. Afterwards the mask holds the kept bits
    // plus the ends that were asked for.
    const uint32_t requested = line.mask & kArrowBits;
    line.mask &= kKeptBits;
    for (CArrowFormat* arrow : {&line.startArrow, &line.endArrow}) {
        const uint32_t bit = arrow == &line.startArrow ? L::kMaskStartArrow : L::kMaskEndArrow;
        if (requested & bit) {
            arrow->kind = kind;
            arrow->height = height;
            arrow->length = length;
            arrow->offset = offset;
        }
    }
    line.mask |= requested;
    SetMarkedMask(*property, (property->GetMarkedMask() & kKeptBits) | requested);
    return true;
}

bool CArrowFmt::IsEqualTo(XProperty* property)
{
    auto* typed = PropertyOver<L>(property);
    if (!typed) {
        return false;
    }
    const CArrowFormat& arrow = ChosenArrow(typed->GetRecord());
    if (StoredKind(arrow.kind) != kind) {
        return false;
    }
    return kind == CArrowFormat::kArrowNone ||
           (IsNearlyEqual(arrow.height, height) && IsNearlyEqual(arrow.length, length) &&
            IsNearlyEqual(arrow.offset, offset));
}

uint64_t CArrowFmt::HashProperty(XProperty& property)
{
    auto* typed = PropertyOver<L>(&property);
    if (!typed) {
        return 0;
    }
    const CArrowFormat& arrow = ChosenArrow(typed->GetRecord());
    const uint8_t stored = StoredKind(arrow.kind);
    CValueHash hash;
    hash.AddInt(stored);
    if (stored != CArrowFormat::kArrowNone) {
        hash.AddLength(arrow.height).AddLength(arrow.length).AddLength(arrow.offset);
    }
    return hash.Value();
}

uint64_t CArrowFmt::HashRecord(CDataCached& record)
{
    // The cast is unchecked, so the record must be a CArrowFmt. The order of the values has to
    // stay that of HashProperty, or a style and its equal record would hash differently.
    auto& r = static_cast<CArrowFmt&>(record);
    CValueHash hash;
    hash.AddInt(r.kind);
    if (r.kind != CArrowFormat::kArrowNone) {
        hash.AddLength(r.height).AddLength(r.length).AddLength(r.offset);
    }
    return hash.Value();
}

void CArrowFmt::WriteProperties(XAction& action)
{
    // The kind goes out before the measures because ReadProperty may zero them on a kind and skips
    // them while the kind is none.
    action.OnProperty(kIdKind, &kind, 0);
    const double measures[kMeasureCount] = {height, length, offset};
    action.OnProperty(kIdMeasures, measures, kMeasureCount);
}

void CArrowFmt::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (!value) {
        return;
    }
    switch (propertyId) {
        case kIdKind:
            kind = StoredKind(LoadValue<uint8_t>(value));
            if (kind == CArrowFormat::kArrowNone || kind == CArrowFormat::kArrowSquare) {
                height = length = offset = 0.0;
            }
            break;
        case kIdMeasures: {
            // Starting from the current values lets a short array replace only the leading ones:
            // with a count of 2, height and length change and offset stays. A count above three is
            // cut to three.
            double measures[kMeasureCount] = {height, length, offset};
            const int32_t taken = extra < kMeasureCount ? extra : kMeasureCount;
            if (kind == CArrowFormat::kArrowNone || taken <= 0 ||
                !LoadArray(measures, value, taken, static_cast<size_t>(taken))) {
                break;
            }
            height = measures[0];
            length = measures[1];
            offset = measures[2];
            break;
        }
        default:
            break;
    }
}

}  // namespace ywx
