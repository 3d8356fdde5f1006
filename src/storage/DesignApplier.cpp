/*
 * Turns the formatting of the boxes in a sub-chart into the per-level box designs of a chart.
 * Apply walks the boxes, and Collect picks representatives for the levels; ApplyLevel then lets
 * those boxes enumerate their properties back into the selector, whose Select sends the fitting
 * ones as commands to the items of the design list in m_list. That list, m_firstPass and m_map
 * steer Select, so they have to be set before an enumeration starts. A stop request is thrown out
 * of the run and becomes a false result in ApplyDesignToSelection.
 */
#include "storage/DesignApplier.h"

#include <limits>
#include <unordered_map>

#include "core/CProject.h"
#include "core/NewProjectEntries.h"
#include "core/XCommand.h"
#include "core/XDataUnknown.h"
#include "core/XIterator.h"
#include "core/XProjectHost.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "entities/XChField.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/FileResult.h"
#include "storage/SaveServices.h"
#include "storage/xml/CReader.h"
#include "styles/CBranchLayout.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Levels index their representatives one up: index 0 is the top design (level -1), index 1
// the design of the assistants (level 0), index i the design of level i - 1.
constexpr int32_t kTopIndex = 0;
constexpr int32_t kAssistantIndex = 1;
constexpr int32_t kFirstLevelIndex = 2;
constexpr int32_t kTopLevel = -1;
constexpr int32_t kAssistantLevel = 0;
// Deeper boxes represent no level of their own: the chart keeps no designs below it.
constexpr int32_t kDeepestDesignLevel = 15;
// Names the design list of the box itself; the other lists are looked up by field id.
constexpr int32_t kBoxList = -1;

// The merged position layout keeps these flag bits of the design and takes these of the box.
constexpr uint32_t kKeptLayoutFlags = 0xFCAFE1FF;
// The two masks do not overlap. The bits 0x500000 are in neither, so they come out clear.
constexpr uint32_t kTakenLayoutFlags = 0x3001E00;

// The state bit that sends a box's content layout to the second field of the position style.
constexpr uint32_t kStateSecondLayout = kStateCombined;

using BranchProp = CPropT<CBranchLayout, kPropBranchStyle>;
using PosLayoutProp = CPropT<CPosLayout, kPropPositionLayout>;
using L6PosProp = CPropT<CL6PosStyle, kPropL6PositionStyle>;

// The exception of a stopped run.
struct SStopped {
    int code;
};

CProject* ProjectOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? dynamic_cast<CProject*>(data->GetDataFactory()) : nullptr;
}

bool IsKind(XChPosition* box, int32_t kind)
{
    return box && box->GetKindCode() == kind;
}

// A box may take an entry that is empty or held by an assistant, unless it is one itself.
bool MayReplace(XChPosition* held, XChPosition* box)
{
    return !held || (IsKind(held, kLinkAssistant) && !IsKind(box, kLinkAssistant));
}

}  // namespace

// Visits one object or the items of an iterator. An item that is no XProped ends the whole
// enumeration rather than being skipped.
void EnumPropertiesOf(XObj* object, XPropVisitor* visitor, IXPropSelector* selector,
                      XPropFilter* filter)
{
    if (!object) {
        return;
    }
    if (XIterator* iterator = object->AsIterator()) {
        iterator->Reset();
        XPtr<XObj> next;
        while (iterator->Next(next)) {
            auto proped = XPtr<XProped>::Cast(next.Get());
            if (!proped) {
                return;
            }
            proped->EnumProperties(0, visitor, selector, filter);
            next.ResetObjectPtr();
        }
        return;
    }
    if (auto proped = XPtr<XProped>::Cast(object)) {
        proped->EnumProperties(0, visitor, selector, filter);
    }
}

bool WalkSubChartBoxes(XChSubChart* subChart, SubChartBoxVisitor visitor, void* context)
{
    XPtr<XChart> chart;
    CDataUnknown* data = subChart ? subChart->AsDataObject() : nullptr;
    if (!data || !visitor || !subChart->GetChart(&chart) || !chart) {
        return false;
    }
    XPtr<XChSubChart> listed;
    // The chart has to list this very sub-chart under its id; another object with the same id ends
    // the call before a box is visited.
    if (!chart->FindSubChart(data->GetId(), listed) || listed.Get() != subChart) {
        return false;
    }
    struct SWalk {
        SubChartBoxVisitor visitor;
        void* context;
        // The level each visited box's children build on, so that a box's level costs one
        // step from its parent instead of a climb to the top.
        std::unordered_map<XChPosition*, int32_t> bases;
    } walk{visitor, context, {}};
    subChart->ForEachPosition(
        [](XChPosition* box, void* context) {
            auto& walk = *static_cast<SWalk*>(context);
            XPtr<XChPosition> parent;
            // A box without a parent has base 1. Otherwise the base is the parent's, plus 1 when
            // the kind reported for the parent counts as a level: a top box has base 1 and its
            // child 2, while under a kind that does not count the child stays at the parent's
            // base. The full climb is needed only when the parent was not visited before.
            const int32_t parentKind = PositionLevelStep(box, parent);
            int32_t base = 1;
            if (parentKind >= 0) {
                auto it = walk.bases.find(parent.Get());
                base = it != walk.bases.end()
                           ? it->second + (IsLevelLinkKind(parentKind) ? 1 : 0)
                           : CountedAncestorLevel(box, std::numeric_limits<int32_t>::max());
            }
            walk.bases[box] = base;
            // The base is stored for the children even when the box's own link does not count and
            // it reports level -1.
            const int32_t level = IsLevelLinkKind(box->GetLinkKind()) ? base : -1;
            walk.visitor(box, level, walk.context);
        },
        &walk, false, false);
    return true;
}

CSetDesignSelector::CSetDesignSelector(XObj* source, XObj* targetChart, int32_t mode)
    : m_source(XPtr<XChSubChart>::Cast(source)),
      m_chart(XPtr<XChart>::Cast(targetChart)),
      m_mode(mode)
{
    if (!m_chart && m_source) {
        m_source->GetChart(&m_chart);
    }
    m_project = ProjectOf(m_chart.Get());
    m_sameProject = m_project && m_project == ProjectOf(m_source.Get());
    // Lives on its caller's stack: references handed out never delete it.
    AddRef();
}

CSetDesignSelector::~CSetDesignSelector() = default;

int CSetDesignSelector::GetPropIds(const int32_t** out) const
{
    if (out) {
        *out = nullptr;
    }
    return 0;
}

bool CSetDesignSelector::HasPropId(int) const
{
    return true;
}

// Mode 0 ignores stop requests. In other modes the throw leaves through the box walk or the level
// loop.
void CSetDesignSelector::CheckStop()
{
    if (m_mode == 0 || !m_project) {
        return;
    }
    XBacking* backing = m_project->GetBacking();
    if (backing && backing->StopRequested()) {
        throw SStopped{kFileStopped};
    }
}

void CSetDesignSelector::Send(XProperty* property, XObj* target)
{
    if (m_project && target) {
        m_project->ExecuteCommand(XCommand::InitKind6WithObject(property, target));
    }
}

void CSetDesignSelector::Apply(IXFieldAssigner* map)
{
    // The destructor also runs when a stop is thrown, so no box pointers outlast the run.
    struct SClear {
        CSetDesignSelector& self;
        ~SClear()
        {
            self.m_levels.clear();
            self.m_map = nullptr;
            self.m_list = nullptr;
        }
    } clear{*this};
    // Indexes 0 and 1 exist before the walk, so Collect may use them unchecked and they can be
    // applied even if no box is met.
    m_levels.assign(kFirstLevelIndex, SLevel{});
    m_assistantLevels[0] = m_assistantLevels[1] = m_assistantLevels[2] = 0;
    WalkSubChartBoxes(m_source.Get(), &CollectBox, this);

    XPtr<XChBoxDesign> top;
    // A walk that found no box for the top design leaves no box properties to copy, so the
    // project's field definitions are linked to that design.
    if (!m_levels[kTopIndex].box && m_chart && m_project &&
        m_chart->GetLevelDesign(kTopLevel, top) && top) {
        XPtr<XIterator> fields;
        m_project->GetFieldDefs(&fields);
        if (fields) {
            m_project->ExecuteCommand(
                XCommand::XCommandWithObject(kCmdLinkObjects, fields.Get(), top.Get()));
        }
    }
    const auto n = static_cast<int32_t>(m_levels.size());
    SLevel& assistants = m_levels[kAssistantIndex];
    // Assistants missing from the sub-chart borrow from level 1, or from the top design when no
    // level was met. The references into m_levels stay valid because it no longer grows after the
    // walk.
    const SLevel& fallback =
        n > kFirstLevelIndex ? m_levels[kFirstLevelIndex] : m_levels[kTopIndex];
    if (!assistants.line) {
        assistants.line = fallback.line;
    }
    if (!assistants.box) {
        assistants.box = fallback.box;
    }
    m_map = map;
    ApplyLevel(kTopLevel, m_levels[kTopIndex]);
    ApplyLevel(kAssistantLevel, m_levels[kAssistantIndex]);
    if (n <= kFirstLevelIndex) {
        return;
    }
    for (int32_t i = kFirstLevelIndex, level = 1; i < n; ++i, ++level) {
        CheckStop();
        ApplyLevel(level, m_levels[static_cast<size_t>(i)]);
    }
    // Designs below the deepest level met are dropped; the one just below it stays.
    XPtr<XIterator> designs;
    if (m_chart) {
        m_chart->GetLevelDesigns(designs);
    }
    XPtr<CFakeIterator> unused(new CFakeIterator);
    for (const XPtr<XObj>& object : ItemsOf(designs.Get())) {
        auto design = XPtr<XChBoxDesign>::Cast(object.Get());
        // With level 3 the deepest, its index is 4 and n is 5: levels 1 to 3 were applied, the
        // design with id 4 stays, and ids from 5 up are deleted.
        if (design && design->GetId() >= n) {
            unused->Add(object.Get());
        }
    }
    if (unused->GetCount() > 0 && m_project) {
        m_project->ExecuteCommand(XCommand::InitKind4ForObject(unused.Get()));
    }
}

void CSetDesignSelector::CollectBox(XChPosition* box, int32_t level, void* selector)
{
    static_cast<CSetDesignSelector*>(selector)->Collect(box, level);
}

// Offers one box for the entries it can represent. In a level's entry the first box met stays,
// except that an assistant gives way to a box of another kind.
void CSetDesignSelector::Collect(XChPosition* box, int32_t level)
{
    if (IsKind(box, kLinkUnnumbered)) {
        m_levels[kTopIndex].line = box;
        return;
    }
    if (IsKind(box, kLinkGroup)) {
        return;
    }
    const bool second = (box->GetState(false) & kStateSecondLayout) != 0;
    auto layoutOf = [second](SLevel& entry) -> XChPosition*& {
        return second ? entry.layoutB : entry.layoutA;
    };
    if (IsKind(box, kLinkAssistant)) {
        // The shallowest assistant gives the assistants' design.
        SLevel& entry = m_levels[kAssistantIndex];
        // Only a strictly shallower assistant replaces the held one, so of two on the same level
        // the first met stays. The three level counters track line and box, first layout and
        // second layout separately.
        if (!entry.line || m_assistantLevels[0] > level) {
            entry.line = box;
            entry.box = box;
            m_assistantLevels[0] = level;
        }
        XChPosition*& layout = layoutOf(entry);
        int32_t& layoutLevel = m_assistantLevels[second ? 2 : 1];
        if (!layout || layoutLevel > level) {
            layout = box;
            layoutLevel = level;
        }
    }
    // An assistant falls through to here and also competes for its own level.
    if (level <= kDeepestDesignLevel) {
        const auto index = static_cast<size_t>(level + 1);
        // Grows the table up to the box's index, leaving skipped levels empty; ApplyLevel copies
        // nothing for those. Level 3 needs index 4, so five entries. The reference below is taken
        // after this step, since resizing may move the entries.
        if (m_levels.size() < index + 1) {
            m_levels.resize(index + 1);
        }
        SLevel& entry = m_levels[index];
        const bool coBox = IsKind(box, kLinkCoBox);
        if (MayReplace(entry.line, box)) {
            entry.line = box;
        }
        // A co-box can represent a level's line but not its box or layout.
        if (!coBox) {
            if (MayReplace(entry.box, box)) {
                entry.box = box;
            }
            XChPosition*& layout = layoutOf(entry);
            if (MayReplace(layout, box)) {
                layout = box;
            }
            // Level 1 also stands in for the top design's box and layouts, but not for its line.
            if (level == 1) {
                SLevel& top = m_levels[kTopIndex];
                if (MayReplace(top.box, box)) {
                    top.box = box;
                }
                XChPosition*& topLayout = layoutOf(top);
                if (MayReplace(topLayout, box)) {
                    topLayout = box;
                }
            }
        }
    }
    CheckStop();
}

// The object hands its properties to Select through the enumeration. m_list is dropped afterwards,
// so a caller has to look a list up again before the next copy.
void CSetDesignSelector::CopyProperties(XObj* object)
{
    EnumPropertiesOf(object, nullptr, this, nullptr);
    m_list = nullptr;
}

void CSetDesignSelector::ApplyLevel(int32_t level, const SLevel& representatives)
{
    XPtr<XChBoxDesign> design;
    if (!m_chart || !m_chart->GetLevelDesign(level, design) || !design) {
        return;
    }
    SLevel use = representatives;
    // Line properties may come from one box and box properties from another, hence two
    // enumerations; m_firstPass tells Select which kinds to take.
    if (use.line) {
        design->FindDesignList(kBoxList, m_list);
        m_firstPass = true;
        CopyProperties(use.line);
    }
    if (use.box) {
        design->FindDesignList(kBoxList, m_list);
        m_firstPass = false;
        CopyProperties(use.box);
        if (!use.layoutA) {
            use.layoutA = use.box;
        }
        // Field ids of another project mean nothing here unless the map translates them.
        if (m_sameProject || m_map) {
            XPtr<XIterator> formats;
            use.box->GetFieldFormats(formats);
            for (const XPtr<XObj>& object : ItemsOf(formats.Get())) {
                auto format = XPtr<XChField>::Cast(object.Get());
                if (!format) {
                    continue;
                }
                int32_t id = format->GetId();
                // The assignment sits in the condition: without a map the format keeps its own id,
                // and with one an answer of -1 skips the field.
                if (m_map && (id = m_map->AssignField(id)) == -1) {
                    continue;
                }
                if (design->FindDesignList(id, m_list) && m_list) {
                    CopyProperties(object.Get());
                }
            }
        }
    }
    // CopyProperties has cleared m_list, so the layouts fetch the box list into a pointer of their
    // own.
    XPtr<XChDesignList> boxList;
    design->FindDesignList(kBoxList, boxList);
    if (use.layoutA) {
        ApplyLayout(use.layoutA, CL6PosStyle::kMaskBoxLayout, boxList.Get());
    }
    if (use.layoutB) {
        ApplyLayout(use.layoutB, CL6PosStyle::kMaskOwnBoxLayout, boxList.Get());
    }
}

// Sends the box's layout reference directly, since Select ignores the L6 position style. Without a
// list or an item there is no target, and Send then does nothing.
void CSetDesignSelector::ApplyLayout(XChPosition* box, uint32_t field, XChDesignList* list)
{
    XPropAuto<L6PosProp> style(field);
    GetObjectProperty(box, &style);
    XPtr<XChDesignItem> item;
    if (list) {
        list->FindItem(kPropL6PositionStyle, item);
    }
    if (!m_sameProject) {
        // A layout of another project cannot be referred to from this one; the chart's own
        // layout stays.
        style.mask &= ~field;
        if (field == CL6PosStyle::kMaskBoxLayout) {
            style.boxLayout = nullptr;
        } else {
            style.ownBoxLayout = nullptr;
        }
    }
    Send(&style, item.Get());
    m_list = nullptr;
}

// Answers false on each path; the effect is the command it sends. Kinds without an item in the
// current list are passed over.
bool CSetDesignSelector::Select(XProperty* property)
{
    if (!property || !m_list) {
        return false;
    }
    const int kind = property->GetPropId();
    XPtr<XChDesignItem> item;
    if (!m_list->FindItem(kind, item) || !item) {
        return false;
    }
    switch (kind) {
        case kPropBoxStyle:
        case kPropBoxShadow:
            if (!m_firstPass) {
                Send(property, item.Get());
            }
            break;
        case kPropLineStyle:
        case kPropLineShadow:
        case kPropBranchSpacing:
            if (m_firstPass) {
                Send(property, item.Get());
            }
            break;
        case kPropBranchStyle:
            if (m_firstPass) {
                // The displacement is cleared on a clone so that the source box's property stays
                // unchanged.
                XPtr<XProperty> copy;
                if (property->Clone(&copy) && copy) {
                    if (auto* branch = RecordOf<CBranchLayout>(copy.Get())) {
                        branch->displacement = CPairD{0.0, 0.0};
                    }
                    Send(copy.Get(), item.Get());
                }
            }
            break;
        case kPropTextStyle:
        case kPropTextShadow:
        case kPropImageStyle:
        case kPropPictureShadow:
            Send(property, item.Get());
            break;
        case kPropPositionLayout:
            if (!m_firstPass) {
                const auto* offered = RecordOf<CPosLayout>(property);
                if (!offered) {
                    break;
                }
                XPropAuto<PosLayoutProp> merged(CPosLayout::kAllFieldsMask);
                GetObjectProperty(item.Get(), &merged);
                // Design flags 0x401 and box flags 0x201 merge to 0x201: 0x1 is kept from the
                // design, 0x200 is taken from the box, and the design's 0x400 is dropped.
                merged.layoutFlags = (merged.layoutFlags & kKeptLayoutFlags) |
                                     (offered->layoutFlags & kTakenLayoutFlags);
                merged.boxSize = offered->boxSize;
                merged.boxExtra = offered->boxExtra;
                merged.offset = CPairD{0.0, 0.0};
                merged.mask = CPosLayout::kAllFieldsMask;
                Send(&merged, item.Get());
            }
            break;
        default:
            break;
    }
    return false;
}

// True means that no exception ended the run, even when there was nothing to copy. A stop gives
// false, but commands already sent are not undone here.
bool ApplyDesignToSelection(XObj* source, XObj* targetChart, IXFieldAssigner* map, int32_t mode)
{
    try {
        CSetDesignSelector selector(source, targetChart, mode);
        selector.Apply(map);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The design of every chart of the project, from its main sub-chart.
void ApplyDesignsOfProject(CProject& project)
{
    XPtr<XIterator> scenarios;
    project.GetScenarios(&scenarios);
    for (const XPtr<XObj>& object : ItemsOf(scenarios.Get())) {
        auto scenario = XPtr<XChScenario>::Cast(object.Get());
        if (!scenario) {
            continue;
        }
        XPtr<XIterator> charts;
        scenario->GetCharts(charts);
        for (const XPtr<XObj>& chartObject : ItemsOf(charts.Get())) {
            auto chart = XPtr<XChart>::Cast(chartObject.Get());
            XPtr<XChSubChart> subChart;
            if (chart && chart->GetMainSubChart(subChart) && subChart) {
                // Mode 0 keeps stop requests out, and the ignored result lets the remaining charts
                // go on after a failure.
                ApplyDesignToSelection(subChart.Get(), chart.Get(), nullptr, 0);
            }
        }
    }
}

}  // namespace

void InstallDesignApplier()
{
    // Both slots are read, changed in one entry and written back, so the entries already installed
    // by other code stay.
    SNewProjectEntries entries = NewProjectEntries();
    entries.applyDesignToSelection = [](XObj* source, XObj* second, XIterator*, int32_t mode) {
        return ApplyDesignToSelection(source, second, nullptr, mode);
    };
    SetNewProjectEntries(entries);

    SSaveCopyServices services = SaveCopyServicesSlot();
    services.applyDesignToSelection = [](XObj* subChart) {
        ApplyDesignToSelection(subChart, nullptr, nullptr, 0);
    };
    SetSaveCopyServices(services);

    QVML::SetChartDesignSelector(&ApplyDesignsOfProject);
}

}  // namespace ywx
