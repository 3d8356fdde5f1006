/*
 * Settles which project a save writes, the open one or a copy of it, and passes the writer's bytes
 * on to the sink. The constructor sorts the saved object into a part, which CopyPart rebuilds as a
 * project of its own, or a whole project, which SwitchToCopy duplicates as soon as any option is
 * set. Options are then applied to the result. A null m_target stands for failure throughout, so
 * GetProject has to be checked after construction. The copying itself is done by functions held in
 * one shared slot, which must be filled before a save that needs a copy.
 */
#include "storage/SaveFilter.h"

#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "storage/CollectUnusedFieldDefs.h"
#include "storage/SaveServices.h"
#include "storage/XSaveBytes.h"
#include "storage/copy/CCopyStorage.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XChTracking.h"

namespace ywx {

namespace {

// What an option-driven step does while it runs is one undo step of the written project.
class CStepScope {
public:
    CStepScope(CSaveFilter& filter, CProject& project) : m_filter(filter), m_project(project)
    {
        m_project.BeginDoing(0, 0, false);
    }
    // The step is closed before the copy is settled, so what closing it leaves in the update info
    // is dropped too.
    ~CStepScope()
    {
        m_project.EndDoing(0, false);
        m_filter.SettleCopy();
    }
    CStepScope(const CStepScope&) = delete;
    CStepScope& operator=(const CStepScope&) = delete;

private:
    CSaveFilter& m_filter;
    CProject& m_project;
};

// Copies keep type codes and ids, so (type code, id) names an object in both projects.
int64_t KeyOf(CDataUnknown& object)
{
    // The type code fills the upper 32 bits and the id the lower: type code 5 and id 7 give
    // 0x0000000500000007. The casts through uint32_t keep a negative id from spreading its sign
    // into the upper half.
    return static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(object.GetTypeCode())) << 32) |
        static_cast<uint32_t>(object.GetId()));
}

// Answers 0 for null and for an object without a data side; the constructor then matches none of
// its cases by type code.
int32_t TypeCodeOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetTypeCode() : 0;
}

// A project whose style cannot be read counts as having the flag clear.
bool IsProjectStyleFlagClear(CProject& project)
{
    CProjectStyle style(CProjectStyle::kMaskSetting40);
    return !project.GetProjectStyle(style) || style.setting40 == 0;
}

void SetProjectStyleFlag(CProject& project, bool on)
{
    XPropAuto<CPropT<CProjectStyle, kPropProjectStyle>> flag(CProjectStyle::kMaskSetting40);
    flag.setting40 = on ? 1 : 0;
    project.ExecuteCommand(XCommand::InitKind6WithObject(&flag, static_cast<XProject*>(&project)));
}

// A project without a tracking object, or one that gives no list, counts as empty.
bool IsTrackingEmpty(CProject& project)
{
    XChTracking* tracking = project.GetTrackingObject();
    CDataUnknown* data = tracking ? tracking->AsDataObject() : nullptr;
    if (!data) {
        return true;
    }
    XPtr<XIterator> items;
    data->GetObjects(kTypeTrackItem, items);
    return !items || items->GetCount() == 0;
}

}  // namespace

// One static instance, created on first use, is shared by all filters, so a change through the
// returned reference affects every later save.
SSaveCopyServices& SaveCopyServicesSlot()
{
    static SSaveCopyServices services;
    return services;
}

// Hands back the services that were installed before, so a caller can put them back later.
SSaveCopyServices SetSaveCopyServices(const SSaveCopyServices& services)
{
    return std::exchange(SaveCopyServicesSlot(), services);
}

// A project owns itself; another object is traced through its data factory. The result is null
// when there is no data side or the factory is not a project.
CProject* OwningProjectOf(XObj* object)
{
    if (!object) {
        return nullptr;
    }
    if (auto* project = dynamic_cast<CProject*>(object)) {
        return project;
    }
    CDataUnknown* data = object->AsDataObject();
    CDataFactory* factory = data ? data->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

// Each early return leaves m_target empty, which GetProject then reports as null.
CSaveFilter::CSaveFilter(XSaveChoice& choice, XSaveBytes& sink) : m_sink(&sink)
{
    XObj* saveObject = choice.GetSaveObject();
    uint32_t options = 0;
    if (!choice.GetSaveOptions(&options)) {
        options = 0;
    }
    XPtr<XSelection> selection = XPtr<XSelection>::Cast(saveObject);
    const int32_t typeCode = TypeCodeOf(saveObject);
    const SSaveCopyServices& services = SaveCopyServicesSlot();
    // A single sub-chart is saved by way of a selection made around it, so from here on it takes
    // the same path as a selection.
    if (!selection && typeCode == kTypeSubChart) {
        if (!services.makeSubChartSelection) {
            return;
        }
        selection = services.makeSubChartSelection(choice);
        if (!selection) {
            return;
        }
    }
    if (selection) {
        CopyPart(choice, selection.Get(), nullptr, options);
    } else if (typeCode == kTypeChart) {
        CopyPart(choice, nullptr, saveObject, options);
    } else if (typeCode == kTypeProject) {
        m_source = XPtr<CProject>(OwningProjectOf(saveObject));
        if (!m_source) {
            return;
        }
        // Without options the open project itself is written and no copy is needed.
        if (options == 0) {
            m_target = m_source;
        } else if (!SwitchToCopy()) {
            return;
        }
        // A full copy is a save of another project; any other option only keeps the changes
        // it makes away from the open project.
        m_standIn = (options & kSaveOptionFullCopy) == 0;
        if (options & kSaveOptionStoreFormulas) {
            // The flag's state must be read before it is raised. ApplyOptions lowers it again only
            // if it was clear here.
            m_flagWasClear = IsProjectStyleFlagClear(*m_target);
            SetProjectStyleFlag(*m_target, true);
        }
    }
    if (!m_target) {
        return;
    }
    if (options != 0) {
        ApplyOptions(options);
    }
    // A copy built by CopyPart has not been given a path yet, so it takes the source's here.
    if (m_target != m_source && m_source) {
        QString path;
        m_source->GetFilePath(path);
        m_target->SetFilePath(&path);
    }
}

// Can be called again: if a copy is already the target, it is kept together with the option
// changes made to it, and m_standIn stays as the constructor left it. On failure the target is
// cleared, so the open project is not written by mistake.
bool CSaveFilter::SwitchToCopy()
{
    if (!m_source) {
        return false;
    }
    if (m_target && m_target != m_source) {
        return true;
    }
    const SSaveCopyServices& services = SaveCopyServicesSlot();
    XPtr<CProject> copy;
    if (!services.copyProject || IsFailureCode(services.copyProject(copy, *m_source)) || !copy) {
        m_target = nullptr;
        return false;
    }
    m_target = copy;
    m_standIn = true;
    SettleCopy();
    QString path;
    m_source->GetFilePath(path);
    m_target->SetFilePath(&path);
    return true;
}

// Exactly one of selection and chart is set. The copy is built in a storage, first the chosen
// objects and then the definitions, and it becomes m_target only if Finish succeeds and the choice
// accepts it.
void CSaveFilter::CopyPart(XSaveChoice& choice, XSelection* selection, XObj* chart,
                           uint32_t options)
{
    m_source = XPtr<CProject>(OwningProjectOf(selection ? selection->GetRootSubChart() : chart));
    if (!m_source) {
        return;
    }
    const SSaveCopyServices& services = SaveCopyServicesSlot();
    XPtr<CCopyStorage> storage;
    if (selection && services.makeSelectionCopy) {
        storage = services.makeSelectionCopy(*m_source, *selection);
    } else if (!selection && services.makeChartCopy) {
        storage = services.makeChartCopy(*m_source);
    }
    if (!storage) {
        return;
    }
    storage->SetCopyMode(choice.GetCopyMode());
    if (selection) {
        XPtr<XIterator> items;
        selection->GetSelectedObjects(items);
        for (const XPtr<XObj>& item : ItemsOf(items.Get())) {
            storage->CopyObject(item.Get());
        }
    } else {
        storage->CopyObject(chart);
    }
    AddDefinitions(choice, *storage);
    // The copy does not exist yet, so the flag's earlier state is read from the source.
    if (options & kSaveOptionStoreFormulas) {
        storage->SetMarkerFlag(true);
        m_flagWasClear = IsProjectStyleFlagClear(*m_source);
    }
    XPtr<CProject> copy;
    if (storage->Finish(&copy) != 0 || !copy) {
        return;
    }
    m_target = copy;
    // Pruning runs commands on the copy, so the copy has to be settled first.
    SettleCopy();
    PruneFieldDefs(choice);
    // The choice is shown the copy after pruning and before the options are applied; a refusal
    // ends the save with no target.
    if (!choice.AcceptCopy(static_cast<XProject*>(m_target.Get()))) {
        m_target = nullptr;
    }
}

// For each type the choice can give three answers: false copies none, true without a list copies
// all the source has, and true with a list copies just the listed objects.
void CSaveFilter::AddDefinitions(XSaveChoice& choice, CCopyStorage& storage)
{
    CProject& source = *m_source;
    auto addType = [&](int32_t typeCode, void (CProject::*all)(XPtr<XIterator>*)) {
        XPtr<XIterator> listed;
        if (!choice.GetObjectsOfType(typeCode, &listed)) {
            return;
        }
        if (!listed) {
            (source.*all)(&listed);
        }
        for (const XPtr<XObj>& object : ItemsOf(listed.Get())) {
            storage.CopyObject(object.Get());
        }
    };
    addType(kTypeConstant, &CProject::GetConstants);
    addType(kTypeRefGroup, &CProject::GetRefGroups);
    addType(kTypeProfile, &CProject::GetProfiles);
    addType(kTypeReport, &CProject::GetReports);
    // The built-in indexes are copied whenever the source has them, without asking the choice.
    for (auto builtIn :
         {&CProject::GetBuiltInIndex2, &CProject::GetBuiltInIndex3, &CProject::GetBuiltInIndex1}) {
        XPtr<XChIndex> index;
        if ((source.*builtIn)(&index, false)) {
            storage.CopyObject(detail::RootOf(index.Get()));
        }
    }
    addType(kTypeIndex, &CProject::GetIndexes);
    addType(kTypeSummary, &CProject::GetSummaries);
    XPtr<XIterator> extra;
    if (choice.GetExtraObjects(&extra)) {
        for (const XPtr<XObj>& object : ItemsOf(extra.Get())) {
            storage.CopyObject(object.Get());
        }
    }
}

// Deletes the copy's field definitions that the choice did not list. A missing or empty list means
// no restriction, so nothing is deleted.
void CSaveFilter::PruneFieldDefs(XSaveChoice& choice)
{
    XPtr<XIterator> listed;
    if (!choice.GetObjectsOfType(kTypeFieldDef, &listed) || !listed || listed->GetCount() == 0) {
        return;
    }
    // The listed objects and the copy's fields may belong to different projects, so they are
    // compared by key and not by pointer.
    std::unordered_set<int64_t> kept;
    for (const XPtr<XObj>& object : ItemsOf(listed.Get())) {
        if (CDataUnknown* data = object->AsDataObject()) {
            kept.insert(KeyOf(*data));
        }
    }
    XPtr<XIterator> fields;
    m_target->GetFieldDefs(&fields);
    for (const XPtr<XObj>& field : ItemsOf(fields.Get())) {
        CDataUnknown* data = field->AsDataObject();
        if (data && !kept.contains(KeyOf(*data))) {
            m_target->ExecuteCommand(XCommand::InitKind4ForObject(field.Get()));
            // Settling after each deletion lets the next one run.
            SettleCopy();
        }
    }
}

// Runs the chosen steps in a fixed order on the written project, each inside its own undo step.
void CSaveFilter::ApplyOptions(uint32_t options)
{
    CProject& target = *m_target;
    // Holds a reference to the project for as long as the steps run.
    XPtr<CDataUnknown> pin(&target);
    // Option steps run at the outermost level of the written project.
    const int32_t open = target.GetDoingDepth();
    // At a depth of 2, two levels are closed here and two are opened again at the end, so the
    // caller finds the depth it left.
    for (int32_t i = 0; i < open; ++i) {
        target.EndDoing(0, false);
    }
    if (options & kSaveOptionRemoveListed) {
        CStepScope step(*this, target);
        target.ClearHostOptions();
    }
    if (options & kSaveOptionStoreFormulas) {
        CStepScope step(*this, target);
        XPtr<XIterator> fields;
        target.GetFieldDefs(&fields);
        for (const XPtr<XObj>& object : ItemsOf(fields.Get())) {
            XPtr<XChFieldDef> field = XPtr<XChFieldDef>::Cast(object.Get());
            // Fields of other kinds keep their class.
            if (!field || field->GetKind() != kFieldDefKindFormula) {
                continue;
            }
            XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> stored(
                CFieldDefStyle::kMaskFieldClass);
            stored.fieldClass = CFieldDefStyle::kFieldClassStored;
            target.ExecuteCommand(XCommand::InitKind6WithObject(&stored, object.Get()));
        }
        // The flag is lowered after the last field was changed, so it stays raised during the
        // whole conversion. If it was set before the save, it stays set.
        if (m_flagWasClear) {
            SetProjectStyleFlag(target, false);
        }
    }
    // A project that holds tracking items skips this step altogether.
    if ((options & kSaveOptionDesignsAndUnused) && IsTrackingEmpty(target)) {
        ApplyDesignsAndDropUnused();
    }
    if (options & kSaveOptionRecache) {
        CStepScope step(*this, target);
        target.EmbedAllPictures();
    }
    if (options & kSaveOptionDropDrawings7) {
        CStepScope step(*this, target);
        target.DeleteDrawingsOfKind7();
    }
    for (int32_t i = 0; i < open; ++i) {
        target.BeginDoing(0, 0, false);
    }
}

void CSaveFilter::ApplyDesignsAndDropUnused()
{
    CProject& target = *m_target;
    // Applying designs is optional and covers the main sub-chart of each chart; unused field
    // definitions are dropped even when no such service is installed.
    if (auto apply = SaveCopyServicesSlot().applyDesignToSelection) {
        CStepScope step(*this, target);
        XPtr<XIterator> scenarios;
        target.GetScenarios(&scenarios);
        for (const XPtr<XObj>& object : ItemsOf(scenarios.Get())) {
            XPtr<XChScenario> scenario = XPtr<XChScenario>::Cast(object.Get());
            if (!scenario) {
                continue;
            }
            XPtr<XIterator> charts;
            scenario->GetCharts(charts);
            for (const XPtr<XObj>& chartObject : ItemsOf(charts.Get())) {
                XPtr<XChart> chart = XPtr<XChart>::Cast(chartObject.Get());
                XPtr<XChSubChart> subChart;
                if (chart && chart->GetMainSubChart(subChart) && subChart) {
                    apply(detail::RootOf(subChart.Get()));
                }
            }
        }
    }
    // The first step was closed with its block, so the clean-up forms a second undo step and sees
    // the designs already applied.
    CStepScope step(*this, target);
    CCollectFDAction unused(target);
    unused.DeleteUnused();
}

void CSaveFilter::SettleCopy()
{
    // Nobody listens to a copy's changes; dropping them lets its next command run.
    if (m_target && m_target != m_source) {
        m_target->GetUpdateInfo().Reset();
    }
}

// The written project answers here, not the caller's choice, so a writer sees the copy's objects.
// The output is cleared first, so a failure leaves no old list in it.
bool CSaveFilter::GetObjectsOfType(int32_t typeCode, XPtr<XIterator>& out)
{
    out.ResetObjectPtr();
    if (!m_target) {
        return false;
    }
    return static_cast<XSaveChoice&>(*m_target).GetObjectsOfType(typeCode, &out);
}

XObj* CSaveFilter::GetProject()
{
    return m_target ? static_cast<XProject*>(m_target.Get()) : nullptr;
}

// Answers the full size or -1, never a partial count. Zero bytes succeed even without a sink.
int CSaveFilter::Write(const void* data, int size)
{
    if (size == 0) {
        return 0;
    }
    if (!m_sink || size < 0) {
        return -1;
    }
    return m_sink->Write(size, data) ? size : -1;
}

}  // namespace ywx
