/*
 * Finds what the oldest generation cannot hold in a project and changes the project to fit. The
 * two check functions only inspect: they add error objects to a list, and each error keeps the
 * project it was made for. Calling Resolve on an error later does the change, through commands
 * executed on that project inside a CDoingScope. Field, level and sub-chart errors look up their
 * objects afresh when resolved, while the drawing error works on the list gathered during the
 * check.
 */
#include "storage/qvx/SaveErrors.h"

#include <QString>
#include <limits>
#include <unordered_set>
#include <utility>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CDrawingStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QVX {

using ywx::CProject;
using ywx::XObj;
using ywx::XPtr;

namespace {

using CDrawingProp = ywx::XPropAuto<ywx::CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle>>;
using CFieldDefProp = ywx::XPropAuto<ywx::CPropT<ywx::CFieldDefStyle, ywx::kPropFieldDefStyle>>;

// The three style parts that decide whether a drawing is bound; DrawingIsBound and
// ERebindDrawing::Resolve both have to request them before reading the flags.
constexpr uint32_t kBindingMask = ywx::CDrawingStyle::kMaskFlagsLow |
                                  ywx::CDrawingStyle::kMaskFlagsHigh |
                                  ywx::CDrawingStyle::kMaskAnchor;
// Horizontal bindings (low flags) and vertical bindings (high flags).
constexpr int32_t kBindCentre = 1;
constexpr int32_t kBindRight = 2;
// The vertical values are compared whole, not bit by bit: 48 contains both 16 and 32, so a bit
// test would take a bottom binding for the other two.
constexpr int32_t kBindBelowTitle = 16;
constexpr int32_t kBindMiddle = 32;
constexpr int32_t kBindBottom = 48;

// The fields a project without any gets.
struct SStarterField {
    const char* name;
    int32_t type;
    int32_t fieldClass;
};
constexpr SStarterField kStarterFields[] = {{"Name", 1794, 1}, {"Title", 1537, 2}};

// Gives null when the project reports no main sub-chart, even if the call had set the pointer, so
// callers need to test only the pointer.
XPtr<ywx::XChSubChart> MainSubChartOf(CProject& project)
{
    XPtr<ywx::XChSubChart> subChart;
    if (!project.GetMainSubChart(&subChart)) {
        subChart = nullptr;
    }
    return subChart;
}

// Asks the project anew on each call, which lets EFieldDefLimit::Resolve see the effect of the
// commands it has just executed.
std::vector<XPtr<XObj>> FieldDefsOf(CProject& project)
{
    XPtr<ywx::XIterator> fields;
    project.GetFieldDefs(&fields);
    return ywx::ItemsOf(fields.Get());
}

// Taking the getter as a member pointer lets one helper serve the nested sub-charts and both
// drawing lists. A getter that answers false gives an empty list.
std::vector<XPtr<XObj>> ListOf(bool (ywx::XChSubChart::*get)(XPtr<ywx::XIterator>&),
                               ywx::XChSubChart& subChart)
{
    XPtr<ywx::XIterator> list;
    if (!(subChart.*get)(list)) {
        return {};
    }
    return ywx::ItemsOf(list.Get());
}

// The positions of a sub-chart's branch that the test takes, given each with its level.
template <class Take>
std::vector<XPtr<XObj>> PositionsOf(ywx::XChSubChart& subChart, Take take)
{
    // The walk hands its callback only a void pointer, so the test and the results travel together
    // in this struct. It must outlive the walk, which it does as a local.
    struct SCollect {
        Take& take;
        std::vector<XPtr<XObj>> found;
    } collect{take, {}};
    XPtr<ywx::XChart> chart;
    auto* typed =
        subChart.GetChart(&chart) && chart ? dynamic_cast<ywx::CChart*>(chart.Get()) : nullptr;
    if (!typed) {
        return {};
    }
    typed->WalkWithLevels(
        subChart.GetShownTopPosition(),
        [](ywx::XChPosition* position, int32_t level, void* context) {
            auto* state = static_cast<SCollect*>(context);
            if (state->take(*position, level)) {
                // Matches are only gathered here and deleted by the caller afterwards, so the tree
                // is not changed while it is being walked.
                state->found.emplace_back(ywx::detail::RootOf(position));
            }
        },
        &collect, true, false, false, true);
    // A member of a local is not moved on return by itself; without the move the whole vector
    // would be copied.
    return std::move(collect.found);
}

// The positions of a sub-chart below the level limit, deepest included.
std::vector<XPtr<XObj>> PositionsDeeperThan(ywx::XChSubChart& subChart, int32_t limit)
{
    // The limit itself is still allowed: with 50, a position at level 50 stays out of the result
    // and one at 51 is in it.
    return PositionsOf(subChart,
                       [limit](ywx::XChPosition&, int32_t level) { return level > limit; });
}

void DeleteAll(CProject& project, const std::vector<XPtr<XObj>>& objects)
{
    for (const XPtr<XObj>& object : objects) {
        project.ExecuteCommand(ywx::XCommand::InitKind4ForObject(object.Get()));
    }
}

// A drawing without a data object or a readable style counts as not bound. So does one anchored by
// position, whatever its flags, and one whose two flags are both 0.
bool DrawingIsBound(XObj* drawing)
{
    ywx::CDataUnknown* data = drawing ? drawing->AsDataObject() : nullptr;
    CDrawingProp style(kBindingMask);
    if (!data || !data->GetStyle(style, 0)) {
        return false;
    }
    return style.anchorKind != ywx::CDrawingStyle::kAnchorPosition &&
           (style.flagsLow != 0 || style.flagsHigh != 0);
}

// One error listing every drawing of the chart that is bound to the page rather than to a box.
void AddBoundDrawings(CProject& project, ywx::XChSubChart& main, CErrorList& errors)
{
    XPtr<ERebindDrawing> rebind(new ERebindDrawing(&project));
    // A drawing on the sub-chart is in both lists; it is listed, and repaired, once.
    std::unordered_set<XObj*> listed;
    for (auto list : {&ywx::XChSubChart::GetChartDrawings, &ywx::XChSubChart::GetBoundDrawings}) {
        for (const XPtr<XObj>& drawing : ListOf(list, main)) {
            if (DrawingIsBound(drawing.Get()) && listed.insert(drawing.Get()).second) {
                rebind->AddDrawing(drawing.Get());
            }
        }
    }
    if (rebind->DrawingCount() > 0) {
        errors.AddError(rebind.Get());
    }
}

}  // namespace

CSaveError::CSaveError(CProject* project, int32_t code)
    : m_project(project ? static_cast<ywx::XProject*>(project) : nullptr), m_code(code)
{
}

CSaveError::~CSaveError() = default;

// The project is held as a plain XObj, so it is cast back here. The Resolve methods take a null
// answer as failure and change nothing.
CProject* CSaveError::Project() const
{
    return m_project ? dynamic_cast<CProject*>(m_project.Get()) : nullptr;
}

// Brings the field count into the range 1 to 29, whatever the choice. With 31 fields the first 29
// stay and the last two are deleted; with none the starter fields are created.
bool EFieldDefLimit::Resolve(int32_t /*choice*/, double, double, double, double)
{
    CProject* project = Project();
    if (!project) {
        return false;
    }
    ywx::CDoingScope doing(project);
    std::vector<XPtr<XObj>> fields = FieldDefsOf(*project);
    if (fields.size() > static_cast<size_t>(kMaxFieldDefs)) {
        DeleteAll(*project, std::vector<XPtr<XObj>>(fields.begin() + kMaxFieldDefs, fields.end()));
    }
    if (FieldDefsOf(*project).empty()) {
        for (const SStarterField& starter : kStarterFields) {
            XPtr<ywx::XChFieldDef> field;
            // A starter that cannot be created is skipped, since a single field is enough for the
            // count at the end.
            if (project->CreateFieldDef(&field, -1) < 0 || !field) {
                continue;
            }
            XObj* root = ywx::detail::RootOf(field.Get());
            // The mask names the two style parts that are filled in below; the name is set by a
            // separate command.
            CFieldDefProp style(ywx::CFieldDefStyle::kMaskType |
                                ywx::CFieldDefStyle::kMaskFieldClass);
            style.type = starter.type;
            style.fieldClass = starter.fieldClass;
            project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, root));
            project->ExecuteCommand(
                ywx::XCommand::InitKind5WithText(QString::fromLatin1(starter.name), root));
        }
        // The new fields are linked to the project, as a new project's are.
        XPtr<ywx::XIterator> fields;
        project->GetFieldDefs(&fields);
        project->ExecuteCommand(ywx::XCommand::XCommandWithObject(
            ywx::kCmdLinkObjects, fields.Root(), static_cast<ywx::XProject*>(project)));
    }
    // Counted again because the results of the commands are not looked at; this number alone
    // decides the answer.
    const size_t count = FieldDefsOf(*project).size();
    return count >= 1 && count <= static_cast<size_t>(kMaxFieldDefs);
}

// Deletes every position deeper than the limit and then asks the main sub-chart for its depth
// again, so the answer reflects what the deletion achieved. The inner block ends the CDoingScope
// before that question.
bool EBoxLevelLimit::Resolve(int32_t /*choice*/, double, double, double, double)
{
    CProject* project = Project();
    XPtr<ywx::XChSubChart> main = project ? MainSubChartOf(*project) : nullptr;
    if (!main) {
        return false;
    }
    {
        ywx::CDoingScope doing(project);
        DeleteAll(*project, PositionsDeeperThan(*main, m_limit));
    }
    return main->GetMaxLevel() <= m_limit;
}

bool EChildSubChart::Resolve(int32_t /*choice*/, double, double, double, double)
{
    CProject* project = Project();
    XPtr<ywx::XChSubChart> main = project ? MainSubChartOf(*project) : nullptr;
    if (!main) {
        return false;
    }
    ywx::CDoingScope doing(project);
    // The boxes that only a nested sub-chart shows (no twin of a box of the main chart) go
    // with it: the oldest generation has no nested sub-charts to keep them in.
    std::vector<XPtr<XObj>> shownOnlyThere;
    // Each round deletes the nested sub-charts found; the walk ends when none is left or none
    // goes away.
    size_t before = std::numeric_limits<size_t>::max();
    // If three sub-charts are found and one remains after deletion, another round runs; if three
    // remain, the loop stops instead of repeating forever. The huge start value lets the first
    // round through.
    for (;;) {
        const std::vector<XPtr<XObj>> children =
            ListOf(&ywx::XChSubChart::GetChildSubCharts, *main);
        if (children.empty() || children.size() >= before) {
            break;
        }
        before = children.size();
        for (const XPtr<XObj>& child : children) {
            auto subChart = XPtr<ywx::XChSubChart>::Cast(child);
            if (!subChart) {
                continue;
            }
            // Gathered before the sub-chart is deleted, because the walk needs its chart and its
            // top position. The positions themselves go after the loop.
            std::vector<XPtr<XObj>> found =
                PositionsOf(*subChart, [](ywx::XChPosition& position, int32_t) {
                    return (position.GetState(false) & ywx::kStateTwin) == 0;
                });
            shownOnlyThere.insert(shownOnlyThere.end(), found.begin(), found.end());
        }
        DeleteAll(*project, children);
    }
    DeleteAll(*project, shownOnlyThere);
    return true;
}

// Any choice but 0, the automatic -1 included, deletes the listed drawings. Choice 0 keeps them by
// turning offsets from a chart edge or centre into plain coordinates: with w 800, a right-bound
// drawing from -100 to -20 ends up from 700 to 780.
bool ERebindDrawing::Resolve(int32_t choice, double a, double b, double w, double h)
{
    CProject* project = Project();
    if (!project) {
        return false;
    }
    ywx::CDoingScope doing(project);
    if (choice != 0) {
        DeleteAll(*project, m_drawings);
        return true;
    }
    for (const XPtr<XObj>& drawing : m_drawings) {
        ywx::CDataUnknown* data = drawing ? drawing->AsDataObject() : nullptr;
        CDrawingProp style(kBindingMask | ywx::CDrawingStyle::kMaskLeft |
                           ywx::CDrawingStyle::kMaskRight | ywx::CDrawingStyle::kMaskTop |
                           ywx::CDrawingStyle::kMaskBottom);
        if (!data || !data->GetStyle(style, 0)) {
            continue;
        }
        // A flag that matches none of the cases leaves its shift at 0, so the drawing keeps its
        // coordinates in that direction.
        double dx = 0;
        if (style.flagsLow == kBindCentre) {
            dx = w / 2;
        } else if (style.flagsLow == kBindRight) {
            dx = w;
        }
        double dy = 0;
        if (style.flagsHigh == kBindBelowTitle) {
            dy = a + b;
        } else if (style.flagsHigh == kBindMiddle) {
            dy = h / 2;
        } else if (style.flagsHigh == kBindBottom) {
            dy = h;
        }
        // The flags are in the mask but not assigned, so they go out with the initial values of a
        // new CDrawingProp. The anchor is not in the mask. Both edges of a pair get the same
        // shift, which keeps the size.
        CDrawingProp fixed(ywx::CDrawingStyle::kMaskFlagsLow | ywx::CDrawingStyle::kMaskFlagsHigh |
                           ywx::CDrawingStyle::kMaskLeft | ywx::CDrawingStyle::kMaskRight |
                           ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskBottom);
        fixed.left = style.left + dx;
        fixed.right = style.right + dx;
        fixed.top = style.top + dy;
        fixed.bottom = style.bottom + dy;
        project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&fixed, drawing.Get()));
    }
    return true;
}

void RunSaveCheck(CProject& project, CErrorList& errors)
{
    XPtr<ywx::XChSubChart> main = MainSubChartOf(project);
    if (!main) {
        errors.AddError(XPtr<XSaveError>(new EEmptySubChart(&project)).Get());
    }
    if (main && !ListOf(&ywx::XChSubChart::GetChildSubCharts, *main).empty()) {
        // The temporary pointer lives only to the end of the statement, so the list needs its own
        // hold on the error by then.
        errors.AddError(XPtr<XSaveError>(new EChildSubChart(&project)).Get());
    }
    const size_t fields = FieldDefsOf(project).size();
    // 0 and 30 fields are reported, 1 to 29 pass. This check does not depend on a main sub-chart
    // and runs without one.
    if (fields == 0 || fields > static_cast<size_t>(kMaxFieldDefs)) {
        errors.AddError(XPtr<XSaveError>(new EFieldDefLimit(&project)).Get());
    }
    if (main && main->GetMaxLevel() > kMaxLevels) {
        // The error gets the same limit that was tested here, so its Resolve judges the depth by
        // the same measure.
        errors.AddError(XPtr<XSaveError>(new EBoxLevelLimit(&project, kMaxLevels)).Get());
    }
    if (main) {
        AddBoundDrawings(project, *main, errors);
    }
}

void RunChartSaveCheck(CProject& project, CErrorList& errors)
{
    XPtr<ywx::XChSubChart> main = MainSubChartOf(project);
    if (!main) {
        errors.AddError(XPtr<XSaveError>(new EEmptySubChart(&project)).Get());
        return;
    }
    AddBoundDrawings(project, *main, errors);
}

}  // namespace QVX
