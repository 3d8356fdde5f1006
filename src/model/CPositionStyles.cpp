/*
 * Reads and writes the style properties of a position. GetStyle takes the wanted fields from the
 * property's mask, decides whether the chart's restrictions apply, and hands over to a reader for
 * the kind, which fills the record and sets its mask to the fields given. SetStyle goes the other
 * way, turning values into shared records set by id and sending structural changes through the
 * hierarchy. Restricted values are computed on first need and kept behind validity marks; a
 * negative m_effectiveLayoutSource means not yet computed. Co-managed positions use the owner's
 * co-box for branch style and spacing.
 */
#include <bit>
#include <cstdint>
#include <typeinfo>

#include "core/CDataFactory.h"
#include "core/ChangeStamp.h"
#include "core/ExactCast.h"
#include "core/XProject.h"
#include "definitions/CDesignItem.h"
#include "definitions/CPositionDesign.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "model/CPosition.h"
#include "model/ModelSupport.h"
#include "model/SpacingReadPass.h"
#include "model/XChHierarchy.h"
#include "model/XChart.h"
#include "styles/BoxLayoutInstance.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CGroupLayout.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/IBoxLayoutService.h"
#include "styles/PropertyFields.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// With this flag set on the chart, GetStyle ignores the clamped request for every kind except
// branch spacing, and GetClampedLineStyle reports no fields.
constexpr uint32_t kChartFlagNoClamping = 0x2000;
// Placeholder of a branch style field that asks for no change.
constexpr int32_t kNoArrangementChange = 256;
// Flag word bit of a branch style whose branch holds groups.
constexpr int32_t kArrangementHoldsGroups = 0x100;
// Defined-fields words a position reports.
constexpr uint32_t kBranchDefined = 0x7;
constexpr uint32_t kSpacingDefined = 0x1F;
constexpr uint32_t kLineDefined = 0x3D;
constexpr uint32_t kPosLayoutDefinedBox = 0x3E7F8;
constexpr uint32_t kPosLayoutDefinedOther = 0x400;
constexpr uint32_t kPosLayoutStateFields = 0x302F0;
constexpr uint32_t kPosLayoutWordFields = 0xE10A;
constexpr uint32_t kLinePenFields = 0x0F;
// The fields each shared record of a position holds. A style that gives only some of them
// takes the others from the record the position holds now: the records take whole values only.
constexpr uint32_t kBoxFmtFields = 0x3D;
constexpr uint32_t kSpacingFmtFields = 0x0F;
constexpr uint32_t kShadowAllFields = 0x3F;
constexpr uint32_t kPenSolidWord = 0x12000;
// Fields of line and line-label styles that the connectors of a box take.
constexpr uint32_t kConnectorLineFields = 0x41;
// The co-box's background reports a following value of 0x80 for plain fills.
constexpr uint32_t kBackgroundFlagPlain = 0x80;
// The project's default picture is entry 0 of its picture records.
constexpr int32_t kDefaultPictureId = 0;

// Style field -> state bit pairs of the position layout.
struct SFieldBit {
    uint32_t field;
    uint32_t bit;
};
// These bits have a restricted form: ComputeEffectiveLayout takes each one either from the
// restrictions or from the state word. A new pair added here is picked up there, in GetPosLayoutOf
// and in SetPosLayout.
constexpr SFieldBit kLayoutStateBits[] = {
    {CPosLayout::kMaskFlag1000, kStateAutoHeight},
    {CPosLayout::kMaskFlag800, kStateAutoWidth},
    {CPosLayout::kMaskFlag1000000, kStateLayoutBit24},
    {CPosLayout::kMaskFlag2000000, kStateLayoutBit25},
    {CPosLayout::kMaskFlag200, kStateHidden},
    {CPosLayout::kMaskFlag400, kStatePictureHidden},
};
// These bits are read straight from the state word, restricted or not. SetPosLayout treats the
// collapsed bit and bit 20 apart from the others, because changing them has further effects.
constexpr SFieldBit kLayoutWordBits[] = {
    {CPosLayout::kMaskFlag100, kStateCollapsed},
    {CPosLayout::kMaskFlag2000, kStateBit13},
    {CPosLayout::kMaskFlag200000, kStateBit21},
    {CPosLayout::kMaskFlag100000, kStateBit20},
};

// The record of a property that the reads and writes below expect: the property classes of
// the kinds named are recognised by their exact class, as the boxes ask for them on every
// layout; any other class is cast as RecordOf does, so the answer is the same.
template <class T, int... Kinds>
T* RecordOfKinds(XProperty& property)
{
    const std::type_info& type = typeid(property);
    // Each kind is tried both plain and in its XPropAuto wrapper, so the two shadow kinds make
    // four comparisons before the general cast is used.
    if (((type == typeid(CPropT<T, Kinds>) || type == typeid(XPropAuto<CPropT<T, Kinds>>)) ||
         ...)) {
        return &static_cast<XPropT<T>&>(property).GetRecord();
    }
    return RecordOf<T>(property);
}

// Reads a style of the kind into a record through the position's own GetStyle, as
// GetRecordStyle does; the property class the kind makes is recognised by its exact class (the
// boxes read these styles on every layout), any other class is cast as before.
template <int Kind, class T>
bool ReadStyle(CPosition& position, T& record, bool clamped)
{
    // On entry the record's mask names the wanted fields, with 0 asking for all of them; on return
    // it names the fields obtained. A failed read sets it to 0, so a caller that looks only at the
    // mask takes no stale field for a fresh one.
    XPtr<XProperty> property;
    XPropT<T>* typed = nullptr;
    if (CreateProperty(&property, Kind)) {
        const XProperty& object = *property;
        const std::type_info& type = typeid(object);
        if (type == typeid(CPropT<T, Kind>) || type == typeid(XPropAuto<CPropT<T, Kind>>)) {
            typed = &static_cast<XPropT<T>&>(*property);
        } else {
            typed = dynamic_cast<XPropT<T>*>(property.Get());
        }
    }
    if (!typed) {
        record.mask = 0;
        return false;
    }
    typed->SetMask(record.mask);
    if (!static_cast<CDataHolded&>(position).GetStyle(*property, clamped ? 1 : 0)) {
        record.mask = 0;
        return false;
    }
    record.CopyFrom(typed->GetRecord());
    return true;
}

// The item that holds the style of a kind in a design's list for the box as a whole.
CDataUnknown* DesignStyleSource(XChBoxDesign* design, int kind, XPtr<XObj>& hold)
{
    constexpr int32_t kWholeBox = -1;
    // The item comes back as a raw pointer whose life depends on hold. Clearing hold first keeps
    // an earlier item from being mistaken for the answer when the search fails.
    hold.ResetObjectPtr();
    XPtr<XChDesignList> list;
    XPtr<XChDesignItem> item;
    if (!design || !design->FindDesignList(kWholeBox, list) || !list ||
        !list->FindItem(kind, item) || !item) {
        return nullptr;
    }
    hold = XPtr<XObj>(item.Root());
    return hold->AsDataObject();
}

// The chart's design of sub-chart boxes (type -49, id -41).
XPtr<XChBoxDesign> SubChartDesignOf(CDataUnknown* chart)
{
    constexpr int32_t kSubChartDesignId = -41;
    XPtr<CDataUnknown> found;
    if (!chart || !chart->FindObject(kTypeDesignMap, kSubChartDesignId, &found) || !found) {
        return XPtr<XChBoxDesign>();
    }
    // The chart keeps a sub-chart design there: one class comparison, not a search of the
    // design's bases on each spacing read of each box.
    return XPtr<XChBoxDesign>(CastVia<CSubChartDesign, XChBoxDesign>(found.Get()));
}

// The group distance a design item gives. Every position of a chart reads it from the same item
// of the chart's sub-chart design, so the last answer is kept under the item and its style
// stamp, which moves with every change (or possible change) of what the item holds; only the
// item class itself answers from its held style alone.
bool ReadGroupDistance(CDataUnknown& design, double& distance)
{
    struct SKept {
        const CDataUnknown* item = nullptr;
        uint64_t stamp = 0;
        bool found = false;
        double distance = 0.0;
    };
    // One answer is kept per thread, so reads on different threads need no lock for it. Reading
    // another item replaces the entry.
    thread_local SKept kept;
    auto* item =
        typeid(design) == typeid(CDesignItem) ? static_cast<CDesignItem*>(&design) : nullptr;
    if (item != nullptr && kept.item == item && kept.stamp == item->StyleStamp()) {
        // A kept miss is an answer as well: it returns false and leaves the caller's distance
        // alone, just as the full read does.
        if (kept.found) {
            distance = kept.distance;
        }
        return kept.found;
    }
    XPropAuto<CPropT<CSpacingStyle, kPropBranchSpacing>> fromDesign(
        CSpacingStyle::kMaskGrpDistance);
    // The item can answer without giving the group distance, so the mask is tested in addition to
    // the result.
    const bool found =
        design.GetStyle(fromDesign, 0) && (fromDesign.GetMask() & CSpacingStyle::kMaskGrpDistance);
    if (found) {
        distance = fromDesign.grpDistance;
    }
    if (item != nullptr) {
        // The stamp is taken after the read, so a stamp moved by the read itself still matches
        // next time. Items of other classes are never stored, because their answer may depend on
        // more than their stamp shows.
        kept = {item, item->StyleStamp(), found, fromDesign.grpDistance};
    }
    return found;
}

// The root as a box layout through its own cast, which every box layout answers: the same
// answer as a dynamic_cast, without a search of the model's bases on each style read.
XPtr<ywxl6::ILSBoxLayout> BoxLayoutOf(XObj* root)
{
    return XPtr<ywxl6::ILSBoxLayout>(root ? root->AsBoxLayout() : nullptr);
}

}  // namespace

// For this reader and those that follow, set the style's mask to the wanted fields before the call
// and look at it afterwards for the fields given. They all reach GetStyle through ReadStyle.
bool CPosition::GetBranchStyle(CBranchLayout& style, bool clamped)
{
    return ReadStyle<kPropBranchStyle>(*this, style, clamped);
}

bool CPosition::GetBranchSpacing(CSpacingStyle& style, bool clamped)
{
    return ReadStyle<kPropBranchSpacing>(*this, style, clamped);
}

bool CPosition::GetPositionLayout(CPosLayout& style, bool clamped)
{
    return ReadStyle<kPropPositionLayout>(*this, style, clamped);
}

bool CPosition::GetBoxStyle(CBoxStyle& style, bool clamped)
{
    return ReadStyle<kPropBoxStyle>(*this, style, clamped);
}

bool CPosition::GetBoxShadow(CShadowStyle& style, bool clamped)
{
    return ReadStyle<kPropBoxShadow>(*this, style, clamped);
}

bool CPosition::GetL6PositionStyle(CL6PosStyle& style, bool clamped)
{
    return ReadStyle<kPropL6PositionStyle>(*this, style, clamped);
}

// Wraps the layout in a style holding just the one field, interns it as a kTypeL6Root record and
// returns the record's id, or kTypeNone without a layout or factory. Any field other than
// kMaskBoxLayout is stored as the box's own layout.
int32_t CPosition::InternLayout(ywxl6::ILSBoxLayout* layout, uint32_t field, XPtr<CDataCached>* out)
{
    if (out) {
        out->ResetObjectPtr();
    }
    if (!layout || !GetDataFactory()) {
        return kTypeNone;
    }
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> style(field);
    if (field == CL6PosStyle::kMaskBoxLayout) {
        style.boxLayout = XPtr<ywxl6::ILSBoxLayout>(layout);
    } else {
        style.ownBoxLayout = XPtr<ywxl6::ILSBoxLayout>(layout);
    }
    const int32_t id = InternValue(&style, kTypeL6Root, out);
    style.boxLayout.ResetObjectPtr();
    style.ownBoxLayout.ResetObjectPtr();
    return id;
}

int32_t CPosition::CopyDefaultLayout(XPtr<CDataCached>* out)
{
    if (out) {
        out->ResetObjectPtr();
    }
    XProject* project = ProjectOf(this);
    XPtr<CDataCached> defaultLayout;
    if (!project || !project->GetDefaultBoxLayout(&defaultLayout)) {
        return kTypeNone;
    }
    auto layout = BoxLayoutOf(defaultLayout.Root());
    XPtr<ywxl6::ILSBoxLayout> copy;
    if (!layout || !layout->Clone(&copy) || !copy) {
        return kTypeNone;
    }
    // Only the clone is trimmed; the project's default layout keeps its empty rows and columns for
    // other users.
    copy->RemoveEmptyRowsAndColumns();
    return InternLayout(copy.Get(), CL6PosStyle::kMaskBoxLayout, out);
}

// The layout in the style is not handed out directly: the caller receives what
// MakeBoxLayoutInstance makes from it for this project.
bool CPosition::GetBoxLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool clamped)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
    if (!GetL6PositionStyle(style, clamped)) {
        return false;
    }
    XProject* project = ProjectOf(this);
    return MakeBoxLayoutInstance(project, style.boxLayout.Get(), out);
}

// Gives just the line fields that the chart's restrictions set. The answer is true even when there
// are none, so callers must go by the mask: it is 0 for chart or state flags that switch
// restrictions off, for unnumbered and group kinds, and without an active clamping.
bool CPosition::GetClampedLineStyle(CLineStyle& style)
{
    constexpr uint32_t kClampedLineFields = 0x31;
    style.mask = 0;
    if ((GetState(false) & kStateRefGroupMark2) ||
        (m_chart && (m_chart->GetChartFlags() & kChartFlagNoClamping)) ||
        IsUnnumberedOrGroupKind()) {
        return true;
    }
    XPtr<XObj> hold;
    XChClamping* clamping = ActiveClamping(hold);
    if (!clamping) {
        return true;
    }
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(0);
    clamping->UpdateDependentItems(line, this, -1);
    style.CopyFrom(line.GetRecord());
    style.mask = line.GetMask() & kClampedLineFields;
    return true;
}

// A clamping that is present but empty counts as none, which spares callers the restricted path.
// The returned pointer lives as long as hold keeps its reference.
XChClamping* CPosition::ActiveClamping(XPtr<XObj>& hold)
{
    hold.ResetObjectPtr();
    XPtr<XChClamping> clamping;
    if (!m_chart || m_chart->GetClamping(clamping) < 0 || !clamping ||
        clamping->IsEmptyClamping()) {
        return nullptr;
    }
    hold = XPtr<XObj>(clamping);
    return clamping.Get();
}

// Works out the layout, the state flags and the box size as the restrictions leave them; a null
// clamping gives the box's own values. It must have run before m_effectiveLayout, m_effectiveFlags
// or the effective offsets are read.
void CPosition::ComputeEffectiveLayout(XChClamping* clamping)
{
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> layout(0);
    if (clamping) {
        clamping->UpdateDependentItems(layout, this, -1);
    }
    // The property starts with an empty mask, so a set bit means that a restriction gave the
    // field. A null layout under a set bit still falls back to the box's own, and the source
    // becomes 1 for a restriction and 0 for the box.
    if ((layout.GetMask() & CL6PosStyle::kMaskBoxLayout) && layout.boxLayout) {
        m_effectiveLayout = layout.boxLayout;
        m_effectiveLayoutSource = 1;
    } else {
        m_effectiveLayout = BoxLayoutOf(m_boxLayout.Root());
        m_effectiveLayoutSource = 0;
    }
    layout.boxLayout.ResetObjectPtr();
    layout.ownBoxLayout.ResetObjectPtr();

    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> position(0);
    if (clamping) {
        clamping->UpdateDependentItems(position, this, -1);
    }
    const uint32_t state = GetState(false);
    const uint32_t given = position.GetMask();
    m_effectiveFlags = 0;
    for (const SFieldBit& pair : kLayoutStateBits) {
        // Each bit is chosen on its own. If the restrictions give only kMaskFlag200, the hidden
        // bit comes from them and the other bits of the table from the box's state.
        m_effectiveFlags |= ((given & pair.field) ? position.layoutFlags : state) & pair.bit;
    }
    // A size the restrictions give is kept apart unless it is the box's own to the bit; the
    // box offset is read for it otherwise, and every change of that drops the effective layout.
    const auto same = [](double a, double b) {
        // Comparing bit patterns treats 0.0 and -0.0 as different and a NaN as equal to itself, so
        // the box offset replaces the given size only when a reader could not tell them apart.
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    const bool boxOwn = same(position.boxSize.first, m_boxOffset.first) &&
                        same(position.boxSize.second, m_boxOffset.second) &&
                        same(position.boxExtra, m_boxOffsetExtra);
    if ((given & CPosLayout::kMaskBoxSize) && !boxOwn) {
        SOffsets& offsets = OwnOffsets();
        offsets.effective = position.boxSize;
        offsets.effectiveExtra = position.boxExtra;
        offsets.ownEffective = true;
    } else if (m_offsets) {
        // Clearing the mark matters when an earlier run stored a restricted size; without it
        // GetPosLayoutOf would go on giving that size. Nothing is created for a box that has no
        // offsets object.
        m_offsets->ownEffective = false;
    }
}

// Serves the restricted box style and box shadow, and no other kind. The clamping must not be
// null, as it is used without a test. The cache is filled with all fields whatever was asked, so a
// later read of different fields can use it while the valid mark stands.
bool CPosition::GetCachedStyle(XProperty& property, uint32_t asked, XPtr<XProperty>& cache,
                               bool& valid, XChClamping* clamping)
{
    const int kind = property.GetPropId();
    const uint32_t all = kind == kPropBoxStyle ? CBoxStyle::kAllFieldsMask : kShadowAllFields;
    if (!cache && !CreateProperty(&cache, kind)) {
        return false;
    }
    if (!valid) {
        cache->SetMask(0);
        if (kind == kPropBoxStyle) {
            ExportRecordFields(m_backgroundFmt.Get(), *cache, CBoxStyle::kMaskBackground);
            ExportRecordFields(m_boxFmt.Get(), *cache,
                   all & ~static_cast<uint32_t>(CBoxStyle::kMaskBackground));
        } else {
            ExportRecordFields(m_boxShadowFmt.Get(), *cache, all);
        }
        // The mask is widened to all fields before the restrictions are laid over the box's own
        // values, so that afterwards the whole record counts as filled.
        cache->SetMask(all);
        clamping->UpdateDependentItems(*cache, this, -1);
        valid = true;
    }
    const uint32_t fields = asked & all;
    if (fields == all) {
        property.Assign(cache.Get());
    } else {
        property.Merge(cache.Get(), fields);
    }
    SetDefinedFields(property, all);
    return true;
}

bool CPosition::GetStyle(XProperty& property, uint8_t flag)
{
    const int kind = property.GetPropId();
    // The incoming mask is the request and 0 stands for every field. It is saved here because the
    // same mask is cleared below and then reports what was found.
    uint32_t asked = property.GetMask();
    if (asked == 0) {
        asked = ~0U;
    }
    property.SetMask(0);
    // A branch style and a line shadow read the same under any restriction: they skip the
    // search for the chart's active one, which a layout would make for every box.
    if (kind == kPropBranchStyle) {
        return GetBranchStyleOf(property, asked);
    }
    if (kind == kPropLineShadow) {
        ExportRecordFields(m_lineShadowFmt.Get(), property, asked & kShadowAllFields);
        SetDefinedFields(property, kShadowAllFields);
        return true;
    }
    bool clamped = flag != 0;
    // Branch spacing keeps the caller's flag: for that kind it controls the gaps set to zero in
    // GetSpacingStyleOf and has nothing to do with the chart's clamping.
    if (kind != kPropBranchSpacing &&
        ((GetState(false) & kStateRefGroupMark2) ||
         (m_chart && (m_chart->GetChartFlags() & kChartFlagNoClamping)))) {
        clamped = false;
    }
    XPtr<XObj> hold;
    XChClamping* clamping = nullptr;
    if (clamped && IsHierarchyBox() && kind != kPropBranchSpacing) {
        clamping = ActiveClamping(hold);
        // Without an active clamping the effective values are the box's own. They are filled in
        // once here, and the read then continues as an unrestricted one.
        if (!clamping && m_effectiveLayoutSource < 0) {
            ComputeEffectiveLayout(nullptr);
        }
        clamped = clamping != nullptr;
    }
    switch (kind) {
        case kPropBoxStyle:
            if (clamping) {
                // Two steps: the cache supplies the fields, then GetBoxStyleOf runs with no fields
                // asked, which skips its export and only adjusts the fill flags and the default
                // picture.
                return GetCachedStyle(property, asked, Seldom().boxStyleCache, m_boxStyleValid,
                                      clamping) &&
                       GetBoxStyleOf(property, 0, false);
            }
            return GetBoxStyleOf(property, asked, clamped);
        case kPropBoxShadow:
            if (clamping) {
                return GetCachedStyle(property, asked, Seldom().boxShadowCache, m_boxShadowValid,
                                      clamping);
            }
            return GetShadowStyleOf(property, asked, clamped);
        case kPropLineStyle:
            return GetLineStyleOf(property, asked, clamped);
        case kPropBranchSpacing:
            return GetSpacingStyleOf(property, asked, clamped);
        case kPropPositionLayout:
            // The readers of position layout and L6 style get the presence of a clamping, not the
            // caller's flag, so a position that is no hierarchy box reads its unrestricted values
            // here.
            return GetPosLayoutOf(property, asked, clamping != nullptr);
        case kPropL6PositionStyle:
            return GetL6StyleOf(property, asked, clamping != nullptr);
        default:
            return false;
    }
}

bool CPosition::GetBoxStyleOf(XProperty& property, uint32_t asked, bool /*clamped*/)
{
    CBoxStyle* style = RecordOfKinds<CBoxStyle, kPropBoxStyle>(property);
    if (!style) {
        return false;
    }
    const uint32_t fields = asked & CBoxStyle::kAllFieldsMask;
    // An empty field set means that GetCachedStyle has filled the property already. Exporting or
    // redefining fields here would work against the restricted values.
    if (IsHierarchyBox() && fields == 0) {
        // The restricted style came from the cache; only the fill fix-up follows.
    } else if (IsHierarchyBox()) {
        ExportRecordFields(m_backgroundFmt.Get(), property, fields & CBoxStyle::kMaskBackground);
        ExportRecordFields(m_boxFmt.Get(), property,
               fields & ~static_cast<uint32_t>(CBoxStyle::kMaskBackground));
        SetDefinedFields(property, CBoxStyle::kAllFieldsMask);
    } else if (IsCoBox()) {
        // A co-box draws as a plain frame in the colour of its own box format.
        ExportRecordFields(m_boxFmt.Get(), property,
               fields & (CBoxStyle::kMaskPixelFrame | CBoxStyle::kMaskLineColor));
        uint32_t mask =
            style->mask | (fields & (CBoxStyle::kMaskPixelFrame | CBoxStyle::kMaskLineColor));
        if (fields & CBoxStyle::kMaskShape) {
            style->shape = CBoxStyle::kShapeRect;
            mask |= CBoxStyle::kMaskShape;
        }
        if (fields & CBoxStyle::kMaskFrameStyle) {
            style->frameStyle = CBoxStyle::kFrameNone;
            mask |= CBoxStyle::kMaskFrameStyle;
        }
        if (fields & CBoxStyle::kMaskLineStyle) {
            style->lineStyle = kPenSolidWord;
            mask |= CBoxStyle::kMaskLineStyle;
        }
        if (fields & CBoxStyle::kMaskBackground) {
            style->background = CBackgroundValue();
            mask |= CBoxStyle::kMaskBackground;
        }
        // The frame value exported above is overwritten with 0, so of the box format only the line
        // colour shows through in a co-box.
        if (fields & CBoxStyle::kMaskPixelFrame) {
            style->pixelFrame = 0;
        }
        // Dropping the picture lets the common step at the end put in the project's default
        // picture for co-boxes too.
        style->background.picture.ResetObjectPtr();
        style->mask = mask;
        SetDefinedFields(property, 0);
    } else {
        return false;
    }
    // This runs for both sorts of position and also after a cached read, but only when the
    // background is among the fields given.
    if ((style->mask & CBoxStyle::kMaskBackground) &&
        (style->background.kind == CBackgroundValue::kNone ||
         style->background.kind == CBackgroundValue::kSimpleColor)) {
        style->background.flags = kBackgroundFlagPlain;
    }
    if (!style->background.picture) {
        // A box without a picture of its own shows the project's default picture.
        CDataFactory* factory = GetDataFactory();
        style->background.picture = XPtr<XObj>(
            factory ? factory->FindCachedRecord(kTypePictureUrl, kDefaultPictureId) : nullptr);
    }
    return true;
}

bool CPosition::GetShadowStyleOf(XProperty& property, uint32_t asked, bool /*clamped*/)
{
    CShadowStyle* style = RecordOfKinds<CShadowStyle, kPropBoxShadow, kPropLineShadow>(property);
    if (!style) {
        return false;
    }
    const uint32_t fields = asked & kShadowAllFields;
    if (IsHierarchyBox()) {
        ExportRecordFields(m_boxShadowFmt.Get(), property, fields);
        SetDefinedFields(property, kShadowAllFields);
        return true;
    }
    if (IsCoBox()) {
        // A co-box has no shadow of its own.
        constexpr COLORREF kCoBoxHighlight = 0x00FFFFFF;
        style->style = 0;
        style->offsetX = 0;
        style->offsetY = 0;
        style->direction = 0;
        style->shadowColor = 0;
        style->hiliteColor = kCoBoxHighlight;
        style->mask = fields;
        SetDefinedFields(property, 0);
        return true;
    }
    // A position that is neither a hierarchy box nor a co-box has no shadow to report; the line
    // shadow is answered earlier, in GetStyle.
    return false;
}

bool CPosition::GetLineStyleOf(XProperty& property, uint32_t asked, bool clamped)
{
    CLineStyle* style = RecordOfKinds<CLineStyle, kPropLineStyle>(property);
    if (!style) {
        return false;
    }
    uint32_t collected = 0;
    // No record is read for the direction: it is reported as 0, and SetStyle likewise leaves it
    // out of the records.
    if (asked & CLineStyle::kMaskDirection) {
        style->direction = 0;
        collected |= CLineStyle::kMaskDirection;
    }
    const uint32_t pen =
        asked & kLinePenFields & ~static_cast<uint32_t>(CLineStyle::kMaskDirection);
    if (pen) {
        ExportRecordFields(m_lineFmt.Get(), property, pen);
        collected |= style->mask & pen;
        CPosition* owner = GetOwnerPosition();
        // A group shows the line width of its owner and keeps its other pen fields. The owner is
        // asked by the same kind of read, so a group owned by a group passes the question further
        // up. SetStyle accordingly stores no width on a group.
        if (IsGroup() && (collected & CLineStyle::kMaskWidth) && owner) {
            CLineStyle ownerStyle(CLineStyle::kMaskWidth);
            if (owner->GetRecordStyle(ownerStyle, kPropLineStyle, clamped ? 1 : 0) &&
                (ownerStyle.mask & CLineStyle::kMaskWidth)) {
                style->width = ownerStyle.width;
            }
        }
    }
    if (asked & CLineStyle::kMaskStartArrow) {
        ExportRecordFields(m_startArrowFmt.Get(), property, CLineStyle::kMaskStartArrow);
        collected |= style->mask & CLineStyle::kMaskStartArrow;
    }
    if (asked & CLineStyle::kMaskEndArrow) {
        ExportRecordFields(m_endArrowFmt.Get(), property, CLineStyle::kMaskEndArrow);
        collected |= style->mask & CLineStyle::kMaskEndArrow;
    }
    // The mask is replaced by the gathered fields, so a pen or arrow field that its record did not
    // supply is not reported.
    style->mask = collected;
    SetDefinedFields(property, kLineDefined);
    return true;
}

bool CPosition::GetBranchStyleOf(XProperty& property, uint32_t asked)
{
    CBranchLayout* style = RecordOfKinds<CBranchLayout, kPropBranchStyle>(property);
    if (!style) {
        return false;
    }
    // For a co-managed position the arrangement and displacement are those of the owner's co-box;
    // without a co-box the position answers for itself.
    CPosition* source = this;
    if (m_linkKind == kLinkCoManaged && GetOwnerPosition() && GetOwnerPosition()->m_coBox) {
        source = GetOwnerPosition()->m_coBox.Get();
    }
    uint32_t mask = 0;
    // Groups never report an assistant style, which matches SetBranchStyle, where that field is
    // dropped for them.
    if ((asked & CBranchLayout::kMaskAssistantStyle) && !IsGroup()) {
        style->assistantStyle = source->m_assistantArrangement;
        mask |= CBranchLayout::kMaskAssistantStyle;
    }
    if (asked & CBranchLayout::kMaskStyle) {
        // The value for a branch with groups, 0x100, equals 256, the placeholder for no change. A
        // style read from such a box and written back therefore leaves its arrangement alone in
        // SetBranchStyle.
        style->style = (source->m_stateBits & (kStateHasGroups | kStateCombined))
                           ? kArrangementHoldsGroups
                           : source->m_branchArrangement;
        mask |= CBranchLayout::kMaskStyle;
    }
    if (asked & CBranchLayout::kMaskDisplacement) {
        style->displacement = source->Offsets().assistant;
        mask |= CBranchLayout::kMaskDisplacement;
    }
    style->mask = mask;
    SetDefinedFields(property, kBranchDefined);
    return true;
}

bool CPosition::GetSpacingStyleOf(XProperty& property, uint32_t asked, bool clamped)
{
    CSpacingStyle* style = RecordOfKinds<CSpacingStyle, kPropBranchSpacing>(property);
    if (!style) {
        return false;
    }
    // Spacing is taken from the co-box for co-managed positions and from the owner for groups. The
    // zero gaps further down go by this position's own state and arrangement, not by the source's.
    CPosition* source = this;
    if (m_linkKind == kLinkCoManaged && GetOwnerPosition() && GetOwnerPosition()->m_coBox) {
        source = GetOwnerPosition()->m_coBox.Get();
    } else if (IsGroup() && GetOwnerPosition()) {
        source = GetOwnerPosition();
    }
    ExportRecordFields(source->m_spacingFmt.Get(), property, asked & CSpacingStyle::kAllFieldsMask);
    // The group distance belongs to the chart's sub-chart design and is thus shared by the
    // positions of the chart. During a read pass the design found is kept per chart and model
    // stamp, and a search that found none is kept too. Without a design the field stays out of the
    // mask unless the spacing record gave it.
    if (asked & CSpacingStyle::kMaskGrpDistance) {
        XPtr<XObj> hold;
        CDataUnknown* design = nullptr;
        CSpacingReadPass* pass = CSpacingReadPass::Current();
        const uint64_t stamp = pass != nullptr ? GetModelChangeStamp() : 0;
        if (pass == nullptr || !pass->Find(m_chartObject, stamp, design)) {
            design =
                DesignStyleSource(SubChartDesignOf(m_chartObject).Get(), kPropBranchSpacing, hold);
            if (pass != nullptr) {
                pass->Keep(m_chartObject, stamp, design, hold);
            }
        }
        if (design && ReadGroupDistance(*design, style->grpDistance)) {
            style->mask |= CSpacingStyle::kMaskGrpDistance;
        }
    }
    // Only values change here, not the mask. The two cases exclude each other: a box with groups
    // that is asked for the bottom gap has that one set to zero and its top gap left as read.
    if (clamped) {
        // Boxes holding groups and assistant branches keep no gap on the side that has none.
        if ((m_stateBits & (kStateHasGroups | kStateCombined)) &&
            (asked & CSpacingStyle::kMaskBottomSpacing)) {
            style->bottomSpacing = 0;
        } else if (IsAssistantsCode(m_branchArrangement) &&
                   (asked & CSpacingStyle::kMaskTopSpacing)) {
            style->topSpacing = 0;
        }
    }
    SetDefinedFields(property, kSpacingDefined);
    return true;
}

bool CPosition::GetPosLayoutOf(XProperty& property, uint32_t asked, bool clamped)
{
    CPosLayout* style = RecordOfKinds<CPosLayout, kPropPositionLayout>(property);
    if (!style) {
        return false;
    }
    uint32_t mask = 0;
    const uint32_t state = GetState(false);
    if (asked & kPosLayoutStateFields) {
        // The effective values may have been dropped since the last read, so they are computed
        // again before either the flags or the size below is taken from them.
        if (clamped && m_effectiveLayoutSource < 0) {
            XPtr<XObj> hold;
            ComputeEffectiveLayout(ActiveClamping(hold));
        }
        const uint32_t flags = clamped ? m_effectiveFlags : state;
        for (const SFieldBit& pair : kLayoutStateBits) {
            if (asked & pair.field) {
                // Only the bit of this pair is replaced. Bits of fields that were not asked for
                // keep what the caller had in the record.
                style->layoutFlags = (style->layoutFlags & ~pair.bit) | (flags & pair.bit);
                mask |= pair.field;
            }
        }
        if (asked & CPosLayout::kMaskBoxSize) {
            const bool box = IsHierarchyBox();
            const bool own = clamped && m_offsets && m_offsets->ownEffective;
            const bool boxOwn = clamped || box;
            // The size comes from one of three places: the effective offsets if a restriction gave
            // a size that differs from the box's own, else the box offset, else zero for an
            // unrestricted read of a position that is no hierarchy box.
            style->boxSize = own ? m_offsets->effective : boxOwn ? m_boxOffset : CPairD{};
            style->boxExtra = own ? m_offsets->effectiveExtra : boxOwn ? m_boxOffsetExtra : 0.0;
            mask |= CPosLayout::kMaskBoxSize;
        }
    }
    if (asked & CPosLayout::kMaskOrdinal) {
        // The ordinal field carries the link kind of the position, not its place among its
        // siblings.
        style->ordinal = m_linkKind;
        mask |= CPosLayout::kMaskOrdinal;
    }
    if (asked & kPosLayoutWordFields) {
        if (asked & CPosLayout::kMaskFlagsLowByte) {
            constexpr uint32_t kLowBits = kStateCommonBits;
            style->layoutFlags = (style->layoutFlags & ~kLowBits) | (state & kLowBits);
            mask |= CPosLayout::kMaskFlagsLowByte;
        }
        for (const SFieldBit& pair : kLayoutWordBits) {
            if (asked & pair.field) {
                style->layoutFlags = (style->layoutFlags & ~pair.bit) | (state & pair.bit);
                mask |= pair.field;
            }
        }
        // The combined bit and the combine number travel together under one mask field, which is
        // how SetPosLayout expects them when a box joins or leaves a combination.
        if (asked & CPosLayout::kMaskOrder) {
            style->layoutFlags = (style->layoutFlags & ~static_cast<uint32_t>(kStateCombined)) |
                                 (state & kStateCombined);
            style->order = m_combineNumber;
            mask |= CPosLayout::kMaskOrder;
        }
    }
    if (asked & CPosLayout::kMaskOffset) {
        style->offset = Offsets().branch;
        mask |= CPosLayout::kMaskOffset;
    }
    if (asked & CPosLayout::kMaskNumber) {
        style->number = m_groupIndex;
        mask |= CPosLayout::kMaskNumber;
    }
    style->mask = mask;
    uint32_t defined = IsHierarchyBox() ? kPosLayoutDefinedBox : kPosLayoutDefinedOther;
    // Twins do not define the order field, in line with SetPosLayout, which ignores it for them.
    if (state & kStateTwin) {
        defined &= ~static_cast<uint32_t>(CPosLayout::kMaskOrder);
    }
    SetDefinedFields(property, defined);
    return true;
}

bool CPosition::GetL6StyleOf(XProperty& property, uint32_t asked, bool clamped)
{
    CL6PosStyle* style = RecordOfKinds<CL6PosStyle, kPropL6PositionStyle>(property);
    if (!style) {
        return false;
    }
    uint32_t mask = 0;
    if (asked & CL6PosStyle::kMaskBoxLayout) {
        if (clamped) {
            if (m_effectiveLayoutSource < 0) {
                XPtr<XObj> hold;
                ComputeEffectiveLayout(ActiveClamping(hold));
            }
            // With a restriction the kept effective layout is given; otherwise the layout is taken
            // from the box's record on each read, so the kept one need not be up to date.
            style->boxLayout = m_effectiveLayout;
        } else {
            style->boxLayout = BoxLayoutOf(m_boxLayout.Root());
        }
        mask |= CL6PosStyle::kMaskBoxLayout;
    }
    if (asked & CL6PosStyle::kMaskOwnBoxLayout) {
        // The first layout found wins: the box's custom one, then the one from the design of its
        // level, then its ordinary box layout.
        style->ownBoxLayout = BoxLayoutOf(m_customBoxLayout ? m_customBoxLayout.Root() : nullptr);
        if (!style->ownBoxLayout) {
            style->ownBoxLayout = LevelDesignLayout();
        }
        if (!style->ownBoxLayout) {
            style->ownBoxLayout = BoxLayoutOf(m_boxLayout.Root());
        }
        mask |= CL6PosStyle::kMaskOwnBoxLayout;
    }
    style->mask = mask;
    constexpr uint32_t kDefinedCombined = 2;
    constexpr uint32_t kDefinedPlain = 1;
    SetDefinedFields(property, IsHierarchyBox()
                             ? ((m_stateBits & kStateCombined) ? kDefinedCombined : kDefinedPlain)
                             : 0);
    return true;
}

void CPosition::SetStyle(XProperty& property)
{
    // The mask as it came in is kept, because some cases narrow the property's mask for a single
    // step and have to restore it for the caller.
    const uint32_t mask = property.GetMask();
    // A read gives most boxes the very records they hold already. Where the intern's kept answer
    // for the style over the held record is that record, setting it would change nothing (the
    // format setter finds it held), and the set is left out.
    const auto setOver = [this, &property](CDataUnknown* held, int32_t propertyId, int32_t typeCode,
                                           uint32_t fields) {
        CDataFactory* factory = GetDataFactory();
        const uint32_t carried = property.GetMask();
        // The kept answer is asked for only when the box holds a record and the style carries at
        // least one of the wanted fields; in other cases the full interning path is taken.
        CDataCached* kept =
            held && factory && (carried & fields) != 0
                ? factory->KeptInternOver(&property, carried, held, typeCode, fields)
                : nullptr;
        if (!kept) {
            SetInternedProperty(&property, held, propertyId, typeCode, fields);
            return;
        }
        if (kept == held) {
            return;
        }
        // The kept answer is the record the interned set would look up again: it is taken as
        // that set takes it.
        const int32_t id = kept->GetId();
        // The scope must outlive the SetProperty call, which receives only the id; both therefore
        // stand in the same block.
        const CDataCacher::CInternedScope offered(*factory, kept, typeCode);
        SetProperty(propertyId, &id, 0);
    };
    switch (property.GetPropId()) {
        case kPropBoxStyle:
            if (IsHierarchyBox()) {
                // The fill and the rest of the box style live in two records, so one style can
                // replace either of them. Positions that are no hierarchy box take neither.
                setOver(m_backgroundFmt.Get(), kPosPropBackground, kTypeBckFmt,
                        mask & CBoxStyle::kMaskBackground);
                setOver(m_boxFmt.Get(), kPosPropBoxFmt, kTypeBoxFmt, kBoxFmtFields);
            }
            return;
        case kPropBoxShadow:
            if (IsHierarchyBox()) {
                setOver(m_boxShadowFmt.Get(), kPosPropBoxShadow, kTypeShadow, kShadowAllFields);
            }
            return;
        case kPropLineStyle: {
            uint32_t fields = mask & ~static_cast<uint32_t>(CLineStyle::kMaskDirection);
            if (IsGroup() && (fields & CLineStyle::kMaskWidth)) {
                // A group's width is its owner's, as GetLineStyleOf reads it, so it is not written
                // into the group's own line record.
                fields &= ~static_cast<uint32_t>(CLineStyle::kMaskWidth);
            }
            setOver(m_startArrowFmt.Get(), kPosPropStartArrow, kTypeArrowFmt,
                    fields & CLineStyle::kMaskStartArrow);
            setOver(m_endArrowFmt.Get(), kPosPropEndArrow, kTypeArrowFmt,
                    fields & CLineStyle::kMaskEndArrow);
            if (const uint32_t pen = fields & kLinePenFields) {
                // The line record needs all its fields: the ones not given come from the
                // current record, so a change of one field keeps the others.
                property.SetMask(pen);
                setOver(m_lineFmt.Get(), kPosPropLineFmt, kTypeLineFmt, kLinePenFields);
            }
            // The full mask returns before the connectors are served. They are offered the fields
            // as they came in, including a width that was held back from a group.
            property.SetMask(mask);
            PassToConnectors(property, mask & kConnectorLineFields);
            return;
        }
        case kPropLineShadow:
            setOver(m_lineShadowFmt.Get(), kPosPropLineShadow, kTypeShadow, kShadowAllFields);
            return;
        case kPropBranchStyle:
            SetBranchStyle(property);
            return;
        case kPropBranchSpacing:
            // Changing the group distance through one position changes it in the chart's sub-chart
            // design, and so for all positions that read it there. The mask is narrowed so that
            // the design takes nothing else, then put back for the box's own spacing.
            if (mask & CSpacingStyle::kMaskGrpDistance) {
                XPtr<XObj> hold;
                CDataUnknown* design = DesignStyleSource(SubChartDesignOf(m_chartObject).Get(),
                                                         kPropBranchSpacing, hold);
                if (design) {
                    property.SetMask(CSpacingStyle::kMaskGrpDistance);
                    design->SetStyle(&property);
                    property.SetMask(mask);
                }
            }
            // A group stores no spacing of its own, since a group with an owner reads the owner's.
            // A co-managed position passes the value on to the co-box.
            if (!IsGroup()) {
                CPosition* target = this;
                if (m_linkKind == kLinkCoManaged && GetOwnerPosition() &&
                    GetOwnerPosition()->m_coBox) {
                    target = GetOwnerPosition()->m_coBox.Get();
                }
                if (target == this) {
                    setOver(m_spacingFmt.Get(), kPosPropSpacing, kTypeSpacingFmt,
                            kSpacingFmtFields);
                } else {
                    target->SetInternedProperty(&property, m_spacingFmt.Get(), kPosPropSpacing,
                                                kTypeSpacingFmt, kSpacingFmtFields);
                }
            }
            return;
        case kPropPositionLayout:
            SetPosLayout(property);
            return;
        case kPropGroupLayout:
            SetGroupLayout(property);
            return;
        case kPropLineLabelStyle:
            // The box keeps nothing of a line label style; it only hands the permitted fields to
            // its connectors.
            PassToConnectors(property, mask & kConnectorLineFields);
            return;
        case kPropL6PositionStyle: {
            CL6PosStyle* style = RecordOf<CL6PosStyle>(property);
            if (!style || !IsHierarchyBox()) {
                return;
            }
            // The box takes the layout's record as it comes from the intern.
            const auto SetLayoutRecord = [this](CDataCached* record, int32_t propertyId) {
                const int32_t id = record->GetId();
                const CDataCacher::CInternedScope offered(*GetDataFactory(), record, kTypeL6Root);
                SetProperty(propertyId, &id, 0);
            };
            // The answer of the intern, kept for the style where it is kept; the cache's filing
            // keeps the record, and no reference more is held meanwhile.
            const auto SetInternedLayout = [&](ywxl6::ILSBoxLayout* layout, uint32_t field,
                                               int32_t propertyId, bool keep) {
                XPtr<CDataCached> held;
                // If interning fails, the box keeps the layout it had.
                if (InternLayout(layout, field, &held) == kTypeNone) {
                    return;
                }
                CDataCached* record = held.Get();
                held.ResetObjectPtr();
                if (keep) {
                    GetDataFactory()->KeepInternOver(&property, mask, nullptr, kTypeL6Root, field,
                                                     record);
                }
                SetLayoutRecord(record, propertyId);
            };
            if ((mask & CL6PosStyle::kMaskBoxLayout) && style->boxLayout) {
                // The box keeps the interned value of a normalised copy of the layout. Where
                // that copy would hold just what the layout holds, the layout is interned
                // itself, once the copy's id is taken up: same record, same ids after. A layout
                // given to many boxes is filed by the first and stands for its copy after.
                XPtr<ywxl6::ILSBoxLayout> copy;
                ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
                CDataUnknown* source = style->boxLayout->AsDataObject();
                CDataFactory* factory = GetDataFactory();
                // The shortcuts need the layout to belong to this position's own data factory; a
                // layout from elsewhere is always cloned.
                const bool ours = service && source && source->GetDataFactory() == factory;
                // A reader that keeps the style, and so its layout, unchanged while it gives it
                // to many boxes has the answer of the first kept: while no layout record has
                // come, gone or changed since, the copy would still hold what the layout holds
                // and intern to the same record, and only the copy's id is taken up again.
                CDataCached* kept =
                    ours ? factory->KeptInternOver(&property, mask, nullptr, kTypeL6Root,
                                                   CL6PosStyle::kMaskBoxLayout)
                         : nullptr;
                // The ways are tried from cheapest to dearest. A kept record counts only if the id
                // that a copy would have used can be taken up as well; if that fails, the
                // unchanged or filed layout is tried next, and last a trimmed clone. Each way ends
                // in setting the box layout by id.
                if (kept && factory->UseUpNextRecordId(kTypeL6Root)) {
                    SetLayoutRecord(kept, kPosPropBoxLayout);
                } else if (ours && (service->TakeUpUnchangedCopy(style->boxLayout.Get()) ||
                                    service->TakeUpCopyOfFiled(style->boxLayout.Get()))) {
                    SetInternedLayout(style->boxLayout.Get(), CL6PosStyle::kMaskBoxLayout,
                                      kPosPropBoxLayout, true);
                } else if (style->boxLayout->Clone(&copy) && copy) {
                    copy->RemoveEmptyRowsAndColumns();
                    SetInternedLayout(copy.Get(), CL6PosStyle::kMaskBoxLayout, kPosPropBoxLayout,
                                      false);
                }
            }
            if ((mask & CL6PosStyle::kMaskOwnBoxLayout) && style->ownBoxLayout) {
                XPtr<ywxl6::ILSBoxLayout> instance;
                // The own layout is stored as a derived layout, trimmed on that instance, so the
                // layout in the caller's style is not altered. Both layouts of one style can be
                // set in the same call.
                if (style->ownBoxLayout->CreateDerivedLayout(&instance, false) && instance) {
                    instance->RemoveEmptyRowsAndColumns();
                    SetInternedLayout(instance.Get(), CL6PosStyle::kMaskOwnBoxLayout,
                                      kPosPropCustomBoxLayout, false);
                }
            }
            return;
        }
        default:
            return;
    }
}

// Finds the chart's level design whose id equals the level of this box and derives a new layout
// from its own box layout. A missing chart, design or layout gives an empty pointer, on which
// GetL6StyleOf falls back to the plain box layout.
XPtr<ywxl6::ILSBoxLayout> CPosition::LevelDesignLayout()
{
    // Only a design the chart already has for the box's level counts; none is made here.
    XPtr<XIterator> designs;
    if (!m_chart) {
        return XPtr<ywxl6::ILSBoxLayout>();
    }
    m_chart->GetLevelDesigns(designs);
    const int32_t level = Level();
    XPtr<XObj> next;
    XPtr<XChBoxDesign> design;
    while (designs && designs->Next(next)) {
        CDataUnknown* data = next->AsDataObject();
        if (data && data->GetId() == level) {
            design = XPtr<XChBoxDesign>::Cast(next.Get());
        }
        // The iterator's object is released on each round; the design found has its own reference
        // and survives the end of the loop.
        next.ResetObjectPtr();
        if (design) {
            break;
        }
    }
    XPtr<XObj> hold;
    CDataUnknown* source = DesignStyleSource(design.Get(), kPropL6PositionStyle, hold);
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> item(CL6PosStyle::kMaskOwnBoxLayout);
    XPtr<ywxl6::ILSBoxLayout> instance;
    if (source && source->GetStyle(item, 0) && (item.GetMask() & CL6PosStyle::kMaskOwnBoxLayout) &&
        item.ownBoxLayout) {
        item.ownBoxLayout->CreateDerivedLayout(&instance, false);
    }
    item.boxLayout.ResetObjectPtr();
    item.ownBoxLayout.ResetObjectPtr();
    return instance;
}

void CPosition::PassToConnectors(XProperty& property, uint32_t fields)
{
    if (fields == 0) {
        return;
    }
    const uint32_t mask = property.SetMask(fields);
    for (auto& [id, connector] : m_connectors) {
        connector->SetStyle(&property);
        // A connector may change the mask while it takes the style, so the mask is set again for
        // the next one. The caller's mask comes back after the loop.
        property.SetMask(fields);
    }
    property.SetMask(mask);
}

void CPosition::SetBranchStyle(XProperty& property)
{
    CBranchLayout* style = RecordOf<CBranchLayout>(property);
    if (!style) {
        return;
    }
    CPosition* target = this;
    if (m_linkKind == kLinkCoManaged && GetOwnerPosition() && GetOwnerPosition()->m_coBox) {
        target = GetOwnerPosition()->m_coBox.Get();
    }
    // Where the branch goes on on a sub-chart, nothing of the style is taken here, the
    // displacement included.
    if (target->m_stateBits & kStateBranchOnSubChart) {
        return;
    }
    uint32_t mask = style->mask;
    // Fields that ask for no change are removed from a local mask, so the caller's property keeps
    // its own. The assistant style goes as well when this position is a group.
    if ((mask & CBranchLayout::kMaskAssistantStyle) &&
        (style->assistantStyle == kNoArrangementChange || IsGroup())) {
        mask &= ~static_cast<uint32_t>(CBranchLayout::kMaskAssistantStyle);
    }
    if ((mask & CBranchLayout::kMaskStyle) && style->style == kNoArrangementChange) {
        mask &= ~static_cast<uint32_t>(CBranchLayout::kMaskStyle);
    }
    // The arrangement codes change through the hierarchy, in every chart that shows the box.
    XChHierarchy* hierarchy = Hierarchy();
    auto* targetInterface = static_cast<detail::CPositionChAdaptor*>(target);
    if ((mask & CBranchLayout::kMaskAssistantStyle) && hierarchy) {
        hierarchy->SetPositionValue84(targetInterface, style->assistantStyle);
    }
    if ((mask & CBranchLayout::kMaskStyle) && hierarchy) {
        const int32_t code = style->style;
        CPosition* owner = target->GetOwnerPosition();
        // An assistants code is accepted only by a group, and only if its owner has no other
        // assistant group: with no owner, with no such group yet, or when the group is that one
        // itself. In any other case the code is dropped without an answer.
        if (IsAssistantsCode(code)) {
            if (target->IsGroup() &&
                (!owner || !owner->m_assistantGroup || owner->m_assistantGroup == target)) {
                hierarchy->SetArrangement(targetInterface, code, kNextFreeId);
            }
        } else {
            if (target->m_stateBits & kStateHasGroups) {
                const bool combined = (target->m_stateBits & kStateCombined) != 0;
                // The combine number is saved before the box leaves its combination, since the box
                // has to come back under the same number.
                const int32_t number = target->m_combineNumber;
                XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskOrder);
                // A combined box leaves its combination while its groups are dissolved and joins
                // again afterwards. With number 3, the first SetStyle carries no combined bit and
                // order -1, and the second carries the bit and order 3; both end in
                // SetNumberedGroup through SetPosLayout.
                if (combined) {
                    layout.layoutFlags = 0;
                    layout.order = -1;
                    target->SetStyle(layout);
                }
                hierarchy->SetGroup(targetInterface, false, code, kNextFreeId, 0);
                if (combined) {
                    layout.layoutFlags = kStateCombined;
                    layout.order = number;
                    target->SetStyle(layout);
                }
            } else if (target->IsGroup() && owner && owner->m_assistantGroup == target) {
                hierarchy->SetGroup(static_cast<detail::CPositionChAdaptor*>(owner), true,
                                    kNoArrangementChange, kNextFreeId, 0);
            }
            hierarchy->SetArrangement(targetInterface, code, kNextFreeId);
        }
    }
    // The displacement is a property of the target itself, so unlike the codes it is set even
    // without a hierarchy.
    if (mask & CBranchLayout::kMaskDisplacement) {
        target->SetProperty(kPosPropAssistantOffset, &style->displacement, kExtraFollowUp);
    }
}

void CPosition::SetPosLayout(XProperty& property)
{
    CPosLayout* style = RecordOf<CPosLayout>(property);
    if (!style) {
        return;
    }
    const uint32_t mask = style->mask;
    if (IsHierarchyBox()) {
        // All bit changes are gathered in a copy of the state word and written in one go, so a
        // change of several bits gives a single write of the word.
        uint32_t word = m_stateBits;
        for (const SFieldBit& pair : kLayoutStateBits) {
            if (mask & pair.field) {
                word = (word & ~pair.bit) | (style->layoutFlags & pair.bit);
            }
        }
        for (const SFieldBit& pair : kLayoutWordBits) {
            if (pair.bit == kStateCollapsed || pair.bit == kStateBit20) {
                continue;
            }
            if (mask & pair.field) {
                word = (word & ~pair.bit) | (style->layoutFlags & pair.bit);
            }
        }
        bool collapsed = (mask & CPosLayout::kMaskFlag100) != 0;
        // Acts only when bit 20 really changes: a word with the bit set and a style with it clear
        // differ, and the exclusive or flips the word to clear. Such a change also takes over the
        // style's collapsed bit and moves the branch offset back to zero.
        if ((mask & CPosLayout::kMaskFlag100000) && ((word ^ style->layoutFlags) & kStateBit20)) {
            word ^= kStateBit20;
            collapsed = true;
            const CPairD origin{};
            SetProperty(kPosPropBranchOffset, &origin, kExtraFollowUp);
        }
        // A co-managed position does not store the collapsed bit itself. If the style gives that
        // field, it is passed on below to the owner's co-box, whose own SetPosLayout call stores
        // it.
        if (collapsed && m_linkKind != kLinkCoManaged) {
            word = (word & ~static_cast<uint32_t>(kStateCollapsed)) |
                   (style->layoutFlags & kStateCollapsed);
        }
        SetProperty(kPosPropStateWord, &word, 0);
        if ((mask & CPosLayout::kMaskFlag100) && m_linkKind == kLinkCoManaged &&
            GetOwnerPosition() && GetOwnerPosition()->m_coBox) {
            XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> coBox(CPosLayout::kMaskFlag100);
            coBox.layoutFlags = style->layoutFlags & kStateCollapsed;
            GetOwnerPosition()->m_coBox->SetStyle(coBox);
        }
        if ((mask & CPosLayout::kMaskOrder) && (m_stateBits & kStateTwin) == 0) {
            // Joining or leaving a combined box is the hierarchy's edit in every chart.
            const bool on = (style->layoutFlags & kStateCombined) != 0;
            const bool changes = on != ((m_stateBits & kStateCombined) != 0);
            XChHierarchy* hierarchy = Hierarchy();
            // Leaving a combination needs no number, but joining one needs an order of 0 or more.
            // A style that asks for the present state changes nothing, even if its order differs.
            if (changes && (!on || style->order >= 0) && hierarchy) {
                hierarchy->SetNumberedGroup(static_cast<detail::CPositionChAdaptor*>(this), on,
                                            style->order);
            }
        }
        if (mask & CPosLayout::kMaskBoxSize) {
            SetProperty(kPosPropBoxOffset, &style->boxSize, kExtraFollowUp);
            SetProperty(kPosPropBoxOffsetExtra, &style->boxExtra, 0);
        }
    }
    // From here on the fields apply to groups and co-boxes as well: the branch offset and group
    // index to any position, the collapsed bit once more to co-boxes, which take no other state
    // bit.
    if (mask & CPosLayout::kMaskOffset) {
        SetProperty(kPosPropBranchOffset, &style->offset, kExtraFollowUp);
    }
    if (IsCoBox() && (mask & CPosLayout::kMaskFlag100)) {
        const uint32_t word = (m_stateBits & ~static_cast<uint32_t>(kStateCollapsed)) |
                              (style->layoutFlags & kStateCollapsed);
        SetProperty(kPosPropStateWord, &word, 0);
    }
    if (mask & CPosLayout::kMaskNumber) {
        SetProperty(kPosPropGroupIndex, &style->number, 0);
    }
}

// Positions that are no group ignore this style. The new arrangement is worked into the present
// state word and the result written as a whole, while the group spacing goes into the group slot
// property.
void CPosition::SetGroupLayout(XProperty& property)
{
    CGroupLayout* style = RecordOf<CGroupLayout>(property);
    if (!style || !IsGroup()) {
        return;
    }
    if (style->mask & CGroupLayout::kMaskArrangement) {
        const uint32_t word = CGroupLayout::ApplyArrangement(m_stateBits, style->arrangement);
        SetProperty(kPosPropStateWord, &word, 0);
    }
    if (style->mask & CGroupLayout::kMaskGroupSpacing) {
        SetProperty(kPosPropGroupSlot, &style->groupSpacing, 0);
    }
}

}  // namespace ywx
