#pragma once

#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "entities/XChSubChart.h"
#include "layout/CLayoutInfo.h"
#include "scene/CQVChangeNotice.h"
#include "util/CDRect.h"

namespace ywx {

class CQVBox;
class CQVChart;
class XObj;
class XUpdator;

// How much one committed change asks a chart scene and the views that show it to redo: nothing,
// some boxes, the whole window, a new layout or a full rebuild. It is made on the stack from
// the change record when a scene hears of the change, and handed to every view before and after
// the scene updates itself.
struct ChartUpdateHint {
    // Update levels.
    enum ELevel : int {
        kLevelNone = 0,
        kLevelPartial = 32,
        kLevelRelayout = 64,
        kLevelFull = 255,
        kLevelFullChartGone = 256,  // a full update where the chart object reported flag 2
    };
    // Repaint modes.
    enum ERepaint : int {
        kRepaintNone = 0,
        kRepaintWindow = 1,
        kRepaintRects = 32,
    };
    // Flags of the change record for the scene's data object.
    enum EDataFlag : uint32_t {
        kDataFullUpdate = 0x800,
        kDataRebuild = 0x80,
        kDataShiftLayout = 0x4000,
        kDataResetBoxes = 0x2000,
        kDataRepaint = 0x100,
        kDataRelayout = 0x1000,
    };
    // Flags of the change record for the scene's chart object, named by what the hint does
    // with them.
    enum EChartFlag : uint32_t {
        kChartDeleted = 0x2,         // with kDataFullUpdate: level 256
        kChartRepaintBit = 0x4,      // repaint, or the low purpose bits
        kChartFullOnly = 0x20,       // alone: a full update
        kChartIgnoredBit = 0x40,     // left out of the rules
        kChartKeptBit = 0x80,        // kept from the combined codes below
        kChartRelayoutOnly = 0x300,  // only these: a relayout
        kChartLayoutBit1 = 0x800,
        kChartLayoutBit2 = 0x1000,
        kChartNoUpdate = 0x2000,  // alone, beside other bits: nothing
        kChartPositionsBit = 0x4000,
        // Combined codes that count as kChartPositionsBit (with kChartKeptBit kept).
        kChartCombined1 = 0x6C00,
        kChartCombined2 = 0x6E80,
        kChartCombined3 = 0x6000,
    };
    // Change masks of the changed positions of the chart.
    enum EObjectMask : uint32_t {
        kObjectCreated = 0x1,
        kObjectDeleted = 0x2,
        kObjectContent = 0x4,
        kObjectRelayout = 0x4800,
        kObjectHighlight = 0x2000,
        kObjectReplaced = 0x8000,
    };
    // Layout purposes the hint sets.
    static constexpr int kPurposeShift = 1;
    static constexpr int kPurposeModelChange = 64;
    static constexpr int kPurposeResetBoxes = 128;
    static constexpr int kPurposeLowBits = 0x3F;
    // Above this many highlighted positions the chart is rebuilt instead.
    static constexpr size_t kMaxHighlighted = 20;
    // Above this many changed boxes the whole window is repainted.
    static constexpr size_t kMaxRepaintedBoxes = 4;

    // Builds and classifies the hint of the change for the scene. Either may be null: the hint
    // then asks for nothing.
    ChartUpdateHint(CQVChart* scene, XUpdator* change);
    ChartUpdateHint(const ChartUpdateHint&) = delete;
    ChartUpdateHint& operator=(const ChartUpdateHint&) = delete;

    bool AsksForRelayout() const { return level != kLevelNone || layout.GetPurpose() != 0; }
    bool AsksForRepaint() const { return repaintMode != kRepaintNone; }
    // Whether anything is to be done: a level, a layout, a repaint or changed positions.
    bool AsksForAnything() const;
    // What the scene applies: the level as the notice's code, the created and deleted
    // positions, and the layout request.
    CQVChangeNotice MakeNotice() const;

    CQVChart* scene;
    XUpdator* change;
    int dataFlags = -1;
    int chartFlags = -1;
    bool continues = true;
    int level = kLevelNone;
    // The changed positions of the chart, with masks 1, 2 and 0x8000. Held while the hint lives:
    // the scene looks them up after the change.
    std::vector<XPtr<XObj>> created;
    std::vector<XPtr<XObj>> deleted;
    std::vector<XPtr<XObj>> replaced;
    CLayoutInfo layout;
    int repaintMode = kRepaintNone;
    std::vector<CDRect> repaintRects;

private:
    XPtr<XChSubChart> m_subChart;
    XObj* m_chartObject = nullptr;

    void Classify();
    void ApplyDataFlags(uint32_t flags);
    void ApplyChartFlags(uint32_t flags);
    void ApplyObjectRules();
    // The object whose flags are the chart flags: the sub-chart the scene shows, else its
    // model chart.
    XObj* ChartObject();
    // The changed positions of the scene's chart with any bit of the mask.
    std::vector<XPtr<XObj>> Collect(uint32_t mask);
    // The box that shows a changed position (the owner box for a record); null for none.
    CQVBox* BoxOf(XObj* position) const;
};

}  // namespace ywx
