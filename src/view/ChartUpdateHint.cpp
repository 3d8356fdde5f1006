/*
 * Turns the flags of a change record into a level, a layout purpose, a repaint mode and lists of
 * positions. The constructor does all the work: the data object's flags are judged first, then the
 * chart's, then the masks of single positions, and clearing continues skips the stages that
 * follow. A later stage can raise or add to what an earlier one asked for. MakeNotice then packs
 * the level, layout and positions for the scene, while the repaint results stay in the hint.
 */
#include "view/ChartUpdateHint.h"

#include "app/ChangeRecordQueries.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "core/CDataUnknown.h"
#include "core/XUpdator.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"

namespace ywx {

namespace {

// Whether the word has bits outside the set.
constexpr bool HasBitsOutside(uint32_t word, uint32_t set)
{
    return (word & ~set) != 0;
}

}  // namespace

ChartUpdateHint::ChartUpdateHint(CQVChart* sceneIn, XUpdator* changeIn)
    : scene(sceneIn), change(changeIn)
{
    layout.SetPurpose(0);
    if (scene != nullptr && change != nullptr) {
        Classify();
    }
}

bool ChartUpdateHint::AsksForAnything() const
{
    return AsksForRelayout() || AsksForRepaint() || !created.empty() || !repaintRects.empty();
}

CQVChangeNotice ChartUpdateHint::MakeNotice() const
{
    CQVChangeNotice notice;
    notice.code = level;
    // Objects that are not positions are dropped. The notice gets raw pointers, so the hint, whose
    // lists hold the objects, must outlive it.
    const auto positions = [](const std::vector<XPtr<XObj>>& objects,
                              std::vector<XChPosition*>& into) {
        for (const XPtr<XObj>& object : objects) {
            if (auto* position = dynamic_cast<XChPosition*>(object.Get())) {
                into.push_back(position);
            }
        }
    };
    positions(created, notice.added);
    positions(deleted, notice.removed);
    notice.layout = layout;
    return notice;
}

void ChartUpdateHint::Classify()
{
    XObj* data = scene->GetData();
    XObj* chart = ChartObject();
    dataFlags = static_cast<int>(GetObjectChangeFlags(change, data));
    // Read before the data rules run, because ApplyDataFlags needs it to choose between levels 255
    // and 256.
    chartFlags = static_cast<int>(GetObjectChangeFlags(change, chart));
    ApplyDataFlags(static_cast<uint32_t>(dataFlags));
    if (continues) {
        ApplyChartFlags(static_cast<uint32_t>(chartFlags));
    }
    if (continues) {
        ApplyObjectRules();
    }
}

void ChartUpdateHint::ApplyDataFlags(uint32_t flags)
{
    if ((flags & kDataFullUpdate) != 0) {
        level = (static_cast<uint32_t>(chartFlags) & kChartDeleted) != 0 ? kLevelFullChartGone
                                                                         : kLevelFull;
        continues = false;
    }
    // A full update does not return above, so the layout and repaint flags below still count;
    // testing continues here keeps a level of 256 from being overwritten with 255.
    if (continues && (flags & kDataRebuild) != 0) {
        level = kLevelFull;
        continues = false;
        return;
    }
    if ((flags & kDataShiftLayout) != 0) {
        layout.SetPurpose(kPurposeShift);
    }
    // Returns early, so the repaint and relayout flags are not looked at, but continues stays true
    // and the chart rules still run.
    if ((flags & kDataResetBoxes) != 0) {
        layout.SetPurpose(kPurposeResetBoxes);
        layout.SetResetBoxes(true);
        return;
    }
    if ((flags & kDataRepaint) != 0) {
        repaintMode = kRepaintWindow;
    }
    if ((flags & kDataRelayout) != 0) {
        layout.SetPurpose(kPurposeModelChange);
    }
}

void ChartUpdateHint::ApplyChartFlags(uint32_t flags)
{
    uint32_t f = flags & ~uint32_t{kChartIgnoredBit};
    if (f == 0) {
        return;
    }
    // 0x6C00 and 0x6000 become 0x4000 and reach the position lists below; 0x6E80 becomes 0x4080,
    // whose 0x80 lies outside kLayoutSet, and ends in a full update.
    if (f == kChartCombined1 || f == kChartCombined2 || f == kChartCombined3) {
        f = (f & kChartKeptBit) | kChartPositionsBit;
    }
    // Zero would pass this test too, which is why it has to be ruled out above.
    if (!HasBitsOutside(f, kChartRelayoutOnly)) {
        level = kLevelRelayout;
        return;
    }
    if (f == kChartFullOnly) {
        level = kLevelFull;
        return;
    }
    constexpr uint32_t kLayoutSet =
        kChartPositionsBit | kChartLayoutBit2 | kChartLayoutBit1 | kChartRepaintBit;
    if (HasBitsOutside(f, kLayoutSet)) {
        if (f == kChartNoUpdate) {
            return;
        }
        if (f == kChartRepaintBit) {
            repaintMode = kRepaintWindow;
            return;
        }
        level = kLevelFull;
        continues = false;
        return;
    }
    if ((f & (kChartLayoutBit1 | kChartLayoutBit2)) != 0) {
        layout.SetPurpose(kPurposeModelChange);
    }
    if ((f & kChartPositionsBit) == 0) {
        if ((f & kChartRepaintBit) != 0) {
            // Added to the purpose instead of replacing it, so a model change of 64 set just above
            // becomes 127.
            layout.SetPurpose(layout.GetPurpose() | kPurposeLowBits);
        }
        return;
    }
    created = Collect(kObjectCreated);
    deleted = Collect(kObjectDeleted);
    replaced = Collect(kObjectReplaced);
    // Partial needs at least one created or deleted position and no replaced one; one created and
    // one replaced make a full update.
    level = (created.empty() && deleted.empty()) || !replaced.empty() ? kLevelFull : kLevelPartial;
}

void ChartUpdateHint::ApplyObjectRules()
{
    // Asked of the record again because the replaced list is filled only when the chart flags
    // reach the positions rule. From here on the first rule that matches decides.
    if (!Collect(kObjectReplaced).empty()) {
        level = kLevelFull;
        return;
    }
    if (const std::vector<XPtr<XObj>> marked = Collect(kObjectHighlight); !marked.empty()) {
        if (marked.size() > kMaxHighlighted) {
            level = kLevelFull;
            return;
        }
        for (const XPtr<XObj>& object : marked) {
            if (CQVBox* box = BoxOf(object.Get())) {
                // This changes the scene's boxes while the hint is still being constructed, so
                // building a hint is not free of side effects.
                box->ClearHighlight();
            }
        }
        layout.SetPurpose(kPurposeModelChange);
        return;
    }
    if (!Collect(kObjectRelayout).empty()) {
        layout.SetPurpose(kPurposeModelChange);
        return;
    }
    const std::vector<XPtr<XObj>> changed = Collect(kObjectContent);
    if (changed.size() > kMaxRepaintedBoxes) {
        repaintMode = kRepaintWindow;
        return;
    }
    if (changed.empty()) {
        return;
    }
    repaintMode = kRepaintRects;
    for (const XPtr<XObj>& object : changed) {
        if (CQVBox* box = BoxOf(object.Get())) {
            CDRect rect;
            box->GetRect(rect);
            // Copied now, so these are the places the boxes had before the scene applies the
            // notice. A position without a box adds no rectangle.
            repaintRects.push_back(rect);
        }
    }
}

XObj* ChartUpdateHint::ChartObject()
{
    // The scene shows one sub-chart of its chart: the change record flags that one.
    if (!m_chartObject && scene->GetSubChart(m_subChart) && m_subChart) {
        // The raw pointer is cached for later calls; m_subChart keeps its reference to the
        // sub-chart alongside it.
        m_chartObject = m_subChart.Get();
    }
    if (m_chartObject == nullptr) {
        m_chartObject = scene->GetModelChart();
    }
    return m_chartObject;
}

std::vector<XPtr<XObj>> ChartUpdateHint::Collect(uint32_t mask)
{
    std::vector<XPtr<XObj>> objects;
    XObj* owner = ChartObject();
    XChart* chart = scene->GetModelChart();
    // Either owner may be null, when the scene has neither a sub-chart nor a model chart.
    CollectChildObjects(change, mask, objects, owner != nullptr ? owner->AsDataObject() : nullptr,
                        chart != nullptr ? chart->AsDataObject() : nullptr);
    return objects;
}

CQVBox* ChartUpdateHint::BoxOf(XObj* position) const
{
    CQVElement* element = scene->FindElement(position, true);
    // A dynamic_cast of null gives null, so a position without an element falls through both
    // casts.
    if (auto* inner = dynamic_cast<CQVMRBInnerBox*>(element)) {
        return inner->GetOwnerBox();
    }
    return dynamic_cast<CQVBox*>(element);
}

}  // namespace ywx
