/*
 * Copies the sub-chart that holds a root box into a new template project. The constructor hands
 * the boxes, then the source project's shared definitions, to CopyObject of the base class. Build
 * calls Run, which finishes the copy, finds the copied sub-chart, removes its persons and links
 * reference group 0 to its chart. Run leaves that sub-chart in m_copiedSubChart, and Build needs
 * it afterwards to have the level designs worked out before it stamps the format and kind on the
 * project.
 */
#include "storage/templates/CDesignTemplateBuilder.h"

#include "core/CProject.h"
#include "core/NewProjectEntries.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChIndex.h"
#include "entities/XChDrawing.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/FormatIds.h"
#include "storage/SaveServices.h"
#include "storage/templates/TemplateKinds.h"
#include "storage/templates/TemplateWalks.h"
#include "styles/CDrawingStyle.h"

namespace ywx {

namespace {

// The reference group that a design template points at its chart.
constexpr int32_t kTemplateRefGroupId = 0;

// Null when the box is null, has no holder, or is held by something other than a sub-chart;
// callers have to cope with that.
XChSubChart* HoldingSubChart(XChPosition* box)
{
    CDataUnknown* holder = box ? box->GetSubChartObject() : nullptr;
    return holder ? dynamic_cast<XChSubChart*>(holder) : nullptr;
}

// Reaches the source through the factory of the box's data object, and gives null as soon as one
// link of that chain is absent.
CDataUnknown* SourceOf(XChPosition* box)
{
    CDataUnknown* data = box ? box->AsDataObject() : nullptr;
    return data ? dynamic_cast<CDataUnknown*>(data->GetDataFactory()) : nullptr;
}

// What the copy asks of the selection it copies: the sub-chart the boxes belong to, and the
// flags and rectangle each copied drawing keeps as it stands.
class CTemplateSelection final : public CObj, public XSelection {
public:
    explicit CTemplateSelection(XChSubChart* subChart) : m_subChart(subChart) {}

    XObj* GetRootSubChart() override { return m_subChart.Root(); }
    // Lists nothing: the builder names each object itself through CopyObject, so the selection
    // only answers questions about them.
    void GetSelectedObjects(XPtr<XIterator>& out) override { out.ResetObjectPtr(); }
    int32_t GetDrawingFlags(XObj* object, bool /*isLabel*/) override
    {
        // The mask names the fields wanted from GetDrawingStyle, here just the two flag words,
        // which are joined into one value below. An object that is no drawing, or whose style
        // can't be read, counts as having no flags.
        CDrawingStyle style(CDrawingStyle::kMaskFlagsLow | CDrawingStyle::kMaskFlagsHigh);
        auto* drawing = object ? dynamic_cast<XChDrawing*>(object) : nullptr;
        if (!drawing || !drawing->GetDrawingStyle(style)) {
            return 0;
        }
        return style.flagsLow | style.flagsHigh;
    }
    void GetDrawingRect(SDrawingRect& out, XObj* object, bool /*isLabel*/) override
    {
        CDrawingStyle style(CDrawingStyle::kMaskTop | CDrawingStyle::kMaskLeft |
                            CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom);
        auto* drawing = object ? dynamic_cast<XChDrawing*>(object) : nullptr;
        // Zeroed before the style is read, so that an object without a readable style yields an
        // empty rectangle and not what the caller had in it.
        out = {};
        if (drawing && drawing->GetDrawingStyle(style)) {
            out = SDrawingRect{style.left, style.top, style.right, style.bottom};
        }
    }
    bool CanCopy(XObj* /*object*/) override { return true; }

private:
    XPtr<XChSubChart> m_subChart;
};

XSelection& MakeSelection(XChPosition* rootBox)
{
    // The copy holds the only reference.
    return *new CTemplateSelection(HoldingSubChart(rootBox));
}

}  // namespace

// The base class is initialised before m_sourceSubChart, so its arguments work the sub-chart out
// from the box again and must not use the member.
CDesignTemplateBuilder::CDesignTemplateBuilder(XChPosition* rootBox)
    : CCopySelection(SourceOf(rootBox), MakeSelection(rootBox), nullptr),
      m_sourceSubChart(HoldingSubChart(rootBox))
{
    AddBranch(rootBox);
    // Boxes go first, shared definitions second. Without a source project only the boxes are
    // handed over.
    if (CProject* source = GetSourceProject()) {
        AddShared(*source);
    }
}

CDesignTemplateBuilder::~CDesignTemplateBuilder() = default;

void CDesignTemplateBuilder::AddBranch(XChPosition* box)
{
    // A box that fails the kind test is skipped, but the walk still goes on to the boxes below it,
    // so persons' boxes under a group are found too.
    WalkBranch(box, [this](XChPosition* visited) {
        if (IsKindCode2To4(visited)) {
            CopyObject(visited);
        }
    });
}

// Hands over the project-wide objects kind by kind. The one iterator pointer is refilled by each
// getter, so each list has to be used up by addAll before the next getter runs.
void CDesignTemplateBuilder::AddShared(CProject& source)
{
    const auto addAll = [this](XIterator* items) {
        for (const XPtr<XObj>& item : ItemsOf(items)) {
            CopyObject(item.Get());
        }
    };
    XPtr<XIterator> items;
    source.GetConstants(&items);
    addAll(items.Get());
    source.GetCriteria(&items);
    addAll(items.Get());
    source.GetRefGroups(&items);
    addAll(items.Get());
    source.GetProfiles(&items);
    addAll(items.Get());
    source.GetReports(&items);
    addAll(items.Get());
    // Built-in index 1 has a pointer of its own because it is handed over twice, here and again
    // after the drawings; index is reused for built-in indexes 2 and 3.
    XPtr<XChIndex> first;
    XPtr<XChIndex> index;
    if (source.GetBuiltInIndex2(&index, false) && index) {
        CopyObject(index.Root());
    }
    if (source.GetBuiltInIndex1(&first, false) && first) {
        CopyObject(first.Root());
    }
    source.GetIndexes(&items);
    addAll(items.Get());
    if (m_sourceSubChart) {
        XPtr<XIterator> drawings;
        m_sourceSubChart->GetDrawings(drawings);
        addAll(drawings.Get());
    }
    if (first) {
        CopyObject(first.Root());
    }
    // Emptied so that built-in index 2, still held from above, can't pass the test below in place
    // of index 3.
    index.ResetObjectPtr();
    if (source.GetBuiltInIndex3(&index, false) && index) {
        CopyObject(index.Root());
    }
}

int32_t CDesignTemplateBuilder::Run(XPtr<CProject>* out)
{
    XPtr<CProject> made;
    const int32_t result = Finish(&made);
    // Given out before the result is checked, so a direct caller of Run also gets what a failed
    // copy left behind. Build clears it in that case.
    if (out) {
        *out = made;
    }
    if (result != 0 || !made) {
        return result;
    }
    // The copied sub-chart keeps its id in the template's copy of the chart.
    XPtr<XChSubChart> main;
    XPtr<XChart> chart;
    if (made->GetMainSubChart(&main) && main && main->GetChart(&chart) && chart) {
        XPtr<XChSubChart> copied;
        const int32_t id = m_sourceSubChart && m_sourceSubChart->AsDataObject()
                               ? m_sourceSubChart->AsDataObject()->GetId()
                               : kNextFreeId;
        // Looks for the source sub-chart's id first and settles for the template's main sub-chart
        // when that id isn't found. With a source id of 5, the copy with id 5 is taken if the
        // chart has one, else main.
        m_copiedSubChart = chart->FindSubChart(id, copied) && copied ? copied : main;
    }
    // Without a main sub-chart or its chart there is nothing to clean up or link. The result is
    // still 0, and Build then skips the level designs.
    if (!m_copiedSubChart) {
        return result;
    }
    CDoingScope doing(made.Get());
    XPtr<XChScenario> scenario;
    if (m_copiedSubChart->GetScenario(scenario) && scenario) {
        XPtr<XIterator> persons;
        scenario->GetPersons(persons);
        // An empty list issues no command.
        if (persons && persons->GetCount() > 0) {
            made->ExecuteCommand(XCommand::InitKind4ForInterface(persons.Get()));
        }
    }
    XPtr<XChExpGroup> group;
    XPtr<XChart> copiedChart;
    // The link is made only when the template has group 0, which comes over with the source's
    // reference groups in AddShared.
    if (made->FindRefGroup(kTemplateRefGroupId, &group) && group &&
        m_copiedSubChart->GetChart(&copiedChart) && copiedChart) {
        made->ExecuteCommand(
            XCommand::XCommandWithObject(kCmdSetLinkedObject, copiedChart.Root(), group.Root()));
    }
    return result;
}

int32_t CDesignTemplateBuilder::Build(XPtr<CProject>* out)
{
    if (!out) {
        return kTemplateNoTarget;
    }
    const int32_t result = Run(out);
    // A result of 0 without a project also ends here and is returned as 0, so callers have to test
    // out as well as the result.
    if (result != 0 || !*out) {
        out->ResetObjectPtr();
        return result;
    }
    CProject& made = **out;
    {
        // This scope ends before the code pair is set. The entry is a function pointer that may
        // not be installed; the template then keeps its level designs as copied.
        CDoingScope doing(&made);
        if (auto apply = NewProjectEntries().applyDesignToSelection; apply && m_copiedSubChart) {
            apply(m_copiedSubChart.Root(), nullptr, nullptr, 0);
        }
    }
    made.SetCodePair(kNewestTemplateFormat, m_templateKind);
    return result;
}

}  // namespace ywx
