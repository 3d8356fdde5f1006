/*
 * Answers what a layout run asks of the boxes it places: sizes, frame rects, attach points, child
 * counts, arrangement codes, branch spacing and connector segments. CQVGroupBox gives neutral or
 * shared answers, and CQVBox replaces a number of them with values from its own size, shape, style
 * and layout manager. Values read from the position are looked up in the open read scope first,
 * then read from the model and stored if MarkKept allows it. GetBranchSpacing combines these: it
 * copies the position's spacing, measures the chart's labels and widens the copy by arrangement
 * kind. Pointer outputs are tested for null before they are written.
 */
#include <algorithm>

#include "boxes/BoxChartValues.h"
#include "boxes/CQVBox.h"
#include "boxes/PositionStyleReads.h"
#include "boxes/ShownChildren.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/ILayoutManager.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/XIterator.h"
#include "entities/XChConnector.h"
#include "layout/ISegment.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/CQVLineLabel.h"
#include "scene/CQVShape.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CChartStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CSpacingStyle.h"

namespace ywx {

namespace {

// The low five bits of an arrangement code hold its kind, 0 to 31. Higher bits pick a variant for
// kinds 21 and 22, so a whole code must be masked before it is compared with a kind.
constexpr uint32_t kArrangementKindMask = 0x1f;
constexpr int32_t kAssistantKind = 21;
constexpr int32_t kBandKind = 22;
// Applied once the kind is known to be 22: it keeps the high byte and drops bits 5 to 7. Code
// 0x136 has kind 0x16 and gives 0x116, the second family.
constexpr int32_t kBandFamilyMask = 0xff16;
constexpr int32_t kBandFirstKind = 0x16;
constexpr int32_t kBandSecondKind = 0x116;
constexpr uint32_t kRoutingMask = 0xf80;
constexpr int kDrillTextsBothSides = 2;
// What an aux-line label adds to the room it needs: the gaps around the label and its line.
constexpr double kAuxLabelRoom[] = {0.09722222222222222, 0.027777777777777776,
                                    0.041666666666666664};
[[maybe_unused]] constexpr double kStripTolerance = 1e-6;

// Adds up to about 0.1667, which GetBranchSpacing puts on both dimensions of an aux-line label.
double AuxLabelRoom()
{
    double room = 0.0;
    for (double part : kAuxLabelRoom) {
        room += part;
    }
    return room;
}

// Gives 0 when there is no position, the read fails or the record comes back without the style
// bit. Since 0 is also a tree kind in ClassOf, such a position is widened as a tree.
int32_t ReadArrangementCode(XChPosition* position)
{
    CBranchLayout record(CBranchLayout::kMaskStyle);
    if (!position || !ReadBranchStyle(position, record, true) ||
        !(record.mask & CBranchLayout::kMaskStyle)) {
        return 0;
    }
    return record.style;
}

// Lifts value to other if other is larger and never lowers it. The negated comparison also stores
// other when either side is NaN.
void Raise(double& value, double other)
{
    if (!(other < value)) {
        value = other;
    }
}

// The widening classes of the arrangement kinds.
enum class EWidening { kTree, kList, kStagger, kAssistant, kBand, kSingle, kNone };

// Sorts the 32 possible kinds by how labels widen them. A kind without a case lands in kNone,
// which leaves the spacing as it was, so a new kind needs an entry here before labels get room.
EWidening ClassOf(int32_t kind)
{
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 7:
        case 9:
        case 16:
        case 20:
            return EWidening::kTree;
        case 6:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 17:
        case 18:
        case 23:
        case 24:
            return EWidening::kList;
        case 3:
        case 4:
        case 5:
            return EWidening::kStagger;
        case kAssistantKind:
            return EWidening::kAssistant;
        case kBandKind:
            return EWidening::kBand;
        case 19:
            return EWidening::kSingle;
        default:
            return EWidening::kNone;
    }
}

// Label sizes in the chart's frame: "across" is the label extent across the flow of the
// chart, "along" the extent along it. For aux-line labels A and B the same holds.
struct SLabelRoom {
    // Zero asks for no room: adding it changes nothing, and raising to it leaves a spacing that is
    // not negative as it was.
    double lineAlong = 0;   // LH top down, LW sideways
    double lineAcross = 0;  // LW top down, LH sideways
    double aAlong = 0;
    double bAlong = 0;
    double bAcross = 0;
};

// Adds the line label's extent first and raises to label B's afterwards, so the two share the room
// instead of piling up. With horizSpacing 0.25, lineAcross 0.5 and bAcross 1.0, the sum 0.75 is
// then raised to 1.0.
void WidenAsList(nsLayout::BranchSpacing& s, const SLabelRoom& r)
{
    s.horizSpacing += r.lineAcross;
    Raise(s.bottomSpacing, r.bAlong);
    Raise(s.horizSpacing, r.bAcross);
    Raise(s.vertSpacing, r.bAlong);
    Raise(s.topSpacing, r.aAlong);
}

// Changes s in place according to the class of the code's kind. Line labels are added to a
// spacing, as they need room on top of it, while aux-line labels only raise a spacing to a
// minimum. In each branch the additions come before the raises of the same field; swapping them
// would give larger results.
void Widen(nsLayout::BranchSpacing& s, int32_t code, bool sideways, const SLabelRoom& r,
           int childPositions)
{
    const int32_t kind = code & static_cast<int32_t>(kArrangementKindMask);
    switch (ClassOf(kind)) {
        case EWidening::kTree: {
            s.bottomSpacing += r.lineAlong;
            Raise(s.topSpacing, r.aAlong);
            const bool plain = kind <= 2;
            // Kinds 0 to 2 let label B use the top spacing as well, so only the remainder must fit
            // below. This relies on topSpacing having been raised already: with topSpacing 0.25,
            // aAlong 0.5 and bAlong 0.75, the top becomes 0.5 and the bottom needs at least 0.25.
            Raise(s.bottomSpacing, plain ? r.bAlong - s.topSpacing : r.bAlong);
            // Kind 16 takes label B's room along the flow, in vertSpacing; the other tree kinds
            // take it across the flow, in horizSpacing.
            if (kind == 16) {
                Raise(s.vertSpacing, r.bAlong);
            } else {
                Raise(s.horizSpacing, r.bAcross);
                // With a single child position in an upright chart, the group distance has to hold
                // label B's width too. The count arrives as 0 for kinds where the caller did not
                // ask for it.
                if (!sideways && childPositions == 1) {
                    Raise(s.grpDistance, r.bAcross);
                }
            }
            return;
        }
        case EWidening::kList:
            WidenAsList(s, r);
            return;
        case EWidening::kStagger:
            s.bottomSpacing += r.lineAlong;
            // Half of the label's extent is added here, against the whole of it in a list: a label
            // 1.0 across adds 0.5.
            s.horizSpacing += r.lineAcross * 0.5;
            Raise(s.bottomSpacing, r.bAlong);
            Raise(s.horizSpacing, r.bAcross);
            Raise(s.vertSpacing, r.bAlong);
            Raise(s.topSpacing, r.aAlong);
            return;
        case EWidening::kAssistant: {
            // Bits 5 to 7 hold the variant, 0 to 7. Code 117 is 3 * 32 + 21, so its kind is 21 and
            // its variant 3, and only bottomSpacing grows. Variant 7 matches no branch and changes
            // nothing.
            const int variant = (code >> 5) & 0x7;
            if (variant <= 2) {
                WidenAsList(s, r);
            } else if (variant == 3) {
                s.bottomSpacing += r.lineAlong;
            } else if (variant <= 6) {
                s.horizSpacing += r.lineAcross;
            }
            return;
        }
        case EWidening::kBand: {
            // A high byte other than 0 or 1 matches neither family and leaves the spacing alone.
            const int32_t family = code & kBandFamilyMask;
            if (family == kBandFirstKind) {
                WidenAsList(s, r);
            } else if (family == kBandSecondKind) {
                s.bottomSpacing += r.lineAlong;
                Raise(s.bottomSpacing, r.bAlong);
                Raise(s.horizSpacing, r.bAcross);
                Raise(s.topSpacing, r.aAlong);
            }
            return;
        }
        case EWidening::kSingle:
            // No line label room is added for this class; only the aux-line labels count.
            Raise(s.topSpacing, r.aAlong);
            Raise(s.bottomSpacing, r.bAlong);
            Raise(s.vertSpacing, r.bAlong);
            return;
        case EWidening::kNone:
            return;
    }
}

// Counts the position's children through the model's iterator, not the child boxes, so the result
// does not depend on which boxes have been built. No position or no iterator counts as 0.
int CountChildPositions(XChPosition* position)
{
    if (!position) {
        return 0;
    }
    XPtr<XIterator> it;
    position->GetChildren(it);
    return it ? it->GetCount() : 0;
}

}  // namespace

// ---- Group behaviour ----

void CQVGroupBox::GetSize(double* width, double* height) const
{
    const CDSize size = GetSize();
    if (width) {
        *width = size.cx;
    }
    if (height) {
        *height = size.cy;
    }
}

// False tells the caller that no space is needed; neither output is written, so they must not be
// read then.
bool CQVGroupBox::GetDrillMarkSpace(double* /*extent*/, int* /*placement*/) const
{
    return false;
}

// Leaves left and right as the caller set them, so a group takes up the full span it was asked
// about. CQVBox narrows the same values by its shape.
void CQVGroupBox::GetHorizontalSpan(double /*bandHeight*/, double /*y*/, double* /*left*/,
                                    double* /*right*/) const
{
}

void CQVGroupBox::GetVerticalSpan(double /*bandWidth*/, double /*x*/, double* /*top*/,
                                  double* /*bottom*/) const
{
}

// The alternate rect is a separate member, not derived from the layout rect on demand. Each edge
// is optional.
void CQVGroupBox::GetRect(double* l, double* t, double* r, double* b, bool alternate) const
{
    const CDRect& rect = alternate ? m_alternateRect : m_layoutRect;
    if (l) {
        *l = rect.left;
    }
    if (t) {
        *t = rect.top;
    }
    if (r) {
        *r = rect.right;
    }
    if (b) {
        *b = rect.bottom;
    }
}

void CQVGroupBox::SetOuterRect(double l, double t, double r, double b)
{
    SetOuterRect(CDRect(l, t, r, b));
}

void CQVGroupBox::SetAlternateRect(double l, double t, double r, double b)
{
    SetAlternateRect(CDRect(l, t, r, b));
}

// The qualified call runs this class's GetRect even for a derived box that has its own, so the
// result is m_layoutRect itself.
void CQVGroupBox::GetFrameRect(double* l, double* t, double* r, double* b) const
{
    CQVGroupBox::GetRect(l, t, r, b, false);
}

// A group is attached at its own origin, hence an offset of zero; CQVBox measures to its field
// points instead.
void CQVGroupBox::GetTopAttachOffset(double* out) const
{
    if (out) {
        *out = 0.0;
    }
}

void CQVGroupBox::GetBottomAttachOffset(double* out) const
{
    if (out) {
        *out = 0.0;
    }
}

// The size passed in is ignored, unlike in CQVBox, where it is stored and the content is arranged
// again.
void CQVGroupBox::SetWidth(double /*width*/, ILayoutInfo* /*context*/) {}

void CQVGroupBox::SetHeight(double /*height*/, ILayoutInfo* /*context*/) {}

bool CQVGroupBox::IsLevelShifted() const
{
    return (GetPositionState(false) & kStateLevelShifted) != 0;
}

// Writes 0 even though it returns false, while CQVBox leaves the output untouched when it returns
// false. Callers should go by the result.
bool CQVGroupBox::GetFreeFormRouting(int* routing) const
{
    if (routing) {
        *routing = 0;
    }
    return false;
}

bool CQVGroupBox::GetWidthAllowance(bool /*second*/, double* out) const
{
    if (out) {
        *out = 0.0;
    }
    return false;
}

bool CQVGroupBox::GetHeightAllowance(bool /*second*/, double* out) const
{
    if (out) {
        *out = 0.0;
    }
    return false;
}

int CQVGroupBox::GetOffsetDepth() const
{
    // The model keeps no offset depth for positions yet: "none".
    return m_position ? -1 : 0;
}

// Walks the shown child positions and the child boxes side by side. A child of kind 21 does not
// count as a regular child; the number of its own children goes into assistants instead. A
// collapsed box, or one without a position, reports 0 for both.
void CQVGroupBox::CountShownChildren(int& regular, int& assistants, bool keepCodes) const
{
    struct SCounts {
        int counted = 0;
        int assistantCount = 0;
        // The child boxes stand in the order of the shown child positions: a child position
        // met at the next box takes that box's kept arrangement code.
        const std::vector<CQVGroupBox*>* boxes = nullptr;
        // Index of the first child box not yet matched with a position.
        size_t next = 0;
        bool keepCodes = true;
    } counts;
    counts.boxes = &m_children;
    counts.keepCodes = keepCodes;
    if (!IsCollapsed() && m_position) {
        // Visited one at a time: the layout asks this of every box in every run.
        ForEachShownChildPosition(
            m_position.Get(),
            [](XChPosition* child, void* context) {
                auto* c = static_cast<SCounts*>(context);
                int32_t code = 0;
                // Moves on to the next box only after a match. With shown positions A, B and C but
                // boxes for A and C alone, A takes box 0, B fails against box 1 and is read from
                // the model, and C then takes box 1.
                if (c->next < c->boxes->size() && (*c->boxes)[c->next]->GetPosition() == child) {
                    const CQVGroupBox* box = (*c->boxes)[c->next];
                    // With keepCodes off, a code already kept is still used, but a missing one is
                    // read directly, so the count leaves no new kept value on the child.
                    code = c->keepCodes || box->IsKept(kKeptCode) ? box->KeptArrangementCode()
                                                                  : ReadArrangementCode(child);
                    ++c->next;
                } else {
                    code = ReadArrangementCode(child);
                }
                if ((code & static_cast<int32_t>(kArrangementKindMask)) == kAssistantKind) {
                    int32_t members = 0;
                    c->assistantCount = child->GetChildCount(members);
                } else {
                    ++c->counted;
                }
            },
            &counts);
    }
    regular = counts.counted;
    assistants = counts.assistantCount;
}

// Stores the counts only while a read scope is open. MarkKept has to come first, as it clears the
// bits left from an earlier scope.
void CQVGroupBox::KeepChildCounts(int regular, int assistants) const
{
    if (MarkKept(kKeptCounts)) {
        m_keptRegular = regular;
        m_keptAssistants = assistants;
    }
}

// Counts once per read scope and answers from the kept pair after that. Outside a scope each call
// walks the child positions again.
void CQVGroupBox::GetChildCounts(int* regular, int* assistants) const
{
    int counted = 0;
    int assistantCount = 0;
    if (IsKept(kKeptCounts)) {
        counted = m_keptRegular;
        assistantCount = m_keptAssistants;
    } else {
        CountShownChildren(counted, assistantCount, true);
        KeepChildCounts(counted, assistantCount);
    }
    if (regular) {
        *regular = counted;
    }
    if (assistants) {
        *assistants = assistantCount;
    }
}

void CQVGroupBox::GetArrangementCode(int* code) const
{
    if (code) {
        *code = KeptArrangementCode();
    }
}

// The whole code is kept, variant bits included, so callers mask it themselves. The value is
// returned even when it could not be kept.
int32_t CQVGroupBox::KeptArrangementCode() const
{
    if (IsKept(kKeptCode)) {
        return m_keptCode;
    }
    const int32_t code = ReadArrangementCode(m_position.Get());
    if (MarkKept(kKeptCode)) {
        m_keptCode = code;
    }
    return code;
}

// Gives the position's spacing plus the room its labels need. Labels count only for an expanded
// box with a chart and a position; otherwise the position's spacing is returned as it is.
void CQVGroupBox::GetBranchSpacing(nsLayout::BranchSpacing* out) const
{
    if (!out) {
        return;
    }
    // A copy: the widening below must not reach m_keptSpacing, or a second call in the same scope
    // would add the label room twice.
    nsLayout::BranchSpacing s = KeptPositionSpacing();
    XChPosition* position = m_position.Get();
    if (m_chart && position && (m_chart->HasLineLabels() || m_chart->HasAuxLineLabels()) &&
        !IsCollapsed()) {
        SLabelRoom room;
        double lw = 0;
        double lh = 0;
        bool line = false;
        if (m_chart->HasLineLabels()) {
            // Takes the largest width and the largest height separately, so they may come from
            // different labels. Labels of 2.0 by 0.25 and 1.0 by 0.5 ask for 2.0 by 0.5.
            for (const CQVGroupBox* child : m_children) {
                if (CQVLineLabel* label = m_chart->FindLineLabelForBox(child)) {
                    CDRect r;
                    label->GetRect(r);
                    lw = std::max(lw, r.Width());
                    lh = std::max(lh, r.Height());
                    line = true;
                }
            }
        }
        CDPoint a;
        CDPoint b;
        bool fa = false;
        bool fb = false;
        if (m_chart->HasAuxLineLabels()) {
            const int32_t id = position->GetId();
            const double extra = AuxLabelRoom();
            // The flag picks the label: false looks up A, true looks up B. Both are found by the
            // id of this box's position, whereas line labels are found by child box.
            if (m_chart->LookupAuxLabelSize(false, id, &a)) {
                a = {a.x + extra, a.y + extra};
                fa = true;
            }
            if (m_chart->LookupAuxLabelSize(true, id, &b)) {
                b = {b.x + extra, b.y + extra};
                fb = true;
            }
        }
        if (line || fa || fb) {
            const int orientation = m_chart->GetOrientation();
            // Orientations 1 and 2 run sideways, which swaps the axes. A line label 1.5 wide and
            // 0.25 high needs 0.25 along and 1.5 across in an upright chart, and the reverse in a
            // sideways one.
            const bool sideways = orientation == 1 || orientation == 2;
            room.lineAlong = sideways ? lw : lh;
            room.lineAcross = sideways ? lh : lw;
            room.aAlong = sideways ? a.x : a.y;
            room.bAlong = sideways ? b.x : b.y;
            room.bAcross = sideways ? b.y : b.x;
            const int32_t code = KeptArrangementCode();
            const int32_t kind = code & static_cast<int32_t>(kArrangementKindMask);
            // Only the tree kinds other than 16 look at the child count in Widen, so the model's
            // iterator is spared for the rest.
            const int children = (kind != 16 && ClassOf(kind) == EWidening::kTree)
                                     ? CountChildPositions(position)
                                     : 0;
            Widen(s, code, sideways, room, children);
        }
    }
    *out = s;
}

// Reads spacing, offset and displacement from the position in one go and keeps them together,
// without label room. Parts that cannot be read stay at the defaults of BranchSpacing, as does
// everything for a box without a position.
nsLayout::BranchSpacing CQVGroupBox::KeptPositionSpacing() const
{
    if (IsKept(kKeptSpacing)) {
        return m_keptSpacing;
    }
    // The room for line labels leaves the displacement alone, so the position's part is read
    // whole before it.
    nsLayout::BranchSpacing s;
    if (XChPosition* position = m_position.Get()) {
        CSpacingStyle spacing(CSpacingStyle::kAllFieldsMask);
        if (ReadBranchSpacing(position, spacing, true)) {
            s.topSpacing = spacing.topSpacing;
            s.bottomSpacing = spacing.bottomSpacing;
            s.horizSpacing = spacing.horizSpacing;
            s.vertSpacing = spacing.vertSpacing;
            s.grpDistance = spacing.grpDistance;
        }
        // A box holding groups leaves the drop below its bar to its groups, which bring their
        // own stems; boxes that stand beside those groups still need their drop.
        const auto beside = [this]() {
            return std::any_of(m_children.begin(), m_children.end(),
                               [](const CQVGroupBox* child) { return !child->IsGroup(); });
        };
        // The state bit is tested first, so the child list is searched only for boxes that hold
        // groups.
        if ((GetPositionState(false) & kStateHasGroups) != 0 && beside()) {
            CSpacingStyle own(CSpacingStyle::kMaskBottomSpacing);
            // This second read asks for bottomSpacing alone and replaces only that field. If it
            // yields nothing, the value from the first read stands.
            if (ReadBranchSpacing(position, own, false) &&
                (own.mask & CSpacingStyle::kMaskBottomSpacing)) {
                s.bottomSpacing = own.bottomSpacing;
            }
        }
        // In a free-form branch the position's offset is not passed on as extra room, and
        // extraRoom keeps its default.
        if (!(GetPositionState(false) & kStateFreeFormBranch)) {
            CPosLayout layout(CPosLayout::kMaskOffset);
            if (ReadPositionLayout(position, layout, true) &&
                (layout.mask & CPosLayout::kMaskOffset)) {
                s.extraRoom = {layout.offset.first, layout.offset.second};
            }
        }
        CBranchLayout branch(CBranchLayout::kMaskDisplacement);
        if (ReadBranchStyle(position, branch, true) &&
            (branch.mask & CBranchLayout::kMaskDisplacement)) {
            s.displacement = {branch.displacement.first, branch.displacement.second};
        }
    }
    if (MarkKept(kKeptSpacing)) {
        m_keptSpacing = s;
    }
    return s;
}

// Gives the shape from the box's own style, or 0 when that style sets none. The span methods ask
// for it on every call, which is why it is kept for the scope.
int32_t CQVGroupBox::KeptOwnShape() const
{
    if (IsKept(kKeptShape)) {
        return m_keptShape;
    }
    CBoxStyle style(CBoxStyle::kMaskShape);
    int32_t shape = 0;
    if (GetOwnBoxStyle(style) && (style.mask & CBoxStyle::kMaskShape)) {
        shape = style.shape;
    }
    if (MarkKept(kKeptShape)) {
        m_keptShape = shape;
    }
    return shape;
}

int CQVGroupBox::GetBandIndex(int* out) const
{
    // The model keeps no band index for positions yet: "none".
    const int index = -1;
    if (out) {
        *out = index;
    }
    return index;
}

nsLayout::IContour* CQVGroupBox::GetChild(int index) const
{
    return GetChildAt(index);
}

// Segments belong to m_connector, and this method and those after it only forward to it.
// ResetLayout calls DeleteAll on the same connector, so a segment pointer must not be held across
// a reset.
nsLayout::ISegment* CQVGroupBox::AddSegment(nsLayout::IContour* target, int kind)
{
    return m_connector.CreateSegment(target, kind);
}

void CQVGroupBox::SetSegmentFlagA(int kind, bool on)
{
    m_connector.SetStartArrow(kind, on);
}

void CQVGroupBox::SetSegmentFlagB(int kind, bool on)
{
    m_connector.SetEndArrow(kind, on);
}

int CQVGroupBox::GetSegmentCount() const
{
    return m_connector.GetSegmentCount();
}

nsLayout::ISegment* CQVGroupBox::GetSegment(int index) const
{
    return m_connector.GetSegment(index);
}

// The two side flags exclude each other. The opposite flag is cleared whatever the argument, so
// SetLeftSide(false) on a box marked right leaves it on neither side.
void CQVGroupBox::SetLeftSide(bool on)
{
    m_layoutFlags &= ~static_cast<uint32_t>(kLayoutRightSide);
    if (on) {
        m_layoutFlags |= kLayoutLeftSide;
    } else {
        m_layoutFlags &= ~static_cast<uint32_t>(kLayoutLeftSide);
    }
}

// Mirror of SetLeftSide: even with on false it clears the left flag, so it cannot be used to drop
// the right side alone.
void CQVGroupBox::SetRightSide(bool on)
{
    m_layoutFlags &= ~static_cast<uint32_t>(kLayoutLeftSide);
    if (on) {
        m_layoutFlags |= kLayoutRightSide;
    } else {
        m_layoutFlags &= ~static_cast<uint32_t>(kLayoutRightSide);
    }
}

void CQVGroupBox::GetFrameThickness(double* out, bool groupFrame) const
{
    if (out) {
        *out = CQVBoxStyle::ConstructForBox(*this, groupFrame).GetFrameThickness();
    }
}

// Reports kFrameNone when the style carries no frame style bit, as the field means nothing without
// it.
void CQVGroupBox::GetFrameType(int* out, bool groupFrame) const
{
    if (!out) {
        return;
    }
    const CQVBoxStyle style = CQVBoxStyle::ConstructForBox(*this, groupFrame);
    const CBoxStyle& box = style;
    *out = (box.mask & CBoxStyle::kMaskFrameStyle) ? static_cast<int>(box.frameStyle)
                                                   : static_cast<int>(CBoxStyle::kFrameNone);
}

void CQVGroupBox::GetLineWidth(double* out) const
{
    if (!out) {
        return;
    }
    *out = 0.0;
    // The mask asks for the width only. The 0.0 written above remains when there is no position,
    // the read fails or the width bit is missing.
    CLineStyle line(CLineStyle::kMaskWidth);
    if (m_position && m_position->GetClampedLineStyle(line) &&
        (line.mask & CLineStyle::kMaskWidth)) {
        *out = line.width;
    }
}

// ---- Box behaviour ----

void CQVBox::GetSize(double* width, double* height) const
{
    // Reports m_size, which SetWidth and SetHeight change, not the extent of a layout rect.
    if (width) {
        *width = m_size.cx;
    }
    if (height) {
        *height = m_size.cy;
    }
}

// Tells how much room the drill texts need and on which side. On false, because there is no chart,
// no style or no drill texts, both outputs are left as they were.
bool CQVBox::GetDrillMarkSpace(double* extent, int* placement) const
{
    CChartStyle style(boxchart::kMaskDrillTextMode | boxchart::kMaskDrillTextSide);
    if (!m_chart || !m_chart->GetChartStyle(style)) {
        return false;
    }
    const int mode = boxchart::DrillTextMode(style);
    if (mode == boxchart::kNoDrillTexts) {
        return false;
    }
    // The two modes that show both name and number take both sides, so the chart's side setting
    // counts only for the other modes.
    if (placement) {
        *placement =
            (mode == boxchart::kDrillTextNameNumber || mode == boxchart::kDrillTextNumberName)
                ? kDrillTextsBothSides
                : boxchart::DrillTextSide(style);
    }
    if (extent) {
        *extent = m_drillMarkExtent;
    }
    return true;
}

// Narrows left and right to the part the box's shape covers at height y. Both are input and
// output: they must hold the band's edges on entry, and a null in either makes the call do
// nothing.
void CQVBox::GetHorizontalSpan(double bandHeight, double y, double* left, double* right) const
{
    if (!left || !right) {
        return;
    }
    const int shape = KeptOwnShape();
    // Copies the edges before the call, since the shape writes its answer into the same variables.
    const CDRect band(*left, 0.0, *right, bandHeight);
    GetShapeByKind(shape).GetHorizontalSpan(band, y, *left, *right);
}

// Same as GetHorizontalSpan with the axes exchanged: top and bottom bring in the band and are
// replaced by the shape's extent at x.
void CQVBox::GetVerticalSpan(double bandWidth, double x, double* top, double* bottom) const
{
    if (!top || !bottom) {
        return;
    }
    const int shape = KeptOwnShape();
    const CDRect band(0.0, *top, bandWidth, *bottom);
    GetShapeByKind(shape).GetVerticalSpan(band, x, *top, *bottom);
}

void CQVBox::GetFrameRect(double* l, double* t, double* r, double* b) const
{
    CDRect frame;
    GetLayoutFrameRect(frame, false);
    if (l) {
        *l = frame.left;
    }
    if (t) {
        *t = frame.top;
    }
    if (r) {
        *r = frame.right;
    }
    if (b) {
        *b = frame.bottom;
    }
}

// Measured from the box's origin, so the offset stays valid when box and field point move
// together. For an origin y of 2.0 and a point at 2.25 it is 0.25.
void CQVBox::GetTopAttachOffset(double* out) const
{
    if (!out) {
        return;
    }
    CDPoint p;
    GetTopFieldPoint(p);
    *out = p.y - GetOrigin().y;
}

void CQVBox::GetBottomAttachOffset(double* out) const
{
    if (!out) {
        return;
    }
    CDPoint p;
    GetBottomFieldPoint(p);
    *out = p.y - GetOrigin().y;
}

// The width is stored first because RearrangeForSize receives only the context and has to find the
// new size in the box.
void CQVBox::SetWidth(double width, ILayoutInfo* context)
{
    m_size.cx = width;
    RearrangeForSize(context);
}

void CQVBox::SetHeight(double height, ILayoutInfo* context)
{
    m_size.cy = height;
    RearrangeForSize(context);
}

// True means the position has a free-form branch, even when no connector is found; routing is then
// 0. On false, routing is not written.
bool CQVBox::GetFreeFormRouting(int* routing) const
{
    if (!(GetPositionState(false) & kStateFreeFormBranch)) {
        return false;
    }
    int bits = 0;
    XPtr<XChConnector> connector;
    // The position's line reports the free-form routing bits of its connector.
    if (XChPosition* position = GetPosition();
        position && position->FindConnector(0, &connector) && connector) {
        // Only bits 7 to 11 are passed on. They stay in place and are not shifted down, so 0x1085
        // gives 0x80.
        bits = static_cast<int>(connector->GetRoutingBits() & kRoutingMask);
    }
    if (routing) {
        *routing = bits;
    }
    return true;
}

// Reports the strip extent on the left, or on the right if second is set. The value is available
// only when the layout manager is a CQVBoxLayoutInfo; with another one, or none, the output is 0
// and the result false.
bool CQVBox::GetWidthAllowance(bool second, double* out) const
{
    const auto* layout = dynamic_cast<const CQVBoxLayoutInfo*>(m_layoutManager);
    if (!layout) {
        if (out) {
            *out = 0.0;
        }
        return false;
    }
    const nsLayoutBox::SStripExtent extent = layout->GetStripExtents(false);
    const double value = second ? extent.right : extent.left;
    if (out) {
        *out = value;
    }
    // True when this side alone makes up the strip total. With 0.5 left, 0.25 right and a total of
    // 0.5, the first side gives true and the second false.
    return value == layout->GetStripTotal(false);
}

// The argument true selects the other axis; on it, the extent's left and right fields serve as the
// first and second side of the height.
bool CQVBox::GetHeightAllowance(bool second, double* out) const
{
    const auto* layout = dynamic_cast<const CQVBoxLayoutInfo*>(m_layoutManager);
    if (!layout) {
        if (out) {
            *out = 0.0;
        }
        return false;
    }
    const nsLayoutBox::SStripExtent extent = layout->GetStripExtents(true);
    const double value = second ? extent.right : extent.left;
    if (out) {
        *out = value;
    }
    return value == layout->GetStripTotal(true);
}

bool CQVBox::IsMultiRecord() const
{
    return (GetPositionState(false) & kStateMultiRecordPosition) != 0;
}

}  // namespace ywx
