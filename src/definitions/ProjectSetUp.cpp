/*
 * Makes projects out of other projects: it fills one from a template, makes a new one as a copy of
 * a source, and copies persons or selected objects into a target. The copying is done through
 * function pointers in one shared table, which must be installed before the functions that need
 * them are called. A copy of a source starts as a default project, goes through the template
 * filling, which resets its identity values, and only then takes over the source's own values.
 */
#include "definitions/ProjectSetUp.h"

#include <QString>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/NewProjectEntries.h"
#include "core/ResultCodes.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "storage/ChartFileInfo.h"
#include "storage/SaveServices.h"
#include "storage/copy/CCopyStorage.h"

namespace ywx {

namespace {

// The code pair of a project made from a template: the project format, no template kind.
constexpr int32_t kTemplateProjectFormat = 29;
constexpr int32_t kNoTemplateKind = -1;
constexpr int32_t kMissingTarget = -2;
// This lies in the success range of 0 to 9, so a caller that must know whether anything was copied
// has to compare with it.
constexpr int32_t kNothingToCopy = 1;
// A template's status word is 2 modulo 4.
constexpr int16_t kTemplateModulus = 4;
constexpr int16_t kTemplateRest = 2;
constexpr int kMajorShift = 16;
constexpr uint32_t kStatusBits = 0xFFFF;
constexpr int kKeyHighShift = 32;
// What the project information is asked for: nothing, or the current hierarchy.
constexpr uint32_t kInfoPlain = 0;
constexpr uint32_t kInfoHierarchy = CChartFileInfo::kMaskHierarchy;

CDataFactory* FactoryOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetDataFactory() : nullptr;
}

// Adds the objects to a new copier and copies them into the target.
int32_t CopyObjects(XPtr<CCopyStorage> copier, const std::vector<XPtr<XObj>>& objects,
                    XPtr<CProject>& target)
{
    // A copier entry that is not installed arrives here as a null pointer.
    if (!copier) {
        return kNewProjectContentMissing;
    }
    for (const XPtr<XObj>& object : objects) {
        copier->CopyObject(object.Get());
    }
    return copier->Finish(&target);
}

}  // namespace

SProjectCopiers& ProjectCopiers()
{
    // Made on the first call, so it can be used during start-up whatever the order in which other
    // statics are built.
    static SProjectCopiers copiers;
    return copiers;
}

SProjectCopiers SetProjectCopiers(const SProjectCopiers& copiers)
{
    // The old table comes back whole, so a caller can install it again later.
    return std::exchange(ProjectCopiers(), copiers);
}

int32_t InitProjectFromTemplate(CProject& project, CProject* templateProject)
{
    XPtr<CDataUnknown> pin(static_cast<CDataUnknown*>(&project));
    project.BeginEdit();
    project.Clear();
    if (templateProject) {
        auto copy = ProjectCopiers().copyFromProject;
        const int32_t status = copy ? copy(project, *templateProject) : kNewProjectContentMissing;
        // The failure is kept in the project and the function goes on, so that EndEdit still
        // closes the edit begun above.
        if (IsFailureCode(status)) {
            project.SetLastError(status, false);
        }
        // Set after the copy, so that no identity value the copy brings from the template remains.
        project.SetCodePair(kTemplateProjectFormat, kNoTemplateKind);
        const QString none;
        project.SetFilePath(&none);
        project.SetSecondText(&none);
        // The build text of this program.
        project.SetBuildText(nullptr);
    }
    return project.EndEdit();
}

int32_t CreateProjectFromTemplate(XPtr<CProject>* out, CProject& source)
{
    if (!out) {
        return kMissingTarget;
    }
    const int32_t made = CreateDefaultProject(out, source.GetHostInterfaceHolder(), false, nullptr);
    // A success without a project is returned as it is, since the code below needs the object.
    if (IsFailureCode(made) || !*out) {
        return made;
    }
    CProject& project = **out;
    // A copy that failed is no project to write: the failure is the answer, not success.
    const int32_t filled = InitProjectFromTemplate(project, &source);
    if (IsFailureCode(filled)) {
        out->ResetObjectPtr();
        return filled;
    }
    CChartFileInfo info;
    source.GetProjectInfo(info, kInfoPlain);
    // The status word is the low half of the format word, whose high half keeps a template's
    // kind: the code pair goes across as it is.
    const auto status = static_cast<int16_t>(static_cast<uint32_t>(info.kind) & kStatusBits);
    QString first;
    QString second;
    source.GetFilePath(first);
    source.GetSecondText(second);
    // This edit must follow the filling, which has just reset the same four values.
    project.BeginEdit();
    // A format word of 0x0003001E has status 30, and 30 % 4 is 2, so the pair is (30, 3). With
    // 0x0003001D the status is 29, the rest is 1 and the pair is (29, -1).
    project.SetCodePair(status, GetVersionMajor(status, static_cast<uint32_t>(info.kind)));
    project.SetBuildText(&info.producerName);
    project.SetFilePath(&first);
    project.SetSecondText(&second);
    project.EndEdit();
    project.ApplyPictureOptions();

    CChartFileInfo current;
    source.GetProjectInfo(current, kInfoHierarchy);
    XPtr<XChHierarchy> hierarchy;
    // The source's key is looked up in the new project, not in the source. If the copy holds no
    // hierarchy under it, none is made current and the result is still a success.
    if (FindProjectHierarchy(project, current.hierarchyId, current.hierarchyTypeCode, hierarchy)) {
        const CProject::SActivationContext context = source.GetActivationContext();
        project.SetCurrentHierarchy(hierarchy->AsDataObject(), &context);
    }
    return made;
}

int32_t CopyPersons(XPtr<CProject>* target, XObj* source)
{
    if (!target) {
        return kMissingTarget;
    }
    std::vector<XPtr<XObj>> persons;
    if (source && dynamic_cast<XChPerson*>(source)) {
        persons.emplace_back(source);
    } else if (XIterator* list = source ? source->AsIterator() : nullptr) {
        for (const XPtr<XObj>& object : ItemsOf(list)) {
            // Objects of other types in the list are passed over without an error.
            if (dynamic_cast<XChPerson*>(object.Get())) {
                persons.push_back(object);
            }
        }
    }
    // The first person's factory serves the whole list.
    CDataFactory* factory = persons.empty() ? nullptr : FactoryOf(persons.front().Get());
    if (!factory) {
        target->ResetObjectPtr();
        return kNothingToCopy;
    }
    auto make = ProjectCopiers().makePersonsCopy;
    return CopyObjects(make ? make(*factory) : XPtr<CCopyStorage>(), persons, *target);
}

int32_t CopySelection(XPtr<CProject>* target, XObj* source, XObj* reference)
{
    if (!target) {
        return kMissingTarget;
    }
    std::vector<XPtr<XObj>> objects;
    // A source that is null or no selection leaves the list empty and ends in the answer 1.
    if (auto* selection = source ? dynamic_cast<XSelection*>(source) : nullptr) {
        XPtr<XIterator> items;
        selection->GetSelectedObjects(items);
        objects = ItemsOf(items.Get());
    }
    CDataFactory* factory = objects.empty() ? nullptr : FactoryOf(objects.front().Get());
    if (!factory) {
        return kNothingToCopy;
    }
    auto make = ProjectCopiers().makeSelectionCopy;
    return CopyObjects(make ? make(*factory, source, reference) : XPtr<CCopyStorage>(), objects,
                       *target);
}

int16_t GetVersionMajor(int16_t status, uint32_t versionWord)
{
    if (status <= 0 || status % kTemplateModulus != kTemplateRest) {
        return -1;
    }
    // The cast makes the upper half signed: 0xFFFF0000 gives -1, the same number as for a status
    // that is no template's.
    return static_cast<int16_t>(versionWord >> kMajorShift);
}

// Takes the major from the version word, whereas CreateProjectFromTemplate passes the format word
// in its place.
int16_t GetVersionMajor(const CChartFileInfo& info)
{
    return GetVersionMajor(static_cast<int16_t>(static_cast<uint32_t>(info.kind) & kStatusBits),
                           info.version);
}

bool FindProjectHierarchy(CProject& project, int32_t keyLow, int32_t keyHigh,
                          XPtr<XChHierarchy>& out)
{
    // The low half goes through unsigned, as a negative one would otherwise spread its sign over
    // the high half. High 1 and low -1 give 0x1FFFFFFFF.
    const int64_t key =
        (static_cast<int64_t>(keyHigh) << kKeyHighShift) | static_cast<uint32_t>(keyLow);
    out = XPtr<XChHierarchy>::Cast(project.FindByStorageKey(key));
    return !out.IsNull();
}

void InstallProjectSetUp()
{
    // The entries are read, one is replaced and all are written back, so steps installed by others
    // stay.
    SNewProjectEntries entries = NewProjectEntries();
    entries.initProjectFromTemplate = [](CProject& project, CProject& templateProject) {
        return InitProjectFromTemplate(project, &templateProject);
    };
    SetNewProjectEntries(entries);
}

}  // namespace ywx
