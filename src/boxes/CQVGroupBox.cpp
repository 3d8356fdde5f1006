/*
 * Keeps the tree of boxes that show positions: it owns and orders children, walks branches and
 * caches what is read from the model. Outermost read scopes set a shared stamp, and each box
 * compares its own stamp with it to tell whether its kept values still count. A scope with an
 * owner can take over the stamp of the last such scope if the model has not changed, and so its
 * kept values too. Walks and deletion use explicit stacks, so deep charts do not use up the call
 * stack. Sibling lookups rely on each child's stored index, which changes to the child list must
 * renew.
 */
#include "boxes/CQVGroupBox.h"

#include <atomic>
#include <unordered_map>

#include "boxes/CQVBox.h"
#include "boxes/CQVBoxCommands.h"
#include "boxes/PositionStyleReads.h"
#include "boxes/ShownChildren.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
#include "core/XIterator.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CBranchLayout.h"
#include "styles/CShadowStyle.h"

namespace ywx {

namespace {

// Boxes are numbered once per process; the first box made gets 1.
int32_t NextSerialNumber()
{
    // Atomic, so boxes made on different threads still get different numbers.
    static std::atomic<int32_t> counter{0};
    return ++counter;
}

// Passed to SetBranchLayout in place of a value to leave that field of the position alone.
constexpr int32_t kKeepField = 256;

// One step of a branch walk: expand a box into its parts, or test the box itself.
struct SWalkStep {
    CQVGroupBox* box;
    bool expand;
};

bool IsOrdinaryKind(int32_t kind)
{
    // A range test: it depends on the order of the link kinds, so a kind added between these two
    // counts as ordinary.
    return kind >= kLinkCoManaged && kind <= kLinkSubordinate;
}

// The last read scope stamp given out; every outermost scope takes a new one, unless it goes on
// with the last carrying scope's.
uint32_t g_lastReadStamp = 0;

// What the last carrying scope left for the next one to go on with.
struct SCarriedReads {
    bool valid = false;
    // Only compared by address, never followed, so the owner may be gone by then.
    const void* owner = nullptr;
    uint64_t conditions = 0;
    uint64_t modelStamp = 0;
    uint32_t readStamp = 0;
};
SCarriedReads g_carried;

uint32_t NewReadStamp()
{
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped, and 1 is given out next.
    uint32_t stamp = ++g_lastReadStamp;
    if (stamp == 0) {
        stamp = ++g_lastReadStamp;  // the stamp wrapped: 0 means "no scope"
    }
    // A stamp given out again must not bring back what a carried scope kept under it.
    if (g_carried.valid && g_carried.readStamp == stamp) {
        g_carried.valid = false;
    }
    return stamp;
}

}  // namespace

// Shared by all boxes; 0 while no scope is open.
uint32_t CQVGroupBox::s_readStamp = 0;

// Only the outermost scope sets the stamp and clears it. A nested scope changes nothing, so values
// kept inside it last until the outer one ends.
CQVGroupBox::CReadScope::CReadScope() : m_outermost(s_readStamp == 0)
{
    if (m_outermost) {
        s_readStamp = NewReadStamp();
    }
}

// Opens a scope that may continue an earlier one. Owner, conditions and model stamp must all match
// for the old read stamp to be used again; that alone makes the kept values of every box count
// once more. A nested scope ignores its owner and conditions.
CQVGroupBox::CReadScope::CReadScope(const void* owner, uint64_t conditions)
    : m_outermost(s_readStamp == 0), m_owner(owner), m_conditions(conditions)
{
    if (!m_outermost) {
        return;
    }
    m_modelStamp = GetModelChangeStamp();
    const bool goesOn = owner != nullptr && g_carried.valid && g_carried.owner == owner &&
                        g_carried.conditions == conditions && g_carried.modelStamp == m_modelStamp;
    s_readStamp = goesOn ? g_carried.readStamp : NewReadStamp();
}

CQVGroupBox::CReadScope::~CReadScope()
{
    if (!m_outermost) {
        return;
    }
    // An outermost scope without an owner leaves the carried record as it was. The record has to
    // be filled before s_readStamp is cleared below.
    if (m_owner != nullptr) {
        // Only a scope in which the model did not change leaves its values to the next one.
        g_carried.valid = GetModelChangeStamp() == m_modelStamp;
        g_carried.owner = m_owner;
        g_carried.conditions = m_conditions;
        g_carried.modelStamp = m_modelStamp;
        g_carried.readStamp = s_readStamp;
    }
    s_readStamp = 0;
}

// Marks a value as kept for the open scope and tells the caller whether to store it. On true the
// caller must fill the matching field, or later reads would return an old one. A box last used
// under another stamp loses all its marks first, so nothing crosses over from that scope.
bool CQVGroupBox::MarkKept(EReadKept which) const
{
    if (s_readStamp == 0) {
        return false;
    }
    if (m_readStamp != s_readStamp) {
        m_readStamp = s_readStamp;
        m_readKept = 0;
    }
    m_readKept |= which;
    return true;
}

CQVGroupBox::CQVGroupBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* position)
    : CQVElement(chart), m_serial(NextSerialNumber()), m_position(position), m_connector(this)
{
    // Called before the alternate rect is copied, so both rects start out empty at the origin.
    CQVGroupBox::SetRect(0, 0, 0, 0);
    m_alternateRect = m_layoutRect;
    CQVGroupBox::ResetLayout();
    // The new box puts itself at the end of its parent's children, so the caller must not add it
    // again.
    if (parent) {
        parent->AddChild(this);
    }
}

CQVGroupBox::~CQVGroupBox()
{
    DeleteBranchBelow();
}

// Empties the child list and, if this box owns its children, deletes everything below it. Boxes
// that do not own their children only drop the pointers.
void CQVGroupBox::DeleteBranchBelow()
{
    std::vector<CQVGroupBox*> children;
    // The list is taken over first, so this box no longer points to children while they are being
    // deleted.
    children.swap(m_children);
    if (!m_ownsChildren) {
        return;
    }
    // Each box's children are taken out before it is deleted, so no destructor recurses.
    std::vector<CQVGroupBox*> pending(children.rbegin(), children.rend());
    while (!pending.empty()) {
        CQVGroupBox* box = pending.back();
        pending.pop_back();
        if (box->m_ownsChildren) {
            pending.insert(pending.end(), box->m_children.rbegin(), box->m_children.rend());
        }
        box->m_children.clear();
        delete box;
    }
}

XObj* CQVGroupBox::GetData() const
{
    return m_position ? static_cast<XObj*>(m_position.Get()) : nullptr;
}

// Gives an empty rect for a plain group; the overload with four edges returns the layout rect.
CDRect& CQVGroupBox::GetRect(CDRect& rect) const
{
    rect = CDRect();
    return rect;
}

// Forgets everything read from the old position. Clearing the marks covers the scope's values, and
// the all-ones stamp covers the kind, which is kept by model state and would otherwise outlive the
// change.
void CQVGroupBox::SetPosition(XChPosition* position)
{
    m_position = position;
    m_readKept = 0;
    m_kindStamp = ~uint64_t{0};
}

// The kind is kept by the model's change stamp, so it can be used again in later scopes as long as
// the model stands still. A position without a data factory is asked each time. Without a position
// the kind is kLinkUnbound.
int32_t CQVGroupBox::ReadPositionKind() const
{
    XChPosition* position = m_position.Get();
    if (position == nullptr) {
        return kLinkUnbound;
    }
    const uint64_t stamp = GetModelChangeStamp();
    if (m_kindStamp == stamp) {
        // Kept for this model state, which an open scope holds to its end.
        MarkKept(kKeptKind);
        return m_keptKind;
    }
    const int32_t kind = position->GetLinkKind();
    // Kept only for a position of a project, whose every change moves the change stamp.
    if (CDataUnknown* data = position->AsDataObject();
        data != nullptr && data->GetDataFactory() != nullptr) {
        m_keptKind = kind;
        m_kindStamp = stamp;
        MarkKept(kKeptKind);
    }
    return kind;
}

// The two state variants are kept in separate fields under separate marks, so reading one does not
// make the other count as kept.
uint32_t CQVGroupBox::ReadPositionState(bool effective) const
{
    const uint32_t state = m_position ? m_position->GetState(effective) : 0;
    if (MarkKept(effective ? kKeptEffectiveState : kKeptState)) {
        (effective ? m_keptEffectiveState : m_keptState) = state;
    }
    return state;
}

// Fills style, offsets and direction of shadow and leaves its other fields alone. If no shadow is
// found, the style is kShadowNone and the result false, and that negative answer is kept as well.
bool CQVGroupBox::GetBoxShadowPlacement(CShadowStyle& shadow) const
{
    if (!IsKept(kKeptShadow)) {
        CShadowStyle read(CShadowStyle::kAllFieldsMask);
        XChPosition* position = m_position.Get();
        const bool found = position != nullptr && ReadBoxShadow(position, read, m_chart != nullptr);
        // Outside a scope nothing may be stored, so the answer is written straight from the fresh
        // read.
        if (!MarkKept(kKeptShadow)) {
            shadow.style = found ? read.style : CShadowStyle::kShadowNone;
            shadow.offsetX = read.offsetX;
            shadow.offsetY = read.offsetY;
            shadow.direction = read.direction;
            return found;
        }
        m_keptShadowFound = found;
        m_keptShadowKind = found ? read.style : CShadowStyle::kShadowNone;
        m_keptShadowX = read.offsetX;
        m_keptShadowY = read.offsetY;
        m_keptShadowDirection = read.direction;
    }
    shadow.style = m_keptShadowKind;
    shadow.offsetX = m_keptShadowX;
    shadow.offsetY = m_keptShadowY;
    shadow.direction = m_keptShadowDirection;
    return m_keptShadowFound;
}

bool CQVGroupBox::IsCoBox() const
{
    return GetPositionKind() == kLinkCoBox;
}

bool CQVGroupBox::IsGhost() const
{
    return (GetPositionState(false) & kStateGhost) != 0;
}

// ---- Children ----

void CQVGroupBox::AddChild(CQVGroupBox* child)
{
    if (!child) {
        return;
    }
    child->m_parent = this;
    // The index is the list's size before the push. A box that still stands in another list is not
    // taken out of it here.
    child->m_indexInParent = m_children.size();
    m_children.push_back(child);
}

void CQVGroupBox::DeleteAllChildren()
{
    DeleteBranchBelow();
}

// Restores the rule that a child's m_indexInParent is its place in m_children. Starting at the
// first changed place is enough, as earlier children have not moved.
void CQVGroupBox::Reindex(size_t from)
{
    for (size_t i = from; i < m_children.size(); ++i) {
        m_children[i]->m_indexInParent = i;
    }
}

// Returns true only when the child was deleted, so an element must not be used after that. For a
// list that does not own its boxes, the pointer is dropped and the result is false.
bool CQVGroupBox::RemoveChild(CQVElement* element)
{
    if (!element) {
        return false;
    }
    if (m_ownsChildren) {
        auto* box = dynamic_cast<CQVGroupBox*>(element);
        // Checks that the stored index really leads back to this box, so a box from another parent
        // is refused.
        if (!box || box->m_parent != this || box->m_indexInParent >= m_children.size() ||
            m_children[box->m_indexInParent] != box) {
            return false;
        }
        const size_t at = box->m_indexInParent;
        // Taken out of the list, and the rest renumbered, before the box is deleted, so the list
        // holds no dangling pointer.
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(at));
        Reindex(at);
        box->m_parent = nullptr;
        delete box;
        return true;
    }
    const size_t before = m_children.size();
    // Compares pointers only and removes each entry of that element.
    std::erase_if(m_children, [element](CQVGroupBox* c) { return c == element; });
    if (m_children.size() != before) {
        Reindex(0);
    }
    return false;
}

CQVGroupBox* CQVGroupBox::GetChildAt(int index) const
{
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return m_children[static_cast<size_t>(index)];
}

// Null asks for the first child, so a loop can start with null and end when null comes back. The
// stored index gives the place without a search; it is checked first, and a box that is not a
// child here gives null.
CQVGroupBox* CQVGroupBox::GetChildAfter(const CQVGroupBox* child) const
{
    if (!child) {
        return m_children.empty() ? nullptr : m_children.front();
    }
    const size_t at = child->m_indexInParent;
    if (child->m_parent != this || at >= m_children.size() || m_children[at] != child ||
        at + 1 >= m_children.size()) {
        return nullptr;
    }
    return m_children[at + 1];
}

// The same in the other direction: null asks for the last child, and the first child has none
// before it.
CQVGroupBox* CQVGroupBox::GetChildBefore(const CQVGroupBox* child) const
{
    if (!child) {
        return m_children.empty() ? nullptr : m_children.back();
    }
    const size_t at = child->m_indexInParent;
    if (child->m_parent != this || at >= m_children.size() || m_children[at] != child || at == 0) {
        return nullptr;
    }
    return m_children[at - 1];
}

// Puts the children in the order of the shown child positions. Children whose position is not
// among them follow at the end in their old order: boxes B, X, A with positions A, B become A, B,
// X.
void CQVGroupBox::SyncChildOrder()
{
    if (!m_position) {
        return;
    }
    // Children by the position they show, first child first, so each child position takes the
    // first child that shows it.
    std::unordered_map<const XObj*, std::vector<size_t>> byPosition;
    byPosition.reserve(m_children.size());
    // Runs from the last child down, so the lowest index ends up at the back, where it is cheap to
    // take. If children 1 and 4 show the same position, its list is 4, 1 and child 1 is used
    // first.
    for (size_t i = m_children.size(); i-- > 0;) {
        if (const XObj* shown = m_children[i]->GetData()) {
            byPosition[shown].push_back(i);
        }
    }
    std::vector<CQVGroupBox*> ordered;
    ordered.reserve(m_children.size());
    std::vector<bool> taken(m_children.size(), false);
    for (const XPtr<XChPosition>& child : ShownChildPositions(m_position.Get())) {
        auto found = byPosition.find(static_cast<XObj*>(child.Get()));
        if (found == byPosition.end() || found->second.empty()) {
            continue;
        }
        const size_t at = found->second.back();
        found->second.pop_back();
        taken[at] = true;
        ordered.push_back(m_children[at]);
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (!taken[i]) {
            ordered.push_back(m_children[i]);
        }
    }
    m_children.swap(ordered);
    Reindex(0);
}

int32_t CQVGroupBox::GetParentArrangement() const
{
    return m_parent ? m_parent->m_appliedArrangement : 0;
}

// ---- Walks ----

void CQVGroupBox::ForEachBox(VisitFn visit, int flags, void* context)
{
    // Visits a box, then its inner boxes, then its children. A hidden box or a skipped ghost is
    // not visited itself, but the walk still goes on below it. The box is read again after the
    // visit, so visit must not delete it.
    if (!visit) {
        return;
    }
    std::vector<CQVGroupBox*> pending{this};
    // Co-box children, met from the last child to the first; most boxes have none.
    std::vector<CQVGroupBox*> coBoxes;
    while (!pending.empty()) {
        CQVGroupBox* box = pending.back();
        pending.pop_back();
        const bool shown = (flags & kWalkHidden) || !box->IsHidden();
        const bool ghostSkipped = (flags & kWalkSkipGhosts) && box->IsGhost();
        if (shown && !ghostSkipped) {
            visit(box, context);
        }
        // Pushed in reverse: the last pushed is walked first.
        if ((flags & kWalkCollapsed) || !box->IsCollapsed()) {
            // Co-box children are held back and walked after their siblings, in order: they go
            // onto the stack below the others. Whether a child is one is asked once (the answer
            // reads the child's position).
            const size_t below = pending.size();
            const std::vector<CQVGroupBox*>& children = box->m_children;
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if ((*it)->IsCoBox()) {
                    coBoxes.push_back(*it);
                } else {
                    pending.push_back(*it);
                }
            }
            if (!coBoxes.empty()) {
                // For children A, co-box C and B, the stack becomes C, B, A, so the walk takes A,
                // B and then C.
                pending.insert(pending.begin() + static_cast<std::ptrdiff_t>(below),
                               coBoxes.begin(), coBoxes.end());
                coBoxes.clear();
            }
        }
        if (flags & kWalkInner) {
            if (const std::vector<CQVBox*>* inner = box->GetInnerBoxList()) {
                pending.insert(pending.end(), inner->rbegin(), inner->rend());
            }
        }
    }
}

CQVGroupBox* CQVGroupBox::FindFirstBox(TestFn test, int flags, void* context)
{
    return FindBoxInOrder(test, flags, context, false);
}

CQVGroupBox* CQVGroupBox::FindLastBox(TestFn test, int flags, void* context)
{
    return FindBoxInOrder(test, flags, context, true);
}

// Returns the first box that passes the test, or null. Turning the direction reverses siblings
// only: inner boxes still come before their box, and the box before its children. Unlike
// ForEachBox, it leaves co-boxes in their place among their siblings and does not look at
// kWalkSkipGhosts.
CQVGroupBox* CQVGroupBox::FindBoxInOrder(TestFn test, int flags, void* context, bool fromLast)
{
    if (!test) {
        return nullptr;
    }
    std::vector<SWalkStep> pending{{this, true}};
    // The stack pops the last push first: a list is pushed in reverse to be walked from its
    // first entry, as it stands to be walked from its last.
    const auto pushAll = [&pending, fromLast](const auto& boxes) {
        if (fromLast) {
            for (auto* box : boxes) {
                pending.push_back({box, true});
            }
        } else {
            for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
                pending.push_back({*it, true});
            }
        }
    };
    while (!pending.empty()) {
        const SWalkStep step = pending.back();
        pending.pop_back();
        CQVGroupBox* box = step.box;
        // The second time a box comes up, its inner boxes have been dealt with, so now it is
        // tested itself.
        if (!step.expand) {
            if (((flags & kWalkHidden) || !box->IsHidden()) && test(box, context)) {
                return box;
            }
            continue;
        }
        // Order: inner boxes, the box, its children; the parts are pushed in reverse.
        if ((flags & kWalkCollapsed) || !box->IsCollapsed()) {
            pushAll(box->m_children);
        }
        pending.push_back({box, false});
        if (flags & kWalkInner) {
            if (const std::vector<CQVBox*>* inner = box->GetInnerBoxList()) {
                pushAll(*inner);
            }
        }
    }
    return nullptr;
}

// Climbs to the nearest ancestor that stands for an ordinary position, passing over groups and, on
// request, ghosts.
CQVBox* CQVGroupBox::FindSuperiorBox(bool skipGhosts) const
{
    for (const CQVGroupBox* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor->IsGroup()) {
            continue;
        }
        const CQVGroupBox* candidate = ancestor;
        // For a co-box ancestor, the sibling right after it is considered instead; if there is
        // none, the climb goes on.
        if (ancestor->IsCoBox()) {
            candidate = ancestor->m_parent ? ancestor->m_parent->GetChildAfter(ancestor) : nullptr;
        }
        if (!candidate || !IsOrdinaryKind(candidate->GetPositionKind())) {
            continue;
        }
        if (skipGhosts && candidate->IsGhost()) {
            continue;
        }
        // The climb ends here even if the candidate is not a CQVBox; the result is then null.
        return dynamic_cast<CQVBox*>(const_cast<CQVGroupBox*>(candidate));
    }
    return nullptr;
}

// Looks at the ancestors only; whether this box itself is collapsed does not matter.
bool CQVGroupBox::AreAncestorsExpanded() const
{
    for (const CQVGroupBox* parent = m_parent; parent; parent = parent->m_parent) {
        if (parent->IsCollapsed()) {
            return false;
        }
    }
    return true;
}

bool CQVGroupBox::HasFreeFormRouting() const
{
    return (GetPositionState(false) & kStateFreeFormBranch) != 0;
}

// Uses the mark left by MarkFreeFormBranches if there is one and otherwise climbs the parents.
// ResetLayout withdraws the mark.
bool CQVGroupBox::IsInFreeFormBranch() const
{
    if (m_freeFormKnown) {
        return m_inFreeFormBranch;
    }
    for (const CQVGroupBox* box = this; box; box = box->m_parent) {
        if (box->HasFreeFormRouting()) {
            return true;
        }
    }
    return false;
}

// Passes the free-form state down in one sweep, so later questions need no climb. Each box gets
// its mark before its children and inner boxes are queued, as they inherit it.
void CQVGroupBox::MarkFreeFormBranches()
{
    const bool above = m_parent && m_parent->IsInFreeFormBranch();
    std::vector<std::pair<CQVGroupBox*, bool>> pending{{this, above}};
    while (!pending.empty()) {
        auto [box, inherited] = pending.back();
        pending.pop_back();
        box->m_inFreeFormBranch = inherited || box->HasFreeFormRouting();
        box->m_freeFormKnown = true;
        for (CQVGroupBox* child : box->m_children) {
            pending.emplace_back(child, box->m_inFreeFormBranch);
        }
        if (const std::vector<CQVBox*>* inner = box->GetInnerBoxList()) {
            for (CQVBox* innerBox : *inner) {
                pending.emplace_back(innerBox, box->m_inFreeFormBranch);
            }
        }
    }
}

// ---- Model changes ----

void CQVGroupBox::SetBranchLayout(int32_t arrangement, int32_t value)
{
    // Starts with an empty mask and adds a bit for each field to be changed, so the fields left
    // out are not marked for writing.
    CBranchLayout record(0);
    if (arrangement != kKeepField) {
        record.mask |= CBranchLayout::kMaskStyle;
        record.style = arrangement;
    }
    if (value != kKeepField) {
        record.mask |= CBranchLayout::kMaskAssistantStyle;
        record.assistantStyle = value;
    }
    ApplyBranchLayoutToPosition(m_position.Get(), record);
}

// Sets value only when it returns true.
bool CQVGroupBox::GetBranchLayoutValue(int32_t& value) const
{
    CBranchLayout record(CBranchLayout::kMaskAssistantStyle);
    if (!m_position || !ReadBranchStyle(m_position.Get(), record, true) ||
        !(record.mask & CBranchLayout::kMaskAssistantStyle)) {
        return false;
    }
    value = record.assistantStyle;
    return true;
}

// A group has no level of its own and takes that of its superior box, ghosts included, or 0 if
// there is none.
int32_t CQVGroupBox::GetLevel() const
{
    const CQVBox* superior = FindSuperiorBox(false);
    return superior ? superior->GetLevel() : 0;
}

// Moves the box and everything below it by the same distance, one box at a time through MoveOwnBy.
void CQVGroupBox::OffsetBy(double dx, double dy)
{
    std::vector<CQVGroupBox*> pending{this};
    while (!pending.empty()) {
        CQVGroupBox* box = pending.back();
        pending.pop_back();
        box->MoveOwnBy(dx, dy);
        pending.insert(pending.end(), box->m_children.rbegin(), box->m_children.rend());
    }
}

// All stored coordinates must move together, connector segments included, or lines and frames
// would come apart from the box.
void CQVGroupBox::MoveOwnBy(double dx, double dy)
{
    m_layoutRect.Offset(dx, dy);
    m_origin = m_origin.Add(dx, dy);
    m_alternateRect.Offset(dx, dy);
    m_groupFrameRect.Offset(dx, dy);
    m_connector.Offset(dx, dy);
}

// ---- Outline state ----

void CQVGroupBox::ResetLayout()
{
    // Returns the box to its state before a layout run. Rects and origin are not touched, and of
    // the layout flags only the shape switch stays on.
    m_appliedArrangement = 0;
    m_groupFrameSource = kGroupFrameNone;
    m_linkMode = 1;
    m_layoutFlags = kLayoutShapeSwitch;
    m_stemOffset = {};
    m_levelCount = 0;
    m_connector.DeleteAll();
    m_freeFormKnown = false;
}

// Only the corner is used: a group gets an empty rect at that point, whatever right and bottom
// are.
void CQVGroupBox::SetRect(double l, double t, double /*r*/, double /*b*/)
{
    m_origin = {l, t};
    m_layoutRect = CDRect(l, t, l, t);
}

void CQVGroupBox::SetShapeSwitch(bool on)
{
    m_layoutFlags =
        on ? (m_layoutFlags | kLayoutShapeSwitch) : (m_layoutFlags & ~kLayoutShapeSwitch);
}

// Trades the automatic width flag for the placed one, so the two are not set together after this
// call.
void CQVGroupBox::MarkHorizontalPlaced()
{
    m_layoutFlags = (m_layoutFlags & ~kLayoutAutoWidth) | kLayoutWidthPlaced;
}

// The same exchange for the height; the width flags are not affected.
void CQVGroupBox::MarkVerticalPlaced()
{
    m_layoutFlags = (m_layoutFlags & ~kLayoutAutoHeight) | kLayoutHeightPlaced;
}

}  // namespace ywx
