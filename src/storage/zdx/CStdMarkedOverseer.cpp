/*
 * Brackets a whole-project save and supplies the objects its marking starts from. OnMarkBegin
 * clears the marks and raises the project's saving flag, OnMarkEnd lowers it again, and
 * CollectRoots fills the root list in a fixed order. The methods share only the factory pointer
 * and look the project up through Project() on each call, so without a project they report failure
 * or null and change nothing.
 */
#include "storage/zdx/CStdMarkedOverseer.h"

#include "core/CProject.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "definitions/XDesignDefaults.h"
#include "undo/XChTracking.h"

namespace ywx {

namespace {

// Type codes of the project's option objects: 0 to 4000, and 10000 on.
constexpr int32_t kLastLowOptionCode = 4000;
constexpr int32_t kFirstHighOptionCode = 10000;

// Both ends count: 4000 and 10000 pass, while -1, 4001 and 9999 do not.
bool IsOptionCode(int32_t typeCode)
{
    return (typeCode >= 0 && typeCode <= kLastLowOptionCode) || typeCode >= kFirstHighOptionCode;
}

void AppendAll(XIterator* iterator, std::vector<XPtr<CDataUnknown>>& roots)
{
    for (const XPtr<XObj>& item : ItemsOf(iterator)) {
        // Items that are no data objects are skipped, so the root list never receives a null from
        // here.
        if (CDataUnknown* data = item->AsDataObject()) {
            roots.emplace_back(data);
        }
    }
}

void AppendOne(XObj* object, std::vector<XPtr<CDataUnknown>>& roots)
{
    if (CDataUnknown* data = object ? object->AsDataObject() : nullptr) {
        roots.emplace_back(data);
    }
}

// The option objects among the children the project presents, in its order.
class COptionCollector final : public XAction {
public:
    explicit COptionCollector(std::vector<XPtr<CDataUnknown>>& roots) : m_roots(roots) {}
    void OnChild(CDataUnknown* object) override
    {
        if (object && IsOptionCode(object->GetTypeCode())) {
            m_roots.emplace_back(object);
        }
    }

private:
    std::vector<XPtr<CDataUnknown>>& m_roots;
};

}  // namespace

CStdMarkedOverseer::CStdMarkedOverseer(CDataFactory* factory) : m_factory(factory) {}

CStdMarkedOverseer::~CStdMarkedOverseer() = default;

CProject* CStdMarkedOverseer::Project() const
{
    // The factory is held as a plain data object, so the cast gives null when it is something
    // other than a project.
    return m_factory ? dynamic_cast<CProject*>(m_factory.Get()) : nullptr;
}

int32_t CStdMarkedOverseer::OnMarkBegin()
{
    CProject* project = Project();
    if (!project) {
        return kNoRoot;
    }
    project->UnmarkAll();
    project->SetSavingMarked(true);
    return 0;
}

int32_t CStdMarkedOverseer::OnMarkEnd()
{
    CProject* project = Project();
    if (!project) {
        return kNoRoot;
    }
    project->SetSavingMarked(false);
    return 0;
}

CDataUnknown* CStdMarkedOverseer::GetRoot()
{
    return Project();
}

bool CStdMarkedOverseer::CollectRoots(std::vector<XPtr<CDataUnknown>>& roots)
{
    CProject* project = Project();
    if (!project) {
        return false;
    }
    // One body serves the list getters through a member pointer; the order of the calls below is
    // the order of the roots.
    auto appendList = [&](void (CProject::*getter)(XPtr<XIterator>*)) {
        XPtr<XIterator> list;
        (project->*getter)(&list);
        AppendAll(list.Get(), roots);
    };
    {
        // The authors hang on the project's version, not on the project, so appendList cannot
        // fetch them.
        XPtr<XIterator> authors;
        project->GetVersion()->GetAuthors(&authors);
        AppendAll(authors.Get(), roots);
    }
    appendList(&CProject::GetConstants);
    appendList(&CProject::GetFieldDefs);
    for (int32_t id : {kFieldCtgDefaultsId, kDrawingDefaultsId}) {
        XPtr<CDataUnknown> defaults;
        project->FindObject(kTypeDesignMap, id, &defaults);
        AppendOne(defaults.Get(), roots);
    }
    appendList(&CProject::GetProfiles);
    appendList(&CProject::GetReports);
    // The built-in indexes go in as 2, 3, 1. One that the getter does not deliver is left out
    // without failing the collection.
    for (bool (CProject::*getter)(XPtr<XChIndex>*, bool) :
         {&CProject::GetBuiltInIndex2, &CProject::GetBuiltInIndex3, &CProject::GetBuiltInIndex1}) {
        XPtr<XChIndex> index;
        if ((project->*getter)(&index, false) && index) {
            AppendOne(index.Root(), roots);
        }
    }
    appendList(&CProject::GetIndexes);
    appendList(&CProject::GetSummaries);
    appendList(&CProject::GetEasyDesigns);
    appendList(&CProject::GetBoxDesigns);
    appendList(&CProject::GetRefGroups);
    appendList(&CProject::GetScenarios);
    {
        XPtr<XChTracking> tracking;
        if (project->GetTracking(&tracking) && tracking) {
            AppendOne(tracking.Root(), roots);
        }
    }
    {
        // The definitions themselves went in above; this second pass adds only the objects their
        // restrictions map to. Nothing filters duplicates, so two fields mapped to one object
        // append it twice.
        XPtr<XIterator> fields;
        project->GetFieldDefs(&fields);
        for (const XPtr<XObj>& item : ItemsOf(fields.Get())) {
            XChFieldDef* field = item->AsFieldDef();
            XPtr<XObj> mapped;
            if (field && field->GetRestriction(mapped) && mapped) {
                AppendOne(mapped.Get(), roots);
            }
        }
    }
    // The collector keeps a reference to roots and appends during AcceptAction, so the options
    // come last.
    COptionCollector options(roots);
    project->AcceptAction(options);
    return true;
}

}  // namespace ywx
