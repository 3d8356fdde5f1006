/*
 * Keeps the persons, the hierarchies and the chart cache of one data set, and makes new charts in
 * it. A chart request runs from CreateChart through FillChart, which picks the way of copying by
 * the type of the source, to CreateEmptyChart, which makes the hierarchy and lends it a look; the
 * title is set at the end. Children enter and leave two maps through AttachChild and DetachChild,
 * while the order of the charts lives in the cache. Field and object hooks are relayed over a
 * snapshot of the maps, so a hook may change them while it runs. Removal takes hierarchies out
 * before persons; writing puts persons first.
 */
#include "entities/CScenario.h"

#include <typeinfo>
#include <vector>

#include "core/CDataUnknownTyped.h"
#include "core/CProject.h"
#include "core/ChartCopies.h"
#include "core/XCommand.h"
#include "definitions/XChFieldDef.h"
#include "entities/CChartCache.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/CPerson.h"
#include "model/CPropCopier.h"
#include "model/CRecord.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/filters/COffice.h"
#include "styles/EXProperty.h"
#include "styles/XProperty.h"
#include "undo/XChTracking.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// The type code fills the upper 32 bits of a storage key and the id the lower 32.
constexpr int kKeyTypeShift = 32;
// Formats before this one keep office records beside the hierarchies.
constexpr int32_t kFirstVersionWithoutOffices = 0x000800F2;
// Reported for the moved chart, not for the scenario, when the chart order changes.
constexpr uint32_t kChangedChartOrder = 16;
// The parts of a chart's look that a chart made beside a position takes from that position's
// chart.
constexpr uint32_t kInheritedChartStyleFields = 0x34FC;
// The ten lowest field bits of the text style.
constexpr uint32_t kInheritedTextStyleFields = 0x3FF;
// The project's style mode in which sub-chart and sub-title looks are chart-wide.
constexpr int32_t kStyleModeChartWide = 2;
// The sub-titles of a sub-chart.
constexpr int32_t kFirstSubTitle = 0;
// Inclusive: the loop over the sub-titles runs from 0 to 6, seven in all.
constexpr int32_t kLastSubTitle = 6;
// The name a chart's first sub-chart gets.
constexpr int kStrFirstSubChartTitle = 7041;

// Copies the fields of one style kind from one object to another.
void CopyStyle(CDataUnknown& from, CDataUnknown& to, int32_t kind, uint32_t fields)
{
    // The mask set before the read names the fields asked for. It is looked at again after the
    // read, as the source may leave it at 0; then there is nothing to hand on and the target stays
    // untouched.
    XPtr<XProperty> style;
    if (!CreateProperty(&style, kind) || !style) {
        return;
    }
    style->SetMask(fields);
    if (from.GetStyle(*style, 0) && style->GetMask() != 0) {
        to.SetStyle(*style);
    }
}

// Every sub-title of the title object starts from the default text style; the project's style
// mode 2 makes that look chart-wide.
void ResetTitleTextStyles(CDataUnknown& titleObject)
{
    // The style mode belongs to the whole project, so the old one is kept and put back after the
    // loop. An early return added in between would leave the project in mode 2. Without a project
    // the styles are set in whatever way applies.
    auto* modes = dynamic_cast<CProject*>(titleObject.GetDataFactory());
    const int32_t oldMode = modes ? modes->SetMode(kStyleModeChartWide) : 0;
    for (int32_t id = kFirstSubTitle; id <= kLastSubTitle; ++id) {
        XPtr<CDataUnknown> item;
        if (!titleObject.FindObject(kTypeSubTitle, id, &item) || !item) {
            // A sub-title that isn't there is passed over; the others still get their style.
            continue;
        }
        XPtr<XProperty> style;
        if (CreateProperty(&style, kPropTextStyle) && style) {
            // The style was just created and nothing is read into it, so it carries its initial
            // values to the item.
            style->SetMask(0);
            item->SetStyle(*style);
        }
    }
    if (modes) {
        modes->SetMode(oldMode);
    }
}

XChFieldDef* AsDef(CDataUnknown* object)
{
    // Accepts null, so the hooks can pass on what they were given without a check of their own.
    return object ? object->AsFieldDef() : nullptr;
}

bool IsPersonField(XChFieldDef* def)
{
    // A null definition counts as no person field.
    return def && def->GetKind() == kFieldDefKindPerson;
}

bool IsHierarchyWatchedType(int32_t typeCode)
{
    // Creation and deletion of these four types concern the hierarchies alone; persons don't hear
    // of them.
    return typeCode == kTypeProfile || typeCode == kTypeReport || typeCode == kTypeIndex ||
           typeCode == kTypeSummary;
}

}  // namespace

bool CScenario::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    // The first reference is taken by out, so the caller's pointer keeps the new scenario alive
    // until an owner attaches it.
    out = XPtr<CDataUnknown>(new CScenario(owner, id));
    return true;
}

// The cache is made together with the scenario and given its address. GetCharts, FindObject and
// WriteChildren use it without a null check, so it must be there from the start.
CScenario::CScenario(CDataUnknown* owner, int32_t id)
    : CDataTNamed(owner, id), m_cache(new CChartCache(this))
{
}

CScenario::~CScenario()
{
    // The references the two maps hold are given up here by hand. The chart cache goes after this
    // body, when its own smart pointer is destroyed.
    MapReleaseAll(m_persons);
    MapReleaseAll(m_hierarchies);
}

int64_t CScenario::GetStorageKey()
{
    // The id is cast to unsigned before it is widened. With a plain widening, an id of -1 would
    // set all upper bits and wipe out the type code; this way it becomes 0xFFFFFFFF in the lower
    // half only.
    return (static_cast<int64_t>(kTypeScenario) << kKeyTypeShift) | static_cast<uint32_t>(GetId());
}

template <class F>
void CScenario::ForPersons(F&& action)
{
    // References are collected before the first call, so the action may add or remove persons
    // without breaking the walk. A person removed meanwhile stays alive and still gets its call;
    // one added meanwhile gets none.
    std::vector<XPtr<CDataUnknown>> persons;
    for (const auto& [id, person] : m_persons) {
        persons.emplace_back(person);
    }
    for (const XPtr<CDataUnknown>& person : persons) {
        action(*static_cast<CPerson*>(person.Get()));
    }
}

template <class F>
void CScenario::ForHierarchies(F&& action)
{
    // A snapshot for the same reason as in ForPersons: the action may change the map of
    // hierarchies.
    std::vector<XPtr<CDataUnknown>> hierarchies;
    for (const auto& [id, hierarchy] : m_hierarchies) {
        hierarchies.emplace_back(hierarchy);
    }
    for (const XPtr<CDataUnknown>& hierarchy : hierarchies) {
        action(*static_cast<CHierarchy*>(hierarchy.Get()));
    }
}

bool CScenario::FindHierarchy(int32_t id, XPtr<XChHierarchy>& out)
{
    return LookupObjectById(m_hierarchies, id, out);
}

bool CScenario::FindPerson(int32_t id, XPtr<XChPerson>& out)
{
    return LookupObjectById(m_persons, id, out);
}

int32_t CScenario::CreateHierarchy(XPtr<XChHierarchy>& out)
{
    // The result is the id of the new hierarchy. CreateEmptyChart takes a returned kNextFreeId as
    // a failure.
    return CreateObjectTyped(kTypeHierarchy, out, kNextFreeId);
}

int32_t CScenario::CreatePerson(XPtr<XChPerson>& out)
{
    // The person made is nearly always the program's own class: one class comparison for every
    // person a chart file brings, the cross cast only for any other class.
    XPtr<XObj> made;
    const int32_t id = CreateObjectTyped(kTypePerson, made, kNextFreeId);
    CDataUnknown* data = made ? made->AsDataObject() : nullptr;
    // The comparison of typeid holds for exactly CPerson, not for a class derived from it, which
    // goes through the cast below.
    if (data && typeid(*data) == typeid(CPerson)) {
        out = XPtr<XChPerson>(static_cast<CPerson*>(data));
    } else {
        out = XPtr<XChPerson>::Cast(made.Get());
    }
    return id;
}

bool CScenario::CreateChart(XPtr<XChart>& out, CDataUnknown* source, CDataUnknown* anchor,
                            const QString& title, bool flag)
{
    out.ResetObjectPtr();
    // The caller passes bare pointers; these references keep both objects alive until the chart is
    // filled and named.
    XPtr<CDataUnknown> holdSource(source);
    XPtr<CDataUnknown> holdAnchor(anchor);
    XProject* project = ProjectOf(this);
    XPtr<XChTracking> tracking;
    if (project) {
        project->GetTracking(&tracking);
    }
    // Both scopes cover the copying and the naming. They end in reverse order, so the locker goes
    // before the doing scope.
    CDoingScope doing(GetDataFactory());
    CUndoLocker locker(tracking.Get());
    // A chart may be made although parts of the copy found no target, so made and out are both
    // tested before the title is set.
    const bool made = FillChart(out, source, anchor, flag);
    // The title names the chart last, so that no copied name replaces it.
    if (made && out && !title.isEmpty()) {
        XVariant name;
        name.SetString(title);
        out->AsDataObject()->SetNameFromValue(name);
    }
    return made;
}

bool CScenario::FillChart(XPtr<XChart>& out, CDataUnknown* source, CDataUnknown* anchor, bool flag)
{
    // Without a source the chart stays empty and takes only the look of the anchor's chart. With
    // one, its type decides: a chart, a sub-chart or a position can be copied, and other types
    // give false with out left empty.
    if (!source) {
        return CreateEmptyChart(out, anchor, flag);
    }
    switch (source->GetTypeCode()) {
        case kTypeChart: {
            // The anchor lends its look only when it stands in the chart being copied.
            auto* position = dynamic_cast<XChPosition*>(anchor);
            // A null or foreign anchor leaves the new chart with its initial look until the copy
            // below runs.
            CDataUnknown* anchorChart = position ? position->GetChartObject() : nullptr;
            if (!CreateEmptyChart(out, anchorChart == source ? anchor : nullptr, flag)) {
                return false;
            }
            CChartCopy copy(out->AsDataObject());
            copy.Run(source);
            return true;
        }
        case kTypeSubChart: {
            // The new chart takes the look of the sub-chart's chart, then the sub-chart's
            // branch and its anchored drawings.
            auto* subChart = dynamic_cast<XChSubChart*>(source);
            XChPosition* sourceRoot = subChart ? subChart->GetRootPosition() : nullptr;
            // CreateEmptyChart finds the chart to take the look from through a position, so the
            // sub-chart itself would not do. Its root position stands in when the caller gave no
            // anchor.
            CDataUnknown* look =
                anchor ? anchor : (sourceRoot ? sourceRoot->AsDataObject() : nullptr);
            XPtr<XChSubChart> target;
            // Two failures share this exit. If no chart was made, out is null and the result is
            // false; if the chart has no main sub-chart, the chart is kept without the branch and
            // the result is true.
            if (!CreateEmptyChart(out, look, flag) || !out->GetMainSubChart(target) || !target) {
                return !out.IsNull();
            }
            CSubChartCopy copy(target->AsDataObject());
            copy.Run(source);
            return true;
        }
        case kTypePosition: {
            XPtr<XChSubChart> target;
            // The source is a position itself, so it serves as its own anchor when none is given.
            // The exit below works as for a sub-chart.
            if (!CreateEmptyChart(out, anchor ? anchor : source, flag) ||
                !out->GetMainSubChart(target) || !target) {
                return !out.IsNull();
            }
            XChPosition* root = target->GetRootPosition();
            CDataUnknown* rootObject = root ? root->AsDataObject() : nullptr;
            if (!rootObject) {
                return true;
            }
            XPtr<CDataUnknown> holdRoot(rootObject);
            XPtr<CPropCopier> copier(new CPropCopier(nullptr, nullptr));
            // The new chart already has a root position, so the source's properties are copied
            // onto it instead of a second root being made. The branch copy then starts from that
            // same root.
            copier->Copy(rootObject, source, nullptr);
            CBranchCopy copy(rootObject);
            copy.Run(source, false, true);
            return true;
        }
        default:
            return false;
    }
}

bool CScenario::CreateEmptyChart(XPtr<XChart>& out, CDataUnknown* anchor, bool flag)
{
    out.ResetObjectPtr();
    XPtr<XChHierarchy> hierarchy;
    // CreateHierarchy reports failure by returning the value it was asked with, so the id and the
    // pointer are both checked.
    if (CreateHierarchy(hierarchy) == kNextFreeId || !hierarchy) {
        return false;
    }
    // The new hierarchy's own chart when it made one, else a chart made for it.
    XPtr<XIterator> charts;
    hierarchy->GetCharts(charts);
    XPtr<XObj> first;
    // Only the first chart is taken. It matters that an existing one is used before CreateChart is
    // called, else such a hierarchy would end up with two.
    if (charts && charts->Next(first)) {
        out = XPtr<XChart>::Cast(first.Get());
    }
    if (!out) {
        if (auto* typed = dynamic_cast<CHierarchy*>(hierarchy.Get())) {
            typed->CreateChart(out);
        }
    }
    if (!out) {
        return false;
    }
    CDataUnknown* newChart = out->AsDataObject();
    XPtr<XChSubChart> titleObject;
    out->GetMainSubChart(titleObject);
    CDataUnknown* titleData = titleObject ? titleObject->AsDataObject() : nullptr;
    // A null anchor gives a null position and with it no chart, so the whole block that lends the
    // look is skipped.
    auto* position = dynamic_cast<XChPosition*>(anchor);
    CDataUnknown* anchorChart = position ? position->GetChartObject() : nullptr;
    // A chart is not copied onto itself, which could happen if the anchor stood in the chart just
    // made.
    if (anchorChart && newChart && anchorChart != newChart) {
        CopyStyle(*anchorChart, *newChart, kPropChartStyle, kInheritedChartStyleFields);
        CopyStyle(*anchorChart, *newChart, kPropTextStyle, kInheritedTextStyleFields);
        // Its member records, the level designs (one per level) and the drawings keep their
        // ids in the new chart.
        CopyChildrenOfType(anchorChart, newChart, kTypeDesignMap);
        CopyChildrenOfType(anchorChart, newChart, kTypeClamping);
        CopyChildrenOfType(anchorChart, newChart, kTypeBoxDesign);
        CopyChildrenOfType(anchorChart, newChart, kTypeDrawing);
        if (titleData) {
            XPtr<CPropCopier> copier(new CPropCopier(nullptr, nullptr));
            // The main sub-chart takes the anchor's properties first. The text styles are reset
            // afterwards, so that the defaults have the last word.
            copier->Copy(titleData, anchor, nullptr);
            ResetTitleTextStyles(*titleData);
        }
    }
    // The flag asks for the standard name of the main sub-chart. This is apart from the title
    // given to CreateChart, which names the chart.
    if (flag && titleData) {
        const QString text = LoadResString(kStrFirstSubChartTitle);
        XVariant value;
        value.SetString(text);
        // The naming goes through the project's command entry, so it is recorded as a command.
        if (auto* project = dynamic_cast<CProject*>(GetDataFactory())) {
            project->ExecuteCommand(XCommand::InitKind5WithValue(value, titleObject.Get()));
        } else {
            titleData->SetNameFromValue(value);
        }
    }
    return true;
}

void CScenario::GetCharts(XPtr<XIterator>& out)
{
    // The charts come in the order kept by the cache. They are put in a list of their own, so a
    // later move in the cache doesn't reorder an iterator already handed out.
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const XPtr<CDataUnknown>& chart : m_cache->Charts()) {
        list->Add(chart.Root());
    }
    list->Reset();
    out = XPtr<XIterator>::Cast(list.Root());
}

void CScenario::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode == kTypeHierarchy) {
        MapGetObjects(m_hierarchies, static_cast<XChScenario*>(this), out);
    } else if (typeCode == kTypePerson) {
        MapGetObjects(m_persons, static_cast<XChScenario*>(this), out);
    } else {
        // Other types, the chart cache among them, give a null iterator instead of an empty one.
        // The cache is reached through FindObject.
        out.ResetObjectPtr();
    }
}

bool CScenario::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    switch (typeCode) {
        case kTypeHierarchy:
            return LookupObjectById(m_hierarchies, id, out);
        case kTypePerson:
            return LookupObjectById(m_persons, id, out);
        case kTypeChartCache:
            // A scenario has one cache, so the id is ignored.
            out = XPtr<CDataUnknown>(m_cache.Get());
            return true;
        default:
            // Office records (-9) exist only while old formats are written: a lookup finds none.
            out.ResetObjectPtr();
            return false;
    }
}

int32_t CScenario::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kStructureLink) {
        // A link change is passed to each hierarchy and not stored here.
        ForHierarchies(
            [&](CHierarchy& hierarchy) { hierarchy.SetPropertyById(propertyId, value, extra); });
        return 0;
    }
    // Both codes move the chart in the same way, before next; the code itself matters only for the
    // record. With charts A, B, C, moving C with next A gives C, A, B, and moving A with a null
    // next gives B, C, A.
    if (propertyId == kStructureAfter || propertyId == kStructureBefore) {
        if (extra != kTypeChart || !value) {
            return 0;
        }
        const auto* move = static_cast<const SChartMoveValue*>(value);
        if (!move->chart) {
            return 0;
        }
        CDataUnknown* preceding = m_cache->MoveChart(move->chart, move->next);
        if (CDataFactory* factory = GetDataFactory()) {
            // The move has been made by now, and the object MoveChart returned is recorded beside
            // the new neighbour.
            factory->RecordReferenceChangeNewFirst(move->chart, propertyId, move->next, preceding);
        }
        NotifyChanged(move->chart, kChangedChartOrder);
        return 0;
    }
    // The flags of the base class are reported right here and not returned. Each path of this
    // method returns 0, so a caller has nothing left to report.
    const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
    if (flags != 0) {
        NotifyChanged(this, static_cast<uint32_t>(flags));
    }
    return 0;
}

bool CScenario::Attach()
{
    // The record object is destroyed on return, after the base class has attached the scenario, so
    // the order of the two lines is what puts the record last.
    CStructureRecordOnExit record(this);
    return CDataTNamed::Attach();
}

void CScenario::unComplete()
{
    // While undo is replayed the children are left alone here. Otherwise hierarchies go first, as
    // their records point to persons.
    if (!IsReplayingUndo(this)) {
        CDataFactory* factory = GetDataFactory();
        while (factory && !m_hierarchies.empty()) {
            // The first entry is fetched anew in each round because a removal changes the map. If
            // the size stays the same, the removal took nothing out and the loop would not end by
            // itself.
            const size_t before = m_hierarchies.size();
            factory->RemoveObject(m_hierarchies.begin()->second);
            if (m_hierarchies.size() == before) {
                break;
            }
        }
        while (factory && !m_persons.empty()) {
            const size_t before = m_persons.size();
            factory->RemoveObject(m_persons.begin()->second);
            if (m_persons.size() == before) {
                break;
            }
        }
    }
    // Made after the children are gone and before the base class takes the scenario out.
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

bool CScenario::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeHierarchy:
            // The map decides whether the child is taken, and its answer is passed on. Children of
            // other types are refused.
            return MapAttachChild(m_hierarchies, child);
        case kTypePerson:
            return MapAttachChild(m_persons, child);
        default:
            return false;
    }
}

void CScenario::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    if (child->GetTypeCode() == kTypeHierarchy) {
        MapDetachChild(m_hierarchies, child);
    } else if (child->GetTypeCode() == kTypePerson) {
        MapDetachChild(m_persons, child);
    }
}

void CScenario::OnObjectDeleted(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    const int32_t typeCode = object->GetTypeCode();
    if (typeCode == kTypeFieldDef) {
        // Hierarchies hear of every field definition, persons only of those of the person kind.
        ForHierarchies([&](CHierarchy& hierarchy) { hierarchy.OnObjectDeleted(object); });
        if (IsPersonField(AsDef(object))) {
            ForPersons([&](CPerson& person) { person.OnObjectDeleted(object); });
        }
    } else if (IsHierarchyWatchedType(typeCode)) {
        ForHierarchies([&](CHierarchy& hierarchy) { hierarchy.OnObjectDeleted(object); });
    }
}

void CScenario::OnObjectCreated(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    const int32_t typeCode = object->GetTypeCode();
    if (typeCode == kTypeFieldDef) {
        // The same split as for a deletion: hierarchies first, then persons if the field is
        // theirs.
        ForHierarchies([&](CHierarchy& hierarchy) { hierarchy.OnObjectCreated(object); });
        if (IsPersonField(AsDef(object))) {
            ForPersons([&](CPerson& person) { person.OnObjectCreated(object); });
        }
    } else if (IsHierarchyWatchedType(typeCode)) {
        ForHierarchies([&](CHierarchy& hierarchy) { hierarchy.OnObjectCreated(object); });
    }
}

void CScenario::OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newKind)
{
    // Before a change the new kind decides who is told, after it the old kind. For a field that
    // turns from person to formula, this hook reaches the hierarchies and OnFieldTypeChanged
    // reaches the persons.
    if (newKind == kFieldDefKindPerson) {
        ForPersons([&](CPerson& person) { person.OnFieldTypeChanging(fieldDef, newKind); });
    } else if (newKind == kFieldDefKindFormula) {
        ForHierarchies([&](CHierarchy& h) { h.OnFieldTypeChanging(fieldDef, newKind); });
    }
}

void CScenario::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind)
{
    if (oldKind == kFieldDefKindPerson) {
        ForPersons([&](CPerson& person) { person.OnFieldTypeChanged(fieldDef, oldKind); });
    } else if (oldKind == kFieldDefKindFormula) {
        ForHierarchies([&](CHierarchy& h) { h.OnFieldTypeChanged(fieldDef, oldKind); });
    }
}

void CScenario::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    ForHierarchies([&](CHierarchy& h) { h.OnFieldWordChanging(fieldDef, newWord); });
    // The persons get this as the begin of a type change, and OnFieldWordChanged sends the
    // matching end. Hierarchies are told first in both.
    if (IsPersonField(fieldDef)) {
        ForPersons([&](CPerson& person) { person.BeginFieldTypeChange(fieldDef, newWord); });
    }
}

void CScenario::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    ForHierarchies([&](CHierarchy& h) { h.OnFieldWordChanged(fieldDef, oldWord); });
    if (IsPersonField(fieldDef)) {
        ForPersons([&](CPerson& person) { person.EndFieldTypeChange(fieldDef, oldWord); });
    }
}

void CScenario::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    // For the link option the persons come before the hierarchies, here and in OnFieldFlagChanged,
    // unlike the order used for the type word.
    if (IsPersonField(fieldDef)) {
        ForPersons([&](CPerson& person) { person.BeginLinkChange(fieldDef); });
    }
    ForHierarchies([&](CHierarchy& h) { h.OnFieldFlagChanging(fieldDef); });
}

void CScenario::OnFieldFlagChanged(XChFieldDef* fieldDef)
{
    if (IsPersonField(fieldDef)) {
        ForPersons([&](CPerson& person) { person.EndLinkChange(fieldDef); });
    }
    ForHierarchies([&](CHierarchy& h) { h.OnFieldFlagChanged(fieldDef); });
}

void CScenario::ReplaceValues(XChFieldDef* fieldDef, const nsField::Score& mapping)
{
    // Fields of other kinds are left as they are; this call doesn't pass them to the hierarchies.
    if (IsPersonField(fieldDef)) {
        ForPersons([&](CPerson& person) { person.ReplaceValues(fieldDef, mapping); });
    }
}

void CScenario::WriteChildren(XAction& action)
{
    const int32_t* given = action.GetFormatVersion();
    // An action that names no format version gets the current format.
    const int32_t version = given ? *given : kCurrentFormatVersion;
    EnumerateObjectMapToVisitor(m_persons, action);
    // With version 0x000800F1 office records are written, with 0x000800F2 they are not. They are
    // built for this write alone, from the hierarchies' records, and stand between the persons and
    // the hierarchies.
    if (version < kFirstVersionWithoutOffices) {
        std::vector<XPtr<CDataUnknown>> offices;
        for (const auto& [hid, hierarchy] : m_hierarchies) {
            for (const auto& [rid, record] : hierarchy->Records()) {
                if (record->GetFlags() & kRecordFlagNoOffice) {
                    continue;
                }
                CPerson* person = record->Person();
                // The office takes the id of its record. A record without a person is written with
                // kTypeNone in place of the person's id.
                offices.emplace_back(new COffice(this, rid, person ? person->GetId() : kTypeNone));
            }
        }
        // The visitor is called only after the walk over the records has ended, and the references
        // in the vector keep the offices alive until then.
        for (const XPtr<CDataUnknown>& office : offices) {
            action.OnChild(office.Get());
        }
    }
    EnumerateObjectMapToVisitor(m_hierarchies, action);
    // An empty cache is left out of the output.
    if (!m_cache->IsEmpty()) {
        action.OnChild(m_cache.Get());
    }
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx
