/*
 * Moves a sub-chart's page setup between three forms: the style property, the shared record and
 * the stored properties. SetName takes a complete property into the record, and GetName fills the
 * fields a property asks for. HashProperty and HashRecord feed one hash function, and IsEqualTo
 * settles whether a property and a record match. WriteProperties and ReadProperty carry the record
 * to and from storage, where the paper code has to come before the custom size. CSubChartFmt0
 * supplies the default setup, with paper chosen by locale.
 */
#include "styles/CSubChartFmt.h"

#include <algorithm>

#include "core/CDataFactory.h"
#include "core/ResultCodes.h"
#include "storage/FormatIds.h"
#include "styles/CSubChartStyle.h"
#include "styles/FormatRecordSupport.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

using S = CSubChartStyle;

// The style fields behind the four 16-bit values, in stored order.
constexpr uint32_t kValueBits[CSubChartFmt::kValueCount] = {S::kMaskPageAcross, S::kMaskPageDown,
                                                            S::kMaskScale2, S::kMaskScale1};
// Runs parallel to kValueBits: entry i of both must name the same field. Note that scale2 comes
// before scale1, so values[2] is scale2 and values[3] is scale1.
constexpr int32_t S::*kValueFields[CSubChartFmt::kValueCount] = {&S::pageAcross, &S::pageDown,
                                                                 &S::scale2, &S::scale1};
constexpr int kScaleValue = 3;

constexpr int16_t kDefaultValues[CSubChartFmt::kValueCount] = {1, 1, 100, 100};
// The long side comes first, in inches: 297 mm / 25.4 = 11.69 and 210 mm / 25.4 = 8.27.
constexpr CPairD kA4Landscape{11.692913385826772, 8.267716535433072};
constexpr CPairD kLetterLandscape{11.0, 8.5};

XPropT<S>* SubChartOf(XProperty* property)
{
    return KindPropertyOf<S, kPropSubChartStyle>(property);
}

// Leaves out custom size, page margins and page overlap, so setups that differ only there share a
// hash and IsEqualTo has to tell them apart. A field added here must also be one that IsEqualTo
// compares, or equal setups could hash differently.
uint64_t HashPage(uint16_t flags, int16_t orientation, int16_t paperCode, const CQuadD& margins,
                  const CPairD& paper, const int16_t (&values)[CSubChartFmt::kValueCount])
{
    CValueHash hash;
    // Callers pass the flags unfiltered. Masking them here keeps bits that IsEqualTo ignores from
    // changing the hash.
    hash.AddInt(flags & CSubChartFmt::kStyleFlags).AddInt(orientation).AddInt(paperCode);
    hash.AddLength(margins.left).AddLength(margins.top).AddLength(margins.right);
    hash.AddLength(margins.bottom).AddLength(paper.first).AddLength(paper.second);
    for (int16_t value : values) {
        hash.AddInt(value);
    }
    return hash.Value();
}

}  // namespace

CSubChartFmt::CSubChartFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CSubChartFmt::Create(CDataUnknown* owner, int32_t id)
{
    auto* record = new CSubChartFmt(owner, id);
    // Files of older formats do not store the fourth value.
    CDataFactory* factory = record->GetDataFactory();
    // Without a factory, or with a format id of 0 or less, the fourth value stays 0. The scale set
    // here is only a starting value, which ReadProperty replaces if kIdValue3 does arrive.
    if (factory && factory->IsRecordingSuspended()) {
        const int32_t formatId = factory->GetLoadFormatId();
        if (formatId > 0 && RoundDownToOneMod4(formatId) < kFirstFormatWithScale) {
            record->values[kScaleValue] = kOldFileScale;
        }
    }
    return record;
}

void CSubChartFmt::SetName(const XVariant& value)
{
    XPropT<S>* property = KindPropertyOf<S, kPropSubChartStyle>(value);
    // The record has no mask of its own to mark a field as unset, so a property lacking even one
    // bit of kRecordBits is refused before anything is changed.
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    const S& page = property->GetRecord();
    // Only the style's bits are replaced. With flags 0x0407 and options 0x0010, the kept part is
    // 0x0404 and the result is 0x0414.
    flags = static_cast<uint16_t>((flags & ~kStyleFlags) | (page.options & kStyleFlags));
    margins = page.margins;
    paper = page.pairA;
    orientation = static_cast<int16_t>(page.orientation);
    paperCode = static_cast<int16_t>(page.paperSize);
    customSize = page.paperExtent;
    pageMargins = page.pageMargins;
    pageOverlap = page.pageOverlap;
    for (int i = 0; i < kValueCount; ++i) {
        values[i] = static_cast<int16_t>(page.*kValueFields[i]);
    }
}

// On entry the property's mask says which fields are wanted; on return it says which were filled.
// Bits outside kRecordBits are dropped from the request, and fields not asked for keep their old
// contents.
bool CSubChartFmt::GetName(XVariant& out)
{
    XPropT<S>* property = KindPropertyOf<S, kPropSubChartStyle>(out);
    if (!property) {
        return false;
    }
    S& page = property->GetRecord();
    const uint32_t requested = page.mask & kRecordBits;
    page.mask = 0;
    if (requested & S::kMaskCenterHorizontally) {
        page.SetCenterHorizontally((flags & S::kOptionCenterHorizontally) != 0);
    }
    if (requested & S::kMaskCenterVertically) {
        page.SetCenterVertically((flags & S::kOptionCenterVertically) != 0);
    }
    if (requested & S::kMaskPageOptions) {
        // Replaces the page options as a group and leaves the centring bits alone, since those
        // answer to their own two mask bits.
        page.options = (page.options & ~S::kPageOptionsMask) | (flags & S::kPageOptionsMask);
    }
    if (requested & S::kMaskMargins) {
        page.margins = margins;
    }
    if (requested & S::kMaskPairA) {
        page.pairA = paper;
    }
    if (requested & S::kMaskSubChartPair) {
        page.subChartPair = secondPair;
    }
    if (requested & S::kMaskOrientation) {
        page.orientation = orientation;
    }
    if (requested & S::kMaskPaper) {
        page.paperSize = paperCode;
        page.paperExtent = customSize;
    }
    if (requested & S::kMaskPageMargins) {
        page.pageMargins = pageMargins;
    }
    if (requested & S::kMaskPageOverlap) {
        page.pageOverlap = pageOverlap;
    }
    for (int i = 0; i < kValueCount; ++i) {
        if (requested & kValueBits[i]) {
            page.*kValueFields[i] = values[i];
        }
    }
    page.mask = requested;
    SetMarkedMask(*property, kRecordBits);
    return true;
}

// Compares the whole setup without looking at the property's mask, so the property should have all
// its fields set, as SetName demands.
bool CSubChartFmt::IsEqualTo(XProperty* property)
{
    XPropT<S>* typed = SubChartOf(property);
    if (!typed) {
        return false;
    }
    const S& page = typed->GetRecord();
    // Integers are narrowed to 16 bits as SetName narrows them, so a property still matches the
    // record that was filled from it.
    if ((flags & kStyleFlags) != (page.options & kStyleFlags) ||
        !StyleValueEqual(margins, page.margins) || !StyleValueEqual(paper, page.pairA) ||
        orientation != static_cast<int16_t>(page.orientation) ||
        paperCode != static_cast<int16_t>(page.paperSize) ||
        !StyleValueEqual(pageMargins, page.pageMargins) ||
        !IsNearlyEqual(pageOverlap, page.pageOverlap)) {
        return false;
    }
    // The size means something only beside a custom paper code. SetName copies it for any paper,
    // so a leftover size must not make two setups differ.
    if (page.paperSize == S::kPaperCustom && !StyleValueEqual(customSize, page.paperExtent)) {
        return false;
    }
    for (int i = 0; i < kValueCount; ++i) {
        if (values[i] != static_cast<int16_t>(page.*kValueFields[i])) {
            return false;
        }
    }
    return true;
}

uint64_t CSubChartFmt::HashProperty(XProperty& property)
{
    XPropT<S>* typed = SubChartOf(&property);
    if (!typed) {
        return 0;
    }
    const S& page = typed->GetRecord();
    // The values are gathered in stored order and narrowed to 16 bits, the form in which
    // HashRecord passes them; another order would give the same setup another hash.
    int16_t pageValues[kValueCount];
    for (int i = 0; i < kValueCount; ++i) {
        pageValues[i] = static_cast<int16_t>(page.*kValueFields[i]);
    }
    return HashPage(static_cast<uint16_t>(page.options), static_cast<int16_t>(page.orientation),
                    static_cast<int16_t>(page.paperSize), page.margins, page.pairA, pageValues);
}

uint64_t CSubChartFmt::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CSubChartFmt&>(record);
    return HashPage(r.flags, r.orientation, r.paperCode, r.margins, r.paper, r.values);
}

void CSubChartFmt::WriteProperties(XAction& action)
{
    action.OnProperty(kIdFlags, &flags, 0);
    const double marginValues[] = {margins.left, margins.top, margins.right, margins.bottom};
    // The last argument is the number of array elements, and 0 marks a single value.
    action.OnProperty(kIdMargins, marginValues, 4);
    const double paperValues[] = {paper.first, paper.second};
    action.OnProperty(kIdPaper, paperValues, 2);
    action.OnProperty(kIdOrientation, &orientation, 0);
    action.OnProperty(kIdPaperCode, &paperCode, 0);
    // Must follow the paper code, because ReadProperty accepts a custom size only while the code
    // it holds is kPaperCustom.
    if (paperCode == S::kPaperCustom) {
        const double custom[] = {customSize.first, customSize.second};
        action.OnProperty(kIdCustomSize, custom, 2);
    }
    const double pageValues[] = {pageMargins.left, pageMargins.top, pageMargins.right,
                                 pageMargins.bottom};
    action.OnProperty(kIdPageMargins, pageValues, 4);
    action.OnProperty(kIdPageOverlap, &pageOverlap, 0);
    const int32_t valueIds[kValueCount] = {kIdValue0, kIdValue1, kIdValue2, kIdValue3};
    for (int i = 0; i < kValueCount; ++i) {
        action.OnProperty(valueIds[i], &values[i], 0);
    }
}

// A null value or an unknown id is ignored, and an array that LoadArray rejects leaves its field
// as it was.
void CSubChartFmt::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (!value) {
        return;
    }
    double quad[4];
    double pair[2];
    switch (propertyId) {
        case kIdFlags:
            flags = static_cast<uint16_t>((flags & ~kStyleFlags) |
                                          (LoadValue<uint16_t>(value) & kStyleFlags));
            break;
        case kIdMargins:
            if (LoadArray(quad, value, extra)) {
                margins = {quad[0], quad[1], quad[2], quad[3]};
            }
            break;
        case kIdPaper:
            if (LoadArray(pair, value, extra)) {
                paper = {pair[0], pair[1]};
            }
            break;
        case kIdOrientation:
            orientation = LoadValue<int16_t>(value);
            break;
        case kIdPaperCode:
            paperCode = LoadValue<int16_t>(value);
            // Clears any size read earlier, so a record with a standard paper holds none. A new
            // record starts with code 0, which is kPaperCustom.
            if (paperCode != S::kPaperCustom) {
                customSize = {};
            }
            break;
        case kIdCustomSize:
            if (paperCode == S::kPaperCustom && LoadArray(pair, value, extra)) {
                customSize = {pair[0], pair[1]};
            }
            break;
        case kIdPageMargins:
            if (LoadArray(quad, value, extra)) {
                pageMargins = {quad[0], quad[1], quad[2], quad[3]};
            }
            break;
        case kIdPageOverlap:
            pageOverlap = LoadValue<double>(value);
            break;
        case kIdValue0:
        case kIdValue1:
        case kIdValue2:
        case kIdValue3:
            // The ids are 0x10 apart, so kIdValue2 gives (0xC2 - 0xA2) / 0x10 = 2, the slot of
            // scale2.
            values[(propertyId - kIdValue0) / (kIdValue1 - kIdValue0)] = LoadValue<int16_t>(value);
            break;
        default:
            break;
    }
}

CSubChartFmt0::CSubChartFmt0(CDataUnknown* owner, XIFHolder* host)
    : CSubChartFmt(owner, kDefaultRecordId)
{
    // 0x233 sets both centring options, the two page centring bits (0x10 and 0x20) and
    // kPageUniformMasterElements (0x200).
    flags = kDefaultFlags;
    margins = {kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
    orientation = S::kOrientationLandscape;
    const bool metric = IsMetricLocale(host ? host->GetLocaleInfoIf() : nullptr);
    paperCode = static_cast<int16_t>(metric ? S::kPaperA4 : S::kPaperLetter);
    const CPairD landscape = metric ? kA4Landscape : kLetterLandscape;
    // The constants are landscape pairs; portrait would swap them, turning letter paper from (11,
    // 8.5) into (8.5, 11). The orientation must be set before this line.
    paper = orientation == S::kOrientationLandscape ? landscape
                                                    : CPairD{landscape.second, landscape.first};
    std::copy(kDefaultValues, kDefaultValues + kValueCount, values);
}

CDataCached* CSubChartFmt0::CreateDefault(CDataUnknown* owner, XIFHolder* host)
{
    return new CSubChartFmt0(owner, host);
}

}  // namespace ywx
