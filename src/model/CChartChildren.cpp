/*
 * Keeps the children a chart owns and the edits that reach them. Children are filed, found, listed
 * and released by type code, in single slots, id-indexed lists, maps or the sub-chart lists.
 * MakeChild creates a child through the project's data factory, while AttachChild and DetachChild
 * keep the chart's own containers in step. Attach builds the default children before the chart
 * itself joins the project, and unComplete takes everything apart before the base class finishes,
 * with both skipping that work during an undo replay. Property edits check that the property kind
 * is allowed and then go to design items as project commands.
 */
#include <algorithm>

#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/XCommand.h"
#include "core/XProjectMode.h"
#include "core/XRecache.h"
#include "core/XRefMapper.h"
#include "definitions/CPositionDesign.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XDesignDefaults.h"
#include "entities/CScenario.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/ExternActions.h"
#include "model/ModelSupport.h"
#include "model/ObjectMap.h"
#include "model/XChPosition.h"
#include "styles/CDrawingStyle.h"
#include "styles/StylePropLists.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Below this version only older drawing types are saved, and below the next only those
// without special content.
constexpr int32_t kVersion600 = 0x600F2;
constexpr int32_t kVersion700 = 0x700F2;
// Id of the item of a design that stands for the box itself.
constexpr int32_t kBoxItemId = -1;
// Link kind whose property kinds a level design's box item accepts.
constexpr int32_t kLevelItemLinkKind = 4;
// Project mode under which drawings are made without an anchor.
constexpr int32_t kModeNoAnchors = 2;
// The drawing kind that stands for every drawing kind.
constexpr int32_t kAllDrawingKinds = -1;
// Property 322 of a drawing, set from a drawing request.
constexpr int32_t kDrawingPropRequestValue = 322;

// The bind kind of the drawing style that names an anchor object of its type; a request names
// the object only.
int32_t AnchorKindOf(XObj* anchor)
{
    // A null anchor, or one that gives no data object, counts as kTypeNone and so ends in the
    // default case, which means no anchor.
    CDataUnknown* object = anchor ? anchor->AsDataObject() : nullptr;
    switch (object ? object->GetTypeCode() : kTypeNone) {
        case kTypePosition:
            return CDrawingStyle::kAnchorPosition;
        case kTypeSubChart:
            return CDrawingStyle::kAnchorClass256;
        case kTypeAuxLine:
            return CDrawingStyle::kAnchorClass8192;
        case kTypeDrawing:
            return CDrawingStyle::kAnchorClass4096;
        case kTypeChart:
        case kTypeDesignMap:
            return CDrawingStyle::kAnchorClass0;
        default:
            return CDrawingStyle::kAnchorNone;
    }
}

XChDrawing* DrawingOf(CDataUnknown* object)
{
    // Null comes back for a null object as well as for one of another class, so a caller has to
    // test the result before using it.
    return dynamic_cast<XChDrawing*>(object);
}

bool KindListed(const int32_t* kinds, int count, int kind)
{
    // A missing table lists nothing, so an edit checked against it is refused and not let through.
    return kinds && std::find(kinds, kinds + count, kind) != kinds + count;
}

int32_t VersionOf(XAction& action)
{
    // An action that carries no format version is taken to write the current format.
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentFormatVersion;
}

XDrawingDefaults* DrawingDefaultsOf(CDataUnknown* object)
{
    CProject* project = GetOwningProject(object);
    XPtr<CDataUnknown> found;
    // The qualified call goes straight to the lookup of the base class, even where CProject has
    // one of its own.
    if (!project ||
        !project->CDataUnknown::FindObject(kTypeDesignMap, kDrawingDefaultsId, &found)) {
        return nullptr;
    }
    return dynamic_cast<XDrawingDefaults*>(found.Get());
}

}  // namespace

// ---- Children by type ----

void CChart::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    // The cast by way of XChart picks which XObj base is handed to the iterators.
    XObj* self = static_cast<XChart*>(this);
    switch (typeCode) {
        case kTypeDesignMap:
            out = XPtr<XIterator>(new CFakeIterator(m_subChartDesign.Root()));
            return;
        case kTypeAuxLine:
            MakeAuxLineIterator(self, m_auxLines.Items(), out);
            return;
        case kTypeSubChart:
            ListSubCharts(out);
            return;
        case kTypeDrawing: {
            // Drawings live in two lists but callers see one sequence: the free ones first, then
            // the anchored ones. The entries are copied into the iterator's own list, so a drawing
            // that moves between the chart's lists later does not change the sequence.
            XPtr<CStdListIterator> list(new CStdListIterator);
            for (const CIdIndexedList* drawings : {&m_freeDrawings, &m_anchoredDrawings}) {
                for (CDataUnknown* drawing : drawings->Items()) {
                    list->Add(drawing);
                }
            }
            list->Reset();
            out = XPtr<XIterator>::Cast(list.Root());
            return;
        }
        case kTypeBoxDesign:
            MakeLevelDesignIterator(self, m_levelDesigns, out);
            return;
        case kTypeClamping:
            out = XPtr<XIterator>(new CFakeIterator(m_clamping.Root()));
            return;
        default:
            out.ResetObjectPtr();
            return;
    }
}

bool CChart::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    // Clearing the result first lets each case simply leave it alone on a miss, and the return
    // value is read from it at the end. A stale object in the caller's pointer can therefore not
    // pass for a hit.
    out.ResetObjectPtr();
    switch (typeCode) {
        case kTypeDesignMap:
            if (id == kSubChartDesignId) {
                out = m_subChartDesign;
            }
            break;
        case kTypeAuxLine:
            out = XPtr<CDataUnknown>(m_auxLines.FindById(id));
            break;
        case kTypeSubChart: {
            // Holds a reference to the chart for as long as the sub-chart lookup runs.
            XPtr<CDataUnknown> pin(this);
            XPtr<XChSubChart> subChart;
            if (FindSubChart(id, subChart)) {
                out = XPtr<CDataUnknown>(subChart->AsDataObject());
            }
            break;
        }
        case kTypeDrawing: {
            // The free list is asked first and the anchored list only on a miss. If neither knows
            // the id, the null ends up in the result and the function returns false.
            CDataUnknown* drawing = m_freeDrawings.FindById(id);
            out = XPtr<CDataUnknown>(drawing ? drawing : m_anchoredDrawings.FindById(id));
            break;
        }
        case kTypeBoxDesign: {
            auto it = m_levelDesigns.find(id);
            if (it != m_levelDesigns.end()) {
                out = XPtr<CDataUnknown>(it->second);
            }
            break;
        }
        case kTypeClamping:
            // The chart has one clamping at most, so the id is not compared.
            out = m_clamping;
            break;
        default:
            break;
    }
    return !out.IsNull();
}

bool CChart::FindSubTitleItem(int32_t subTitleId, XPtr<CDataUnknown>* out)
{
    // A title's look is the sub-chart design's list for the title slot.
    XPtr<XChBoxDesign> design = XPtr<XChBoxDesign>::Cast(m_subChartDesign.Root());
    XPtr<XChDesignList> list;
    if (!design || !design->FindDesignList(subTitleId, list)) {
        // The out pointer is optional on this path, so it is cleared only if the caller gave one.
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    return XObjGetObject(list.Root(), out);
}

// Files a child in the container for its type code. False means that the chart did not take it,
// either because the type is unknown here or because the container refused it. DetachChild covers
// the same types, so a new child type needs a case in both.
bool CChart::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeClampingItem:
            return AttachSingleChild(m_clampingItem, child);
        case kTypeClamping:
            return AttachSingleChild(m_clamping, child);
        case kTypeDesignMap:
            // FindObject answers for this one design id only, so a design map with another id
            // would be filed where it could not be looked up.
            if (child->GetId() != kSubChartDesignId) {
                return false;
            }
            return AttachSingleChild(m_subChartDesign, child);
        case kTypeAuxLine:
            return m_auxLines.Insert(child);
        case kTypeDrawing:
            // A drawing is filed as free here even if it is bound to a box. That is why
            // DetachChild cannot rely on the binding alone to know which list holds it.
            return m_freeDrawings.Insert(child);
        case kTypeBoxDesign:
            return MapAttachChild(m_levelDesigns, child);
        case kTypeSubChart:
            return AttachSubChart(child);
        default:
            return false;
    }
}

bool CChart::AttachSubChart(CDataUnknown* child)
{
    // Both spare sub-charts carry the same id, so they cannot share the map keyed by id and get
    // two fields instead. The first one fills the first field, the second one the other, and a
    // third is refused. They also stay out of the sub-chart lists, so WriteChildren does not write
    // them.
    if (child->GetId() == kSpareSubChartId) {
        for (XPtr<CDataUnknown>* spare : {&m_spareSubChart1, &m_spareSubChart2}) {
            if (!*spare) {
                *spare = XPtr<CDataUnknown>(child);
                return true;
            }
        }
        return false;
    }
    // This has to be read before MapAttachChild runs, because afterwards the id would be found for
    // a new child too.
    const bool listed = m_subChartsById.count(child->GetId()) != 0;
    if (!MapAttachChild(m_subChartsById, child)) {
        return false;
    }
    // The main sub-chart is recognised by having the chart's own id, which is the id Attach gives
    // it.
    if (child->GetId() == GetId()) {
        m_mainSubChart = child;
        m_shownSubChart = child;
    }
    // The same sub-chart filed again is listed once.
    for (CSubChartList* list : {&m_subCharts, &m_shownSubCharts}) {
        if (!listed) {
            break;
        }
        // Filing a known sub-chart again moves it to the back: with A and B listed, filing A again
        // gives B, A.
        list->EraseAll(child);
    }
    m_subCharts.PushBack(child);
    m_shownSubCharts.PushBack(child);
    return true;
}

// Empties a single slot if it holds this child, and otherwise does nothing. The child must not be
// null, because an empty slot would then match and Detach would be called through a null pointer.
void CChart::DropSingle(XPtr<CDataUnknown>& member, CDataUnknown* child)
{
    if (member.Get() != child) {
        return;
    }
    // The local reference keeps the child alive once the slot is cleared. The slot is cleared
    // before Detach, so a call that comes back to the chart from there no longer finds the child
    // in it.
    XPtr<CDataUnknown> hold = member;
    member.ResetObjectPtr();
    hold->Detach();
}

void CChart::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    switch (child->GetTypeCode()) {
        case kTypeClampingItem:
            DropSingle(m_clampingItem, child);
            return;
        case kTypeClamping:
            DropSingle(m_clamping, child);
            return;
        case kTypeDesignMap:
            DropSingle(m_subChartDesign, child);
            return;
        case kTypeAuxLine:
            m_auxLines.Remove(child);
            return;
        case kTypeBoxDesign:
            MapDetachChild(m_levelDesigns, child);
            return;
        case kTypeDrawing: {
            XChDrawing* drawing = DrawingOf(child);
            // The binding only decides which list is tried first.
            const bool bound = drawing && drawing->IsBoundToBox();
            // The other list is asked too, so that no list keeps a drawing the chart let go.
            if (!(bound ? m_anchoredDrawings : m_freeDrawings).Remove(child)) {
                (bound ? m_freeDrawings : m_anchoredDrawings).Remove(child);
            }
            return;
        }
        case kTypeSubChart:
            DetachSubChart(child);
            return;
        default:
            return;
    }
}

void CChart::DetachSubChart(CDataUnknown* child)
{
    if (child->GetId() == kSpareSubChartId) {
        // The shared id cannot tell the two spares apart, so the pointer does. If the child is in
        // neither field, the second DropSingle finds no match and changes nothing.
        if (m_spareSubChart1.Get() == child) {
            DropSingle(m_spareSubChart1, child);
        } else {
            DropSingle(m_spareSubChart2, child);
        }
        return;
    }
    // Sub-charts mostly leave from the back of the lists.
    if (m_shownSubCharts.EraseLast(child)) {
        if (m_shownSubCharts.Empty()) {
            m_splitState = 0;
            m_shownSubChart = nullptr;
        }
    }
    // No field keeps a sub-chart the chart no longer holds.
    if (m_shownSubChart == child) {
        m_shownSubChart = nullptr;
    }
    if (m_subCharts.EraseLast(child)) {
        if (m_subCharts.Empty()) {
            m_mainSubChart = nullptr;
        }
    }
    if (m_mainSubChart == child) {
        m_mainSubChart = nullptr;
    }
    // The map comes last, when the lists and the two sub-chart fields no longer name the child.
    MapDetachChild(m_subChartsById, child);
}

void CChart::WriteChildren(XAction& action)
{
    const int32_t version = VersionOf(action);
    if (m_subChartDesign) {
        action.OnChild(m_subChartDesign.Get());
    }
    if (m_clamping) {
        action.OnChild(m_clamping.Get());
    }
    EnumerateEntityMapToVisitor(m_levelDesigns, action);
    // Sub-charts, lines and drawings are gathered with references before the first of them is
    // visited, so a visitor that changes the chart's lists cannot upset the walk or free a child
    // still waiting its turn.
    std::vector<XPtr<CDataUnknown>> children;
    for (CDataUnknown* subChart : m_subCharts.Items()) {
        children.emplace_back(subChart);
    }
    for (CDataUnknown* line : m_auxLines.Items()) {
        children.emplace_back(line);
    }
    for (const CIdIndexedList* drawings : {&m_freeDrawings, &m_anchoredDrawings}) {
        for (CDataUnknown* drawing : drawings->Items()) {
            XChDrawing* typed = DrawingOf(drawing);
            // The two tests add up for old formats. Version 0x500F2 has to pass both, 0x600F2 is
            // checked only by the second, and from 0x700F2 on every drawing is written.
            if (version < kVersion600 && !IsOlderDrawing(typed)) {
                continue;
            }
            if (version < kVersion700 && !IsOldDrawingType(typed)) {
                continue;
            }
            children.emplace_back(drawing);
        }
    }
    for (const XPtr<CDataUnknown>& child : children) {
        action.OnChild(child.Get());
    }
}

void CChart::Recache(XRecache& recache)
{
    for (XPtr<CDataUnknown>* record :
         {&m_textFont, &m_textFormat, &m_secondTextFont, &m_secondTextFormat}) {
        if (*record) {
            // No replacement keeps the record the chart holds.
            if (XPtr<CDataUnknown> replacement = recache.Recache(record->Get())) {
                *record = replacement;
            }
        }
    }
}

void CChart::RemapReferences(XRefMapper& mapper)
{
    // After a copy into another project the chart refers to that project's records only.
    for (XPtr<CDataUnknown>* record :
         {&m_textFont, &m_textFormat, &m_secondTextFont, &m_secondTextFormat}) {
        // Unlike in Recache, the mapper's answer is stored without a test, so a record it has no
        // match for is not kept.
        if (*record) {
            *record = mapper.MapObject(record->Get());
        }
    }
}

// Creates a child in two steps, first the instance from the registry and then its entry into the
// project through CreateObject. The pointer returned is borrowed, as the local reference ends
// here. A child that came out detached is therefore reported as null and not handed to the caller.
CDataUnknown* CChart::MakeChild(int32_t typeCode, int32_t id)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return nullptr;
    }
    // A class that is not there yet makes no child; that is no failure of the edit.
    XPtr<CDataUnknown> made;
    factory->CreateFromRegistry(this, typeCode, id, made);
    CDataUnknown* child = made ? factory->CreateObject(this, typeCode, id, made.Get()) : nullptr;
    // A refused child lives only as long as this function holds it.
    return child && !child->IsDetached() ? child : nullptr;
}

// ---- Joining and leaving the project ----

bool CChart::Attach()
{
    // The children are made before the base class attaches the chart, so a refusal further down
    // has to undo them. A replay of undo makes none, and for the same reason removes none on
    // refusal.
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingUndo(this)) {
        GiveDefaults();
        XPtr<CDataUnknown> design;
        if (MakeSubChartDesign(this, design)) {
            factory->AddObject(design.Get());
        }
        MakeChild(kTypeClamping, GetId());
        MakeChild(kTypeSubChart, GetId());
        // The spare sub-charts are attached directly: nobody hears of them as made.
        for (int spare = 0; spare < 2; ++spare) {
            XPtr<CDataUnknown> made;
            factory->CreateFromRegistry(this, kTypeSubChart, kSpareSubChartId, made);
            if (made) {
                made->Attach();
            }
        }
    }
    // This object lives until the function returns, so its destructor runs after the chart has
    // been added to its scenario or, on refusal, after the cleanup.
    CStructureRecordOnExit record(this);
    if (!CDataTNamed::Attach()) {
        // A refused chart takes back the children it attached for itself: they stay registered
        // with the project under their storage keys, and would be found there after they died.
        if (factory && !IsReplayingUndo(this)) {
            RemoveOwnChildren(*factory);
        }
        return false;
    }
    AddChartToScenario(FindOwningScenario(this), this);
    return true;
}

// Removes the children Attach makes for the chart, and serves both a refused Attach and
// unComplete. Further sub-charts go as well, but level designs, lines and drawings do not;
// unComplete clears those itself beforehand.
void CChart::RemoveOwnChildren(CDataFactory& factory)
{
    for (XPtr<CDataUnknown>* spare : {&m_spareSubChart1, &m_spareSubChart2}) {
        if (*spare) {
            factory.RemoveObject(spare->Get());
        }
    }
    // The loop takes the first entry each time because removal changes the map. If the size does
    // not drop, the child has stayed, and stopping there prevents an endless loop.
    while (!m_subChartsById.empty()) {
        const size_t before = m_subChartsById.size();
        factory.RemoveObject(m_subChartsById.begin()->second);
        if (m_subChartsById.size() == before) {
            break;
        }
    }
    for (XPtr<CDataUnknown>* single : {&m_clamping, &m_subChartDesign}) {
        if (*single) {
            factory.RemoveObject(single->Get());
        }
    }
}

// Takes the chart out of the project, dependents first: linked fields, lines and drawings, level
// designs, extra sub-charts and position groups, then its place in the scenario, then its own
// children, and the base class last. During an undo replay only the scenario removal, the
// structure record and the base call run.
void CChart::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    const bool replaying = IsReplayingUndo(this);
    if (factory && !replaying) {
        const int32_t none = kTypeNone;
        SetPropertyById(kChartPropSecondTextField2, &none, 0);
        SetPropertyById(kChartPropSecondTextField1, &none, 0);
        ApplyDefaultSplitStyle();
        for (int32_t id : {kChartPropIndex, kChartPropReport, kChartPropProfile, kChartPropSummary,
                           kChartPropRefGroup}) {
            SetPropertyById(id, &none, 0);
        }
        for (CIdIndexedList* list : {&m_auxLines, &m_anchoredDrawings, &m_freeDrawings}) {
            // Removal shrinks the list while it is being worked on, so the last entry is fetched
            // anew each time instead of walking with an iterator.
            while (!list->empty()) {
                const size_t before = list->size();
                factory->RemoveObject(list->Back());
                if (list->size() == before) {
                    break;  // a child that will not go would otherwise hold the loop
                }
            }
        }
        while (!m_levelDesigns.empty()) {
            const size_t before = m_levelDesigns.size();
            factory->RemoveObject(m_levelDesigns.begin()->second);
            if (m_levelDesigns.size() == before) {
                break;
            }
        }
        RemoveExtraSubCharts();
        DissolvePositionGroups();
        if (CDataUnknown* scenario = FindOwningScenario(this)) {
            // The scenario gets this notice while the chart is still part of it;
            // RemoveChartFromScenario follows only afterwards.
            SChartMoveValue move{this, nullptr};
            scenario->SetProperty(kStructureBefore, &move, kTypeChart);
        }
    }
    RemoveChartFromScenario(FindOwningScenario(this), this);
    {
        // The inner block ends the record's life before the base class call below, while the
        // removal of the chart's own children still falls inside it.
        CStructureRecordOnEntry record(this);
        if (factory && !replaying) {
            RemoveOwnChildren(*factory);
        }
    }
    CDataTNamed::unComplete();
}

// ---- Level designs, sub-charts, rings ----

void CChart::ForLevelDesigns(const std::function<void(CDataUnknown&)>& notice)
{
    // A design may leave or join the map while it hears the notice.
    std::vector<XPtr<CDataUnknown>> designs;
    // The copied references also keep a design alive if it leaves during its own notice. A design
    // that joins meanwhile is not told.
    designs.reserve(m_levelDesigns.size());
    for (const auto& [level, design] : m_levelDesigns) {
        designs.emplace_back(design);
    }
    for (const XPtr<CDataUnknown>& design : designs) {
        notice(*design);
    }
}

bool CChart::CreateLevelDesign(int32_t level)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return false;
    }
    CDoingScope doing(factory);
    // A level inherits from the level before it: 0 from 1, 1 from -1, 2 and up from level - 1.
    if (level != kLowestLevel) {
        // GetLevelDesign is called for its side effect of creating a missing parent, which comes
        // back here for the parent's own parent until the lowest level is reached. With an empty
        // map, asking for level 3 makes -1, 1, 2 and then 3, while asking for level 0 makes -1, 1
        // and then 0.
        const int32_t parent = level == 0 ? 1 : (level == 1 ? kLowestLevel : level - 1);
        XPtr<XChBoxDesign> inherited;
        GetLevelDesign(parent, inherited);
    }
    CDataUnknown* made = MakeChild(kTypeBoxDesign, level);
    return made && !made->IsDetached();
}

bool CChart::GetLevelDesign(int32_t level, XPtr<XChBoxDesign>& out)
{
    out.ResetObjectPtr();
    // Levels above the highest share the design of the highest. Levels below the lowest are not
    // created, so they miss in the map and give false.
    level = std::min(level, kHighestLevel);
    if (level >= kLowestLevel && m_levelDesigns.find(level) == m_levelDesigns.end()) {
        CreateLevelDesign(level);
    }
    // The map is searched again because creating the design may just have added it.
    auto it = m_levelDesigns.find(level);
    if (it == m_levelDesigns.end()) {
        return false;
    }
    out = XPtr<XChBoxDesign>(CastVia<CPositionDesign, XChBoxDesign>(it->second));
    return !out.IsNull();
}

void CChart::CreateClampingItem(XObj* source, XPtr<XChBoxDesign>& out)
{
    out.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    CDataUnknown* made = MakeChild(kTypeClampingItem, 0);
    XPtr<XChClampingItem> item = XPtr<XChClampingItem>::Cast(static_cast<XObj*>(made));
    if (!item) {
        return;
    }
    // The item takes over its values from the source before its box design is handed out. On each
    // earlier exit the result stays empty.
    item->InitFrom(source);
    item->GetBoxDesign(out);
}

void CChart::RemoveExtraSubCharts()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    CDoingScope doing(factory);
    // The first listed sub-chart stays and the others leave from the back: of A, B, C, first C
    // goes and then B.
    while (m_subCharts.Size() >= 2) {
        const size_t before = m_subCharts.Size();
        factory->RemoveObject(m_subCharts.Back());
        if (m_subCharts.Size() == before) {
            break;
        }
    }
}

void CChart::DissolvePositionGroups()
{
    CDataFactory* factory = GetDataFactory();
    auto* mode = factory ? dynamic_cast<XProjectMode*>(factory->GetOwnerInterface()) : nullptr;
    // While the project is held, only the chart's own ring list is emptied and the positions are
    // not touched.
    if (mode && mode->IsProjectHeld()) {
        m_rings.Clear();
        return;
    }
    // Without a factory, or when it is quiet or replaying, the ring bits are cleared directly on
    // each member and on its twin, if it has one, instead of through property edits.
    if (!factory || factory->IsQuiet() || factory->IsReplaying()) {
        for (XChPosition* member : m_rings.Members()) {
            XPtr<XChPosition> twin(member->GetTwinLink());
            for (XChPosition* position : {member, twin.Get()}) {
                if (position) {
                    position->SetStoredStateBits(kPosStateInRing | kPosStateRingHead, false);
                }
            }
        }
        m_rings.Clear();
        return;
    }
    CDoingScope doing(factory);
    while (XChPosition* first = m_rings.First()) {
        const size_t before = m_rings.Members().size();
        const int32_t id = PositionId(first);
        // The ring property carries ids and not pointers, so it can be used only if the id leads
        // back to this very position. Otherwise the edit would reach a different one.
        if (FindPositionById(id) == first) {
            const int64_t link = MakeRingLink(id, id);
            SetPropertyById(kChartPropRingLink, &link, 0);
        } else {
            UnlinkFromRing(first);  // a member no id leads to still leaves
        }
        // If neither way made the ring list shorter, the member is cleared and erased by hand.
        // Each pass thus removes at least one member and the loop comes to an end.
        if (m_rings.Members().size() == before) {
            first->SetStoredStateBits(kPosStateInRing | kPosStateRingHead, false);
            m_rings.Erase(first);
        }
    }
}

// ---- Chart-level edits ----

void CChart::NotifyDrawingDefaults(int32_t drawingKind, int32_t code, void* data)
{
    XDrawingDefaults* defaults = DrawingDefaultsOf(this);
    XPtr<XObj> list;
    // Without drawing defaults, or without a list for this kind, the notice is dropped silently.
    if (defaults && defaults->GetDesignList(drawingKind, list)) {
        NotifyDesignList(list.Get(), code, data);
    }
}

void CChart::NotifyAllDrawingDefaults(int32_t code, void* data)
{
    NotifyDrawingDefaults(kAllDrawingKinds, code, data);
}

void CChart::NotifyLevelZeroItems(int32_t code, void* data)
{
    XPtr<XChBoxDesign> design;
    XPtr<XChDesignList> list;
    // Asking for level 0 creates it, and the levels it inherits from, if they are not there yet,
    // so this notice can add designs to the chart.
    if (GetLevelDesign(0, design) && design->FindDesignList(0, list)) {
        NotifyDesignList(list.Get(), code, data);
    }
}

// Finds the item by the property's own id within the list for itemId and changes it through a
// project command instead of writing to it directly. The property must not be null, which the
// callers check. True means that the item was found, even if there was no project to run the
// command.
bool CChart::ApplyToItem(CDataUnknown* design, int32_t itemId, XProperty* property)
{
    XPtr<XChBoxDesign> typed = XPtr<XChBoxDesign>::Cast(static_cast<XObj*>(design));
    XPtr<XChDesignList> list;
    XPtr<XChDesignItem> item;
    if (!typed || !typed->FindDesignList(itemId, list) ||
        !list->FindItem(property->GetPropId(), item)) {
        return false;
    }
    if (CProject* project = GetOwningProject(this)) {
        project->ExecuteCommand(XCommand::InitKind6WithObject(property, item.Root()));
    }
    return true;
}

// Applies a property to one item of the level designs. True means that the property kind is
// allowed for that item, not that a design was changed, since the results of ApplyToItem are not
// looked at.
bool CChart::ApplyToLevelItems(int32_t level, int32_t fieldId, XProperty* property)
{
    if (!property) {
        return false;
    }
    const int32_t* kinds = nullptr;
    int count = 0;
    if (fieldId == kBoxItemId) {
        count = GetPositionPropIds(&kinds, kLevelItemLinkKind);
    } else {
        XProject* project = ProjectOf(this);
        XPtr<XChFieldDef> field;
        if (!project || !project->FindFieldDef(fieldId, &field) || !field) {
            return false;
        }
        count = GetFieldValPropIds(&kinds, field->GetBaseType());
    }
    if (!KindListed(kinds, count, property->GetPropId())) {
        return false;
    }
    std::vector<XPtr<CDataUnknown>> designs;
    // The lowest level stands for all designs that exist at the moment: with -1, 1 and 2 in the
    // map, an edit at -1 reaches three designs. An edit at 2 reaches that design alone, which is
    // created if missing.
    if (level == kLowestLevel) {
        for (const auto& [id, design] : m_levelDesigns) {
            designs.emplace_back(design);
        }
    } else {
        XPtr<XChBoxDesign> design;
        if (GetLevelDesign(level, design)) {
            designs.emplace_back(design->AsDataObject());
        }
    }
    for (const XPtr<CDataUnknown>& design : designs) {
        ApplyToItem(design.Get(), fieldId, property);
    }
    return true;
}

bool CChart::ApplyToSubChartDesign(int32_t part, XProperty* property)
{
    const int32_t* kinds = nullptr;
    const int count = GetSubChartPropIds(&kinds, part);
    if (!property || !KindListed(kinds, count, property->GetPropId())) {
        return false;
    }
    // The result is ignored on purpose of the return value: true reports an allowed property kind,
    // even if the design has no such item.
    ApplyToItem(m_subChartDesign.Get(), part, property);
    return true;
}

bool CChart::ApplyToDrawingDefaults(int32_t drawingKind, XProperty* property)
{
    const int32_t* kinds = nullptr;
    const int count = GetDrawingPropIds(&kinds, drawingKind);
    if (!property || !KindListed(kinds, count, property->GetPropId())) {
        return false;
    }
    XDrawingDefaults* defaults = DrawingDefaultsOf(this);
    XPtr<XChDesignItem> item;
    // A missing default item is passed over, and the function still returns true because the
    // property kind was accepted.
    if (defaults && defaults->GetDefaultItem(drawingKind, property->GetPropId(), item)) {
        if (CProject* project = GetOwningProject(this)) {
            project->ExecuteCommand(XCommand::InitKind6WithObject(property, item.Root()));
        }
    }
    return true;
}

bool CChart::ApplyToAllDrawingDefaults(XProperty* property)
{
    return ApplyToDrawingDefaults(kAllDrawingKinds, property);
}

// Makes a drawing, gives it its anchor style and the request's value, and then sets it up for its
// kind. The return value is the one from SetUpForKind, or -1 if there is no factory or no drawing
// came about.
int32_t CChart::CreateDrawing(const SDrawingRequest& request)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return -1;
    }
    CDoingScope doing(factory);
    XPtr<CDataUnknown> drawing;
    const int32_t id = CreateChildInDoing(this, kTypeDrawing, drawing, kNextFreeId);
    XObj* anchor = request.anchor;
    auto* mode = dynamic_cast<XProjectMode*>(factory->GetOwnerInterface());
    // The mode overrides the request, so an anchor passed in is ignored here and the drawing is
    // made as if none had been given.
    if (mode && mode->GetProjectMode() == kModeNoAnchors) {
        anchor = nullptr;
    }
    if (!drawing) {
        return -1;
    }
    XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> style(0);
    // The anchor bit of the mask is set only together with the kind and the object, so a drawing
    // without an anchor gets a style that does not claim to hold one.
    if (id != kTypeNone && anchor) {
        style.mask = CDrawingStyle::kMaskAnchor;
        style.anchorKind = AnchorKindOf(anchor);
        style.anchor = XPtr<XObj>(anchor);
    }
    drawing->SetStyle(style);
    // The style would otherwise keep its reference to the anchor until the function returns,
    // throughout the setup below.
    style.anchor.ResetObjectPtr();
    drawing->SetProperty(kDrawingPropRequestValue, &request.value322, 0);
    XPtr<XChDrawing> typed = XPtr<XChDrawing>::Cast(drawing.Root());
    return typed ? typed->SetUpForKind(request.drawingKind) : -1;
}

bool CChart::CreateHierarchyAuxLine(XPtr<XChAuxLine>& out)
{
    out.ResetObjectPtr();
    XPtr<XChHierarchy> hierarchy =
        XPtr<XChHierarchy>::Cast(static_cast<XObj*>(FindOwningHierarchy(GetOwner())));
    if (!hierarchy) {
        return false;
    }
    const int32_t id = hierarchy->CreateAuxLine(kNextFreeId);
    XPtr<CDataUnknown> line;
    // The hierarchy creates the line, but it is looked up among this chart's own lines. The call
    // therefore succeeds only if the new line was filed with this chart.
    if (id == kTypeNone || !FindObject(kTypeAuxLine, id, line)) {
        return false;
    }
    out = XPtr<XChAuxLine>::Cast(line.Root());
    return !out.IsNull();
}

}  // namespace ywx
