#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <typeinfo>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/ShownChildren.h"
#include "boxes/content/CQVField.h"
#include "core/CDataUnknown.h"
#include "entities/XChConnector.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/PagePrefault.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/ChartTextPremeasure.h"

namespace ywx {

namespace {

// Position kinds that are groups of boxes, not boxes.
constexpr int32_t kPositionKindDepartment = 5;
constexpr int32_t kPositionKindGroup = 6;
// What a box may paint beyond its rectangle (shadows, drill marks, selection marks), inches.
constexpr double kPaintOutset = 0.25;
// The box and the segments of its connecting line that a first index load makes room for.
constexpr size_t kIndexEntriesPerBox = 4;

bool IsGroupKind(int32_t kind)
{
    return kind == kPositionKindDepartment || kind == kPositionKindGroup;
}

template <class T>
std::vector<XPtr<T>> ListOf(const XPtr<XIterator>& iterator)
{
    std::vector<XPtr<T>> items;
    if (!iterator || !iterator->Reset()) {
        return items;
    }
    for (;;) {
        // A fresh holder each time: Next hands over a reference without dropping the old one.
        XPtr<XObj> object;
        if (!iterator->Next(object)) {
            break;
        }
        if (auto* item = dynamic_cast<T*>(object.Get())) {
            items.emplace_back(item);
        }
    }
    return items;
}

// The paint rectangle of an element whose box kind is known: a group box (null for other
// elements), so that a walk over many boxes and segments tests no kinds.
CDRect PaintRectOf(const CQVElement* element, const CQVGroupBox* group)
{
    CDRect rect;
    element->GetRect(rect);
    // A group box paints no frame without a source for it; its frame rectangle is then
    // whatever an earlier layout left (moved along with every pass since), not a place.
    if (group != nullptr && group->GetGroupFrameSource() != kGroupFrameNone) {
        if (rect.IsNull()) {
            rect = group->GetGroupFrameRect();
        } else {
            // The frame round the branch is drawn with the box: a repaint of any part of it
            // must find the box.
            CDRect frame = group->GetGroupFrameRect();
            if (!frame.IsNull()) {
                frame.Normalize();
                rect.Normalize();
                rect.UnionWith(frame);
            }
        }
    }
    if (!rect.IsNull()) {
        rect.Inflate(kPaintOutset, kPaintOutset);
    }
    return rect;
}

CDRect PaintRect(const CQVElement* element)
{
    return PaintRectOf(element, dynamic_cast<const CQVGroupBox*>(element));
}

}  // namespace

void CQVChart::ClearScene()
{
    TouchLayoutInputs();
    delete m_rootGroupBox;
    m_rootGroupBox = nullptr;
    m_currentBox = nullptr;
    m_elementsByObject.clear();
    m_innerBoxesByObject.clear();
    ForgetExpandedAncestors();
    m_chartFreeObjects.Clear();
    m_pageFreeObjects.Clear();
    m_lineLabels.Clear();
    InvalidateLineLabelIndex();
    m_auxLines.Clear();
    m_index.Clear();
    m_hasFreeFormBranches = false;
}

void CQVChart::Rebuild(XChPosition* root, const PageSettings* pageSettings)
{
    // The scene of a large chart and its first layout build hundreds of megabytes: their pages
    // are cleared ahead of use.
    const qvplatform::CPrefaultScope prefault;
    ++m_rebuildCount;
    const uint64_t loadsBefore = m_indexLoads;
    m_maxDepth = 0;
    SetHighlight(nullptr);
    ClearScene();
    m_builtForBranch = root != nullptr;
    if (!m_builtForBranch) {
        m_rootModelObject = nullptr;
    }
    // Each rebuild reads the marked ids afresh, so that they never pile up.
    m_markedIds.clear();
    m_markedIdSet.clear();
    if (m_model != nullptr) {
        m_styleFlag4096Off = !GetStyleFlag4096();
        m_freeBoxPictures = false;
        XChPosition* start = root != nullptr ? root : m_model->GetRootPosition();
        // The texts of a large chart's first layout are measured on other threads while this
        // one makes the boxes and lays them out; what was measured goes when the layout ends.
        std::unique_ptr<CTextPremeasure> premeasured;
        if (root == nullptr) {
            premeasured = PremeasureChartTexts(m_model, start);
        }
        // A chart measured on this thread alone leaves whatever measuring ahead is in force.
        std::optional<CTextPremeasureScope> premeasuredScope;
        if (premeasured) {
            premeasuredScope.emplace(premeasured.get());
        }
        if (start != nullptr) {
            BuildBranch(start, nullptr, 0, true);
        }
        if (premeasured && m_elementsByObject.size() < kLeastPremeasuredBoxes) {
            premeasured->Stop();
        }
        FindCurrentBox();
        FillMarkedIds();
        RebuildFreeObjects();
        RebuildAuxLines();
        m_margins.SetChart(this);
        CLayoutInfo info;
        info.SetPageSettings(pageSettings);
        Layout(info);
        if (premeasured) {
            premeasured->Stop();
        }
    }
    SetZoomFromScreen();
    m_built = true;
    // A layout pass ends by loading the index with every element where it left it; a chart
    // whose layout did not, or that has no model, loads it here.
    if (m_indexLoads == loadsBefore) {
        RebuildIndex();
    }
}

void CQVChart::FindCurrentBox()
{
    XObj* first = nullptr;
    XObj* second = nullptr;
    if (!GetModelCurrentObjects(first, second) || first == nullptr || second == nullptr) {
        return;
    }
    if (auto* box = dynamic_cast<CQVBox*>(FindElement(second, true))) {
        m_currentBox = box;
    }
}

void CQVChart::SetModelChart(XChart* model)
{
    m_model = model;
    Rebuild();
}

void CQVChart::RegisterElement(CQVGroupBox* element)
{
    if (element->HasFreeFormRouting()) {
        m_hasFreeFormBranches = true;
    }
    const XObj* object = element->GetData();
    if (object == nullptr) {
        return;
    }
    // Plain boxes and groups, nearly all of them, are known by class without a cast.
    const std::type_info& type = typeid(*element);
    const bool inner = type != typeid(CQVBox) && type != typeid(CQVGroupBox) &&
                       dynamic_cast<CQVMRBInnerBox*>(element) != nullptr;
    auto& map = inner ? m_innerBoxesByObject : m_elementsByObject;
    map.emplace(object, element);
}

void CQVChart::UnregisterBranch(CQVGroupBox* element)
{
    // Clearing costs the map's bucket count even when empty, and a notice removes many
    // branches one by one.
    if (!m_expandedAncestors.empty()) {
        ForgetExpandedAncestors();
    }
    const auto forget = [this](CQVGroupBox* box) {
        m_index.Remove(box);
        for (int i = 0; i < box->GetConnector().GetSegmentCount(); ++i) {
            m_index.Remove(box->GetConnector().GetConnectorSegment(i));
        }
        if (box == m_currentBox) {
            m_currentBox = nullptr;
        }
        const XObj* object = box->GetData();
        for (auto* map : {&m_elementsByObject, &m_innerBoxesByObject}) {
            const auto found = map->find(object);
            if (found != map->end() && found->second == box) {
                map->erase(found);
            }
        }
    };
    std::vector<CQVGroupBox*> pending{element};
    while (!pending.empty()) {
        CQVGroupBox* box = pending.back();
        pending.pop_back();
        forget(box);
        if (auto* withRecords = dynamic_cast<CQVBox*>(box)) {
            for (CQVBox* inner : withRecords->GetInnerBoxes()) {
                forget(inner);
            }
        }
        pending.insert(pending.end(), box->GetChildren().begin(), box->GetChildren().end());
    }
}

CQVGroupBox* CQVChart::MakeGroupBox(XChPosition* position, CQVGroupBox* parent)
{
    auto* group = new CQVGroupBox(this, parent, position);
    if (parent == nullptr) {
        delete m_rootGroupBox;
        m_rootGroupBox = group;
    }
    RegisterElement(group);
    return group;
}

CQVBox* CQVChart::MakeBox(XChPosition* position, CQVGroupBox* parent, int level)
{
    auto* box = new CQVBox(this, parent, position, level);
    if (parent == nullptr) {
        delete m_rootGroupBox;
        m_rootGroupBox = box;
    }
    RegisterElement(box);
    m_maxDepth = std::max(m_maxDepth, level);
    return box;
}

CQVGroupBox* CQVChart::BuildBranch(XChPosition* position, CQVGroupBox* parent, int level,
                                   bool recurse)
{
    struct SFrame {
        XChPosition* position;
        CQVGroupBox* parent;
        int level;
    };
    CQVGroupBox* first = nullptr;
    // The branch may be as deep as the chart: an explicit stack, children pushed in reverse so
    // that they are made in the model's order.
    std::vector<SFrame> pending{{position, parent, level}};
    while (!pending.empty()) {
        const SFrame frame = pending.back();
        pending.pop_back();
        if (frame.position == nullptr) {
            continue;
        }
        CQVGroupBox* made = nullptr;
        int branchCount = 0;
        if (IsGroupKind(frame.position->GetLinkKind())) {
            made = MakeGroupBox(frame.position, frame.parent);
            if (frame.parent == nullptr && m_builtForBranch) {
                m_rootModelObject = frame.position;
            }
        } else {
            CQVGroupBox* under = frame.parent;
            if (under == nullptr && m_builtForBranch && m_model != nullptr) {
                // A branch of ordinary positions hangs below a group box of the chart's root.
                under = MakeGroupBox(m_model->GetRootPosition(), nullptr);
                m_rootModelObject = frame.position;
            }
            CQVBox* box = MakeBox(frame.position, under, frame.level + 1);
            branchCount = 1;
            XPtr<XIterator> records;
            frame.position->GetRecords(records);
            for (const XPtr<XChPosition>& record : ListOf<XChPosition>(records)) {
                if (record.Get() == frame.position) {
                    continue;
                }
                RegisterElement(box->AddInnerBox(this, under, record.Get(), frame.level + 1));
            }
            made = box;
        }
        if (first == nullptr) {
            first = made;
        }
        if (!recurse) {
            continue;
        }
        // The assistants group too: the position's own listing leaves it out. Straight onto
        // the stack, then turned round so that the first child is made first.
        struct SChildren {
            std::vector<SFrame>* pending;
            CQVGroupBox* parent;
            int level;
        } children{&pending, made, frame.level + branchCount};
        const size_t firstChild = pending.size();
        ForEachShownChildPosition(
            frame.position,
            [](XChPosition* child, void* context) {
                auto& into = *static_cast<SChildren*>(context);
                into.pending->push_back({child, into.parent, into.level});
            },
            &children);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
    return first;
}

bool CQVChart::UpdateIncrementally(const CQVChangeNotice& notice)
{
    TouchLayoutInputs();
    for (XChPosition* position : notice.added) {
        if (position == nullptr) {
            continue;
        }
        XChPosition* parentPosition = position->GetParentPosition();
        auto* parent = dynamic_cast<CQVGroupBox*>(FindElement(parentPosition, true));
        // Without the parent's element the new box would replace the tree's root.
        if (parent == nullptr || dynamic_cast<CQVMRBInnerBox*>(parent) != nullptr) {
            return false;
        }
        // A group's children stand at the level of the box above the group.
        CQVGroupBox* made = BuildBranch(position, parent, parent->GetLevel(), false);
        parent->SyncChildOrder();
        if (made == nullptr) {
            continue;
        }
        // In walk order the new box follows the branch of the child before it, else the parent.
        const CQVElement* before = parent;
        if (CQVGroupBox* sibling = parent->GetChildBefore(made)) {
            while (!sibling->GetChildren().empty()) {
                sibling = sibling->GetChildren().back();
            }
            before = sibling;
        }
        m_index.InsertAfter(made, PaintRect(made), before);
    }
    for (XChPosition* position : notice.removed) {
        auto* element = dynamic_cast<CQVGroupBox*>(FindElement(position, true));
        if (element == nullptr) {
            continue;
        }
        if (element->GetChildCount() > 0) {
            return false;
        }
        auto* box = dynamic_cast<CQVBox*>(element);
        if (box != nullptr && !box->GetInnerBoxes().empty()) {
            return false;
        }
        if (auto* inner = dynamic_cast<CQVMRBInnerBox*>(element)) {
            if (inner->GetOwnerBox() == nullptr) {
                return false;
            }
            UnregisterBranch(inner);
            inner->GetOwnerBox()->DeleteInnerBox(inner);
            continue;
        }
        XChPosition* parentPosition = position->GetParentPosition();
        if (parentPosition != nullptr) {
            auto* parent = dynamic_cast<CQVGroupBox*>(FindElement(parentPosition, true));
            // Only the element's own parent may delete it; anything else rebuilds.
            if (parent == nullptr || element->GetParent() != parent) {
                return false;
            }
            UnregisterBranch(element);
            parent->RemoveChild(element);
        } else if (element == m_rootGroupBox) {
            UnregisterBranch(element);
            delete m_rootGroupBox;
            m_rootGroupBox = nullptr;
        }
    }
    m_maxDepth = m_model != nullptr ? m_model->GetMaxLevel() : 0;
    // Lines must not reach boxes that left the tree.
    for (CQVAuxLine* line : m_auxLines) {
        line->DropStaleEnds();
    }
    return true;
}

void CQVChart::OnModelChange(CQVChangeNotice& notice)
{
    if (notice.code == CQVChangeNotice::kChartChanged) {
        // The view's model chart is the one the notice is about; show it anew.
        SetModelChart(m_model);
    }
    if (notice.code == CQVChangeNotice::kPositionsChanged && UpdateIncrementally(notice)) {
        notice.code = CQVChangeNotice::kHandled;
        notice.layout.SetFlags(CLayoutInfo::kFlagFreeObjectsOnly);
    }
    if (notice.code == CQVChangeNotice::kDrawingsChanged) {
        RebuildFreeObjects();
        RebuildAuxLines();
        notice.code = CQVChangeNotice::kHandled;
        notice.layout.AddFlags(CLayoutInfo::kFlagDrawingsRebuilt);
    }
    if (notice.code != CQVChangeNotice::kHandled) {
        Rebuild(m_builtForBranch ? m_rootModelObject : nullptr, nullptr);
        return;
    }
    if (notice.layout.IsRequest()) {
        if (notice.layout.IsPartialPurpose()) {
            notice.layout.SetPass(false);
        }
        Layout(notice.layout);
    }
}

bool CQVChart::IsReachedBy(const CQVGroupBox* element, int walkFlags) const
{
    const CQVGroupBox* box = element;
    if (const auto* inner = dynamic_cast<const CQVMRBInnerBox*>(element)) {
        if ((walkFlags & kWalkInner) == 0 || inner->GetOwnerBox() == nullptr) {
            return false;
        }
        // An inner box is walked with its owner, before the owner's own visibility counts.
        box = inner->GetOwnerBox();
    } else if ((walkFlags & kWalkHidden) == 0 && element->IsHidden()) {
        return false;
    }
    if ((walkFlags & kWalkCollapsed) == 0) {
        for (const CQVGroupBox* up = box->GetParent(); up != nullptr; up = up->GetParent()) {
            if (up->IsCollapsed()) {
                return false;
            }
        }
    }
    return true;
}

CQVGroupBox* CQVChart::FindBoxByPosition(const XObj* position, int walkFlags) const
{
    if (position == nullptr) {
        return nullptr;
    }
    const auto found = m_elementsByObject.find(position);
    if (found != m_elementsByObject.end() && IsReachedBy(found->second, walkFlags)) {
        return found->second;
    }
    if ((walkFlags & kWalkInner) != 0) {
        const auto inner = m_innerBoxesByObject.find(position);
        if (inner != m_innerBoxesByObject.end() && IsReachedBy(inner->second, walkFlags)) {
            return inner->second;
        }
    }
    return nullptr;
}

CQVElement* CQVChart::FindElement(const XObj* object, bool alsoMultiRecord) const
{
    if (object == nullptr) {
        return nullptr;
    }
    auto* mutableObject = const_cast<XObj*>(object);
    if (dynamic_cast<XChPosition*>(mutableObject) != nullptr) {
        const int flags = kWalkHidden | kWalkCollapsed | (alsoMultiRecord ? kWalkInner : 0);
        return FindBoxByPosition(object, flags);
    }
    if (auto* field = dynamic_cast<XChField*>(mutableObject)) {
        // A field's value belongs to the position whose box shows it.
        CDataUnknown* data = field->AsDataObject();
        auto* owner = data != nullptr ? dynamic_cast<XChPosition*>(data->GetOwner()) : nullptr;
        auto* box = dynamic_cast<CQVBox*>(FindBoxByPosition(owner, kWalkHidden | kWalkInner));
        return box != nullptr ? box->FindFieldElement(field, box->GetLayoutManager()) : nullptr;
    }
    if (auto* connector = dynamic_cast<XChConnector*>(mutableObject)) {
        // The owner's line segments, and those of the box above, which holds its lines down.
        XPtr<XChPosition> owner;
        connector->GetPosition(owner);
        CQVGroupBox* box = FindBoxByPosition(owner.Get(), kWalkHidden);
        for (int round = 0; round < 2 && box != nullptr; ++round, box = box->GetParent()) {
            const CQVConnector& lines = box->GetConnector();
            for (int i = 0; i < lines.GetSegmentCount(); ++i) {
                CQVConnectorSegment* segment = lines.GetConnectorSegment(i);
                if (segment != nullptr && segment->GetData() == object) {
                    return segment;
                }
            }
        }
        return nullptr;
    }
    for (CQVAuxLine* line : m_auxLines) {
        if (line->GetData() == object) {
            return line;
        }
        CQVElement* label = line->GetLabel();
        if (label != nullptr && label->GetData() == object) {
            return label;
        }
    }
    for (const CQVFreeObjList* list : {&m_pageFreeObjects, &m_chartFreeObjects}) {
        for (CQVFreeObj* free : *list) {
            if (free->GetData() == object) {
                return free;
            }
            if (CQVElement* item = free->FindItemFor(object)) {
                return item;
            }
            CQVElement* label = free->GetAttachedLabel();
            if (label != nullptr && label->GetData() == object) {
                return label;
            }
        }
    }
    for (CQVLineLabel* label : m_lineLabels) {
        if (label->GetData() == object) {
            return label;
        }
    }
    for (int i = 0; i <= kHeaderCount; ++i) {
        const CQVTitle* text = GetTitleElement(i);
        if (text->GetData() == object) {
            return const_cast<CQVTitle*>(text);
        }
    }
    return nullptr;
}

bool CQVChart::CollectBoxes(CQVBoxList& list, bool withInnerBoxes) const
{
    if (m_rootGroupBox != nullptr) {
        const int flags = kWalkHidden | kWalkCollapsed | (withInnerBoxes ? kWalkInner : 0);
        m_rootGroupBox->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                if (auto* plain = dynamic_cast<CQVBox*>(box)) {
                    static_cast<CQVBoxList*>(context)->AddTail(plain);
                }
            },
            flags, &list);
    }
    return !list.IsEmpty();
}

namespace {

// What the index is loaded from.
struct SIndexSources {
    CQVGroupBox* root;
    size_t boxes;
    CQVFreeObjList& pageObjects;
    CQVFreeObjList& chartObjects;
    CQVAuxLineList& auxLines;
    CQVLineLabelList& labels;
};

// Puts every element into the index, which packs them when its load ends.
void LoadIndexEntries(CSceneIndex& index, const SIndexSources& from)
{
    // Straight into the index's own storage, which the last load left in place. A first load
    // takes room for a few connecting line segments per box at once, rather than growing
    // (and copying) its storage step by step: room not filled costs no memory.
    const size_t others = from.pageObjects.GetCount() + from.chartObjects.GetCount() +
                          2 * from.auxLines.GetCount() + from.labels.GetCount();
    index.BeginBulkLoad(std::max(index.GetCount(), kIndexEntriesPerBox * from.boxes + others));
    const auto add = [&index](CQVElement* element) {
        const CDRect rect = PaintRect(element);
        if (!rect.IsNull()) {
            index.AddBulk(element, rect);
        }
    };
    if (from.root != nullptr) {
        // What the full walk reaches: no box below a collapsed one, inner boxes with theirs.
        from.root->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                auto& into = *static_cast<CSceneIndex*>(context);
                const auto take = [&into](CQVElement* element, const CQVGroupBox* group) {
                    const CDRect rect = PaintRectOf(element, group);
                    if (!rect.IsNull()) {
                        into.AddBulk(element, rect);
                    }
                };
                take(box, box);
                const CQVConnector& lines = box->GetConnector();
                for (int i = 0; i < lines.GetSegmentCount(); ++i) {
                    if (CQVConnectorSegment* segment = lines.GetConnectorSegment(i)) {
                        take(segment, nullptr);
                    }
                }
            },
            kWalkInner, &index);
    }
    for (CQVFreeObj* free : from.pageObjects) {
        add(free);
    }
    for (CQVFreeObj* free : from.chartObjects) {
        add(free);
    }
    for (CQVAuxLine* line : from.auxLines) {
        add(line);
        if (CQVElement* label = line->GetLabel()) {
            add(label);
        }
    }
    for (CQVLineLabel* label : from.labels) {
        add(label);
    }
}

// Below this many boxes a chart's index and line searches are made on the layout's thread: a
// thread of their own would cost about what it saves.
constexpr size_t kThreadedSearchBoxes = 2000;

// Starts the work on a thread of its own; runs it here when no thread can be had. The thread is
// given a copy, so that the work is still here when starting it fails after taking what it got.
std::future<void> StartBeside(std::function<void()>& work)
{
    std::future<void> done;
    if (work) {
        try {
            done = std::async(std::launch::async, work);
            work = nullptr;
        } catch (const std::system_error&) {
            // No thread to be had: the work stays for this one.
        }
    }
    return done;
}

}  // namespace

void CQVChart::RebuildIndex()
{
    ++m_indexLoads;
    LoadIndexEntries(m_index,
                     {m_rootGroupBox, m_elementsByObject.size() + m_innerBoxesByObject.size(),
                      m_pageFreeObjects, m_chartFreeObjects, m_auxLines, m_lineLabels});
    m_index.EndBulkLoad();
}

void CQVChart::RebuildIndexAndLineSearches()
{
    // The index packs what it was given, and each search works out what it read, touching
    // nothing else: each of those runs beside the reads that follow it. Nothing here reads
    // the index until its load has ended.
    const bool beside = m_elementsByObject.size() >= kThreadedSearchBoxes;
    ++m_indexLoads;
    LoadIndexEntries(m_index,
                     {m_rootGroupBox, m_elementsByObject.size() + m_innerBoxesByObject.size(),
                      m_pageFreeObjects, m_chartFreeObjects, m_auxLines, m_lineLabels});
    std::function<void()> pack = [this] { m_index.EndBulkLoad(); };
    std::future<void> packed;
    if (beside) {
        packed = StartBeside(pack);
    }
    std::function<void()> overlaps = ReadLineOverlapInputs();
    std::future<void> overlapsDone;
    if (beside) {
        overlapsDone = StartBeside(overlaps);
    }
    std::function<void()> finishCrossings;
    std::function<void()> crossings = ReadAuxLineCrossingInputs(finishCrossings);
    std::future<void> crossingsDone;
    if (beside) {
        crossingsDone = StartBeside(crossings);
    }
    for (std::function<void()>* left : {&pack, &overlaps, &crossings}) {
        if (*left) {
            (*left)();
        }
    }
    for (std::future<void>* done : {&packed, &overlapsDone, &crossingsDone}) {
        if (done->valid()) {
            done->get();
        }
    }
    if (finishCrossings) {
        finishCrossings();
    }
}

void CQVChart::UpdateIndexEntry(CQVElement* element)
{
    if (element == nullptr) {
        return;
    }
    const CDRect rect = PaintRect(element);
    if (rect.IsNull()) {
        m_index.Remove(element);
        return;
    }
    if (!m_index.Update(element, rect)) {
        m_index.Append(element, rect);
    }
}

}  // namespace ywx
