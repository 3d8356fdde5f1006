/*
 * Applies numbered property changes to a position in a chart and writes the position's state out
 * to an action. SetPropertyById reads a raw value by property id and hands it to a setter, which
 * usually compares it with the field, records old and new with the factory, stores it and sends
 * change notices. Some setters also pass the change to the twin, the owner's children or the
 * assistant group, and many of these follow-ups are skipped during a replay. The Write methods
 * emit references, properties and children, and choose ids by format version. For old versions the
 * references must go first, because they create the legacy layout that the properties look up.
 */
#include <cstring>

#include "core/XProject.h"
#include "model/CPosition.h"
#include "model/ModelSupport.h"
#include "model/XChart.h"
#include "styles/CBoxFmt.h"
#include "styles/CBranchLayout.h"
#include "styles/CL5PosStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/IBoxLayoutService.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Chart properties a position sets: the ring link of two positions.
constexpr int32_t kChartPropRingLink = 150;
// Arrangement codes whose change resizes boxes rather than moving branches.
constexpr int32_t kFirstBoxArrangement = 14;
// Both ends of the range are included, so codes 14 and 19 count as box arrangements.
constexpr int32_t kLastBoxArrangement = 19;

// SetBranchArrangement asks this for both the old and the new code. One match is enough to
// announce a box size change instead of a mere branch change.
bool ResizesBoxes(int32_t code)
{
    return (code >= kFirstBoxArrangement && code <= kLastBoxArrangement) ||
           code == CBranchLayout::kBranchSuperiorBoxAssistants ||
           code == CBranchLayout::kBranchBoxAssistants;
}

// Copying the bytes lets the value sit at an unaligned address and avoids reading it through a
// pointer of the wrong type. The pointer must not be null and must lead to at least four bytes.
int32_t ReadInt(const void* value)
{
    int32_t out = 0;
    std::memcpy(&out, value, sizeof(out));
    return out;
}

double ReadDouble(const void* value)
{
    double out = 0;
    std::memcpy(&out, value, sizeof(out));
    return out;
}

// Expects two doubles side by side, the first member before the second. Callers in this code also
// pass the address of a CPairD, so that type must keep this layout.
CPairD ReadPair(const void* value)
{
    double both[2] = {0, 0};
    std::memcpy(both, value, sizeof(both));
    return CPairD{both[0], both[1]};
}

// The comparison is exact, without tolerance: 1.0 and 1.0000001 count as a change and lead to a
// record and a notice.
bool SamePair(const CPairD& a, const CPairD& b)
{
    return a.first == b.first && a.second == b.second;
}

// A missing record is written as kTypeNone, the same id that SetFormat and SetBoxLayout take as
// "no record".
int32_t IdOf(const XPtr<CDataCached>& record)
{
    return record ? record->GetId() : kTypeNone;
}

}  // namespace

// The property id decides how the bytes behind value are read: as an integer, a double, a pair of
// doubles, a pair of pointers or the object itself. A property that does not fit the position's
// kind is mostly ignored and still returns 0. Unknown ids go to CDataHolded.
int32_t CPosition::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Only the touch property works without a value. The other cases read through the pointer, so
    // a null ends here, before the base class is asked.
    if (!value && propertyId != kPosPropTouch) {
        return 0;
    }
    CDataFactory* factory = GetDataFactory();
    switch (propertyId) {
        case kPosPropState:
            // The plain state property passes on just the bits in kStateLow24Bits. The state word
            // property below passes the whole word, so bits outside that mask can only arrive
            // there.
            SetState(static_cast<uint32_t>(ReadInt(value)) & kStateLow24Bits, extra);
            return 0;
        case kPosPropStateWord:
            SetState(static_cast<uint32_t>(ReadInt(value)), extra);
            return 0;
        case kPosPropBoxOffset:
            if (IsHierarchyBox()) {
                const CPairD pair = ReadPair(value);
                if (SamePair(pair, m_boxOffset)) {
                    return 0;
                }
                if (factory) {
                    // The address of the field is passed as the old value, so the change must be
                    // recorded before the assignment overwrites it. The other setters keep the
                    // same order.
                    factory->RecordValueChange(this, propertyId, &m_boxOffset, &pair, kPairCount,
                                               kPairCount);
                }
                m_boxOffset = pair;
                NotifyChanged(this, kChangedBoxContent);
                InvalidateLayoutCache();
            }
            return 0;
        case kPosPropBranchOffset:
            SetPair(propertyId, &SOffsets::branch, value, kChangedBranch);
            return 0;
        case kPosPropAssistantOffset: {
            const CPairD pair = ReadPair(value);
            // SetPair makes the same test, but the early return is needed here too. Without it an
            // unchanged offset would still run through all of the owner's listed children below.
            if (SamePair(pair, Offsets().assistant)) {
                return 0;
            }
            SetPair(propertyId, &SOffsets::assistant, value, kChangedBranch);
            CPosition* owner = GetOwnerPosition();
            // A co-box hands its assistant offset on to the owner's listed children. Each child
            // gets the pair through its own setter, so a child that already has it stops at the
            // comparison above.
            if (!IsReplaying() && IsCoBox() && owner) {
                for (size_t i = owner->OrdinaryStart(); i < owner->m_children.size(); ++i) {
                    if (owner->IsListed(owner->m_children[i])) {
                        owner->m_children[i]->SetProperty(propertyId, &pair, kExtraFollowUp);
                    }
                }
            }
            return 0;
        }
        case kPosPropAssistantArrangement:
            SetAssistantArrangement(ReadInt(value));
            return 0;
        case kPosPropBranchArrangement:
            SetBranchArrangement(ReadInt(value), extra);
            return 0;
        case kPosPropBoxShadow:
        case kPosPropBackground:
        case kPosPropBoxFmt:
            if (IsHierarchyBox()) {
                // The field and the type code are chosen from the same id and must stay in step:
                // the type code decides among which records SetFormat looks up the id.
                XPtr<CDataCached>& field = propertyId == kPosPropBoxShadow    ? m_boxShadowFmt
                                           : propertyId == kPosPropBackground ? m_backgroundFmt
                                                                              : m_boxFmt;
                const int32_t type = propertyId == kPosPropBoxShadow    ? kTypeShadow
                                     : propertyId == kPosPropBackground ? kTypeBckFmt
                                                                        : kTypeBoxFmt;
                SetFormat(propertyId, field, type, value);
            }
            return 0;
        case kPosPropSpacing:
            if (IsGroup()) {
                SetGroupSpacing(ReadInt(value));
            } else {
                SetFormat(propertyId, m_spacingFmt, kTypeSpacingFmt, value);
            }
            return 0;
        case kPosPropLineShadow:
            SetFormat(propertyId, m_lineShadowFmt, kTypeShadow, value);
            return 0;
        case kPosPropLineFmt:
            SetFormat(propertyId, m_lineFmt, kTypeLineFmt, value);
            return 0;
        case kPosPropStartArrow:
            SetFormat(propertyId, m_startArrowFmt, kTypeArrowFmt, value);
            return 0;
        case kPosPropEndArrow:
            SetFormat(propertyId, m_endArrowFmt, kTypeArrowFmt, value);
            return 0;
        case kPosPropLegacyLayout:
            // SetLegacyLayout stores the layout without recording a change, so it is admitted only
            // while recording is suspended.
            if (IsRecordingSuspended(this) && IsHierarchyBox()) {
                SetLegacyLayout(ReadInt(value));
            }
            return 0;
        case kPosPropGroupIndex:
            if (IsHierarchyBox()) {
                SetGroupIndex(propertyId, ReadInt(value));
            }
            return 0;
        case kPosPropGroupSlot:
            // Group index and group slot share the field m_groupIndex. A hierarchy box uses it
            // under the first id, a group under the second, and the group only while its state
            // shows the slot bit. Code that clears both must therefore reset the slot before the
            // bit.
            if (IsGroup() && (GetState(false) & kStateGroupSlot)) {
                SetGroupIndex(propertyId, ReadInt(value));
            }
            return 0;
        case kPosPropBoxLayout:
            if (IsHierarchyBox()) {
                SetBoxLayout(propertyId, m_boxLayout, value);
            }
            return 0;
        case kPosPropCustomBoxLayout:
            if (IsHierarchyBox()) {
                SetBoxLayout(propertyId, m_customBoxLayout, value);
            }
            return 0;
        case kPosPropTouch:
            // Records an entry without old or new value. ChangeMembership uses this to leave one
            // mark per layout item.
            if (factory) {
                factory->RecordValueChange(this, propertyId, nullptr, nullptr, 0, 0);
            }
            NotifyChanged(this, kChangedBoxContent);
            return 0;
        case kPosPropBoxOffsetExtra: {
            const double extraOffset = ReadDouble(value);
            if (!IsHierarchyBox() || extraOffset == m_boxOffsetExtra) {
                return 0;
            }
            if (factory) {
                factory->RecordValueChange(this, propertyId, &m_boxOffsetExtra, &extraOffset, 0, 0);
            }
            m_boxOffsetExtra = extraOffset;
            NotifyChanged(this, kChangedBoxContent);
            InvalidateLayoutCache();
            return 0;
        }
        case kPosPropCombineNumber:
            if (IsHierarchyBox()) {
                SetCombineNumber(ReadInt(value));
            }
            return 0;
        case kPosPropMembership: {
            // A position leaving or coming back: its counterpart here ends a ring link.
            auto* object = static_cast<CDataUnknown*>(const_cast<void*>(value));
            // Here value is the object itself, not the address of a pointer to it. An extra of 1
            // means the object is removed, and other values mean it is added.
            const int32_t type = object->GetTypeCode();
            if (IsHierarchyBox() &&
                (type == kTypeFieldDef || type == kTypeProfile || type == kTypeCriteria)) {
                ChangeMembership(object, extra == 1);
                return 0;
            }
            if (!IsHierarchyBox() || type != kTypePosition || !m_chartObject) {
                return 0;
            }
            auto* other = static_cast<CPosition*>(object);
            CPosition* counterpart = other->FindPositionInChart(m_chartObject);
            if (counterpart && counterpart->IsHierarchyBox()) {
                // Packs two ids into one 64-bit value, this position's in the upper half and the
                // other's in the lower. Ids 3 and 5 give 3 * 4294967296 + 5 = 12884901893. The
                // step through uint32_t keeps a negative id from spreading its sign bits over the
                // upper half.
                const int64_t pair = (static_cast<int64_t>(static_cast<uint32_t>(GetId())) << 32) |
                                     static_cast<uint32_t>(other->GetId());
                m_chartObject->SetProperty(kChartPropRingLink, &pair, 0);
            }
            return 0;
        }
        case kPosPropReparent:
            Reparent(value);
            return 0;
        case kPosPropPlaceAfter:
        case kPosPropPlaceBefore:
            // These ids place a child position only when extra says so. With another type code in
            // extra, the base class handles them.
            if (extra != kTypePosition) {
                return CDataHolded::SetPropertyById(propertyId, value, extra);
            }
            PlaceChild(propertyId, value, extra);
            return 0;
        default:
            return CDataHolded::SetPropertyById(propertyId, value, extra);
    }
}

// Adds an object to the layout of this box or removes it, by letting the layout service swap the
// layout in a style and setting that style. Only one of the two layouts, shared or own, is changed
// per call.
void CPosition::ChangeMembership(CDataUnknown* object, bool remove)
{
    const bool combined = (m_stateBits & kStateCombined) != 0;
    // The own layout is the target when the box has a custom layout, or when an object is added to
    // a combined box. Removing from a combined box without a custom layout works on the ordinary
    // box layout instead.
    const uint32_t field = m_customBoxLayout || (!remove && combined)
                               ? CL6PosStyle::kMaskOwnBoxLayout
                               : CL6PosStyle::kMaskBoxLayout;
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    if (remove && combined && !m_customBoxLayout && service) {
        // Each item of the combined box's own layout that shows the object leaves a mark, so
        // that undo and the box's partners see one change per item.
        CL6PosStyle own(CL6PosStyle::kMaskOwnBoxLayout);
        // If the own layout cannot be read the count is 0, so no marks are made and the removal
        // goes on.
        const int32_t items = GetL6PositionStyle(own, false) && own.ownBoxLayout
                                  ? service->CountItemsShowing(own.ownBoxLayout.Get(), object)
                                  : 0;
        for (int32_t i = 0; i < items; ++i) {
            SetProperty(kPosPropTouch, nullptr, 0);
        }
    }
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> changed(field);
    if (!service || !GetL6PositionStyle(changed, false) || !(changed.mask & field)) {
        changed.boxLayout.ResetObjectPtr();
        changed.ownBoxLayout.ResetObjectPtr();
        return;
    }
    // The service replaces the style's layout by a changed copy; the other field stays out.
    changed.mask = field;
    // A key of -1 means that the service named no neighbouring item, and then no text style is
    // taken over.
    int32_t firstKey = -1;
    int32_t secondKey = -1;
    const int32_t replaced =
        service->FindLayoutItemPosition(&changed, object, !remove, &firstKey, &secondKey);
    if (replaced & field) {
        // The service reports one key for the box layout and one for the own layout. Key and
        // layout must come from the same side, or the key would be looked up in the wrong layout.
        const bool first = field == CL6PosStyle::kMaskBoxLayout;
        const int32_t key = first ? firstKey : secondKey;
        ywxl6::ILSBoxLayout* layout = first ? changed.boxLayout.Get() : changed.ownBoxLayout.Get();
        if (key != -1 && layout) {
            const int32_t shownId = service->GetFieldIdAt(layout, key);
            // The object itself can be what is shown at the key, and it has nothing to take over
            // from itself.
            if (shownId != kTypeNone && shownId != object->GetId()) {
                TakeNeighbourTextStyles(object->GetId(), shownId);
            }
        }
        SetStyle(changed);
    }
    changed.boxLayout.ResetObjectPtr();
    changed.ownBoxLayout.ResetObjectPtr();
    // The notice does not depend on whether the layout was replaced: a removal that reaches this
    // point sends it even when the service changed nothing.
    if (remove && !IsReplaying()) {
        NotifyChanged(this, kChangedBoxContent);
    }
}

// Copies text style and text shadow from the neighbour's field format to that of the given field.
// Both formats must already exist, and if either is missing nothing happens.
void CPosition::TakeNeighbourTextStyles(int32_t fieldId, int32_t neighbourId)
{
    auto target = m_fieldFormats.find(fieldId);
    auto source = m_fieldFormats.find(neighbourId);
    if (target == m_fieldFormats.end() || source == m_fieldFormats.end()) {
        return;
    }
    // A field format answers the picture look (picture style and picture shadow) only for a
    // picture field, and the text look only for a text field.
    auto holdsPicture = [](CDataUnknown* format) {
        XPropAuto<CPropT<CQvImageStyle, kPropImageStyle>> picture(CQvImageStyle::kAllFieldsMask);
        if (format->GetStyle(picture, 0)) {
            return true;
        }
        XPropAuto<CPropT<CShadowStyle, kPropPictureShadow>> shadow(CShadowStyle::kAllFieldsMask);
        return format->GetStyle(shadow, 0);
    };
    // A picture field and a text field do not share the text's slant, underline and colour.
    const bool oneIsPicture = holdsPicture(target->second) != holdsPicture(source->second);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kAllFieldsMask);
    if (source->second->GetStyle(text, 0)) {
        if (oneIsPicture) {
            // Clearing the bits keeps these three attributes from being set on the target, while
            // the rest of the style is still copied.
            text.SetMask(text.GetMask() & ~static_cast<uint32_t>(CTextStyle::kMaskItalic |
                                                                 CTextStyle::kMaskUnderline |
                                                                 CTextStyle::kMaskColor));
        }
        if (text.GetMask() != 0) {
            target->second->SetStyle(text);
        }
    }
    // The text shadow is copied without regard to oneIsPicture, unlike the three text attributes
    // above.
    XPropAuto<CPropT<CShadowStyle, kPropTextShadow>> shadow(CShadowStyle::kAllFieldsMask);
    if (source->second->GetStyle(shadow, 0) && shadow.GetMask() != 0) {
        target->second->SetStyle(shadow);
    }
}

// Takes a layout record of the old kind, converts it and stores the interned result as the box
// layout. If the id is 0, the record is not found or the conversion fails, the present layout
// stays as it is.
void CPosition::SetLegacyLayout(int32_t recordId)
{
    XPtr<CDataCached> legacy;
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    if (recordId == 0 || !service || !FindObjectTyped(kTypeBoxLayout, recordId, legacy)) {
        return;
    }
    XPtr<ywxl6::ILSBoxLayout> converted;
    XPtr<CDataCached> record;
    // The order of the tests matters: a layout is interned only after a conversion that succeeded
    // and gave a result. The field is assigned from record, the interned record, not from the
    // converted layout.
    if (!service->ConvertLegacyLayout(legacy.Get(), &converted) || !converted ||
        InternLayout(converted.Get(), CL6PosStyle::kMaskBoxLayout, &record) == kTypeNone) {
        return;
    }
    m_boxLayout = record;
    NotifyChanged(m_chartObject, kChangedLayoutSource);
    NotifyChanged(m_chartObject, kChangedStructure);
    NotifyChanged(this, kChangedBoxContent);
    InvalidateLayoutCache();
}

void CPosition::SetGroupSpacing(int32_t recordId)
{
    // A group keeps no spacing of its own: a format read for it fills the gap its owner's
    // spacing leaves open.
    CPosition* owner = GetOwnerPosition();
    XPtr<CDataCached> format;
    if (!owner || recordId == kTypeNone || !FindObjectTyped(kTypeSpacingFmt, recordId, format)) {
        return;
    }
    XPropAuto<CPropT<CSpacingStyle, kPropBranchSpacing>> spacing(CSpacingStyle::kAllFieldsMask);
    if (!owner->GetStyle(spacing, 0)) {
        return;
    }
    // The owner's arrangement decides which gap counts: the top spacing for assistants, the bottom
    // spacing otherwise. An owner in an ordinary arrangement with a bottom spacing of 0 takes the
    // format, while one with a bottom spacing of 6 keeps its own.
    const bool assistants = IsAssistantsCode(owner->m_branchArrangement);
    if ((assistants && spacing.topSpacing == 0) || (!assistants && spacing.bottomSpacing == 0)) {
        // The mask is opened to all fields again before the format is read. The variant wraps
        // spacing itself, so the style set on the owner is what spacing holds after GetName.
        spacing.SetMask(CSpacingStyle::kAllFieldsMask);
        XVariant target = XVariant::InitObject(&spacing);
        format->GetName(target);
        owner->SetStyle(spacing);
    }
}

// Shared setter for the offset pairs, with the member pointer naming the pair. The old value is
// read through Offsets(), and OwnOffsets() is called only for a real change, so setting an equal
// pair never reaches it.
void CPosition::SetPair(int32_t id, CPairD SOffsets::*field, const void* value, uint32_t change)
{
    const CPairD pair = ReadPair(value);
    if (SamePair(pair, Offsets().*field)) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, id, &(Offsets().*field), &pair, kPairCount, kPairCount);
    }
    OwnOffsets().*field = pair;
    NotifyChanged(this, change);
}

// Each kind of position accepts different bits: a hierarchy box a wide set, a co-box only the
// collapse bit, a group only its side bits. For the remaining bound kinds the call does nothing.
void CPosition::SetState(uint32_t value, int32_t /*extra*/)
{
    CDataFactory* factory = GetDataFactory();
    // A reader sets the word before the box is added and bound, while it has no link kind yet;
    // binding reads the twin mark from it, so the word is kept as read.
    if (m_linkKind == kLinkUnbound && IsNotAttached()) {
        m_stateBits = value;
        SyncSplitMark();
        return;
    }
    if (IsHierarchyBox()) {
        SetHierarchyState(value);
        return;
    }
    if (IsCoBox()) {
        const uint32_t bit = value & kStateCollapsed;
        if ((m_stateBits & kStateCollapsed) == bit) {
            return;
        }
        // Only the collapse bit is taken from the new value, and the other bits of the co-box
        // stay, whatever the caller sent.
        const uint32_t word = (m_stateBits & ~static_cast<uint32_t>(kStateCollapsed)) | bit;
        if (factory) {
            factory->RecordValueChange(this, kPosPropStateWord, &m_stateBits, &word, 0, 0);
        }
        m_stateBits = word;
        NotifyChanged(this, kChangedCollapse);
        if (CPosition* owner = GetOwnerPosition()) {
            for (size_t i = owner->OrdinaryStart(); i < owner->m_children.size(); ++i) {
                CPosition* child = owner->m_children[i];
                if (owner->IsListed(child)) {
                    // The child's word is built from its own bits, so only its collapse bit can
                    // change. A bound child that already agrees returns early from its setter.
                    const uint32_t childWord =
                        (child->m_stateBits & ~static_cast<uint32_t>(kStateCollapsed)) | bit;
                    child->SetProperty(kPosPropStateWord, &childWord, 0);
                }
            }
        }
        return;
    }
    if (IsGroup()) {
        const uint32_t bits = value & kStateSideBits;
        if ((m_stateBits & kStateSideBits) == bits) {
            return;
        }
        // When the slot bit is about to flip, the group's index is cleared to -1 first. This has
        // to happen before the word is stored, because the slot property is accepted only while
        // the state still shows the bit.
        if ((GetState(false) & kStateGroupSlot) && !IsReplaying() &&
            ((m_stateBits ^ bits) & kStateGroupSlot)) {
            const int32_t none = -1;
            SetProperty(kPosPropGroupSlot, &none, 0);
        }
        // The new word consists of the kept bits and the side bits. Bits outside both masks are
        // dropped from the old word.
        const uint32_t word = (m_stateBits & kStateGroupKeep) | bits;
        if (factory) {
            factory->RecordValueChange(this, kPosPropStateWord, &m_stateBits, &word, 0, 0);
        }
        m_stateBits = word;
        ChildrenChanged();
        NotifyChanged(GetOwnerPosition(), kChangedGroupSides);
        NotifyChanged(this, kChangedBoxSize);
    }
}

// Works out which bits changed and sends the notices for each of them. Most of this runs before
// the new word is stored, so code called from here still finds the old bits in m_stateBits.
void CPosition::SetHierarchyState(uint32_t value)
{
    const uint32_t bits = value & kStateHierarchyBits;
    const uint32_t old = m_stateBits;
    if ((old & kStateHierarchyBits) == bits) {
        return;
    }
    const uint32_t word = (old & kStateHierarchyKeep) | bits;
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kPosPropStateWord, &m_stateBits, &word, 0, 0);
    }
    // Holds a one for each bit that differs. Old bits 6 and new bits 3 give 6 ^ 3 = 5, so just the
    // bits 4 and 1 are acted on and the shared bit 2 is left alone.
    const uint32_t d = (old ^ bits) & kStateHierarchyBits;
    // Copies one bit straight into the twin's word, without a record and without the twin's own
    // setter, so the twin does not send the change back. Only the collapse bit, bit 13 and the
    // combined bit are mirrored this way.
    auto setTwinBit = [this, bits](uint32_t bit) {
        if (m_twin) {
            m_twin->m_stateBits = (m_twin->m_stateBits & ~bit) | (bits & bit);
            m_twin->SyncSplitMark();
        }
    };
    const int32_t zero = 0;
    auto resetLineConnector = [this, &zero] {
        auto it = m_connectors.find(kLineConnectorId);
        if (it != m_connectors.end()) {
            it->second->SetProperty(kConnectorPropRouting, &zero, 0);
        }
    };
    if (d & kStateHidden) {
        NotifyChanged(m_chartObject, kChangedStructure);
        NotifyChanged(this, kChangedBranch);
        InvalidateLayoutCache();
    }
    if (d & kStateFixedSizeBits) {
        NotifyChanged(this, kChangedBoxSize);
        InvalidateLayoutCache();
    }
    if (d & kStatePictureHidden) {
        NotifyChanged(this, kChangedBoxContent);
        InvalidateLayoutCache();
    }
    if (d & kStateCollapsed) {
        NotifyChanged(this, kChangedCollapse);
        setTwinBit(kStateCollapsed);
        NotifyChanged(m_twin, kChangedCollapse);
    }
    if (d & kStateBit13) {
        NotifyChanged(m_chartObject, kChangedStructure);
        setTwinBit(kStateBit13);
    }
    // The connector's routing is set to 0 while bit 20 is set in m_stateBits, whichever way the
    // bit goes. When the bit is being cleared, that means here, before the word is stored; when it
    // is being set, it means after the store further down.
    if ((d & kStateBit20) && (old & kStateBit20)) {
        resetLineConnector();
    }
    if (d & kStateBit20) {
        // m_stateBits still holds the old word here, so this asks whether the box was collapsed
        // before the change.
        if ((m_stateBits & kStateCollapsed) == 0) {
            NotifyChanged(this, kChangedCollapse);
        }
        NotifyChanged(this, kChangedBoxContent);
    }
    if (d & kStateCombined) {
        setTwinBit(kStateCombined);
        if (m_twin) {
            NotifyChanged(m_twin->GetOwner(), kChangedCombine);
        }
        CPosition* owner = GetOwnerPosition();
        NotifyChanged(GetOwner(), kChangedCombine);
        if (owner && owner->m_twin) {
            NotifyChanged(owner->m_twin, kChangedCombine);
        }
    }
    m_stateBits = word;
    SyncSplitMark();
    ChildrenChanged();
    if ((d & kStateBit20) && (word & kStateBit20)) {
        resetLineConnector();
    }
    // A combined box needs a number: -1 becomes 0, and a number such as 4 is kept. Ending the
    // combination sets -1 again. The number goes through SetProperty and gets a record of its own,
    // so a replay does not derive it again.
    if ((d & kStateCombined) && !IsReplaying()) {
        int32_t number = -1;
        if (word & kStateCombined) {
            number = m_combineNumber == -1 ? 0 : m_combineNumber;
        }
        SetProperty(kPosPropCombineNumber, &number, 0);
    }
}

// Sets how assistants are arranged and passes the code to the twin, the assistant group and, from
// a co-box, the owner's children. A group ignores the property, as its code comes from its branch
// arrangement.
void CPosition::SetAssistantArrangement(int32_t value)
{
    if (IsGroup()) {
        return;
    }
    // A code that is no assistants arrangement is not refused but replaced by the one-column-left
    // arrangement, so the field stays within the assistants codes.
    const int32_t code =
        IsAssistantsCode(value) ? value : CBranchLayout::kBranchOneColumnLeftAssistants;
    if (code == m_assistantArrangement) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kPosPropAssistantArrangement, &m_assistantArrangement,
                                   &code, 0, 0);
    }
    // The store must come before the code is passed on. The assistant group may send the same code
    // back to this position, and the comparison above then ends the exchange.
    m_assistantArrangement = code;
    if (m_twin) {
        m_twin->m_assistantArrangement = code;
    }
    if (!IsReplayingAny()) {
        if (m_assistantGroup) {
            m_assistantGroup->SetProperty(kPosPropBranchArrangement, &code, 0);
        }
        CPosition* owner = IsCoBox() ? GetOwnerPosition() : nullptr;
        if (owner) {
            for (size_t i = owner->OrdinaryStart(); i < owner->m_children.size(); ++i) {
                owner->m_children[i]->SetProperty(kPosPropAssistantArrangement, &code, 0);
            }
        }
    }
    NotifyTwin(kChangedBranch);
}

// Changes the arrangement of the branch below this position. Besides the code it resets the
// assistant offset, moves a group between ordinary and assistant use, passes a co-box's code on,
// and brings the children's link kinds and group numbers into line.
void CPosition::SetBranchArrangement(int32_t value, int32_t /*extra*/)
{
    int32_t code = value;
    // Only a group may carry an assistants code. For other positions it turns into 0.
    if (!IsGroup() && IsAssistantsCode(code)) {
        code = 0;
    }
    const int32_t old = m_branchArrangement;
    if (code == old) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    // A new arrangement drops the first half of the assistant offset and keeps the second: {12, 5}
    // becomes {0, 5}.
    const CPairD offset{0, Offsets().assistant.second};
    SetProperty(kPosPropAssistantOffset, &offset, kExtraFollowUp);
    auto record = [&] {
        if (factory) {
            factory->RecordValueChange(this, kPosPropBranchArrangement, &m_branchArrangement, &code,
                                       0, 0);
        }
    };
    if (IsGroup()) {
        const bool toAssistants = IsAssistantsCode(code);
        const bool fromAssistants = IsAssistantsCode(old);
        CPosition* owner = GetOwnerPosition();
        // Keeps a reference to this group over the time between DetachChild and AttachChild, while
        // the owner's list does not hold it.
        XPtr<CPosition> hold(this);
        CDataUnknown* toFront[2] = {this, nullptr};
        if (toAssistants != fromAssistants && owner) {
            // PlaceChild ignores the owner's assistant group. The move to the front is therefore
            // made before the detach when the group turns into assistants, and after the attach
            // when it stops being assistants.
            if (!IsReplaying() && toAssistants) {
                const uint32_t word = m_stateBits & ~kStateSideBits;
                SetProperty(kPosPropStateWord, &word, 0);
                owner->SetProperty(kPosPropPlaceAfter, toFront, kTypePosition);
            }
            // The detach runs under the old code and the attach under the new one. Both fields are
            // assigned in between, so the owner never holds the group while its code changes kind.
            owner->DetachChild(this);
        }
        record();
        // In a group the two arrangement fields carry the same code.
        m_assistantArrangement = code;
        m_branchArrangement = code;
        if (toAssistants != fromAssistants && owner) {
            owner->AttachChild(this);
            if (!IsReplaying() && fromAssistants) {
                owner->SetProperty(kPosPropPlaceAfter, toFront, kTypePosition);
            }
        }
        if (!IsReplaying() && toAssistants && owner) {
            // The owner takes over the code as its assistant arrangement and may send it back to
            // its assistant group. That call ends at the comparison with the old code, since the
            // new one is already stored.
            owner->SetProperty(kPosPropAssistantArrangement, &code, 0);
        }
    } else {
        record();
        m_branchArrangement = code;
        if (m_twin) {
            m_twin->m_branchArrangement = code;
        }
        if (!IsReplaying() && IsCoBox()) {
            // A co-managers code stays with the co-box, and the owner's listed children get 0 in
            // its place.
            const int32_t passed = IsCoManagersCode(code) ? 0 : code;
            // Both sides are served: the owner of this co-box and, if there is a twin, the twin's
            // owner. Either can be null and is then skipped.
            for (CPosition* owner :
                 {GetOwnerPosition(), m_twin ? m_twin->GetOwnerPosition() : nullptr}) {
                if (!owner) {
                    continue;
                }
                for (size_t i = owner->OrdinaryStart(); i < owner->m_children.size(); ++i) {
                    if (owner->IsListed(owner->m_children[i])) {
                        owner->m_children[i]->SetProperty(kPosPropBranchArrangement, &passed, 0);
                    }
                }
            }
        }
    }
    if (!IsReplaying()) {
        const bool intoAssistants = IsAssistantsCode(code) && !IsAssistantsCode(old);
        // Only a change across the border counts: old code special, new code not. Changing between
        // two ordinary codes leaves the children's link kinds alone.
        const bool outOfSpecial = IsNotKind20Or21(code) && !IsNotKind20Or21(old);
        for (size_t i = OrdinaryStart(); i < m_children.size(); ++i) {
            CPosition* child = m_children[i];
            if (child->m_linkKind == kLinkGroup || child->m_linkKind == kLinkCoBox) {
                continue;
            }
            if (intoAssistants) {
                child->m_linkKind = kLinkAssistant;
            } else if (outOfSpecial) {
                child->m_linkKind = kLinkSubordinate;
            }
        }
        if (IsGroupedCode(code) && !m_children.empty()) {
            // The children are numbered from a copy of the list, which does not change meanwhile.
            RenumberGroups(std::vector<CPosition*>(m_children.begin(), m_children.end()),
                           GroupSizeOf(code));
        } else if (IsGroupedCode(old)) {
            // Leaving a grouped arrangement sets each child's group index back to -1. The loop
            // runs over a copy because the child's setter reports to the owner while the loop is
            // under way.
            const int32_t none = -1;
            const std::vector<CPosition*> children(m_children.begin(), m_children.end());
            for (CPosition* child : children) {
                child->SetProperty(kPosPropGroupIndex, &none, 0);
            }
        }
    }
    NotifyTwin(ResizesBoxes(old) || ResizesBoxes(code) ? kChangedBoxSize : kChangedBranch);
}

// Points one format field at the record with the given id and sends the notices that suit the
// property. An id that leads to no record acts like kTypeNone and empties the field.
void CPosition::SetFormat(int32_t id, XPtr<CDataCached>& field, int32_t typeCode, const void* value)
{
    const int32_t recordId = ReadInt(value);
    // An interned record is held by the factory's register: a set that finds the record the box
    // holds already, as most of a read's do, takes no reference.
    CDataCached* interned = nullptr;
    XPtr<CDataCached> found;
    if (recordId != kTypeNone) {
        CDataFactory* factory = GetDataFactory();
        interned = factory ? factory->InternedRecord(typeCode, recordId) : nullptr;
        if (!interned) {
            FindObjectTyped(typeCode, recordId, found);
        }
    }
    // Records are compared by address, not by content.
    if ((interned ? interned : found.Get()) == field.Get()) {
        return;
    }
    if (interned) {
        found = XPtr<CDataCached>(interned);
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, id, field.Get(), found.Get());
    }
    // The former record is kept in a local, since the box format case below still compares it with
    // the new one after the field has changed.
    XPtr<CDataCached> old = field;
    field = found;
    switch (id) {
        case kPosPropBoxShadow:
        case kPosPropBackground:
            NotifyChanged(this, kChangedBoxFormat);
            InvalidateLayoutCache();
            break;
        case kPosPropBoxFmt: {
            auto* before = dynamic_cast<CBoxFmt*>(old.Get());
            auto* after = dynamic_cast<CBoxFmt*>(found.Get());
            // With equal shape, frame style and pixel frame flag only the look changes. Any
            // difference there, or a missing format on either side, is announced as a change of
            // box size.
            const bool agree =
                before && after && before->shape == after->shape &&
                before->frameStyle == after->frameStyle &&
                ((before->boxFlags ^ after->boxFlags) & CBoxFmt::kBoxFlagPixelFrame) == 0;
            NotifyChanged(this, agree ? kChangedBoxFormat : kChangedBoxSize);
            InvalidateLayoutCache();
            break;
        }
        case kPosPropSpacing: {
            NotifyChanged(this, kChangedBranch);
            // Passing the spacing on goes through setters that record for themselves, so a replay
            // stops after the notice.
            if (IsReplaying()) {
                break;
            }
            CPosition* owner = IsCoBox() ? GetOwnerPosition() : nullptr;
            if (owner) {
                for (size_t i = owner->OrdinaryStart(); i < owner->m_children.size(); ++i) {
                    CPosition* child = owner->m_children[i];
                    if (child->m_spacingFmt.Get() != field.Get()) {
                        child->SetProperty(id, &recordId, 0);
                    }
                }
            }
            // The twin's setter may come back to this position, but the field here already holds
            // the record and the comparison ends the loop.
            if (m_twin && m_twin->m_spacingFmt.Get() != field.Get()) {
                m_twin->SetProperty(id, &recordId, 0);
            }
            break;
        }
        default:
            // Line formats: the twin draws the same line and follows unrecorded.
            NotifyChanged(this, kChangedLine);
            if (m_twin) {
                // What is left among the ids is matched in turn, and anything that is not one of
                // the first three counts as the end arrow. A new id that reaches the default
                // branch would write to that field.
                XPtr<CDataCached>* twinField = id == kPosPropLineShadow   ? &m_twin->m_lineShadowFmt
                                               : id == kPosPropLineFmt    ? &m_twin->m_lineFmt
                                               : id == kPosPropStartArrow ? &m_twin->m_startArrowFmt
                                                                          : &m_twin->m_endArrowFmt;
                *twinField = found;
                NotifyChanged(m_twin, kChangedLine);
            }
            break;
    }
}

// Sets the ordinary or the custom box layout, both looked up by id among the kTypeL6Root records.
// A custom layout that matches the project's default is stored as none.
void CPosition::SetBoxLayout(int32_t id, XPtr<CDataCached>& field, const void* value)
{
    const int32_t layoutId = ReadInt(value);
    XPtr<CDataCached> found;
    if (layoutId != kTypeNone) {
        CDataFactory* factory = GetDataFactory();
        if (CDataCached* interned =
                factory ? factory->InternedRecord(kTypeL6Root, layoutId) : nullptr) {
            found = XPtr<CDataCached>(interned);
        } else {
            FindObjectTyped(kTypeL6Root, layoutId, found);
        }
    }
    if (id == kPosPropCustomBoxLayout && found && !IsReplayingAny() &&
        (m_stateBits & kStateCombined) == 0) {
        // A box's own layout that equals the project's default is no layout of its own.
        XPtr<CDataCached> defaultLayout;
        XProject* project = ProjectOf(this);
        if (project && project->GetDefaultBoxLayout(&defaultLayout)) {
            bool same = defaultLayout.Get() == found.Get();
            auto fromDefault = XPtr<ywxl6::ILSBoxLayout>::Cast(defaultLayout.Root());
            auto fromFound = XPtr<ywxl6::ILSBoxLayout>::Cast(found.Root());
            XPtr<ywxl6::ILSBoxLayout> first;
            XPtr<ywxl6::ILSBoxLayout> second;
            // The comparison strips empty rows and columns from derived layouts, not from the two
            // records themselves. A layout that equals the default except for one extra empty row
            // therefore counts as the same.
            if (!same && fromDefault && fromFound &&
                fromDefault->CreateDerivedLayout(&first, false) && first &&
                fromFound->CreateDerivedLayout(&second, false) && second) {
                first->RemoveEmptyRowsAndColumns();
                second->RemoveEmptyRowsAndColumns();
                same = first->IsEqual(second.Get());
            }
            // After this the new value is null. If the box had no custom layout before, the next
            // comparison ends the call without a record or a notice.
            if (same) {
                found.ResetObjectPtr();
            }
        }
    }
    if (found.Get() == field.Get()) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, id, field.Get(), found.Get());
    }
    field = found;
    NotifyChanged(m_chartObject, kChangedLayoutSource);
    NotifyChanged(m_chartObject, kChangedStructure);
    NotifyChanged(this, kChangedBoxContent);
    InvalidateLayoutCache();
}

void CPosition::SetGroupIndex(int32_t id, int32_t value)
{
    if (value == m_groupIndex) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, id, &m_groupIndex, &value, 0, 0);
    }
    m_groupIndex = value;
    ChildrenChanged();
    // Only a hierarchy box's number matters to the structure of its owner. A slot change concerns
    // the group itself, so the owner gets no notice from it.
    if (id == kPosPropGroupIndex) {
        NotifyChanged(GetOwner(), kChangedStructure);
    }
    NotifyChanged(this, kChangedBoxSize);
}

// SetHierarchyState calls this with 0 or the present number when a combination starts, and with -1
// when it ends. It sends the notice to the owner, not to the box itself.
void CPosition::SetCombineNumber(int32_t value)
{
    if (value == m_combineNumber) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    if (factory) {
        factory->RecordValueChange(this, kPosPropCombineNumber, &m_combineNumber, &value, 0, 0);
        factory->RaiseCounter(kCombineCounter, value);
    }
    m_combineNumber = value;
    ChildrenChanged();
    NotifyChanged(GetOwner(), kChangedCombine);
}

// Moves a child within the list. The value is an array of two object pointers, the child and the
// neighbour it goes next to. A neighbour that is null or no position leaves the move without one,
// and the assistant group and the co-box are never moved.
void CPosition::PlaceChild(int32_t id, const void* value, int32_t /*extra*/)
{
    CDataUnknown* pair[2] = {nullptr, nullptr};
    std::memcpy(pair, value, sizeof(pair));
    auto* child = pair[0] && pair[0]->GetTypeCode() == kTypePosition
                      ? static_cast<CPosition*>(pair[0])
                      : nullptr;
    auto* neighbour = pair[1] && pair[1]->GetTypeCode() == kTypePosition
                          ? static_cast<CPosition*>(pair[1])
                          : nullptr;
    if (!child || child == m_assistantGroup || child == m_coBox.Get()) {
        return;
    }
    CPosition* group = nullptr;
    CPosition* coBox = nullptr;
    // The assistant group and the co-box lead the list and are taken off before the move, so that
    // no child can land in front of them. With the list G, C, a, b, placing b before a works on a,
    // b and ends as G, C, b, a.
    if (!m_children.empty() && m_children.front() == m_assistantGroup) {
        group = m_children.front();
        m_children.pop_front();
    }
    if (!m_children.empty() && m_coBox && m_children.front() == m_coBox.Get()) {
        coBox = m_children.front();
        m_children.pop_front();
    }
    CPosition* previous = nullptr;
    const bool moved = id == kPosPropPlaceAfter
                           ? MoveChildAfter(m_children, child, neighbour, &previous)
                           : MoveChildBefore(m_children, child, neighbour, &previous);
    // Put back in reverse order, co-box first and then the group, so the group is at the front
    // again. This comes before the test of moved, as the list must be whole on the early return as
    // well.
    if (coBox) {
        m_children.push_front(coBox);
    }
    if (group) {
        m_children.push_front(group);
    }
    if (!moved) {
        return;
    }
    ChildrenChanged();
    if (CDataFactory* factory = GetDataFactory()) {
        // The record belongs to the moved child, not to this owner, and takes the new neighbour
        // before the previous one, the reverse of RecordReferenceChange.
        factory->RecordReferenceChangeNewFirst(child, id, neighbour, previous);
    }
    if (!IsReplayingAny()) {
        if (IsGroupedCode(m_branchArrangement)) {
            NotifyChanged(this, kChangedStructure);
            // In a grouped arrangement the child joins its neighbour's group by taking over the
            // index. Without a neighbour it gets -1.
            const int32_t index = neighbour ? neighbour->m_groupIndex : -1;
            child->SetProperty(kPosPropGroupIndex, &index, 0);
        }
        if (m_coBox && child->m_twin && child->m_twin->GetOwnerPosition()) {
            // The same move is repeated with the twins under the twin's owner. A neighbour without
            // a twin is passed as null.
            CDataUnknown* twinPair[2] = {child->m_twin, neighbour ? neighbour->m_twin : nullptr};
            child->m_twin->GetOwnerPosition()->SetProperty(id, twinPair, kTypePosition);
            NotifyChanged(child->m_twin, kChangedMoved);
        }
    }
    NotifyChanged(child, kChangedMoved);
    NotifyChanged(m_chartObject, kChangedPlaced);
    if (coBox) {
        NotifyChanged(m_chartObject, kChangedStructure);
    }
}

// Reports each record whose id WriteProperties will write. The conditions on kind and version must
// match there, or an id would be written without its record.
void CPosition::WriteReferences(XAction& action)
{
    if (m_record) {
        action.OnReference(m_record.Get());
    }
    for (const XPtr<CDataCached>* format :
         {&m_startArrowFmt, &m_endArrowFmt, &m_lineFmt, &m_lineShadowFmt}) {
        if (*format) {
            action.OnReference(format->Get());
        }
    }
    if (!IsGroup()) {
        for (const XPtr<CDataCached>* format :
             {&m_backgroundFmt, &m_boxFmt, &m_boxShadowFmt, &m_spacingFmt}) {
            if (*format) {
                action.OnReference(format->Get());
            }
        }
    }
    const int32_t* given = action.GetFormatVersion();
    // An action that gives no version is treated as writing the current format.
    const int32_t version = given ? *given : kCurrentFormatVersion;
    if (version < kVersionBoxContentLayouts) {
        WriteLegacyLayoutReference(action);
    } else {
        if (m_boxLayout) {
            action.OnReference(m_boxLayout.Get());
        }
        if (m_customBoxLayout) {
            action.OnReference(m_customBoxLayout.Get());
        }
    }
    CDataHolded::WriteReferences(action);
}

// Finds or makes the legacy form of the box layout for an old format and enters it in the action's
// table. WriteProperties reads only that table, so a layout that cannot be converted ends up there
// as kTypeNone.
void CPosition::WriteLegacyLayoutReference(XAction& action)
{
    if (!m_boxLayout) {
        return;
    }
    const int32_t layoutId = m_boxLayout->GetId();
    int32_t legacyId = kTypeNone;
    XPtr<CDataCached> legacy;
    if (action.FindLegacyLayout(layoutId, legacyId)) {
        // One legacy layout serves every box of the same layout.
        if (FindObjectTyped(kTypeBoxLayout, legacyId, legacy)) {
            action.OnReference(legacy.Get());
        }
        return;
    }
    XPropAuto<CPropT<CL5PosStyle, kPropL5PositionStyle>> style(CL5PosStyle::kMaskBoxLayout);
    if (!GetLegacyPositionStyle(style)) {
        return;
    }
    legacyId = InternValue(&style, kTypeBoxLayout, &legacy);
    style.boxLayout.ResetObjectPtr();
    if (!legacy) {
        return;
    }
    // The entry lets later boxes with the same layout id reuse the record instead of converting
    // again.
    action.AddLegacyLayout(layoutId, legacyId);
    action.OnReference(legacy.Get());
}

// Only m_boxLayout is converted; a custom layout plays no part. The mask stays 0 until the
// conversion has succeeded, so on failure the style claims no field.
bool CPosition::GetLegacyPositionStyle(CL5PosStyle& style)
{
    style.mask = 0;
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    auto layout = XPtr<ywxl6::ILSBoxLayout>::Cast(m_boxLayout ? m_boxLayout.Root() : nullptr);
    XPtr<ywxls::ILSBoxLayout> converted;
    if (!service || !layout || !service->ConvertToLegacyLayout(layout.Get(), &converted) ||
        !converted) {
        return false;
    }
    style.boxLayout = converted;
    style.mask = CL5PosStyle::kMaskBoxLayout;
    return true;
}

// Writes the properties under the ids that SetPropertyById reads, with the same limits by kind.
// The order matters to a reader that applies them one by one, as some setters depend on or reset
// what others have set.
void CPosition::WriteProperties(XAction& action)
{
    const int32_t* given = action.GetFormatVersion();
    const int32_t version = given ? *given : kCurrentFormatVersion;
    auto writeId = [&action](int32_t id, const XPtr<CDataCached>& record) {
        const int32_t value = IdOf(record);
        action.OnProperty(id, &value, 0);
    };
    writeId(kPosPropStartArrow, m_startArrowFmt);
    writeId(kPosPropEndArrow, m_endArrowFmt);
    writeId(kPosPropLineFmt, m_lineFmt);
    writeId(kPosPropLineShadow, m_lineShadowFmt);
    if (!IsGroup()) {
        writeId(kPosPropBackground, m_backgroundFmt);
        writeId(kPosPropBoxFmt, m_boxFmt);
        writeId(kPosPropBoxShadow, m_boxShadowFmt);
        writeId(kPosPropSpacing, m_spacingFmt);
    }
    const bool legacy = version < kVersionBoxContentLayouts;
    if (legacy) {
        // Old formats know the box layout only as the legacy layout that the references made.
        int32_t legacyId = kTypeNone;
        // The second lookup resets the id, so a miss writes kTypeNone whatever the call left in
        // it.
        if (!m_boxLayout || !action.FindLegacyLayout(m_boxLayout->GetId(), legacyId)) {
            legacyId = kTypeNone;
        }
        action.OnProperty(kPosPropLegacyLayout, &legacyId, 0);
    } else {
        writeId(kPosPropBoxLayout, m_boxLayout);
        if (m_customBoxLayout) {
            writeId(kPosPropCustomBoxLayout, m_customBoxLayout);
        }
    }
    int32_t arrangement = m_branchArrangement;
    // For old formats two arrangement codes are replaced by their plain one-column counterparts.
    // Only the local copy changes, and the position keeps its own code.
    if (legacy && arrangement == kArrangementOneColumnRightest) {
        arrangement = CBranchLayout::kBranchOneColumn;
    } else if (legacy && arrangement == kArrangementOneColumnLeftest) {
        arrangement = CBranchLayout::kBranchOneColumnLeft;
    }
    action.OnProperty(kPosPropBranchArrangement, &arrangement, 0);
    if (!IsGroup()) {
        action.OnProperty(kPosPropAssistantArrangement, &m_assistantArrangement, 0);
    }
    if (legacy) {
        // In old formats an unnumbered or group kind writes its state only if the slot bit is set.
        // Just the bits in kStateLow16Bits are written.
        if (!IsUnnumberedOrGroupKind() || (GetState(false) & kStateGroupSlot)) {
            const uint32_t low = m_stateBits & kStateLow16Bits;
            action.OnProperty(kPosPropState, &low, 0);
        }
    } else {
        const uint32_t low = m_stateBits & kStateLow24Bits;
        action.OnProperty(kPosPropState, &low, 0);
        // The full word follows only when it has bits outside the low part. A reader then gets the
        // state twice, and the second value completes the first.
        if (low != m_stateBits) {
            action.OnProperty(kPosPropStateWord, &m_stateBits, 0);
        }
        // The slot comes after the state, because SetPropertyById accepts it only once the state
        // shows the slot bit.
        if (IsGroup()) {
            action.OnProperty(kPosPropGroupSlot, &m_groupIndex, 0);
        }
    }
    if (version >= kVersionCombineNumber) {
        action.OnProperty(kPosPropCombineNumber, &m_combineNumber, 0);
    }
    if (IsHierarchyBox()) {
        action.OnProperty(kPosPropGroupIndex, &m_groupIndex, 0);
        action.OnProperty(kPosPropBoxOffset, &m_boxOffset, kPairCount);
        if (version >= kVersionBoxOffsetExtra) {
            action.OnProperty(kPosPropBoxOffsetExtra, &m_boxOffsetExtra, 0);
        }
        action.OnProperty(kPosPropBranchOffset, &Offsets().branch, kPairCount);
    }
    // Must stay after the branch arrangement: applying a new arrangement sets the first half of
    // this offset to 0, and the value written here puts it back.
    action.OnProperty(kPosPropAssistantOffset, &Offsets().assistant, kPairCount);
    CDataHolded::WriteProperties(action);
}

void CPosition::WriteChildren(XAction& action)
{
    for (CPosition* child : m_children) {
        action.OnChild(child);
    }
    // The co-box is written separately only if the list does not contain it, so it is not written
    // twice.
    if (m_coBox && m_children.find(m_coBox.Get()) == m_children.end()) {
        action.OnChild(m_coBox.Get());
    }
    CDataHolded::WriteChildren(action);
}

}  // namespace ywx
