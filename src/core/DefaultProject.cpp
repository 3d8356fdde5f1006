/*
 * Makes a new project and, when asked, fills it with starting content. CreateDefaultProject checks
 * the arguments, attaches the project and hands it to Fill, which chooses by template kind between
 * a copy, a design template and default content, all inside one edit. Some steps are reached
 * through the function table of NewProjectEntries. The entries that make content from a template
 * must be set beforehand, or the content step reports kNewProjectContentMissing.
 */
#include "core/DefaultProject.h"

#include <QString>
#include <new>
#include <utility>

#include "core/CProject.h"
#include "core/NewProjectEntries.h"
#include "core/ResultCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/CDrawing.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/CChart.h"
#include "model/XChPosition.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"
#include "text/XRichText.h"
#include "util/StringTable.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// The kind comes from the template project; -1 stands for having none, and a template that itself
// reports -1 is refused. Fill handles 0 and 1 by name and sends the rest to the default content,
// where 2 takes its chart from the template.
constexpr int32_t kNoTemplateKind = -1;
constexpr int32_t kTemplateCopy = 0;
constexpr int32_t kTemplateDesign = 1;
constexpr int32_t kTemplateChartFormat = 2;

// Texts of the default content.
constexpr int kTitleTextId = 7001;
constexpr int kNameFieldTextId = 7002;
constexpr int kTitleFieldTextId = 7003;

constexpr int32_t kMainTitleId = 0;
constexpr int32_t kChartTitleId = 2;
// The mode in which a sub-title's text style is applied as the chart's default.
constexpr int32_t kTitleStyleMode = 2;
// The design list that stands for the box itself, and the levels a design template styles.
constexpr int32_t kBoxListId = -1;
constexpr int32_t kTemplateLevels[] = {-1, 0, 1};
constexpr int32_t kTemplateDesignId = 0;

// The texts are read once and kept for the life of the program.
const QString& DefaultText(int id)
{
    // All three texts load on the first call, whichever id it asks for. An id other than 7001 and
    // 7002 gets the title field's text, so 7003 has no test of its own.
    static const QString title = LoadResString(kTitleTextId);
    static const QString name = LoadResString(kNameFieldTextId);
    static const QString titleField = LoadResString(kTitleFieldTextId);
    return id == kTitleTextId ? title : id == kNameFieldTextId ? name : titleField;
}

// A field definition of the type, class 1, with the name; the indexed one joins the second
// and third built-in indexes. Skipped when the project makes no field definition.
void CreateDefaultField(CProject& project, int32_t type, const QString& name, bool indexed)
{
    XPtr<XChFieldDef> field;
    const int32_t id = project.CreateFieldDef(&field, kNextFreeId);
    // Getting kNextFreeId back means that no id was assigned. The pointer is tested too, as the
    // commands below need the object.
    if (id == kNextFreeId || !field) {
        return;
    }
    // The mask names just the type and the class, the two members set below.
    XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> style(CFieldDefStyle::kMaskType |
                                                                CFieldDefStyle::kMaskFieldClass);
    style.type = type;
    style.fieldClass = CFieldDefStyle::kFieldClassStored;
    project.ExecuteCommand(
        XCommand::InitKind6WithObject(static_cast<XProperty*>(&style), field.Root()));
    project.ExecuteCommand(XCommand::InitKind5WithText(name, field.Root()));
    if (!indexed) {
        return;
    }
    XPtr<XChIndex> index;
    if (project.GetBuiltInIndex2(&index, true) && index) {
        index->CreateItem(nullptr, id, nullptr);
    }
    // Emptied between the lookups, so that the null test on the third index cannot pass on the
    // second one.
    index.ResetObjectPtr();
    if (project.GetBuiltInIndex3(&index, true) && index) {
        index->CreateItem(nullptr, id, nullptr);
    }
}

// Applies the style to the sub-title as the default of the title mode.
void ApplyInTitleMode(CProject& project, XProperty& style, XObj* title)
{
    // The mode belongs to the whole project, so the old one is put back as soon as the command has
    // run; later commands would otherwise run in title mode.
    const int32_t oldMode = project.SetMode(kTitleStyleMode);
    project.ExecuteCommand(XCommand::InitKind6WithObject(&style, title));
    project.SetMode(oldMode);
}

// Sub-title 2 shows the default title text; both sub-titles take its text style, in the title
// mode and as their own.
void SetDefaultTitle(CProject& project, XChSubChart* subChart)
{
    XPtr<XChSubTitle> title;
    CDataUnknown* titleData = nullptr;
    // titleData is assigned in the last test, which is reached only with a title in hand. Without
    // sub-title 2 the main title is left alone as well.
    if (!subChart || !subChart->FindSubTitle(kChartTitleId, title) || !title ||
        !(titleData = title->AsDataObject())) {
        return;
    }
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(0);
    // This one style, read from sub-title 2, serves for everything below: formatting the text, the
    // mode's default and both sub-titles.
    titleData->GetStyle(style, 0);
    XRichText& service = DrawingRichText();
    // The plain text goes in and comes back as RTF, because the text command below is given the
    // formatted form.
    service.SetText(DefaultText(kTitleTextId), style);
    QString rich;
    service.GetRtf(style, rich);
    ApplyInTitleMode(project, style, titleData);
    project.ExecuteCommand(XCommand::InitKind5WithText(rich, titleData));
    project.ExecuteCommand(
        XCommand::InitKind6WithObject(static_cast<XProperty*>(&style), titleData));

    XPtr<XChSubTitle> mainTitle;
    // Sub-title 0 takes only the style; its text is not touched.
    if (subChart->FindSubTitle(kMainTitleId, mainTitle) && mainTitle) {
        ApplyInTitleMode(project, style, mainTitle.Root());
        project.ExecuteCommand(
            XCommand::InitKind6WithObject(static_cast<XProperty*>(&style), mainTitle.Root()));
    }
}

// The flag is set through the concrete CChart, hence the cast. A null sub-chart, or a chart of
// another class, is passed over.
void MarkNewChart(XChSubChart* subChart)
{
    XPtr<XChart> chart;
    if (subChart && subChart->GetChart(&chart)) {
        if (auto* typed = dynamic_cast<CChart*>(chart.Get())) {
            typed->SetPendingFlag();
        }
    }
}

// An unset entry is no error here: the step is skipped and the status stays as it was.
void ApplyDesigns(XChSubChart* subChart)
{
    if (auto apply = NewProjectEntries().applyDesignToSelection; apply && subChart) {
        apply(subChart, nullptr, nullptr, 0);
    }
}

// The content of a new chart: the two default fields, a scenario with its chart (or the chart of
// a chart-format template) and the chart's title.
int32_t FillDefaultContent(CProject& project, CProject* templateProject, int32_t templateKind)
{
    CreateDefaultField(project, CFieldDefStyle::kFieldTypeName, DefaultText(kNameFieldTextId),
                       true);
    CreateDefaultField(project, CFieldDefStyle::kFieldTypeTitle, DefaultText(kTitleFieldTextId),
                       false);
    XPtr<XChSubChart> subChart;
    int32_t status = kResultOk;
    if (templateKind == kTemplateChartFormat && templateProject) {
        auto build = NewProjectEntries().buildBranchTemplateChart;
        // A missing entry does not end the function. The sub-chart then stays null, which the
        // three title, mark and design helpers below accept, and the failure is returned at the
        // end.
        status = build ? build(project, *templateProject, subChart) : kNewProjectContentMissing;
    } else {
        const QString empty;
        project.CreateScenarioWithChart(nullptr, &empty, true);
        project.GetMainSubChart(&subChart);
    }
    XPtr<XIterator> fields;
    project.GetFieldDefs(&fields);
    project.ExecuteCommand(XCommand::XCommandWithObject(kCmdLinkObjects, fields.Root(),
                                                        static_cast<XProject*>(&project)));
    SetDefaultTitle(project, subChart.Get());
    MarkNewChart(subChart.Get());
    ApplyDesigns(subChart.Get());
    return status;
}

// A design template: its content, a chart whose levels -1, 0 and 1 and every box take the items
// of the template's box design 0, which is consumed.
int32_t ApplyDesignTemplate(CProject& project, CProject& templateProject)
{
    auto init = NewProjectEntries().initProjectFromTemplate;
    // Tested before anything is created, so a missing entry adds no scenario.
    if (!init) {
        return kNewProjectContentMissing;
    }
    // A failure here does not stop the work. Every later return hands back this status, even when
    // the chart or the box design is not found.
    const int32_t status = init(project, templateProject);
    const QString empty;
    project.CreateScenarioWithChart(nullptr, &empty, true);
    XPtr<XChSubChart> subChart;
    XPtr<XChart> chart;
    if (!project.GetMainSubChart(&subChart) || !subChart || !subChart->GetChart(&chart) || !chart) {
        return status;
    }
    for (int32_t level : kTemplateLevels) {
        XPtr<XChBoxDesign> levelDesign;
        chart->GetLevelDesign(level, levelDesign);
    }
    SetDefaultTitle(project, subChart.Get());

    XPtr<XChBoxDesign> design;
    if (!project.FindBoxDesign(kTemplateDesignId, &design) || !design) {
        return status;
    }
    // The walk's callback captures nothing, so what it needs travels through its void pointer. One
    // object serves the whole loop: listId changes with each list, property with each item.
    struct SApplier {
        CProject* project;
        int32_t listId;
        XPtr<XProperty> property;
    } applier{&project, kBoxListId, {}};
    XPtr<XIterator> lists;
    design->GetDesignLists(lists);
    XPtr<XObj> nextList;
    while (lists && lists->Next(nextList)) {
        auto* list = dynamic_cast<XChDesignList*>(nextList.Get());
        if (!list) {
            // The continue bypasses the reset at the end of the loop, so the pointer is emptied
            // here before Next fills it again.
            nextList.ResetObjectPtr();
            continue;
        }
        applier.listId = list->GetId();
        XPtr<XIterator> items;
        list->GetItems(items);
        XPtr<XObj> nextItem;
        while (items && items->Next(nextItem)) {
            CDesignItemStyle itemStyle(CDesignItemStyle::kMaskPropKind);
            auto* item = dynamic_cast<XChDesignItem*>(nextItem.Get());
            CDataUnknown* itemData = nextItem->AsDataObject();
            // The order matters: the item first tells its property kind, then an empty property of
            // that kind is made, then the item's style is read into it. An item failing at one
            // step is skipped.
            if (item && itemData && item->GetDesignItemStyle(itemStyle) &&
                CreateProperty(&applier.property, itemStyle.propKind) &&
                itemData->GetStyle(*applier.property, 0)) {
                // Each item goes to the three levels and then to the boxes: two lists of three
                // items make 18 level calls and 6 walks.
                for (int32_t level : kTemplateLevels) {
                    chart->ApplyToLevelItems(level, applier.listId, applier.property.Get());
                }
                chart->WalkPositions(
                    [](XChPosition* box, void* context) {
                        auto& step = *static_cast<SApplier*>(context);
                        XObj* target = box;
                        XPtr<XChField> format;
                        // List -1 targets the box itself; any other list id is used as a field id,
                        // so list 12 targets the box's format for field 12.
                        if (step.listId != kBoxListId) {
                            box->FindFieldFormat(step.listId, &format);
                            target = format.Root();
                        }
                        step.project->ExecuteCommand(
                            XCommand::InitKind6WithObject(step.property.Get(), target));
                    },
                    &applier, true, false);
            }
            // Done for skipped items too, so that CreateProperty starts from an empty pointer each
            // time.
            applier.property.ResetObjectPtr();
            nextItem.ResetObjectPtr();
        }
        nextList.ResetObjectPtr();
    }
    // Must come after the loop, which reads its lists and items from this design.
    project.ExecuteCommand(XCommand::InitKind4ForObject(design.Root()));
    return status;
}

// The current user becomes the project's author.
void AddCurrentAuthor(CProject& project, XIFHolder* services)
{
    // Without services or a user both texts stay empty, and an author is still added.
    XUserInfo* user = services ? services->GetUserInfoIf() : nullptr;
    QString name;
    QString mail;
    if (user) {
        user->GetUserName(name);
        user->GetUserMailAddress(mail);
    }
    project.AddAuthor(&name, &mail);
}

// Needs an attached project. templateProject may be null only when the kind is -1, because the
// caller reads the kind from it; the branches for 0 and 1 and the format id below rely on that.
int32_t Fill(CProject& project, XIFHolder* services, CProject* templateProject,
             int32_t templateKind)
{
    project.BeginEdit();
    // The content is built as outside an edit, while recording stays suspended.
    const int32_t savedQuiet = project.ExchangeQuietCounter(0);
    int32_t status = kResultOk;
    switch (templateKind) {
        case kTemplateCopy: {
            auto init = NewProjectEntries().initProjectFromTemplate;
            status = init ? init(project, *templateProject) : kNewProjectContentMissing;
            break;
        }
        case kTemplateDesign:
            status = ApplyDesignTemplate(project, *templateProject);
            break;
        default:
            status = FillDefaultContent(project, templateProject, templateKind);
            break;
    }
    // Kept in the project as its last error, since the value returned below is that of EndEdit.
    if (IsFailureCode(status)) {
        project.SetLastError(status, false);
    }
    AddCurrentAuthor(project, services);
    // Without a template the newest format is taken; otherwise the format follows the template's
    // own id.
    const int32_t formatId = templateKind == kNoTemplateKind
                                 ? kNewestProjectFormat
                                 : RoundDownToOneMod4(templateProject->GetFormatId());
    // The second code is the no-template kind, whichever template the content came from.
    project.SetCodePair(formatId, kNoTemplateKind);
    project.SetFilePath(nullptr);
    project.SetSecondText(nullptr);
    project.SetBuildText(nullptr);
    // Put back before EndEdit, so that the edit closes with the count that was there after
    // BeginEdit.
    project.ExchangeQuietCounter(savedQuiet);
    return project.EndEdit();
}

}  // namespace

// A function-local static exists from its first use, so entries can be set during start-up in any
// order.
SNewProjectEntries& NewProjectEntries()
{
    static SNewProjectEntries entries;
    return entries;
}

// Replaces the whole table and returns the previous one, so a caller can restore it later.
SNewProjectEntries SetNewProjectEntries(const SNewProjectEntries& entries)
{
    return std::exchange(NewProjectEntries(), entries);
}

// On success out receives the project; on failure after the argument check it is left null.
// Without content the template has no influence beyond the check of its kind.
int32_t CreateDefaultProject(XPtr<CProject>* out, XIFHolder* services, bool withContent,
                             CProject* templateProject)
{
    const int32_t templateKind =
        templateProject ? templateProject->GetTemplateKind() : kNoTemplateKind;
    // Returns before out is written, so a refused template leaves the caller's pointer as it was.
    if (!out || (templateProject && templateKind == kNoTemplateKind)) {
        return kNewProjectBadArguments;
    }
    *out = nullptr;
    XPtr<CProject> project(new (std::nothrow) CProject(services));
    if (!project) {
        return kNewProjectNotMade;
    }
    int32_t status = kResultOk;
    if (!project->Attach()) {
        status = project->GetLastError();
        // A refused Attach may leave a last error that is no failure code; kErrRefused replaces it
        // so that the caller cannot take the result for success.
        if (!IsFailureCode(status)) {
            status = kErrRefused;
        }
    } else {
        status = project->GetLastError();
        if (withContent) {
            status = Fill(*project, services, templateProject, templateKind);
        }
        // Comes after the filling, and is done even when that failed or was not asked for.
        project->SetUndoEnabled(true);
    }
    // The local pointer lets go of the project here, and out is still null.
    if (IsFailureCode(status)) {
        return status;
    }
    *out = std::move(project);
    return status;
}

}  // namespace ywx
