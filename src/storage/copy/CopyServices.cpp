/*
 * Plugs the copy classes into two tables of function pointers, one used by saving and one by
 * projects. InstallCopyServices fills the tables, and the small functions before it fit the copy
 * classes' constructors and calls to the signatures that the entries need.
 */
#include "storage/copy/CopyServices.h"

#include "core/CProject.h"
#include "definitions/ProjectSetUp.h"
#include "storage/SaveServices.h"
#include "storage/copy/CCopyChart.h"
#include "storage/copy/CCopyPersons.h"
#include "storage/copy/CCopySelection.h"
#include "storage/copy/CProjectCopy.h"
#include "storage/copy/CSaveSubChartSelection.h"

namespace ywx {

namespace {

int32_t CopyProjectContent(CProject& project, CProject& source)
{
    // Fills a project that already exists, whereas CopyWholeProject hands back a new one through
    // out.
    return CProjectCopy(project).CopyFromProject(source);
}

// A full copy of a project: a bare project filled by the project copy, with the source's format,
// path name and version data.
int32_t CopyWholeProject(XPtr<CProject>& out, CProject& source)
{
    return CreateProjectFromTemplate(&out, source);
}

XPtr<CCopyStorage> MakeChartCopy(CProject& source)
{
    return XPtr<CCopyStorage>(new CCopyChart(static_cast<CDataFactory*>(&source)));
}

XPtr<CCopyStorage> MakeSelectionCopy(CProject& source, XSelection& selection)
{
    return XPtr<CCopyStorage>(
        new CCopySelection(static_cast<CDataFactory*>(&source), selection, nullptr));
}

XPtr<CCopyStorage> MakePersonsCopy(CDataFactory& factory)
{
    return XPtr<CCopyStorage>(new CCopyPersons(&factory));
}

XPtr<CCopyStorage> MakeSelectionCopyOf(CDataFactory& factory, XObj* selection, XObj* /*reference*/)
{
    // The selection comes as a plain object. Null, or an object that is not an XSelection, gives
    // an empty pointer, so the caller has to test the result.
    auto* typed = selection ? dynamic_cast<XSelection*>(selection) : nullptr;
    if (!typed) {
        return {};
    }
    return XPtr<CCopyStorage>(new CCopySelection(&factory, *typed, nullptr));
}

}  // namespace

void InstallCopyServices()
{
    // Each table is read, changed and written back whole, so entries not named here keep their
    // values.
    SSaveCopyServices services = SaveCopyServicesSlot();
    services.copyProject = &CopyWholeProject;
    services.makeChartCopy = &MakeChartCopy;
    services.makeSelectionCopy = &MakeSelectionCopy;
    services.makeSubChartSelection = &CSaveSubChartSelection::Make;
    SetSaveCopyServices(services);

    SProjectCopiers copiers = ProjectCopiers();
    copiers.copyFromProject = &CopyProjectContent;
    copiers.makePersonsCopy = &MakePersonsCopy;
    copiers.makeSelectionCopy = &MakeSelectionCopyOf;
    SetProjectCopiers(copiers);
}

}  // namespace ywx
