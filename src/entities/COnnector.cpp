/*
 * Gives a connector line its look, most of which lives in position boxes rather than in the
 * connector itself. The record keeps a flag word (mode, routing bits and two arrow switches) and a
 * line value; arrows belong to the box of its own position, and direction, color, width and shadow
 * to a source box that sibling connectors may share. Style reads and writes split a record by its
 * field mask among these places and put the results together again. Setters record a change before
 * storing it and notify a position afterwards. A per-thread read pass can remember answers from
 * source boxes.
 */
#include "entities/COnnector.h"

#include <array>
#include <cstring>

#include "core/CProject.h"
#include "core/ChangeStamp.h"
#include "core/ExactCast.h"
#include "core/XCommand.h"
#include "entities/CDrawing.h"
#include "model/CPosition.h"
#include "model/ModelSupport.h"
#include "model/PositionCodes.h"
#include "model/XChart.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"
#include "text/XRichText.h"
#include "undo/CreateLabel.h"

namespace ywx {

namespace {

constexpr int32_t kConnectorKinds[] = {kPropLineStyle, kPropLineShadow, kPropLineLabelStyle};

// The connectors whose whole look is their own box's.
constexpr int32_t kFirstConnector = 0;
constexpr int32_t kLastConnector = 6;
// The connectors that can carry a line label.
constexpr int32_t kLabelConnectorA = 1;
// Both ids are needed for a label, but id 1 alone also writes the routing bits, gets the chart's
// restriction and takes the old end arrow.
constexpr int32_t kLabelConnectorB = 4;

// Line-style fields the connector's own box gives, and those the source box gives.
constexpr uint32_t kOwnBoxFields =
    CLineStyle::kMaskStyle | CLineStyle::kMaskStartArrow | CLineStyle::kMaskEndArrow;
// Line mode is in neither group, because it is answered from the connector's own flag word.
constexpr uint32_t kSourceBoxFields =
    CLineStyle::kMaskDirection | CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
// What a line-style read defines, before hidden arrows are taken out.
constexpr uint32_t kLineDefined = 0x3D;
constexpr uint32_t kLabelDefined = CLineLabelStyle::kAllFieldsMask;

// Charts of this id hold the positions whose unnumbered boxes may still change their mode.
constexpr int32_t kNoChartId = -1;

// Copies bytes, so the value behind the pointer need not be aligned. A null pointer gives zero,
// which SetMode for example turns into the switchable mode.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

bool CarriesLabel(int32_t linkKind)
{
    return linkKind == kLinkCoManaged || linkKind == kLinkAssistant || linkKind == kLinkSubordinate;
}

}  // namespace

bool COnnector::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new COnnector(owner, id));
    return true;
}

// Callers test the result for null before they use it, and new ones must do the same.
CPosition* COnnector::Position() const
{
    return ExactCast<CPosition>(GetOwner());
}

// True for ids 0 and 6 only. The const_cast is there to call GetId from a const method.
bool COnnector::UsesOwnBox() const
{
    const int32_t id = const_cast<COnnector*>(this)->GetId();
    return id == kFirstConnector || id == kLastConnector;
}

// Ids 0 and 6 take the position itself; the others take its owner position, so connectors under
// the same owner read and write one shared box. The result can be null.
CPosition* COnnector::Source() const
{
    CPosition* position = Position();
    if (!position || UsesOwnBox()) {
        return position;
    }
    return position->GetOwnerPosition();
}

// Follows the same choice as Source, except that an unnumbered position gives null for connectors
// other than 0 and 6. SetMode and SetLineValue then store their value without notifying anyone.
CPosition* COnnector::ReportTarget() const
{
    CPosition* position = Position();
    if (!position || UsesOwnBox()) {
        return position;
    }
    if (position->GetLinkKind() == kLinkUnnumbered) {
        return nullptr;
    }
    return position->GetOwnerPosition();
}

bool COnnector::GetPosition(XPtr<XChPosition>& out)
{
    out = XPtr<XChPosition>::Cast(static_cast<XObj*>(Position()));
    return !out.IsNull();
}

// Works only while the switchable bit is set; in any other mode the call changes nothing. Unlike
// SetMode, it neither records nor notifies.
void COnnector::SetModeBit(bool on)
{
    if (!(m_flags & kConnectorModeSwitchable)) {
        return;
    }
    m_flags = on ? (m_flags | kConnectorModeBit) : (m_flags & ~kConnectorModeBit);
}

// Returns the whole flag word as it was before the call, not just the arrow bit. The switch is
// neither recorded nor notified here.
uint32_t COnnector::SetFirstArrowShown(bool shown)
{
    const uint32_t old = m_flags;
    m_flags = shown ? (m_flags | kConnectorFirstArrow) : (m_flags & ~kConnectorFirstArrow);
    return old;
}

uint32_t COnnector::SetSecondArrowShown(bool shown)
{
    const uint32_t old = m_flags;
    m_flags = shown ? (m_flags | kConnectorSecondArrow) : (m_flags & ~kConnectorSecondArrow);
    return old;
}

// A table with one candidate slot per key. An entry answers only if source, asked mask and stamp
// all match; the source pointer is compared and never followed. A fresh entry has a null source,
// which no lookup uses, so it cannot match by accident.
struct COnnector::CLineReadPass::SKept {
    struct SEntry {
        const CPosition* source = nullptr;
        uint32_t asked = 0;
        uint64_t stamp = 0;
        bool found = false;
        CLineStyle style{0};
    };
    // The segments of a layout come branch by branch: a few recent source boxes serve them.
    std::array<SEntry, 64> entries;
};

namespace {

// The innermost pass alive on this thread. Null means that reads are not remembered. Being per
// thread, the table needs no lock.
thread_local COnnector::CLineReadPass* t_linePass = nullptr;

}  // namespace

// Passes may nest: the new one starts with an empty table and hides the outer one until it ends.
// They must be destroyed on the thread that made them, in reverse order, or the pointer would be
// left at a dead pass.
COnnector::CLineReadPass::CLineReadPass()
    : m_kept(std::make_unique<SKept>()), m_previous(t_linePass)
{
    t_linePass = this;
}

COnnector::CLineReadPass::~CLineReadPass()
{
    t_linePass = m_previous;
}

// The mask says on entry which fields are asked, and a remembered failure answers with an empty
// mask and false.
bool COnnector::GetLineStyle(CLineStyle& style, uint8_t flag)
{
    // Without the restriction set (flag 0), a read of source-box fields alone answers what the
    // source box's line style gives, the same for every connector sharing that source.
    const uint32_t asked = style.mask;
    CLineReadPass* pass = t_linePass;
    CPosition* source = nullptr;
    // The order matters: source is assigned within the test, after Position is known to exist. An
    // asked mask of 0 stands for all fields, including those that differ between siblings, so it
    // must bypass the table.
    if (pass == nullptr || flag != 0 || asked == 0 || (asked & ~kSourceBoxFields) != 0 ||
        Position() == nullptr || (source = Source()) == nullptr || GetDataFactory() == nullptr) {
        return GetRecordStyle(style, kPropLineStyle, flag);
    }
    // Taken before the read, so an entry made while the stamp moves on keeps the older stamp and
    // will not match later.
    const uint64_t stamp = GetModelChangeStamp();
    const auto key = reinterpret_cast<std::uintptr_t>(source);
    // Mixes address bits with the asked mask to pick a slot. For address 0x12340 and a mask word
    // of 4, 0x1234 ^ 0x12 ^ 4 is 0x1222, and modulo 64 that is slot 34. Two keys that meet in a
    // slot just replace each other.
    auto& entry =
        pass->m_kept->entries[((key >> 4) ^ (key >> 12) ^ asked) % pass->m_kept->entries.size()];
    if (entry.source == source && entry.asked == asked && entry.stamp == stamp) {
        if (!entry.found) {
            style.mask = 0;
            return false;
        }
        style.CopyFrom(entry.style);
        return true;
    }
    // Failures are stored as well as successes, so a source without an answer is not asked again
    // while the stamp stands.
    const bool found = GetRecordStyle(style, kPropLineStyle, flag);
    entry.source = source;
    entry.asked = asked;
    entry.stamp = stamp;
    entry.found = found;
    entry.style.CopyFrom(style);
    return found;
}

bool COnnector::GetLineShadowStyle(CShadowStyle& style, uint8_t flag)
{
    return GetRecordStyle(style, kPropLineShadow, flag);
}

bool COnnector::GetLineLabelStyle(CLineLabelStyle& style)
{
    return GetRecordStyle(style, kPropLineLabelStyle, 0);
}

void COnnector::GetDisplayName(QString& out)
{
    out = QStringLiteral("--Connector--");
}

int32_t COnnector::GetPropIds(const int32_t** kinds)
{
    // A caller that wants only the count may pass null. The array is static and stays owned by
    // this code.
    if (kinds) {
        *kinds = kConnectorKinds;
    }
    return static_cast<int32_t>(std::size(kConnectorKinds));
}

int32_t COnnector::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kConnectorPropMode:
            return SetMode(Load<int32_t>(value));
        case kConnectorPropLineValue:
            return SetLineValue(Load<int32_t>(value));
        case kConnectorPropRoutingBits:
            return SetRoutingBits(Load<uint32_t>(value));
        case kConnectorPropShadowOld:
        case kConnectorPropLineOld:
        case kConnectorPropFirstArrowOld:
        case kConnectorPropSecondArrowOld: {
            // The old ids are honored only while recording is suspended. At other times they are
            // ignored, yet the call still returns 0.
            CDataFactory* factory = GetDataFactory();
            if (factory && factory->IsRecordingSuspended()) {
                SetOldLayoutRecord(propertyId, Load<int32_t>(value));
            }
            return 0;
        }
        default:
            return CDataHolded::SetPropertyById(propertyId, value, extra);
    }
}

// Bits outside the mode mask are dropped, which lets callers and change records pass the whole
// flag word. A value without mode bits becomes the switchable mode, so the mode set here is never
// empty.
int32_t COnnector::SetMode(int32_t value)
{
    uint32_t mode = static_cast<uint32_t>(value) & kConnectorModeMask;
    if (mode == 0) {
        mode = kConnectorModeSwitchable;
    }
    if (mode == (m_flags & kConnectorModeMask)) {
        return 0;
    }
    CPosition* position = Position();
    // An unnumbered position on a chart whose id is not -1 keeps its mode, and the refusal also
    // returns 0. Without a chart the change is allowed.
    if (position && position->GetLinkKind() == kLinkUnnumbered && position->Chart() &&
        position->Chart()->GetId() != kNoChartId) {
        return 0;
    }
    const uint32_t next = (m_flags & ~kConnectorModeMask) | mode;
    CDataFactory* factory = GetDataFactory();
    if (factory) {
        // Must come before the assignment, since the old value is read through the address of
        // m_flags.
        factory->RecordValueChange(this, kConnectorPropMode, &m_flags, &next, 0, 0);
    }
    m_flags = next;
    if (factory && ReportTarget()) {
        factory->NotifyChanged(ReportTarget(), kConnectorChangedLine);
    }
    return 0;
}

int32_t COnnector::SetLineValue(int32_t value)
{
    // Setting the same value leaves no change record and sends no notification.
    if (value == m_lineValue) {
        return 0;
    }
    CDataFactory* factory = GetDataFactory();
    if (factory) {
        factory->RecordValueChange(this, kConnectorPropLineValue, &m_lineValue, &value, 0, 0);
    }
    m_lineValue = value;
    if (factory && ReportTarget()) {
        factory->NotifyChanged(ReportTarget(), kConnectorChangedLine);
    }
    return 0;
}

// Needs a position whose stored state has kStateBit20; otherwise the value is dropped and 0
// returned. Only the routing bits are replaced, so mode and arrow switches survive.
int32_t COnnector::SetRoutingBits(uint32_t value)
{
    CPosition* position = Position();
    if (!position || !(position->StoredState() & kStateBit20)) {
        return 0;
    }
    const uint32_t next = (m_flags & ~kConnectorRoutingMask) | (value & kConnectorRoutingMask);
    if (next == m_flags) {
        return 0;
    }
    CDataFactory* factory = GetDataFactory();
    if (factory) {
        factory->RecordValueChange(this, kConnectorPropRoutingBits, &m_flags, &next, 0, 0);
    }
    m_flags = next;
    if (factory) {
        // Routing concerns the connector's own position, so that is notified instead of
        // ReportTarget.
        factory->NotifyChanged(position, kConnectorChangedRouting);
    }
    return 0;
}

// Passes old per-connector ids on to where the data now lives. Shadow and start arrow count only
// from connector 0 and the end arrow only from connector 1; from other connectors they are
// ignored, as the position has just one of each.
void COnnector::SetOldLayoutRecord(int32_t propertyId, int32_t recordId)
{
    CPosition* position = Position();
    if (!position) {
        return;
    }
    const int32_t id = GetId();
    switch (propertyId) {
        case kConnectorPropShadowOld:
            if (id == kFirstConnector) {
                position->SetProperty(kPosPropLineShadow, &recordId, 0);
            }
            return;
        case kConnectorPropFirstArrowOld:
            if (id == kFirstConnector) {
                position->SetProperty(kPosPropStartArrow, &recordId, 0);
            }
            return;
        case kConnectorPropSecondArrowOld:
            if (id == kLabelConnectorA) {
                position->SetProperty(kPosPropEndArrow, &recordId, 0);
            }
            return;
        default:
            break;
    }
    XPtr<CDataUnknown> record;
    // Only the old line id gets this far. If its record cannot be found, the connector keeps the
    // values it has.
    if (!FindObjectTyped(kTypeLineFmt, recordId, record) || !record) {
        return;
    }
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(0);
    ExportRecordFields(record.Get(), line, CLineStyle::kAllFieldsMask);
    // Connector 0 passes every exported field to its position. The others keep just the line mode
    // and line style, which are the two values they store themselves.
    if (id == kFirstConnector) {
        position->SetStyle(&line);
        return;
    }
    if (line.GetMask() & CLineStyle::kMaskLineMode) {
        SetMode(line.lineMode);
    }
    if (line.GetMask() & CLineStyle::kMaskStyle) {
        SetLineValue(static_cast<int32_t>(line.style));
    }
}

bool COnnector::GetStyle(XProperty& property, uint8_t flag)
{
    // Must be read before the mask is cleared below. An empty mask asks for all fields.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    property.SetMask(0);
    SetDefinedFields(property, 0);
    switch (property.GetPropId()) {
        case kPropLineStyle:
            return GetLineStyleOf(property, asked, flag);
        case kPropLineShadow: {
            CPosition* source = Source();
            if (!source) {
                return false;
            }
            source->GetStyle(property, flag);
            // True whenever a source box exists, whatever that box itself returned.
            return true;
        }
        case kPropLineLabelStyle:
            return GetLabelOf(property, asked);
        default:
            return false;
    }
}

// Fills one record from two boxes and the connector's own values, and adds up in a mask which
// fields were really given. It returns true even if that mask ends up empty.
bool COnnector::GetLineStyleOf(XProperty& property, uint32_t asked, uint8_t flag)
{
    auto* style = RecordOf<CLineStyle>(property);
    CPosition* position = Position();
    CPosition* source = Source();
    if (!style || !position || !source) {
        return false;
    }
    uint32_t own = 0;
    if (asked & kOwnBoxFields) {
        // The same record is lent to both boxes in turn, each time with a narrowed mask. The
        // answer is masked again, so a box that reports more than it was asked cannot add fields.
        property.SetMask(asked & kOwnBoxFields);
        if (position->GetStyle(property, 0)) {
            own = property.GetMask() & asked & kOwnBoxFields;
        }
    }
    uint32_t shared = 0;
    if (asked & kSourceBoxFields) {
        property.SetMask(asked & kSourceBoxFields);
        if (source->GetStyle(property, 0)) {
            shared = property.GetMask() & asked & kSourceBoxFields;
        }
    }
    uint32_t mask = own | shared;
    // The stored line value replaces any style the box gave, and the field counts as given even if
    // the box had none.
    if (asked & CLineStyle::kMaskStyle) {
        mask |= CLineStyle::kMaskStyle;
        style->style = static_cast<uint32_t>(m_lineValue);
    }
    property.SetMask(mask);
    // Restrictions touch only connector 1, and only when the caller sets the flag and at least one
    // own-box field was given.
    if (GetId() == kLabelConnectorA && flag && (mask & kOwnBoxFields)) {
        // The chart's restriction set may override the connector's own fields.
        CLineStyle clamped(0);
        if (position->GetClampedLineStyle(clamped) && (clamped.mask & kOwnBoxFields)) {
            XPropAuto<CPropT<CLineStyle, kPropLineStyle>> rule(0);
            rule.CopyFrom(clamped);
            rule.mask = clamped.mask & kOwnBoxFields;
            // Fields under a rule leave the mask before the merge. If both arrows are given and
            // the rule covers the end arrow, only the start arrow stays marked, and the end arrow
            // comes from the rule.
            property.SetMask(mask & ~(rule.mask & mask));
            property.Merge(&rule, 0);
        }
    }
    SetDefinedFields(property, kLineDefined);
    // Done after the restriction step, so a rule cannot bring back a hidden arrow. The format is
    // cleared too, leaving no stale arrow in the record.
    if ((property.GetMask() & CLineStyle::kMaskStartArrow) && !(m_flags & kConnectorFirstArrow)) {
        property.ClearFieldMask(CLineStyle::kMaskStartArrow);
        ClearArrowFormat(style->startArrow);
    }
    if ((property.GetMask() & CLineStyle::kMaskEndArrow) && !(m_flags & kConnectorSecondArrow)) {
        property.ClearFieldMask(CLineStyle::kMaskEndArrow);
        ClearArrowFormat(style->endArrow);
    }
    // Added last, because the mask was replaced above by one that never includes the line mode.
    if (asked & CLineStyle::kMaskLineMode) {
        style->lineMode = static_cast<int32_t>(m_flags & kConnectorModeMask);
        property.SetMask(property.GetMask() | CLineStyle::kMaskLineMode);
    }
    return true;
}

// Needs connector 1 or 4 and a co-managed, assistant or subordinate link. Both label reads and
// label writes depend on this test.
bool COnnector::HoldsLabel() const
{
    const int32_t id = const_cast<COnnector*>(this)->GetId();
    CPosition* position = Position();
    return (id == kLabelConnectorA || id == kLabelConnectorB) && position &&
           CarriesLabel(position->GetLinkKind());
}

// The first line label among the bound drawings counts; any further ones are ignored. Null entries
// are skipped.
CDataUnknown* COnnector::FirstLabel() const
{
    CPosition* position = Position();
    if (!position) {
        return nullptr;
    }
    for (XChDrawing* drawing : position->BoundDrawings()) {
        if (drawing && drawing->GetDrawingType() == kDrawingLineLabel) {
            return drawing->AsDataObject();
        }
    }
    return nullptr;
}

bool COnnector::GetLabelOf(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CLineLabelStyle>(property);
    if (!style || !HoldsLabel()) {
        return false;
    }
    CDataUnknown* label = FirstLabel();
    uint32_t mask = 0;
    if (asked & CLineLabelStyle::kMaskHasLabel) {
        style->hasLabel = label != nullptr;
        mask |= CLineLabelStyle::kMaskHasLabel;
    }
    if (asked & CLineLabelStyle::kMaskLabelText) {
        // Without a label the text is still reported as given, but empty, so text left in the
        // caller's record is not taken for an answer.
        style->labelText.clear();
        if (auto* drawing = dynamic_cast<XChDrawing*>(label)) {
            XVariant text;
            drawing->GetPlainText(text, 0);
            text.GetString(style->labelText);
        }
        mask |= CLineLabelStyle::kMaskLabelText;
    }
    property.SetMask(mask);
    SetDefinedFields(property, kLabelDefined);
    return true;
}

// A shadow record with an empty mask changes nothing, and a label record for a connector that
// cannot hold a label is dropped.
void COnnector::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropLineStyle:
            SetLineStyleOf(property);
            return;
        case kPropLineShadow:
            if (property.GetMask() != 0) {
                if (CPosition* source = Source()) {
                    source->SetStyle(&property);
                }
            }
            return;
        case kPropLineLabelStyle:
            if (HoldsLabel()) {
                SetLabelOf(property);
            }
            return;
        default:
            return;
    }
}

// Uses the record's mask as a working variable and restores it at the end, so the caller sees it
// unchanged. With style, color and a hidden start arrow set, the arrow is skipped, the style goes
// to the line value and the color to the source box.
void COnnector::SetLineStyleOf(XProperty& property)
{
    auto* style = RecordOf<CLineStyle>(property);
    CPosition* position = Position();
    CPosition* source = Source();
    if (!style || !position || !source) {
        return;
    }
    const uint32_t mask = property.GetMask();
    // Each arrow is sent alone because each has its own switch. Writing to a hidden arrow has no
    // effect.
    if ((mask & CLineStyle::kMaskStartArrow) && (m_flags & kConnectorFirstArrow)) {
        property.SetMask(CLineStyle::kMaskStartArrow);
        position->SetStyle(&property);
    }
    if ((mask & CLineStyle::kMaskEndArrow) && (m_flags & kConnectorSecondArrow)) {
        property.SetMask(CLineStyle::kMaskEndArrow);
        position->SetStyle(&property);
    }
    if (mask & CLineStyle::kMaskStyle) {
        const int32_t value = static_cast<int32_t>(style->style);
        SetPropertyById(kConnectorPropLineValue, &value, 0);
    }
    if (mask & kSourceBoxFields) {
        property.SetMask(mask & kSourceBoxFields);
        source->SetStyle(&property);
    }
    if (mask & CLineStyle::kMaskLineMode) {
        const int32_t mode = style->lineMode;
        SetPropertyById(kConnectorPropMode, &mode, 0);
    }
    property.SetMask(mask);
}

void COnnector::SetLabelOf(XProperty& property)
{
    auto* style = RecordOf<CLineLabelStyle>(property);
    CPosition* position = Position();
    // The mask is not consulted: a record without a wish for a label asks for none.
    const bool wanted = !style || style->hasLabel != 0;
    // An existing label is reused. A new one needs a position with a chart; without them nothing
    // is made.
    auto* label = dynamic_cast<CDrawing*>(FirstLabel());
    if (wanted) {
        if (!label && position) {
            if (XChart* chart = position->Chart()) {
                label = dynamic_cast<CDrawing*>(
                    ywxutils::CreateLabel(static_cast<XChPosition*>(position),
                                          ywxutils::kBindingConnector, chart->AsDataObject()));
            }
        }
        // The text is replaced whenever a label is wanted, even if the mask does not name it, so
        // callers must fill in labelText.
        if (style && label) {
            label->SetLabelText(style->labelText);
        }
        return;
    }
    if (label) {
        label->DeleteByCommand();
    }
}

bool COnnector::Attach()
{
    // Declared first so that its destructor runs after the base attach has finished.
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

void COnnector::unComplete()
{
    // Here the constructor does its part before the base call, while the connector is still
    // attached.
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

void COnnector::WriteProperties(XAction& action)
{
    // The whole flag word is written under both the mode and the routing id; on reading, each
    // setter picks out its own bits. The old layout ids are accepted on input but not written
    // here.
    action.OnProperty(kConnectorPropMode, &m_flags, 0);
    action.OnProperty(kConnectorPropLineValue, &m_lineValue, 0);
    if (GetId() == kLabelConnectorA) {
        action.OnProperty(kConnectorPropRoutingBits, &m_flags, 0);
    }
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
