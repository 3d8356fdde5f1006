/*
 * Turns a box of an open chart into a template project and saves it when the path names a file.
 * CreateTemplateFromBox classifies the path, picks one of three builders by the kind found, copies
 * the source's design texts into the result and only then saves, so the file holds those texts
 * too. The caller's pointer is set last, after each step that can fail.
 */
#include "storage/templates/TemplateBuilding.h"

#include <QFileInfo>

#include "core/CProject.h"
#include "core/NewProjectEntries.h"
#include "core/XCommand.h"
#include "core/XProjectHost.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "storage/templates/CBoxDsnTemplateBuilder.h"
#include "storage/templates/CBranchTemplateApplier.h"
#include "storage/templates/CBranchTemplateBuilder.h"
#include "storage/templates/CDesignTemplateBuilder.h"
#include "storage/templates/TemplateKinds.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// A name that stands for a file in a folder-only path, so that the folder classifies as the
// folder the file would lie in.
const QString kFolderProbe = QStringLiteral("template");

// A path ending in a slash has no file name: "designs/" names a folder, while "designs/a" names
// the file a.
bool NamesFile(const QString& path)
{
    return !path.isEmpty() && !QFileInfo(path).fileName().isEmpty();
}

// A folder path gets the probe name added before it is classified: "designs/" becomes
// "designs/template". An empty path is passed on as null, so the probe name plays no part there.
int ClassifyTemplatePath(XBacking* backing, const QString& path)
{
    QString classified = path;
    if (!NamesFile(path)) {
        if (!classified.isEmpty() && !classified.endsWith(QLatin1Char('/'))) {
            classified += QLatin1Char('/');
        }
        classified += kFolderProbe;
    }
    return ClassifyChartPath(backing, path.isEmpty() ? nullptr : &classified);
}

int32_t BuildDesignTemplate(XChPosition* box, int kind, XPtr<CProject>& made)
{
    CDataUnknown* holder = box->GetSubChartObject();
    auto* subChart = holder ? dynamic_cast<XChSubChart*>(holder) : nullptr;
    // The design template starts from the sub-chart's root, wherever in the chart the given box
    // lies; the box itself matters only for the box design added at the end.
    XChPosition* root = subChart ? subChart->GetRootPosition() : nullptr;
    if (!root) {
        return kTemplateNoBox;
    }
    int32_t result = kTemplateNoBox;
    {
        // The copy's project stays in its edit until the builder goes.
        XPtr<CDesignTemplateBuilder> builder(new CDesignTemplateBuilder(root));
        result = builder->Build(&made);
    }
    // Build leaves made null on failure, so testing the pointer is enough. The box design is added
    // after the builder is gone, when the template's edit has ended.
    if (kind == kTemplateKindDesignWithBox && made) {
        made->SetTemplateKindOverride(kTemplateKindDesignWithBox);
        // The box's own design comes along; a template without it is still a design template.
        XPtr<CProject> scratch;
        CBoxDsnTemplateBuilder(made).Build(&scratch, box, 0);
    }
    return result;
}

}  // namespace

int32_t CreateTemplateFromBox(XObj* box, const QString& path, XPtr<CProject>* out)
{
    auto* position = box ? dynamic_cast<XChPosition*>(box) : nullptr;
    CDataUnknown* data = box ? box->AsDataObject() : nullptr;
    auto* source = data ? dynamic_cast<CProject*>(data->GetDataFactory()) : nullptr;
    if (!position || !source) {
        return kTemplateNoBox;
    }
    XIFHolder* application = source->GetApplicationServices();
    const int kind = ClassifyTemplatePath(source->GetBacking(), path);

    XPtr<CProject> made;
    int32_t result = kTemplateNoBox;
    switch (kind) {
        case kTemplateKindBoxDesign:
            result = CBoxDsnTemplateBuilder(application)
                         .Build(&made, position, CBoxDsnTemplateBuilder::kWithFieldDefs);
            break;
        case kTemplateKindBranch:
            result = CBranchTemplateBuilder(application).Build(&made, position);
            break;
        // Takes plain design templates, those with a box design and any kind not named above;
        // BuildDesignTemplate tells them apart by the kind passed on.
        default:
            result = BuildDesignTemplate(position, kind, made);
            break;
    }
    if (!IsFileSuccess(result) || !made) {
        return result;
    }

    XPropAuto<CPropT<CProjectStyle, kPropProjectStyle>> style(CProjectStyle::kDesignTextsMask);
    source->GetProjectStyle(style);
    // Cuts the mask back to the design texts after the read, so that no other project style of the
    // source can reach the template through the command.
    style.mask &= CProjectStyle::kDesignTextsMask;
    made->ExecuteCommand(XCommand::InitKind6WithObject(&style, static_cast<XProject*>(made.Get())));

    if (NamesFile(path)) {
        // From here on the result is the save's code, no longer the builder's. On a failed save
        // made is dropped on return and out stays untouched.
        result = SaveProjectToFile(made.Get(), &path, kNewestTemplateFormat, true);
        if (!IsFileSuccess(result)) {
            return result;
        }
    }
    if (out) {
        *out = std::move(made);
    }
    return result;
}

void InstallTemplateEntries()
{
    // Starts from the entries already set and changes one of them; storing a fresh structure would
    // wipe the others.
    SNewProjectEntries entries = NewProjectEntries();
    entries.buildBranchTemplateChart = &BuildBranchTemplateChart;
    SetNewProjectEntries(entries);
}

}  // namespace ywx
